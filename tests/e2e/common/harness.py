"""What the end-to-end tests of every system share: the dialogue's texts,
the model layouts and the channel rule written out independently of the
program (to build data files and the contents expected after a run), the
program in a terminal (a private tmux server per test, fixed geometry, the
screen read by polling capture-pane) and the test case base.

Each system's suite (linux/, windows/) adds how its program is started:
through pipes (standard input from bytes, standard output captured, no
controlling terminal) and in the pane. The suites run from this folder's
parent, e.g. `python3 -m unittest linux.test_screen`.
"""

import itertools
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

POLL_SECONDS = 0.05
TIMEOUT_SECONDS = 10.0

# ---------------------------------------------------------------------------
# The dialogue's texts.

BANNER = [
    "     Kenwood 900mhz automatic binary file converter program by ZORVI",
    "     Designed to work with PELSTRAD for the DA931/HD  (KPG5D) ONLY.. ",
    " " * 30,
    " " * 59 + "01-06-2006",
    "",
    "",
]
PROMPT = "Enter the full file name saved by the KW radio prg [name.ext]? "
PROMPT_ROW = len(BANNER) + 1  # 1-based row of the prompt after the banner
NAME_COLUMN = len(PROMPT) + 1  # 1-based column of the first typed byte
REDO = "Redo from start"
NOTICE = "In this version of software, FCC ch. 80-399 are not supported. "
COMPLETE = "Process Complete"
KEY_WAIT = "Hit any key to return to system"
BREAK = "*Break*"
# The address of a report is written as this placeholder in expected texts.
ADDRESS = "####:####"


def report(message):
    return message + " in line No line number in module TALLIROS at address " + ADDRESS


def not_found(name):
    return "File " + name.upper() + " not found"


def crlf(lines):
    """Lines as redirected output holds them: every one ends in 13 10."""
    return "".join(line + "\r\n" for line in lines)


def redirected_dialogue(typed_lines, after):
    """All of a redirected standard output: the banner, each prompt with the
    line typed at it, then the texts in `after` (a string, with its own line
    ends)."""
    text = crlf(BANNER)
    for index, typed in enumerate(typed_lines):
        text += PROMPT + typed + "\r\n"
        if index < len(typed_lines) - 1:
            text += "\r\n" + REDO + "\r\n"
    return text + after


def pattern_of(expected):
    """A regex for an expected text holding address placeholders, whole or
    cut where a screen row ends."""
    return re.escape(expected).replace(re.escape("#"), "[0-9A-F]")


def prompt_cursor(name_length, width):
    """Where the cursor stands after typing `name_length` bytes at the prompt:
    (column, row), 1-based."""
    linear = NAME_COLUMN - 1 + name_length
    return linear % width + 1, PROMPT_ROW + linear // width


def rows_of(lines, width):
    """The screen rows that printed lines take, each line starting a new row:
    a long line wraps at the right edge; a line of exactly `width` bytes takes
    one row."""
    rows = []
    for line in lines:
        if not line:
            rows.append("")
        for start in range(0, len(line), width):
            rows.append(line[start:start + width])
    return rows


# ---------------------------------------------------------------------------
# The data file: models and the channel rule.


class Layout:
    def __init__(self, name, tag, processing, first, stride, blocks, per_block):
        self.name = name
        self.tag = tag
        self.processing = processing
        self.first = first  # 0-based offset of the first entry's low byte
        self.stride = stride
        self.blocks = blocks
        self.per_block = per_block

    @property
    def entry_offsets(self):
        return [self.first + self.stride * k + 2 * i
                for k in range(self.blocks) for i in range(self.per_block)]

    @property
    def length(self):
        """The smallest file that holds every entry."""
        return self.entry_offsets[-1] + 2


TK931 = Layout("TK-931", "b90", "Processing data file for TK-931..", 150, 64, 6, 4)
TK931HD = Layout("TK-931HD", "f90", "Processing data file for TK-931HD..", 560, 192, 10, 10)
LAYOUTS = (TK931, TK931HD)

