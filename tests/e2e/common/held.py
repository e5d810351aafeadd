"""Runs through pipes that strace holds at one request of the program, so
that a test can act while the program waits there, as another program
would between two of its requests.

strace attaches to the running program (the test's own child, which is the
program, or Wine's process of it) once the prompt has been read, so that
only the requests after the typed name are counted; `-P` keeps the count to
the requests that name the given paths (a data file, or the pipe of the
program's standard output, as "pipe:[N]"). A hold is a delay longer than
any test runs, and ends when the test ends strace, which lets the request
go on. Which request to hold is found by a first run made the same way with
nothing held, so that the count follows the program and not a guess."""

import os
import re
import subprocess
import tempfile
import time

from common import harness as h

HOLD = "delay_%s=600s"  # ended long before: by ending strace


class TracedRun:
    """The program through pipes with `typed` as its name, and strace attached
    once the prompt is read, with the options that options(run) gives; its
    log goes to a file of its own. The command must become the program's
    process, not start it beside itself."""

    def __init__(self, test, command, cwd, env, options, typed, timeout, names=None):
        self.test = test
        self.timeout = timeout
        self.tracer = None
        folder = tempfile.mkdtemp(prefix="talliros-held-")
        test.addCleanup(_remove, folder)
        self.log = os.path.join(folder, "trace")
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, cwd=cwd, env=env,
                                        start_new_session=True)
        test.addCleanup(self._end)
        self.output = h.read_until(self.process.stdout, h.PROMPT.encode(), timeout)
        # The child is the program, or Wine's process of it: its command line
        # says so (`names`, a word of it).
        if names is not None:
            with open("/proc/%d/cmdline" % self.process.pid, "rb") as words:
                line = words.read().decode(errors="replace")
            test.assertIn(names, line, "the child is not the program")
        self.tracer = subprocess.Popen(
            ["strace", "-f", "-s", "100", "-o", self.log, "-p", str(self.process.pid)]
            + options(self),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        self._wait(lambda: h.tracer_of(self.process.pid) == self.tracer.pid, "strace to attach")
        self.process.stdin.write(typed.encode("latin-1") + b"\r")
        self.process.stdin.flush()

    def stdout_pipe(self):
        """The name of the program's standard output as -P takes it."""
        return os.readlink("/proc/self/fd/%d" % self.process.stdout.fileno())

    def wait_for_output(self, marker):
        def shown():
            self._read()
            return marker.encode() in self.output

        self._wait(shown, repr(marker))

    def wait_for_call(self, call, count):
        """Until strace has logged `count` requests `call` (the last one held
        at its entry, not yet made)."""
        self._wait(lambda: len(self.calls(call)) >= count, "%s #%d" % (call, count))

    def calls(self, call=r"\w+"):
        """The requests logged so far, in order: (name, line)."""
        with open(self.log, errors="replace") as trace:
            lines = trace.read().splitlines()
        found = []
        for line in lines:
            match = re.match(r"\d+\s+(%s)\(" % call, line)
            if match:
                found.append((match.group(1), line))
        return found

    def release(self):
        """Ends strace, and the hold with it: the held request goes on."""
        self.tracer.terminate()
        self.tracer.wait(self.timeout)

    def finish(self):
        """Waits for the run's end, and strace's; the finished run."""
        self.process.stdin.close()
        deadline = time.monotonic() + self.timeout
        while self.process.poll() is None or self._read():
            if time.monotonic() > deadline:
                self.test.fail("the program did not end; printed %r" % self.output)
            time.sleep(h.POLL_SECONDS)
        self.tracer.wait(self.timeout)
        stderr = self.process.stderr.read()
        return subprocess.CompletedProcess(self.process.args, self.process.returncode,
                                           self.output, stderr)

    def _read(self):
        os.set_blocking(self.process.stdout.fileno(), False)
        chunk = self.process.stdout.read()
        if chunk:
            self.output += chunk
        return bool(chunk)

    def _wait(self, condition, what):
        deadline = time.monotonic() + self.timeout
        while not condition():
            if time.monotonic() > deadline:
                self.test.fail("timed out waiting for %s; printed %r" % (what, self.output))
            time.sleep(h.POLL_SECONDS)

    def _end(self):
        for process in (self.tracer, self.process):
            if process is not None and process.poll() is None:
                process.kill()
                process.wait(self.timeout)
        for stream in (self.process.stdin, self.process.stdout, self.process.stderr):
            stream.close()


def _remove(folder):
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    os.rmdir(folder)


def run_held_at(start, where, act, processing):
    """Runs the program (start(options) gives a TracedRun) held where
    `where` says, runs act() while it is held, then lets it go on; returns
    the finished run.

    where="processing": after the write that prints `processing`, the line
    already read from the pipe.
    where=[paths]: at the first request naming one of the paths (the data
    file's names on the system) after that write, before it is made.

    A first run, with nothing held, counts the requests; it must leave
    the program's files as the held run finds them (the test puts them
    back between the two runs through `start`)."""
    if where == "processing":
        counting = start(lambda run: ["-P", run.stdout_pipe(), "-e", "trace=write"])
        counting.finish()
        writes = [line for _, line in counting.calls("write")]
        when = next(number for number, line in enumerate(writes, 1) if processing in line)
        held = start(lambda run: ["-P", run.stdout_pipe(), "-e", "trace=write",
                                  "-e", "inject=write:%s:when=%d" % (HOLD % "exit", when)])
        held.wait_for_output(processing)
    else:
        paths = [option for path in where for option in ("-P", path)]
        counting = start(lambda run: paths + ["-P", run.stdout_pipe()])
        counting.finish()
        calls = counting.calls()
        shown = next(number for number, (name, line) in enumerate(calls)
                     if name == "write" and processing in line)
        call = next(name for name, line in calls[shown + 1:] if name != "write")
        when = sum(1 for name, _ in calls[:shown + 1] if name == call) + 1
        held = start(lambda run: paths + ["-e", "trace=" + call,
                                          "-e", "inject=%s:%s:when=%d" % (call, HOLD % "enter",
                                                                          when)])
        held.wait_for_call(call, when)
    act()
    held.release()
    return held.finish()
