"""A TK-931HD pass sent to the background (Ctrl+Z, then bg) with an entry
that calls for the notice half way through: the pass never waits for the
terminal. It runs to its end, the file converted and closed, and only then
does the job stop for its terminal; fg shows what was held, in order. When
the terminal is closed meanwhile, the run ends as after SIGHUP."""

import os
import random
import re
import shutil
import time
import unittest

from common import cases
from common import harness as h
from linux import harness as lx

PROGRAM = h.shell_quote(lx.PROGRAM)
STOPPED = re.compile(r"\[1\]\+ +Stopped.*")
RUNNING = re.compile(r"\[1\]\+ +Running.*")
NOTED = re.compile(r"status \d+")
LAYOUT = h.TK931HD
ENTRIES = len(LAYOUT.entry_offsets)


def notice_half_way():
    """Channels that the pass moves, and channel 100 (kept, with the notice)
    in the middle entry."""
    data = bytearray(h.data_file(random.Random(23), LAYOUT, LAYOUT.length, h.LOW_CHANNELS))
    h.put_entry(data, LAYOUT.entry_offsets[ENTRIES // 2], h.CHANNEL_BASE + 100)
    return bytes(data)


DATA = notice_half_way()


def answer_to_last(screen, command):
    """The row that follows the last one where the shell was given `command`."""
    rows = [row.rstrip() for row in screen.rows]
    given = [number for number, row in enumerate(rows) if row == "$ " + command]
    return rows[given[-1] + 1] if given and given[-1] + 1 < len(rows) else ""


@unittest.skipIf(shutil.which("strace") is None, "strace is not installed")
class BackgroundPass(lx.ProgramTest):
    def start_pass(self, redirection=""):
        """The program run by an interactive shell, its pass slowed (strace
        holds each write of the data file) and sent to the background before
        it reaches the middle entry."""
        self.use_fresh_directory()
        self.write_file("radio.f90", DATA)
        shell = self.shell()
        shell.timeout = 4 * h.TIMEOUT_SECONDS  # a slow pass
        shell.type("clear", "<Enter>")
        shell.wait_for(lambda screen: screen.row(1).rstrip() == "$", "the cleared shell")
        shell.type(PROGRAM + redirection, "<Enter>")
        if redirection:
            shell.wait_for(lambda screen: os.path.exists(self.path("log")) and
                           h.PROMPT.encode() in self.read_file("log"), "the prompt in the log")
        else:
            shell.wait_for_rows([h.PROMPT], h.PROMPT_ROW, "the prompt")
        shell._find_program()
        self.program = (shell.pid, lx.started_at(shell.pid))
        self.trace = lx.slow_data_writes(self, shell.pid, 40, self.workdir)
        shell.type("radio.f90", "<Enter>")
        shell.wait_for(lambda screen: self.trace().count("pwrite64(") >= 2, "the pass under way")
        shell.type("<C-z>")
        shell.wait_for(lambda screen: any(STOPPED.fullmatch(row.rstrip())
                                          for row in screen.rows), "the stopped job")
        self.assertLess(self.trace().count("pwrite64("), ENTRIES // 2, "stopped too late")
        shell.type("bg", "<Enter>")
        shell.type("jobs", "<Enter>")
        shell.wait_for(lambda screen: RUNNING.fullmatch(answer_to_last(screen, "jobs")),
                       "the job running in the background")
        return shell

    def wait_for_the_program_to_end(self):
        pid, started = self.program
        deadline = time.monotonic() + 4 * h.TIMEOUT_SECONDS
        while lx.started_at(pid) == started:
            with open("/proc/%d/stat" % pid) as stat:
                if stat.read().rsplit(")", 1)[1].split()[0] == "Z":
                    return
            if time.monotonic() > deadline:
                self.fail("the program is still running after its terminal went away")
            time.sleep(h.POLL_SECONDS)

    def test_the_pass_runs_to_its_end_and_fg_shows_what_was_held(self):
        shell = self.start_pass()
        shell.wait_for(lambda screen: "--- stopped by SIGTTOU ---" in self.trace(),
                       "the job stopped for its terminal")
        # Stopped only at the end: every entry converted, the file closed.
        self.assertEqual(self.trace().count("pwrite64("), ENTRIES)
        self.assertEqual(self.read_file("radio.f90"), h.converted(DATA, LAYOUT))
        opened = [os.readlink("/proc/%d/fd/%s" % (shell.pid, fd))
                  for fd in os.listdir("/proc/%d/fd" % shell.pid)]
        self.assertNotIn(self.path("radio.f90"), opened, "the data file still open")
        shell.type("jobs", "<Enter>")
        screen = shell.wait_for(lambda screen: STOPPED.fullmatch(answer_to_last(screen, "jobs")),
                                "the job stopped")
        self.assertNotIn(h.NOTICE.rstrip(), [row.rstrip() for row in screen.rows], str(screen))
        shell.type("fg", "<Enter>")
        done = h.BANNER + [h.PROMPT + "radio.f90"] + cases.TK931HD_NOTICE
        shell.wait_for_rows(done + ["$"], 1, "what was held, then the shell")
        shell.type('echo "status $?"', "<Enter>")
        screen = shell.wait_for(lambda screen: any(NOTED.fullmatch(row.rstrip())
                                                   for row in screen.rows), "the status")
        self.assertIn("status 0", [row.rstrip() for row in screen.rows], str(screen))

    def test_a_redirected_output_is_never_held(self):
        """With the dialogue going to a file, nothing waits for the
        terminal: the run ends in the background by itself."""
        shell = self.start_pass(" >log")
        self.wait_for_the_program_to_end()
        self.assertNotIn("stopped by SIGTTOU", self.trace())
        self.assertEqual(self.read_file("radio.f90"), h.converted(DATA, LAYOUT))
        self.assertEqual(self.read_file("log").decode(),
                         h.redirected_dialogue(["radio.f90"], h.crlf(cases.TK931HD_NOTICE)))
        shell.type("jobs", "<Enter>")
        shell.wait_for(lambda screen: re.fullmatch(r"\[1\]\+ +Done.*", answer_to_last(screen, "jobs")),
                       "the job done")

    def test_the_terminal_closed_meanwhile(self):
        """Closed while the pass still runs, the run breaks at its next step
        with every entry whole; closed while the job waits for its terminal
        at the end, the converted file stays. Either way the program ends."""
        for when in ("during the pass", "stopped for the terminal"):
            with self.subTest(when):
                shell = self.start_pass()
                if when == "stopped for the terminal":
                    shell.wait_for(lambda screen: "--- stopped by SIGTTOU ---" in self.trace(),
                                   "the job stopped for its terminal")
                shell.tmux("kill-pane", "-t", "main")
                self.wait_for_the_program_to_end()
                data = self.read_file("radio.f90")
                passes = [h.converted(DATA, LAYOUT, entries) for entries in range(ENTRIES + 1)]
                self.assertIn(data, passes, "an entry left half written or the file grown")
                if when == "stopped for the terminal":
                    self.assertEqual(data, h.converted(DATA, LAYOUT))


if __name__ == "__main__":
    unittest.main()
