#!/usr/bin/env python3
"""The soak: runs the end-to-end tests and the Windows tests (every test of
the Windows build, under Wine) ROUNDS times, as two runs side by side, each
in build folders of its own (a Wine prefix belongs to its build folder),
while a busy process on every core loads the machine. A test that fails
only by chance, under load or beside another run, shows here.

    python3 tests/soak.py [--rounds 10] [--jobs 4]

Each run gets an empty home folder of its own; a file found there after a
round is a failure too (the tests must leave nothing in the user's home).
Prints each failed test with its output, and a last line with the rounds
and failures; its status is 0 only without a failure. The load, the test
runs and their Wine servers end with it, on Ctrl+C or SIGTERM as well.
Not a test, and no part of CI, whose time is limited.
"""

import argparse
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import xml.etree.ElementTree as ElementTree

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOOLCHAIN = os.path.join(SOURCE, "cmake", "mingw-w64-i686.cmake")
PREFIX_TOOL = os.path.join(SOURCE, "tests", "wine", "wine-prefix")
PR_SET_PDEATHSIG = 1
RERUN = "; running it once more"  # what wine-run says when it runs a program again


class Interrupted(Exception):
    pass


def interrupt(number, _frame):
    raise Interrupted(signal.Signals(number).name)


# ---------------------------------------------------------------------------
# The load.


def start_load():
    """A busy process on every core, in a process group of their own; each
    also dies with this process, however it ends."""
    pids = []
    for _ in range(os.cpu_count() or 1):
        pid = os.fork()
        if pid == 0:
            try:
                signal.signal(signal.SIGINT, signal.SIG_DFL)
                signal.signal(signal.SIGTERM, signal.SIG_DFL)
                os.setpgid(0, pids[0] if pids else 0)
                libc = ctypes.CDLL(None, use_errno=True)
                libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)
                if os.getppid() == 1:
                    os._exit(0)
                while True:
                    pass
            finally:
                os._exit(0)
        try:
            os.setpgid(pid, pids[0] if pids else pid)
        except OSError:
            pass  # the child has set it itself
        pids.append(pid)
    return pids


def stop_load(pids):
    if not pids:
        return
    try:
        os.killpg(pids[0], signal.SIGKILL)
    except ProcessLookupError:
        pass
    for pid in pids:
        try:
            os.waitpid(pid, 0)
        except ChildProcessError:
            pass


# ---------------------------------------------------------------------------
# The builds and the test runs.