CHANNEL_BASE = 0x9800


def convert_value(value):
    """Channels 0 to 79 move up by 480; every other value stays."""
    if CHANNEL_BASE <= value < CHANNEL_BASE + 80:
        return value + 480
    return value


def is_unsupported(value):
    return CHANNEL_BASE + 80 <= value < CHANNEL_BASE + 400


def entry_value(data, offset):
    return data[offset] | (data[offset + 1] << 8)


def put_entry(data, offset, value):
    data[offset] = value & 0xFF
    data[offset + 1] = value >> 8


def converted(data, layout, entries=None):
    """The file's contents after a pass over its first `entries` entries (all
    by default). A short file grows to the model's length, zeros where it had
    no bytes."""
    result = bytearray(data)
    offsets = layout.entry_offsets if entries is None else layout.entry_offsets[:entries]
    if offsets and len(result) < offsets[-1] + 2:
        result.extend(bytes(offsets[-1] + 2 - len(result)))
    for offset in offsets:
        put_entry(result, offset, convert_value(entry_value(result, offset)))
    return bytes(result)


def needs_notice(data, layout):
    return any(offset + 1 < len(data) and is_unsupported(entry_value(data, offset))
               for offset in layout.entry_offsets)


# Entry values worth planting: both ends of every range of the rule and the
# carry into the high byte.
PLANTED_VALUES = (
    0x9800, 0x9801, 0x981F, 0x9820, 0x984E, 0x984F,  # channels 0 to 79: moved
    0x9850, 0x98FF, 0x9900, 0x998F,                  # channels 80 to 399: kept, notice
    0x97FF, 0x9990, 0x99DF,                          # next to the channels: kept
    0x99E0, 0x9A2F,                                  # what the rule makes: kept
    0x0000, 0xFFFF, 0x0098, 0x5098,                  # other words, swapped bytes
)


def data_file(rng, layout, length, values=PLANTED_VALUES):
    """Random bytes of `length` whose entries (those that fit) hold the values
    in turn, again from the first when there are more entries."""
    data = bytearray(rng.randbytes(length))
    for index, offset in enumerate(layout.entry_offsets):
        if offset + 1 >= length:
            break
        put_entry(data, offset, values[index % len(values)])
    return bytes(data)


# Entry values that the pass always moves: channels 0 to 79.
LOW_CHANNELS = tuple(range(CHANNEL_BASE, CHANNEL_BASE + 80))


# ---------------------------------------------------------------------------
# Runs through pipes.


def read_until(stream, marker, timeout=TIMEOUT_SECONDS):
    """Reads a pipe until `marker` has arrived; returns what was read."""
    seen = b""
    deadline = time.monotonic() + timeout
    os.set_blocking(stream.fileno(), False)
    while marker not in seen:
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for %r; got %r" % (marker, seen))
        chunk = stream.read()
        if chunk:
            seen += chunk
        else:
            time.sleep(POLL_SECONDS)
    return seen


# ---------------------------------------------------------------------------
# Terminal runs.

_servers = itertools.count()


