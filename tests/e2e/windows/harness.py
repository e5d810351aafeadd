"""How the Windows suite runs the program (talliros.exe) under Wine, beside
the shared harness.

The program: $TALLIROS_EXE (or a $TALLIROS_BINARY ending in .exe; by default
build-windows/talliros.exe). The second program, which holds files open and
sets attributes: $TALLIROS_FILE_HELPER, and the third, which runs the
program in its console and does to that console what a terminal cannot
send (key records, a new size): $TALLIROS_CONSOLE_HELPER (by default both
in this folder's place in the program's build tree). Wine comes from PATH
and runs in the caller's WINEPREFIX (under ctest, the build's own prefix);
never in the user's default one: without WINEPREFIX a private prefix is
made for this process (wineboot -i, a few seconds) and removed at its end,
once its wineserver and Wine processes are gone. Every Wine
start runs with LANG=C.UTF-8 (the console shows "?" for the glyphs under
other locales) and WINEDEBUG=-all, and one Windows process is kept alive
for the whole run so that the wineserver stays warm: a cold start costs half
a second, the wineserver lingering after the last program some more.

Two ways to run the program, as for Linux: through pipes (no terminal at
all: Wine gives the program no console, so both streams are redirected) and
in a private tmux server, where Wine's console is the pane.
"""

import atexit
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from common import harness as h

HERE = os.path.dirname(os.path.abspath(__file__))
# Makes a prefix, and ends and removes one, waiting for its Wine processes.
PREFIX_TOOL = os.path.join(HERE, "..", "..", "wine", "wine-prefix")
IN_CONSOLE = os.path.join(HERE, "in_console.py")


def _program():
    path = os.environ.get("TALLIROS_EXE")
    if not path and os.environ.get("TALLIROS_BINARY", "").endswith(".exe"):
        path = os.environ["TALLIROS_BINARY"]
    return os.path.realpath(path or os.path.join(HERE, "..", "..", "..", "build-windows",
                                                  "talliros.exe"))


EXE = _program()
# Built beside the program, in this folder's place in the build tree.
HELPERS = os.path.join(os.path.dirname(EXE), "tests", "e2e", "windows")
HELPER = os.path.realpath(os.environ.get("TALLIROS_FILE_HELPER")
                          or os.path.join(HELPERS, "file_helper.exe"))
CONSOLE_HELPER = os.path.realpath(os.environ.get("TALLIROS_CONSOLE_HELPER")
                                  or os.path.join(HELPERS, "console_helper.exe"))
TIMEOUT_SECONDS = 20.0  # a Wine start can take a while on a busy machine

# Home and End as Wine's console decodes them: tmux's own ESC [ 1 ~ and
# ESC [ 4 ~ reach the program as records of no known key.
WINE_KEYS = {"<Home>": "\x1b[H", "<End>": "\x1b[F"}


# ---------------------------------------------------------------------------
# Wine: the prefix, the environment of every start, the warm wineserver.


class _Wine:
    def __init__(self):
        self.wine = shutil.which("wine")
        if self.wine is None:
            raise unittest.SkipTest("wine is not installed")
        self.prefix = os.environ.get("WINEPREFIX")
        self.private = not self.prefix
        if self.private:
            self.prefix = tempfile.mkdtemp(prefix="talliros-wineprefix-")
        self.env = {
            "PATH": os.path.dirname(self.wine) + ":/usr/bin:/bin",
            "WINEPREFIX": self.prefix,
            "WINEDEBUG": "-all",
            "LANG": "C.UTF-8",
            # Wine's menu builder writes menu entries and file types into the
            # user's home: never started.
            "WINEDLLOVERRIDES": "winemenubuilder.exe=d",
        }
        self.keeper = None
        atexit.register(self.close)
        # A prefix made now (once, when test files start together), rather
        # than by the first test's start, whose messages would mix with what
        # the program writes.
        subprocess.run([sys.executable, PREFIX_TOOL, "make", self.prefix], env=self.env,
                       stdout=subprocess.DEVNULL, timeout=300, check=True)
        drive_z = os.path.join(self.prefix, "dosdevices", "z:")
        if os.path.realpath(drive_z) != "/":
            raise AssertionError("drive Z: of %s is not the root directory" % self.prefix)
        # The keeper: a command interpreter reading its standard input, a
        # client that keeps the wineserver running until it ends.
        self.keeper = subprocess.Popen([self.wine, "cmd.exe"], stdin=subprocess.PIPE,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                       env=self.env, start_new_session=True)

    def close(self):
        if self.keeper is not None:
            self.keeper.stdin.close()  # the command interpreter ends at the end of its input
            try:
                self.keeper.wait(TIMEOUT_SECONDS)
            except subprocess.TimeoutExpired:
                self.keeper.kill()
                self.keeper.wait()
        if self.private:
            # The wineserver writes the registry as it ends: only once it
            # and its Wine processes are gone may the prefix go.
            subprocess.run([sys.executable, PREFIX_TOOL, "stop", self.prefix], env=self.env,
                           stdout=subprocess.DEVNULL, timeout=300)

    def drives(self):
        """The drive letters that the prefix defines, in capitals."""
        folder = os.path.join(self.prefix, "dosdevices")
        return {name[0].upper() for name in os.listdir(folder)
                if len(name) == 2 and name[1] == ":"}


