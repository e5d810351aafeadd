"""How a run ends, by what is typed at the prompt and what the directory
holds: the same dialogue in a terminal and through pipes, with the exit
status; the break key; the run-time error report; the end of redirected
input."""

import os
import re
import shutil
import tempfile
import unittest

from common import cases
from common import harness as h
from common.cases import OTHER, PLAIN_TK931
from linux import harness as lx

# The cases of every build, and the Linux program's own.
CASES = dict(cases.CASES, **{
    "empty name, only a hidden file": ({".hidden": OTHER}, [""], ["File  not found"], 0, None),
    "unknown drive": ({}, ["q:radio.b90"], ["", h.report("Device unavailable")], 255, None),
})


class Outcomes(cases.OutcomeChecks, lx.ProgramTest):
    def test_in_a_terminal(self):
        for description, (files, typed, after, status, converted) in CASES.items():
            with self.subTest(description):
                self.use_fresh_directory()
                self.populate(files)
                run = self.terminal()
                rows = []
                for index, line in enumerate(typed):
                    if index > 0:
                        rows += ["", h.REDO]
                    run.type(line, "<Enter>")
                    rows += h.rows_of([h.PROMPT + line], 80)
                rows += h.rows_of(after, 80)
                if status != 0:
                    rows += ["", h.KEY_WAIT]
                    run.wait_for_rows(rows, h.PROMPT_ROW, "the report")
                    self.assertFalse(run.program_ended(), "ended before a key was pressed")
                    run.answer_key_wait()
                run.wait_for_end()
                run.wait_for_rows(rows + ["PROMPT"], h.PROMPT_ROW)
                self.assertEqual(run.program_status(), status)
                self.check_files(files, converted)

    def test_redirected(self):
        self.check_redirected(CASES)


class BreakKey(lx.ProgramTest):
    def test_ctrl_c_at_the_prompt_in_a_terminal(self):
        run = self.terminal()
        # Keys still unread when the break comes are dropped with the rest:
        # the break follows only once the program has taken the name's keys.
        run.type("rad")
        run.wait_for_rows([h.PROMPT + "rad"], h.PROMPT_ROW, "the typed name")
        run.type("<C-c>")
        rows = [h.PROMPT + "rad" + h.BREAK, h.KEY_WAIT]
        screen = run.wait_for_rows(rows, h.PROMPT_ROW, "the break")
        self.assertFalse(screen.cursor_shown)
        self.assertFalse(run.program_ended(), "ended before a key was pressed")
        run.answer_key_wait()
        run.wait_for_rows(rows + ["PROMPT"], h.PROMPT_ROW)
        self.assertEqual(run.program_status(), 0)

    def test_keys_typed_before_the_key_wait_are_dropped(self):
        run = self.terminal()
        run.type("<C-c>", "x")
        run.wait_for_rows([h.PROMPT + h.BREAK, h.KEY_WAIT], h.PROMPT_ROW, "the key wait")
        run.wait_until_reading_keys()
        self.assertFalse(run.program_ended(), "the key typed before the wait ended it")
        run.answer_key_wait("<C-c>")  # the break key is a key like any other here
        self.assertEqual(run.program_status(), 0)

    def test_a_second_break_during_the_pause_is_dropped(self):
        # The break key pressed again while "Hit any key" is shown, before the
        # wait has begun, is one of the keys typed before it.
        run = self.terminal()
        run.type("<C-c>")
        run.wait_until_pausing()
        run.type("<C-c>")
        run.wait_until_reading_keys()
        run.wait_for_rows([h.PROMPT + h.BREAK, h.KEY_WAIT], h.PROMPT_ROW, "the key wait")
        run.answer_key_wait("<C-c>")
        self.assertEqual(run.program_status(), 0)

    def test_ctrl_c_byte_redirected(self):
        done = self.redirected(b"rad\x03radio.b90\r")
        self.assertRedirectedOutput(done, h.crlf(h.BANNER) + h.PROMPT + h.BREAK, 0)


class RedirectedInputEnd(cases.InputEndChecks, lx.ProgramTest):
    pass


class OneStreamRedirected(lx.ProgramTest):
    """Standard output to a file with the keyboard in the terminal, and input
    from a file with output to the terminal: the screen shows the echo, and
    the key wait needs both streams on the terminal."""

    OUTCOMES = {  # typed -> (printed after the prompt's line, exit status)
        "radio.b90": ([h.not_found("radio.b90")], 0),
        "q:x.b90": (["", h.report("Device unavailable")], 255),
    }

    def test_output_to_a_file(self):
        for typed, (after, status) in self.OUTCOMES.items():
            with self.subTest(typed):
                elsewhere = tempfile.mkdtemp(prefix="talliros-out-")
                self.addCleanup(shutil.rmtree, elsewhere)
                output = os.path.join(elsewhere, "out")
                run = self.terminal(stdout=output, wait_for_prompt=False)
                run.wait_until_reading_keys()
                run.type(typed, "<Enter>")
                run.wait_for_end()
                # The clear acts on the screen; the echo stands where it left
                # the cursor, and its line end is made on the screen too.
                run.wait_for_rows([typed, "PROMPT", ""], 1)
                self.assertEqual(run.program_status(), status)
                with open(output, "rb") as written:
                    text = written.read().decode()
                self.assertRegex(text, "\\A" + h.pattern_of(
                    h.redirected_dialogue([typed], h.crlf(after))) + "\\Z")

    def test_input_from_a_file(self):
        cases = dict(self.OUTCOMES)
        # Control bytes typed into the name are shown as glyphs, never obeyed.
        cases["a\x01\x0c\x0eb"] = (["", h.report("Bad file name")], 255)
        for typed, (after, status) in cases.items():
            with self.subTest(typed=typed):
                source = self.path(".typed")
                with open(source, "wb") as stream:
                    stream.write(typed.encode() + b"\r")
                run = self.terminal(stdin=source, wait_for_prompt=False)
                run.wait_for_end()
                shown = typed.replace("\x01", "\u263a").replace("\x0c", "\u2640")
                shown = shown.replace("\x0e", "\u266b")
                rows = h.BANNER + [h.PROMPT + shown] + h.rows_of(after, 80) + ["PROMPT"]
                run.wait_for_rows(rows, 1)
                self.assertEqual(run.program_status(), status)