def tracer_of(pid):
    """The process id of whatever traces process pid (strace), 0 for none."""
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("TracerPid:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def remove_path(path):
    """Removes a file, or a folder with all it holds, as another program
    would while the program waits."""
    if os.path.isdir(path):
        shutil.rmtree(path)
    else:
        os.remove(path)


def shell_quote(word):
    return "'" + word.replace("'", "'\\''") + "'"


# The pane runs the program (the command line $2, which may redirect its
# streams) under a small shell that records the terminal's
# modes before and after, prints PROMPT where the program left the cursor and
# then holds the pane open: tmux rewrites a dead pane's screen. The shell's own
# words (such as the name of the signal that ended the program) are not shown.
# A gated run starts the program only once a line is written to $1/gate.
# The status is written aside and renamed: the harness, which reads it as
# soon as it is there, never reads it half written.
_WRAPPER = r"""
trap : INT
exec 3>&2 2>/dev/null
stty -g > "$1/stty.before"
if [ -p "$1/gate" ]; then read _ < "$1/gate"; fi
( eval "exec $2" 2>&3 3>&- )
status=$?
stty -g > "$1/stty.after"
echo "$status" > "$1/status.tmp"
mv "$1/status.tmp" "$1/status"
printf PROMPT
exec sleep 1000000
"""


class Screen:
    def __init__(self, rows, cursor_x, cursor_y, cursor_flag):
        self.rows = rows
        self.cursor = (cursor_x + 1, cursor_y + 1)  # (column, row), 1-based
        self.cursor_shown = cursor_flag == 1

    def row(self, number):
        """Row `number` (1-based) as captured, trailing blanks kept."""
        return self.rows[number - 1] if number <= len(self.rows) else ""

    def __str__(self):
        lines = ["%3d|%s|" % (n + 1, row) for n, row in enumerate(self.rows)]
        lines.append("cursor column %d row %d, %s" % (
            self.cursor[0], self.cursor[1], "shown" if self.cursor_shown else "hidden"))
        return "\n".join(lines)


class TerminalRun:
    """The program in a private tmux server: one pane of width x height. A
    system's run says how the program starts in it (start)."""

    # Keys as the system's program must receive them: tmux key name -> what
    # is sent instead.
    KEYS = {}

    def __init__(self, test, cwd, width=80, height=25, stdin=None, stdout=None,
                 timeout=TIMEOUT_SECONDS):
        self.test = test
        self.redirections = ""
        if stdin is not None:
            self.redirections += " <" + shell_quote(stdin)
        if stdout is not None:
            self.redirections += " >" + shell_quote(stdout)
        self.cwd = cwd
        self.width = width
        self.height = height
        self.timeout = timeout
        self.name = "talliros-e2e-%d-%d" % (os.getpid(), next(_servers))
        self.state = tempfile.mkdtemp(prefix="talliros-state-")
        test.addCleanup(shutil.rmtree, self.state, True)
        test.addCleanup(self._kill_server)
        self.socket = None
        self.server_pid = None
        self.pane_pid = None

    def tmux(self, *args):
        done = subprocess.run(["tmux", "-u", "-L", self.name, "-f", "/dev/null", *args],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if done.returncode != 0:
            raise AssertionError("tmux %s failed: %s" % (args[0], done.stderr.decode()))
        return done.stdout.decode("utf-8", "replace")

    def _kill_server(self):
        """Ends the private server and waits until it and what its pane ran
        are gone: nothing of one test outlives it to touch another's files."""
        waited_for = [self.server_pid] if self.server_pid else []
        if self.pane_pid:
            waited_for += [self.pane_pid] + _descendants(self.pane_pid)
        subprocess.run(["tmux", "-L", self.name, "kill-server"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + self.timeout
        while any(_alive(pid) for pid in waited_for) and time.monotonic() < deadline:
            time.sleep(POLL_SECONDS / 5)
        if self.server_pid and _alive(self.server_pid):
            try:
                os.kill(self.server_pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        if self.socket:  # the server leaves its socket behind
            try:
                os.remove(self.socket)
            except FileNotFoundError:
                pass

    def display(self, form):
        return self.tmux("display", "-p", "-t", "main", form).rstrip("\n")

    def _run_in_pane(self, command, environment):
        """A fresh server whose one pane of the fixed size runs `command`,
        with nothing but `environment`."""
        env = ["env", "-i"] + ["%s=%s" % item for item in environment.items()]
        self.tmux("new-session", "-d", "-s", "main", "-x", str(self.width),
                  "-y", str(self.height), "sleep 1000000", ";",
                  "set", "-g", "window-size", "manual", ";",
                  "set", "-g", "remain-on-exit", "on")
        self.socket = self.display("#{socket_path}")
        self.server_pid = int(self.display("#{pid}"))
        size = self.display("#{pane_width},#{pane_height}")
        self.test.assertEqual(size, "%d,%d" % (self.width, self.height), "pane size")
        self.tmux("respawn-pane", "-k", "-t", "main", "-c", self.cwd,
                  " ".join(shell_quote(word) for word in env + command))
        self.pane_pid = int(self.display("#{pane_pid}"))

    def _run_wrapped(self, command_line, environment):
        """The pane runs `command_line` (a shell's words, quoted) and the
        streams' redirections under the holding shell."""
        self._run_in_pane(["sh", "-c", _WRAPPER, "sh", self.state,
                           command_line + self.redirections], environment)

    def snapshot(self):
        """The screen and the cursor, read in one go."""
        out = self.tmux("capture-pane", "-p", "-N", "-t", "main", ";",
                        "display", "-p", "-t", "main", "#{cursor_x},#{cursor_y},#{cursor_flag}")
        lines = out.split("\n")
        cursor = lines[-2]
        rows = lines[:-2]
        x, y, flag = (int(part) for part in cursor.split(","))
        return Screen(rows, x, y, flag)

    def wait_for(self, condition, what, timeout=None, detail=None):
        """Polls the screen until `condition(screen)` holds; fails with the
        last screen seen (and what `detail()` says, when given)."""
        deadline = time.monotonic() + (self.timeout if timeout is None else timeout)
        while True:
            screen = self.snapshot()
            if condition(screen):
                return screen
            if time.monotonic() > deadline:
                self.test.fail("timed out waiting for %s:\n%s\nlast screen:\n%s"
                               % (what, detail(), screen) if detail else
                               "timed out waiting for %s; last screen:\n%s" % (what, screen))
            time.sleep(POLL_SECONDS)

    def wait_for_rows(self, expected, first_row, what="the expected rows", exact=False,
                      cursor=None, shown=None):
        """Waits until the rows from `first_row` on match `expected` (texts
        that may hold address placeholders; trailing blanks are ignored
        unless `exact`) and, when given, the cursor stands at `cursor`
        (column, row) and is `shown` or not. One wait for all: a console may
        show a glyph, the cursor's move and its visibility as separate
        updates."""
        patterns = [re.compile(pattern_of(row if exact else row.rstrip())) for row in expected]

        def matches(screen):
            for offset, pattern in enumerate(patterns):
                row = screen.row(first_row + offset)
                if not pattern.fullmatch(row if exact else row.rstrip()):
                    return False
            return ((cursor is None or screen.cursor == cursor)
                    and (shown is None or screen.cursor_shown == shown))

        return self.wait_for(matches, what)

    def type(self, *keys):
        """Sends keys in order: items like "<Home>" are tmux key names, the
        rest literal text."""
        for key in keys:
            key = self.KEYS.get(key, key)
            if len(key) > 2 and key.startswith("<") and key.endswith(">"):
                self.tmux("send-keys", "-t", "main", key[1:-1])
            else:
                self.tmux("send-keys", "-t", "main", "-l", key)

    def resize(self, width, height):
        """Gives the pane a new size, as a user dragging the window does."""
        self.tmux("resize-window", "-t", "main", "-x", str(width), "-y", str(height))
        self.width = width
        self.height = height
        size = self.display("#{pane_width},#{pane_height}")
        self.test.assertEqual(size, "%d,%d" % (width, height), "pane size")

    def program_ended(self):
        return os.path.exists(os.path.join(self.state, "status"))

    def wait_for_end(self, shell_prompt=True):
        """Waits for the program to end and, unless told otherwise, for the
        shell's PROMPT after it; returns the screen."""
        deadline = time.monotonic() + self.timeout
        while not self.program_ended():
            if time.monotonic() > deadline:
                self.test.fail("timed out waiting for the program to end; last screen:\n%s"
                               % self.snapshot())
            time.sleep(POLL_SECONDS)
        if not shell_prompt:
            return self.snapshot()
        # The shell prints PROMPT right after it has noted the status.
        return self.wait_for(lambda screen: any("PROMPT" in row for row in screen.rows),
                             "the shell's PROMPT")

    def answer_key_wait(self, key="x", ended=None):
        """Presses a key at "Hit any key to return to system" until the
        program has ended (or `ended(screen)` holds): keys that arrive during
        the wait's short pause are dropped."""
        self.wait_for(lambda screen: any(KEY_WAIT in row for row in screen.rows),
                      "the key wait")
        if ended is None:
            def ended(_):
                return self.program_ended()
        deadline = time.monotonic() + self.timeout
        while not ended(self.snapshot()):
            if time.monotonic() > deadline:
                self.test.fail("the key wait did not end; last screen:\n%s" % self.snapshot())
            self.type(key)
            wait_until = time.monotonic() + 0.5
            while time.monotonic() < wait_until and not ended(self.snapshot()):
                time.sleep(POLL_SECONDS)
        return self.wait_for_end() if self.program_ended() else self.snapshot()

    def program_status(self):
        """The program's exit status (128 + n after signal n), as the holding
        shell noted it. (Not #{pane_dead_status}: tmux 3.3a at times never
        learns the status of a pane whose process exits while a client command
        is being served.)"""
        self.wait_for_end(shell_prompt=False)
        with open(os.path.join(self.state, "status")) as noted:
            return int(noted.read())

    def terminal_modes(self):
        """The modes (stty -g) before the program and after it."""
        with open(os.path.join(self.state, "stty.before")) as before, \
                open(os.path.join(self.state, "stty.after")) as after:
            return before.read(), after.read()

    def scroll_region(self):
        upper, lower = self.display("#{scroll_region_upper},#{scroll_region_lower}").split(",")
        return int(upper), int(lower)


def _alive(pid):
    """Whether process `pid` runs; a zombie, which nobody may reap here, does not."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def _descendants(pid):
    """The processes below `pid`, children first."""
    children = {}
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as stat:
                    parent = int(stat.read().rsplit(")", 1)[1].split()[1])
            except (OSError, ValueError, IndexError):
                continue
            children.setdefault(parent, []).append(int(entry))
    found, queue = [], list(children.get(pid, []))
    while queue:
        child = queue.pop(0)
        found.append(child)
        queue += children.get(child, [])
    return found


def _remove_tree(top):
    os.chmod(top, 0o755)
    for root, dirs, _ in os.walk(top):
        for name in dirs:
            os.chmod(os.path.join(root, name), 0o755)
    shutil.rmtree(top, ignore_errors=True)


# ---------------------------------------------------------------------------
# The test case base.


class ProgramTest(unittest.TestCase):
    """A fresh working directory per test; a system's suite adds how its
    program runs in a terminal (terminal) and through pipes (redirected)."""

    # Whether the pane keeps the blanks at a row's end as the program wrote them.
    rows_kept_whole = True

    def setUp(self):
        self.use_fresh_directory()

    def use_fresh_directory(self):
        """A new, empty working directory for the runs that follow."""
        self.workdir = tempfile.mkdtemp(prefix="talliros-e2e-")
        self.addCleanup(_remove_tree, self.workdir)

    def path(self, name):
        return os.path.join(self.workdir, name)

    def write_file(self, name, data, mode=None):
        with open(self.path(name), "wb") as stream:
            stream.write(data)
        if mode is not None:
            os.chmod(self.path(name), mode)

    def read_file(self, name):
        with open(self.path(name), "rb") as stream:
            return stream.read()

    def skip_without(self, *tools):
        for tool in tools:
            if shutil.which(tool) is None:
                self.skipTest("%s is not installed" % tool)

    def assertRedirectedOutput(self, done, expected, status):
        """Exact bytes of a redirected run, addresses matched by pattern."""
        text = done.stdout.decode("latin-1")
        self.assertRegex(text, "\\A" + pattern_of(expected) + "\\Z")
        self.assertEqual(done.returncode, status, text)
        self.assertEqual(done.stderr, b"")
