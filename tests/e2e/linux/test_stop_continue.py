"""Stop and continue from an interactive shell with job control: while the
program is stopped the terminal is the shell's again (its modes, the whole
screen scrolling, the cursor shown); continued, the program takes it back,
draws the dialogue again and goes on where it stood. A stop during the pass
waits for the step boundary; continued in the background, the pass goes on,
and what it must show waits until it is in the foreground again."""

import os
import random
import re
import shutil
import signal
import subprocess
import time
import unittest

from common import cases
from common import harness as h
from linux import harness as lx

PROGRAM = h.shell_quote(lx.PROGRAM)
TYPED = "rad"
STOPPED = re.compile(r"\[1\]\+ +Stopped.*")
RUNNING = re.compile(r"\[1\]\+ +Running.*")
NOTED = re.compile(r"status \d+")
DATA = h.data_file(random.Random(20), h.TK931, h.TK931.length, h.LOW_CHANNELS)


def note_modes(name):
    """A shell command that notes the terminal's modes in the file `name`,
    written aside and renamed, so that the file is whole once it is there."""
    return "stty -g >%s.tmp && mv %s.tmp %s" % (name, name, name)


def process_state(pid):
    """The state letter of /proc/PID/stat: T or t while stopped."""
    with open("/proc/%d/stat" % pid) as stat:
        return stat.read().rsplit(")", 1)[1].split()[0]


def at_the_prompt(shell):
    shell.wait_for_rows([h.PROMPT + TYPED], h.PROMPT_ROW, "the typed name")


def in_the_key_wait(shell):
    shell.type("<C-c>")
    shell.wait_for_rows([h.PROMPT + TYPED + h.BREAK, h.KEY_WAIT], h.PROMPT_ROW, "the key wait")
    shell.wait_until_reading_keys()


# where the stop comes -> (what brings the program there after TYPED, the rows
# drawn again from the top after the continue with the cursor (None: hidden),
# the keys that end the run, the screen's rows at its end, and whether the
# file is converted)
CASES = {
    "at the prompt": (at_the_prompt, h.BANNER + [h.PROMPT + TYPED],
                      (h.NAME_COLUMN + len(TYPED), h.PROMPT_ROW), ["io.b90", "<Enter>"],
                      h.BANNER + [h.PROMPT + TYPED + "io.b90"] + cases.TK931_DONE, True),
    "in the key wait": (in_the_key_wait, h.BANNER + [h.PROMPT + TYPED + h.BREAK, h.KEY_WAIT],
                        None, ["x"], h.BANNER + [h.PROMPT + TYPED + h.BREAK, h.KEY_WAIT],
                        False),
}