class BackgroundJob(lx.ProgramTest):
    """Started in the background from an interactive shell, the program is not
    the terminal's foreground job: the terminal is no screen (touching its
    modes would stop the program), and the run goes on without one."""

    NOTED = re.compile(r"status \d+")

    def status_noted(self, shell):
        """Waits for the line of `echo "status $?"`; returns it and the screen."""
        screen = shell.wait_for(
            lambda screen: any(self.NOTED.fullmatch(row.rstrip()) for row in screen.rows),
            "the status")
        return [row.rstrip() for row in screen.rows if self.NOTED.fullmatch(row.rstrip())][0], screen

    def run_in_shell(self, command):
        """Types `command` into a shell, waits for the job, and returns the
        status the shell saw and the screen."""
        shell = self.shell()
        shell.type(command + ' & wait $!; echo "status $?"', "<Enter>")
        return self.status_noted(shell)

    def test_both_streams_redirected(self):
        status, screen = self.run_in_shell("printf 'x.b90\\r' | %s > log" % h.shell_quote(lx.PROGRAM))
        self.assertEqual(status, "status 0", screen)  # never stopped by the system
        expected = h.redirected_dialogue(["x.b90"], h.crlf([h.not_found("x.b90")]))
        self.assertEqual(self.read_file("log").decode(), expected)

    def test_output_to_the_terminal(self):
        # Standard output on the terminal takes the dialogue as plain lines.
        self.write_file("typed", b"x.b90\r")
        status, screen = self.run_in_shell("%s < typed" % h.shell_quote(lx.PROGRAM))
        self.assertEqual(status, "status 0", screen)
        lines = [row.rstrip() for row in screen.rows]
        for line in h.BANNER[:2] + [h.PROMPT + "x.b90", h.not_found("x.b90")]:
            self.assertIn(line.rstrip(), lines)

    def test_keys_once_brought_to_the_foreground(self):
        # The terminal keeps the shell's settings: the line comes whole, its
        # Enter as a line feed.
        shell = self.shell()
        command = "%s > log" % h.shell_quote(lx.PROGRAM)
        shell.type(command + " &", "<Enter>")
        shell.wait_for(lambda screen: any(re.fullmatch(r"\[1\] \d+", row.rstrip())
                                          for row in screen.rows), "the background job")
        # Brought forward only once it waits at the prompt: a program that is
        # still starting when it is brought forward takes the terminal as its
        # screen, rightly, and that is another case.
        shell.wait_for(lambda screen: os.path.exists(self.path("log")) and
                       self.read_file("log").endswith(h.PROMPT.encode()), "the prompt in the log")
        shell.type("fg", "<Enter>")
        shell.wait_for(lambda screen: any(row.rstrip() == command for row in screen.rows),
                       "the job in the foreground")
        shell.type("x.b90", "<Enter>", 'echo "status $?"', "<Enter>")
        status, screen = self.status_noted(shell)
        self.assertEqual(status, "status 0", screen)
        expected = h.redirected_dialogue(["x.b90"], h.crlf([h.not_found("x.b90")]))
        self.assertEqual(self.read_file("log").decode(), expected)


class ReportAddress(lx.ProgramTest):
    """The same step gives the same address on every run; different steps
    differ in the second group and share the first."""

    def address(self, typed):
        done = self.redirected(typed)
        self.assertEqual(done.returncode, 255)
        return re.search(rb"at address ([0-9A-F]{4}):([0-9A-F]{4})\r\n\Z", done.stdout).groups()

    def test_addresses(self):
        self.write_file("radio.b90", PLAIN_TK931, mode=0o444)
        steps = {
            "existence test": b"q:radio.b90\r",
            "line input": b"radio",
            "open": b"*.b90\r",
            "write": b"radio.b90\r",
        }
        addresses = {step: self.address(typed) for step, typed in steps.items()}
        self.assertEqual(self.address(steps["existence test"]), addresses["existence test"])
        self.assertEqual(len({segment for segment, _ in addresses.values()}), 1, addresses)
        self.assertEqual(len({offset for _, offset in addresses.values()}), len(steps), addresses)


if __name__ == "__main__":
    unittest.main()