_wine = None
_wine_failure = None


def wine():
    """Wine, set up once per process; a failure to set it up fails every
    test that follows without trying again."""
    global _wine, _wine_failure
    if _wine_failure is not None:
        raise _wine_failure
    if _wine is None:
        try:
            _wine = _Wine()
        except (OSError, subprocess.SubprocessError, AssertionError) as failure:
            _wine_failure = AssertionError("Wine could not be set up: %s" % failure)
            raise _wine_failure from failure
    return _wine


def windows_path(path):
    """The name of a Unix path on drive Z:, Wine's view of the root."""
    return "Z:" + os.path.realpath(path).replace("/", "\\")


# ---------------------------------------------------------------------------
# Runs through pipes.


def run_redirected(stdin, cwd, command=None, timeout=TIMEOUT_SECONDS):
    """Runs the program (or a command line for cmd.exe, which then starts
    it) with no terminal at all; returns the finished process, stdout as
    bytes."""
    args = [wine().wine, EXE] if command is None else [wine().wine, "cmd.exe", "/c", command]
    return subprocess.run(args, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          cwd=cwd, env=wine().env, start_new_session=True, timeout=timeout)


def helper(*args, cwd=None):
    """Runs the file helper to its end; returns the line it printed."""
    done = subprocess.run([wine().wine, HELPER, *args], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, cwd=cwd, env=wine().env,
                          start_new_session=True, timeout=TIMEOUT_SECONDS)
    output = done.stdout.decode("utf-8").strip()
    if done.returncode != 0:
        raise AssertionError("file_helper %s: %s" % (" ".join(args), output))
    return output


# ---------------------------------------------------------------------------
# Terminal runs.


class WineTerminalRun(h.TerminalRun):
    """The program under Wine in a private tmux server; Wine's console is
    the pane. With `interpreter`, the pane runs cmd.exe instead, and the
    program is started from its prompt like any command."""

    KEYS = WINE_KEYS

    def __init__(self, test, cwd, width=80, height=25, stdin=None, stdout=None,
                 interpreter=False, helped=False):
        super().__init__(test, cwd, width, height, stdin, stdout, TIMEOUT_SECONDS)
        self.interpreter = interpreter
        self.helped = helped
        self.requests = os.path.join(self.state, "requests")

    def start(self, wait_for_prompt=True):
        env = dict(wine().env, TERM="xterm-256color")
        if self.interpreter:
            words = ["cmd.exe"]
        elif self.helped:
            words = [CONSOLE_HELPER, windows_path(self.requests), EXE]
        else:
            words = [EXE]
        # The run ends only once Wine's console host has given the terminal
        # its modes back (in_console.py).
        words = [sys.executable, IN_CONSOLE, wine().wine] + words
        self._run_wrapped(" ".join(h.shell_quote(word) for word in words), env)
        if wait_for_prompt:
            self.wait_for_editor(h.PROMPT_ROW)
        return self

    def ask_console(self, request):
        """Has the console helper (a run with `helped`) carry out a request
        on the program's console and waits until it has."""
        with open(self.requests + ".new", "w") as asked:
            asked.write(request)
        os.rename(self.requests + ".new", self.requests)  # the helper reads it whole
        done = self.requests + ".done"
        deadline = time.monotonic() + self.timeout
        while not os.path.exists(done):
            if time.monotonic() > deadline:
                self.test.fail("the console helper did not answer; last screen:\n%s"
                               % self.snapshot())
            time.sleep(h.POLL_SECONDS)
        with open(done) as answer:
            said = answer.read()
        os.remove(done)
        self.test.assertEqual(said, "done", "the console helper's answer")

    def send_records(self, records):
        """Puts key records into the console's input, as the keyboard makes
        them: each a tuple (pressed, virtual key, scan code, character,
        control-key state). Returns once they are in the input."""
        self.ask_console("keys\n" + "".join(
            "%s %x %x %x %x\n" % ("d" if pressed else "u", key, scan, ord(char or "\0"), state)
            for pressed, key, scan, char, state in records))

    def keys_left(self):
        """Once the program (a run with `helped`) has ended: the keys it
        left pressed in the console's input, where the next program would
        read them, as (virtual key, character) pairs in their order."""
        left = self.requests + ".left"
        deadline = time.monotonic() + self.timeout
        while not os.path.exists(left):
            if time.monotonic() > deadline:
                self.test.fail("the console helper told no keys left; last screen:\n%s"
                               % self.snapshot())
            time.sleep(h.POLL_SECONDS)
        with open(left) as told:  # written aside and renamed: whole
            return [tuple(int(field, 16) for field in line.split()) for line in told
                    if line.strip()]

    def resize_console(self, width, height):
        """Gives the console the new size from inside it, as a user dragging
        its window would."""
        self.ask_console("size %d %d" % (width, height))

    def wait_for_editor(self, row):
        """Waits for the prompt on `row` and the cursor shown after it: the
        line editor waits for keys (keys typed earlier could reach Wine's
        console before the program has set it up)."""
        return self.wait_for(
            lambda screen: screen.row(row).startswith(h.PROMPT.rstrip()) and screen.cursor_shown
            and screen.cursor == (h.NAME_COLUMN, row), "the line editor")