class StopAndContinue(lx.ProgramTest):
    def setUp(self):
        super().setUp()
        self.skip_without("tmux", "bash", "seq")
        self.write_file("radio.b90", DATA)

    def run_in_shell(self):
        """The program started by a shell, with the shell's modes noted
        first; waits for its prompt and types TYPED."""
        shell = self.shell()
        shell.type(note_modes("before") + "; clear", "<Enter>")
        shell.wait_for(lambda screen: screen.row(1).startswith("$") and
                       os.path.exists(self.path("before")), "the shell after clear")
        shell.type(PROGRAM, "<Enter>")
        shell.wait_for_rows([h.PROMPT], h.PROMPT_ROW, "the prompt")
        shell._find_program()
        shell.type(TYPED)
        return shell

    def modes(self, name):
        with open(self.path(name)) as noted:
            return noted.read()

    def assertShellHasTheTerminal(self, shell):
        """The terminal as the shell gave it: its modes, the cursor shown, the
        whole screen scrolling (so that output fills the bottom row too)."""
        screen = shell.wait_for(lambda screen: any(STOPPED.fullmatch(row.rstrip())
                                                   for row in screen.rows), "the stopped job")
        self.assertTrue(screen.cursor_shown, "cursor shown while stopped\n%s" % screen)
        self.assertEqual(shell.scroll_region(), (0, shell.height - 1), "scroll region")
        shell.type(note_modes("during") + "; seq 40", "<Enter>")
        shell.wait_for(lambda screen: screen.row(shell.height).rstrip() == "$" and
                       os.path.exists(self.path("during")),
                       "the shell's prompt on the bottom row after seq 40")
        self.assertEqual(self.modes("during"), self.modes("before"), "modes while stopped")

    def bring_forward(self, shell, rows, cursor):
        """fg: the dialogue drawn again from the top, the cursor at `cursor`
        (None: hidden)."""
        shell.type("fg", "<Enter>")
        shell.wait_for_rows(rows + [""] * (shell.height - len(rows)), 1,
                            "the dialogue drawn again", cursor=cursor, shown=cursor is not None)

    def assertRunEnds(self, shell, keys, rows, converted):
        shell.type(*keys)
        shell.wait_for_rows(rows + ["$"], 1, "the end of the run")
        shell.type('echo "status $?"; ' + note_modes("after"), "<Enter>")
        screen = shell.wait_for(lambda screen: any(NOTED.fullmatch(row.rstrip())
                                                   for row in screen.rows), "the status")
        self.assertIn("status 0", [row.rstrip() for row in screen.rows], str(screen))
        shell.wait_for(lambda screen: os.path.exists(self.path("after")), "the modes after")
        self.assertEqual(self.modes("after"), self.modes("before"), "modes after the run")
        self.assertEqual(self.read_file("radio.b90"),
                         h.converted(DATA, h.TK931) if converted else DATA)

    def test_ctrl_z_then_fg(self):
        for where, (reach, rows, cursor, keys, ending, converted) in CASES.items():
            with self.subTest(where):
                self.use_fresh_directory()  # no modes noted by the case before
                self.write_file("radio.b90", DATA)
                shell = self.run_in_shell()
                reach(shell)
                shell.type("<C-z>")
                self.assertShellHasTheTerminal(shell)
                self.bring_forward(shell, rows, cursor)
                self.assertRunEnds(shell, keys, ending, converted)

    def test_continued_in_the_background_then_fg(self):
        """Continued as a background job, the program must not touch the
        terminal, which would stop it again; it is drawn again only once it
        is brought forward, which bash does without a signal for a job that
        runs. SIGSTOP cannot be caught: then the program never gave the
        terminal back."""
        ways = {
            "ctrl+z, then bg": (lambda shell: shell.type("<C-z>"),
                                lambda shell: shell.type("bg", "<Enter>")),
            "SIGSTOP, then SIGCONT from outside": (
                lambda shell: shell.send_signal(signal.SIGSTOP),
                lambda shell: shell.send_signal(signal.SIGCONT)),
        }
        for way, (stop, go_on) in ways.items():
            with self.subTest(way):
                self.use_fresh_directory()  # no modes noted by the case before
                self.write_file("radio.b90", DATA)
                shell = self.run_in_shell()
                at_the_prompt(shell)
                stop(shell)
                shell.wait_for(lambda screen: any(STOPPED.fullmatch(row.rstrip())
                                                  for row in screen.rows), "the stopped job")
                go_on(shell)
                shell.wait_until_reading_keys()
                self.assertNotIn(process_state(shell.pid), ("T", "t"), "stopped again")
                shell.type("jobs", "<Enter>")
                shell.wait_for(lambda screen: any(re.fullmatch(r"\[1\]\+ +Running.*", row.rstrip())
                                                  for row in screen.rows), "the job running")
                self.bring_forward(shell, h.BANNER + [h.PROMPT + TYPED],
                                   (h.NAME_COLUMN + len(TYPED), h.PROMPT_ROW))
                # Editing goes on in the line as it stood.
                shell.type("<Home>", "<Right>", "<Right>", "<Right>", "io.b90", "<Enter>")
                self.assertRunEnds(shell, [], h.BANNER + [h.PROMPT + TYPED + "io.b90"]
                                   + cases.TK931_DONE, True)


def any_row(pattern):
    return lambda screen: any(pattern.fullmatch(row.rstrip()) for row in screen.rows)


def answer_to_last(screen, command):
    """The row that follows the last one where the shell was given `command`."""
    rows = [row.rstrip() for row in screen.rows]
    given = [number for number, row in enumerate(rows) if row == "$ " + command]
    return rows[given[-1] + 1] if given and given[-1] + 1 < len(rows) else ""