class Run:
    """One of the two side by side: a Linux and a Windows build folder, and
    a home folder that must stay empty."""

    def __init__(self, name, jobs):
        self.name = name
        self.jobs = jobs
        self.linux = os.path.join(SOURCE, "build-soak-" + name)
        self.windows = os.path.join(SOURCE, "build-soak-windows-" + name)
        self.home = tempfile.mkdtemp(prefix="talliros-soak-home-")
        self.children = []  # ctest's process groups, to end on an interrupt
        self.failures = []  # (round, suite, test, output)
        self.counts = {"Linux": 0, "Windows": 0}
        self.reruns = 0  # programs that wine-run ran once more (see there)

    def env(self):
        env = dict(os.environ, HOME=self.home)
        env.pop("WINEPREFIX", None)  # the build's own prefix
        return env

    def build(self):
        steps = [
            ["cmake", "-S", SOURCE, "-B", self.linux],
            ["cmake", "--build", self.linux, "-j", str(self.jobs)],
            ["cmake", "-S", SOURCE, "-B", self.windows, "-DCMAKE_TOOLCHAIN_FILE=" + TOOLCHAIN],
            ["cmake", "--build", self.windows, "-j", str(self.jobs)],
        ]
        for step in steps:
            done = subprocess.run(step, env=self.env(), stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT)
            if done.returncode != 0:
                sys.exit("soak: %s failed:\n%s" % (" ".join(step),
                                                   done.stdout.decode(errors="replace")))

    def ctest(self, round_number, suite, folder, selection):
        report = os.path.join(folder, "soak-junit.xml")
        if os.path.exists(report):
            os.remove(report)
        child = subprocess.Popen(
            ["ctest", "--test-dir", folder, "-j", str(self.jobs), "--output-junit", report,
             "--timeout", "900"] + selection,
            env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            start_new_session=True)
        self.children.append(child)
        _, errors = child.communicate()
        self.children.remove(child)
        try:
            tests = ElementTree.parse(report).getroot().iter("testcase")
        except (OSError, ElementTree.ParseError) as problem:
            self.failures.append((round_number, suite, "ctest", "no report (%s); ctest said:\n%s"
                                  % (problem, errors.decode(errors="replace"))))
            return
        for test in tests:
            self.counts[suite] += 1
            if RERUN in (test.findtext("system-out") or ""):
                self.reruns += 1
            status = test.get("status")
            if status in ("run", "notrun", "disabled") and test.find("failure") is None:
                continue
            output = test.findtext("system-out") or ""
            failure = test.find("failure")
            if failure is not None and failure.get("message"):
                output = failure.get("message") + "\n" + output
            self.failures.append((round_number, suite, test.get("name"), output))

    def round(self, number):
        self.ctest(number, "Linux", self.linux, ["-R", "^e2e_"])
        self.ctest(number, "Windows", self.windows, [])
        left = []
        for top, folders, files in os.walk(self.home):
            left += [os.path.join(top, name) for name in folders + files]
        if left:
            self.failures.append((number, "home", "nothing in $HOME",
                                  "the tests left in their home folder:\n" + "\n".join(left)))
            shutil.rmtree(self.home, ignore_errors=True)
            os.mkdir(self.home)

    def stop(self):
        """Ends the test runs still going and their Wine servers."""
        for child in list(self.children):
            try:
                os.killpg(child.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            child.wait()
        prefix = os.path.join(self.windows, "tests", "wine-prefix")
        if os.path.isdir(prefix):
            subprocess.run([sys.executable, PREFIX_TOOL, "stop", prefix], env=self.env(),
                           stdout=subprocess.DEVNULL)
        shutil.rmtree(self.home, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--jobs", type=int, default=4, help="ctest -j and build -j of each run")
    options = parser.parse_args()
    signal.signal(signal.SIGINT, interrupt)
    signal.signal(signal.SIGTERM, interrupt)
    runs = [Run(name, options.jobs) for name in ("a", "b")]
    load = []
    rounds_done = 0
    started = time.monotonic()
    try:
        for run in runs:
            run.build()
        load = start_load()
        print("soak: %d rounds, runs %s side by side, a busy process on each of %d cores"
              % (options.rounds, " and ".join(run.name for run in runs), len(load)), flush=True)
        for number in range(1, options.rounds + 1):
            before = [len(run.failures) for run in runs]
            round_started = time.monotonic()
            threads = [threading.Thread(target=run.round, args=(number,)) for run in runs]
            for thread in threads:
                thread.start()
            for thread in threads:
                while thread.is_alive():
                    thread.join(0.2)  # the main thread stays free for signals
            rounds_done = number
            for run, had in zip(runs, before):
                for _, suite, name, output in run.failures[had:]:
                    print("\n--- round %d, run %s, %s: %s failed\n%s" % (number, run.name, suite,
                                                                       name, output.rstrip()))
            print("round %d (%.0f s): %s" % (number, time.monotonic() - round_started, "; ".join(
                "run %s %d failed" % (run.name, len(run.failures) - had)
                for run, had in zip(runs, before))), flush=True)
    except Interrupted as why:
        print("\nsoak: stopped by %s" % why, flush=True)
    finally:
        stop_load(load)
        for run in runs:
            run.stop()
    # An interrupted round's runs were ended from outside: not counted.
    failures = [failure for run in runs for failure in run.failures
                if failure[0] <= rounds_done]
    by_suite = {suite: sum(1 for failure in failures if failure[1] == suite)
                for suite in ("Linux", "Windows", "home")}
    tests = {suite: sum(run.counts[suite] for run in runs) for suite in ("Linux", "Windows")}
    print("soak: %d of %d rounds, 2 runs side by side under load, %.0f min: %d failures "
          "(Linux end-to-end %d of %d test runs, Windows %d of %d, home %d; "
          "wine-run ran %d once more)"
          % (rounds_done, options.rounds, (time.monotonic() - started) / 60, len(failures),
             by_suite["Linux"], tests["Linux"], by_suite["Windows"], tests["Windows"],
             by_suite["home"], sum(run.reruns for run in runs)))
    return 0 if not failures and rounds_done == options.rounds else 1


if __name__ == "__main__":
    sys.exit(main())
