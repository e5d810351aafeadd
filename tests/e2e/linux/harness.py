"""How the Linux suite runs the program, beside the shared harness: the
program is $TALLIROS_BINARY (by default build/talliros), started with a
fixed environment through pipes, in a tmux pane, under strace, or by an
interactive shell in the pane; a run in the pane finds the program's
process, to send it signals and to see where it waits."""

import atexit
import os
import shutil
import signal
import subprocess
import tempfile
import time

from common import harness as h

HERE = os.path.dirname(os.path.abspath(__file__))


def program_path():
    path = os.environ.get("TALLIROS_BINARY") or os.path.join(HERE, "..", "..", "..", "build",
                                                             "talliros")
    return os.path.realpath(path)


PROGRAM = program_path()
FIXED_ENV = {"PATH": "/usr/bin:/bin", "TERM": "xterm-256color", "LC_ALL": "C.UTF-8"}


# ---------------------------------------------------------------------------
# Redirected runs.


def drop_to_nobody():
    os.setgid(65534)
    os.setgroups([])
    os.setuid(65534)


_program_for_anyone = None


def program_for_anyone():
    """A copy of the program that every user may run: the build tree can lie
    in a folder that only its owner may enter."""
    global _program_for_anyone
    if _program_for_anyone is None:
        folder = tempfile.mkdtemp(prefix="talliros-bin-")
        os.chmod(folder, 0o755)
        _program_for_anyone = os.path.join(folder, "talliros")
        shutil.copy2(PROGRAM, _program_for_anyone)
        os.chmod(_program_for_anyone, 0o755)
        atexit.register(shutil.rmtree, folder, True)
    return _program_for_anyone


def run_redirected(stdin, cwd, preexec_fn=None, timeout=h.TIMEOUT_SECONDS):
    """Runs the program with no terminal at all; returns the finished process
    with stdout as bytes."""
    program = program_for_anyone() if preexec_fn is drop_to_nobody else PROGRAM
    return subprocess.run([program], input=stdin, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, cwd=cwd, env=FIXED_ENV,
                          start_new_session=True, preexec_fn=preexec_fn, timeout=timeout)


def run_traced(cwd, options, stdin=b"radio.b90\r"):
    """Runs the program through pipes under strace with `options` (which
    may inject faults and signals), strace's own log thrown away."""
    return subprocess.run(["strace", "-o", os.devnull] + options + [PROGRAM], input=stdin,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd,
                          env=FIXED_ENV, start_new_session=True, timeout=h.TIMEOUT_SECONDS)


def traced_calls(cwd, call, stdin=b"radio.b90\r"):
    """The lines that strace -y logs for every `call` of one run through
    pipes, which must end well; its standard output is thrown away."""
    log = os.path.join(cwd, ".trace")
    subprocess.run(["strace", "-y", "-o", log, "-e", "trace=" + call, PROGRAM], input=stdin,
                   stdout=subprocess.DEVNULL, cwd=cwd, env=FIXED_ENV, start_new_session=True,
                   timeout=h.TIMEOUT_SECONDS, check=True)
    with open(log) as trace:
        calls = [line for line in trace if line.startswith(call + "(")]
    os.remove(log)
    return calls


def fresh_log(cwd, prefix):
    """A new, empty file for one tracer's log: a test that polls it never
    sees what an earlier run wrote, nor finds it missing."""
    handle, log = tempfile.mkstemp(prefix=prefix, dir=cwd)
    os.close(handle)
    return log


def slow_data_writes(test, pid, delay_ms, cwd):
    """Attaches strace to the running program `pid` and holds each of its
    writes of the data file for `delay_ms` before it is made, so that a pass
    lasts long enough for a test to act during it. strace is no part of the
    program's job, which a shell's Ctrl+Z, bg and fg act on alone. Returns a
    function that gives strace's log so far: each write appears in it as it
    is entered, and so does each signal and stop of the program."""
    log = fresh_log(cwd, ".slow-trace-")
    tracer = subprocess.Popen(
        ["strace", "-p", str(pid), "-o", log, "-e", "trace=pwrite64",
         "-e", "inject=pwrite64:delay_enter=%dms" % delay_ms],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        start_new_session=True)
    test.addCleanup(tracer.wait)
    test.addCleanup(tracer.terminate)
    deadline = time.monotonic() + h.TIMEOUT_SECONDS
    while h.tracer_of(pid) != tracer.pid:
        if time.monotonic() > deadline:
            test.fail("strace did not attach to the program")
        time.sleep(h.POLL_SECONDS)

    def trace():
        with open(log) as written:
            return written.read()
    return trace


# ---------------------------------------------------------------------------
# Terminal runs.