@unittest.skipIf(shutil.which("strace") is None, "strace is not installed")
class InTheBackgroundDuringAPass(lx.ProgramTest):
    """Ctrl+Z during a slow pass (each write of the data file held by strace
    for a while), then bg: the program goes on working as a background job,
    touching nothing of the terminal. Brought to the foreground, it draws the
    dialogue again, and what it had to show follows."""

    DONE = h.BANNER + [h.PROMPT + "radio.b90"] + cases.TK931_DONE

    def start_pass(self):
        """The program run by an interactive shell, its pass under way and
        slowed, then stopped by Ctrl+Z and continued in the background."""
        self.write_file("radio.b90", DATA)
        shell = self.shell()
        shell.timeout = 4 * h.TIMEOUT_SECONDS  # a slow pass
        shell.type(note_modes("before") + "; clear", "<Enter>")
        shell.wait_for(lambda screen: os.path.exists(self.path("before")), "the modes noted")
        shell.type(PROGRAM, "<Enter>")
        shell.wait_for_rows([h.PROMPT], h.PROMPT_ROW, "the prompt")
        shell._find_program()
        self.trace = lx.slow_data_writes(self, shell.pid, 150, self.workdir)
        shell.type("radio.b90", "<Enter>")
        shell.wait_for(lambda screen: self.trace().count("pwrite64(") >= 2, "the pass under way")
        shell.type("<C-z>")
        shell.wait_for(any_row(STOPPED), "the stopped job")
        shell.type("bg", "<Enter>")
        shell.type("jobs", "<Enter>")
        shell.wait_for(lambda screen: RUNNING.fullmatch(answer_to_last(screen, "jobs")),
                       "the job running in the background")
        return shell

    def assertRunEnds(self, shell):
        shell.wait_for_rows(self.DONE + ["$"], 1, "the end of the run")
        shell.type('echo "status $?"; ' + note_modes("after"), "<Enter>")
        screen = shell.wait_for(any_row(NOTED), "the status")
        self.assertIn("status 0", [row.rstrip() for row in screen.rows], str(screen))
        shell.wait_for(lambda screen: os.path.exists(self.path("after")), "the modes after")
        with open(self.path("before")) as before, open(self.path("after")) as after:
            self.assertEqual(after.read(), before.read(), "modes after the run")
        self.assertEqual(self.read_file("radio.b90"), h.converted(DATA, h.TK931))

    def test_what_the_end_shows_waits_for_fg(self):
        shell = self.start_pass()
        # The pass goes on to its end; then the job stops itself, as one
        # that wants its terminal for output, and "Process Complete" waits.
        shell.wait_for(lambda screen: "--- stopped by SIGTTOU ---" in self.trace(),
                       "the job stopped for its output")
        self.assertEqual(self.read_file("radio.b90"), h.converted(DATA, h.TK931))
        shell.type("jobs", "<Enter>")
        screen = shell.wait_for(lambda screen: STOPPED.fullmatch(answer_to_last(screen, "jobs")),
                                "the job stopped")
        self.assertNotIn(h.COMPLETE, [row.rstrip() for row in screen.rows], str(screen))
        shell.type("fg", "<Enter>")
        self.assertRunEnds(shell)

    def test_fg_during_the_pass_draws_the_screen_again_at_the_next_step(self):
        shell = self.start_pass()
        shell.type("fg", "<Enter>")
        shell.wait_for_rows(self.DONE[:-1] + ["", ""], 1, "the dialogue drawn again")
        self.assertNotEqual(self.read_file("radio.b90"), h.converted(DATA, h.TK931),
                            "drawn again only after the pass")
        self.assertRunEnds(shell)


@unittest.skipIf(shutil.which("strace") is None, "strace is not installed")
class StopDuringThePass(lx.ProgramTest):
    """strace sends SIGTSTP as the program enters one write of the data
    file: the entry being written is finished, the program stops at the step
    boundary right after it, and the continue finishes the run."""

    def traced_program(self, when):
        """The program through pipes under strace, in a process group of its
        own within this session (an orphaned group would not be stopped);
        returns strace's process, the program's number and strace's log."""
        log = lx.fresh_log(self.workdir, ".trace-")
        tracer = subprocess.Popen(
            ["strace", "-o", log, "-e", "trace=pwrite64",
             "-e", "inject=pwrite64:signal=SIGTSTP:when=%d" % when, lx.PROGRAM],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
            cwd=self.workdir, env=lx.FIXED_ENV, process_group=0)
        self.addCleanup(tracer.wait)
        self.addCleanup(tracer.kill)
        # strace starts short-lived children of its own before the program:
        # the program is the child that runs its file.
        deadline = time.monotonic() + h.TIMEOUT_SECONDS
        while time.monotonic() < deadline:
            pid = lx.program_child(tracer.pid)
            if pid is not None:
                return tracer, (pid, lx.started_at(pid)), log
            time.sleep(h.POLL_SECONDS)
        self.fail("the program did not start under strace")

    def wait_until_stopped(self, log):
        """strace notes the stop itself (not the signal's arrival)."""
        deadline = time.monotonic() + h.TIMEOUT_SECONDS
        while True:
            with open(log) as trace:
                if "--- stopped by SIGTSTP ---" in trace.read():
                    return
            if time.monotonic() > deadline:
                self.fail("the program did not stop")
            time.sleep(h.POLL_SECONDS)

    def test_stop_waits_for_the_whole_entry(self):
        layout = h.TK931
        for entry in (0, 5):
            with self.subTest(entry=entry):
                self.write_file("radio.b90", DATA)
                tracer, (pid, started), log = self.traced_program(entry + 1)
                tracer.stdin.write(b"radio.b90\r")
                tracer.stdin.close()
                self.wait_until_stopped(log)
                self.assertEqual(self.read_file("radio.b90"),
                                 h.converted(DATA, layout, entries=entry + 1))
                # Still the program: stopped, it cannot have ended.
                self.assertEqual(lx.started_at(pid), started)
                os.kill(pid, signal.SIGCONT)
                output = tracer.stdout.read()
                self.assertEqual(tracer.wait(h.TIMEOUT_SECONDS), 0, tracer.stderr.read())
                tracer.stdout.close()
                tracer.stderr.close()
                self.assertEqual(output.decode(),
                                 h.redirected_dialogue(["radio.b90"], h.crlf(cases.TK931_DONE)))
                self.assertEqual(self.read_file("radio.b90"), h.converted(DATA, layout))


if __name__ == "__main__":
    unittest.main()