def program_process(test, cwd, timeout=TIMEOUT_SECONDS):
    """The Unix process of the program running under Wine in the folder
    `cwd`: a Wine loader whose command line names talliros.exe and whose
    working directory is `cwd` (a test's own). Wine starts a program's
    process on its own, outside the tree of its caller's processes."""
    wanted = os.path.realpath(cwd)
    deadline = time.monotonic() + timeout
    while True:
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                loader = os.path.basename(os.readlink("/proc/%s/exe" % entry))
                with open("/proc/%s/cmdline" % entry, "rb") as line:
                    words = line.read().split(b"\0")
                place = os.path.realpath(os.readlink("/proc/%s/cwd" % entry))
            except OSError:
                continue
            program = words[0].decode("utf-8", "replace").strip().replace("\\", "/")
            if (loader.startswith("wine") and place == wanted
                    and os.path.basename(program).lower() == os.path.basename(EXE).lower()):
                return int(entry)
        if time.monotonic() > deadline:
            test.fail("no Wine process of %s in %s" % (EXE, cwd))
        time.sleep(h.POLL_SECONDS)


# ---------------------------------------------------------------------------
# The test case base.


class WineTest(h.ProgramTest):
    """A fresh working directory per test; the Windows program in a terminal
    or through pipes."""

    # Blanks at a row's end may be left out of Wine's pane.
    rows_kept_whole = False

    def setUp(self):
        if not os.path.isfile(EXE):
            self.fail("no program at %s (set TALLIROS_EXE)" % EXE)
        wine()
        super().setUp()

    def redirected(self, stdin, command=None):
        return run_redirected(stdin, self.workdir, command)

    def terminal(self, width=80, height=25, stdin=None, stdout=None, wait_for_prompt=True,
                 interpreter=False, helped=False):
        """The program in a pane (or cmd.exe, with `interpreter`); with
        `helped`, started by the console helper, so that the run can
        send_records and resize_console."""
        self.skip_without("tmux")
        if helped and not os.path.isfile(CONSOLE_HELPER):
            self.fail("no console helper at %s (set TALLIROS_CONSOLE_HELPER)" % CONSOLE_HELPER)
        run = WineTerminalRun(self, self.workdir, width, height, stdin, stdout, interpreter,
                              helped)
        return run.start(wait_for_prompt and not interpreter)

    def set_attributes(self, name, letters):
        """Gives the file the attributes (letters R, H, S) through Windows
        itself; skips when the file system cannot keep them."""
        if not os.path.isfile(HELPER):
            self.fail("no file helper at %s (set TALLIROS_FILE_HELPER)" % HELPER)
        kept = helper("attributes", windows_path(self.path(name)), letters)
        if not set(letters) <= set(kept):
            self.skipTest("the file system keeps no attribute %s (kept %r)" % (letters, kept))

    def short_name(self, name):
        """The short name that the directory keeps for an entry."""
        if not os.path.isfile(HELPER):
            self.fail("no file helper at %s (set TALLIROS_FILE_HELPER)" % HELPER)
        return helper("short", windows_path(self.path(name)))

    def free_letter(self):
        """A drive letter that the prefix does not define."""
        for letter in "QRSTUVWXY":
            if letter not in wine().drives():
                return letter
        self.skipTest("every drive letter is taken in %s" % wine().prefix)

    def link_drive(self, target):
        """Makes `target` a drive of its own (a link in the prefix's
        dosdevices, gone after the test); returns its letter."""
        # Letters apart from those that free_letter() hands out as missing;
        # another test process may link one at the same moment.
        for letter in "MNOPKLJIHGFED":
            link = os.path.join(wine().prefix, "dosdevices", letter.lower() + ":")
            try:
                os.symlink(target, link)
            except FileExistsError:
                continue
            self.addCleanup(os.remove, link)
            return letter
        self.skipTest("every drive letter is taken in %s" % wine().prefix)