class TerminalRun(h.TerminalRun):
    """The program in a private tmux server; a gated one starts only at
    release()."""

    def __init__(self, test, cwd, width=80, height=25, stdin=None, stdout=None, gated=False):
        super().__init__(test, cwd, width, height, stdin, stdout)
        self.gate = os.path.join(self.state, "gate") if gated else None
        if self.gate:
            os.mkfifo(self.gate)
        self.pid = None

    def start(self, wait_for_prompt=True):
        self._run_wrapped(h.shell_quote(PROGRAM), FIXED_ENV)
        if self.gate:
            return self
        if wait_for_prompt:
            self.wait_for(lambda screen: h.PROMPT in screen.row(h.PROMPT_ROW), "the prompt")
        self._find_program()
        return self

    def release(self):
        """Lets a gated run start the program."""
        with open(self.gate, "w") as gate:
            gate.write("\n")
        self._find_program()

    def start_shell(self):
        """An interactive shell with job control in the pane, in place of the
        program; the test types command lines into it."""
        self._run_in_pane(["PS1=$ ", "bash", "--norc", "--noprofile", "-i"], FIXED_ENV)
        self.wait_for(lambda screen: screen.row(1).startswith("$"), "the shell's prompt")
        return self

    def _find_program(self):
        self.pid = self._program_pid()
        if self.pid is not None:
            self.test.addCleanup(kill_if_running, self.pid, started_at(self.pid))

    def _program_pid(self):
        pane_pid = int(self.display("#{pane_pid}"))
        deadline = time.monotonic() + self.timeout
        while time.monotonic() < deadline and not self.program_ended():
            pid = program_child(pane_pid)
            if pid is not None:
                return pid
            time.sleep(h.POLL_SECONDS)
        return None  # it has already ended

    def _waits_in(self, what):
        try:
            with open("/proc/%d/wchan" % self.pid) as wchan:
                return what in wchan.read()
        except OSError:
            return False

    def wait_until_pausing(self):
        """Waits until the program sleeps in the short pause before its key wait."""
        deadline = time.monotonic() + self.timeout
        while not self._waits_in("nanosleep"):
            if time.monotonic() > deadline:
                self.test.fail("the program does not pause; last screen:\n%s" % self.snapshot())
            time.sleep(h.POLL_SECONDS / 10)

    def wait_until_reading_keys(self):
        """Waits until the program sits in its wait for a key (not in a pause)."""
        deadline = time.monotonic() + self.timeout
        while not self._waits_in("poll"):
            if self.program_ended():
                self.test.fail("the program ended instead of waiting for a key; last screen:\n%s"
                               % self.snapshot())
            if time.monotonic() > deadline:
                self.test.fail("the program does not wait for a key; last screen:\n%s"
                               % self.snapshot())
            time.sleep(h.POLL_SECONDS)

    def send_signal(self, number):
        os.kill(self.pid, number)


def program_child(parent):
    """The child of `parent` that runs the program (its program file under
    /proc), or None: a parent such as a shell or strace may have other
    children, and a child runs the program only once it has exec'd it."""
    try:
        with open("/proc/%d/task/%d/children" % (parent, parent)) as children:
            found = children.read().split()
    except OSError:
        return None
    for child in found:
        try:
            if os.readlink("/proc/%s/exe" % child) == PROGRAM:
                return int(child)
        except OSError:
            pass
    return None


def started_at(pid):
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[19]
    except OSError:
        return None


def kill_if_running(pid, start_time):
    """Ends a program left running by a failed test: the same process only,
    never another that has since been given its number."""
    if start_time is not None and started_at(pid) == start_time:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


# ---------------------------------------------------------------------------
# The test case base.


class ProgramTest(h.ProgramTest):
    """A fresh working directory per test; the Linux program in a terminal or
    through pipes."""

    def setUp(self):
        if not os.access(PROGRAM, os.X_OK):
            self.fail("no program at %s (set TALLIROS_BINARY)" % PROGRAM)
        super().setUp()

    def terminal(self, width=80, height=25, stdin=None, stdout=None, wait_for_prompt=True,
                 gated=False):
        """The program in a terminal; a gated one starts only at run.release()."""
        self.skip_without("tmux")
        run = TerminalRun(self, self.workdir, width, height, stdin, stdout, gated)
        return run.start(wait_for_prompt)

    def shell(self):
        """An interactive shell in a terminal, in the working directory."""
        self.skip_without("tmux", "bash")
        return TerminalRun(self, self.workdir).start_shell()

    def redirected(self, stdin, **options):
        return run_redirected(stdin, self.workdir, **options)

    def users(self):
        """Who runs the program, by name -> what drops to that user: the
        superuser too must respect a file's modes, so a superuser's run is
        checked again as an unprivileged user."""
        if os.geteuid() != 0:
            return {"this user": None}
        return {"superuser": None, "unprivileged": drop_to_nobody}
