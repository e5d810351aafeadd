"""The Windows program in a real terminal: Wine's console in a tmux pane.
The banner and the prompt, the line editor's keys as Wine delivers them,
"Redo from start", the reports and their key wait, the break by Ctrl+C,
the scrolling window, and the console as it is given back at every end."""

import unittest

from common import cases
from common import harness as h
from windows import harness as w


class Screen(cases.ScreenChecks, cases.GlyphChecks, w.WineTest):
    # "\u00e9" typed is byte 130 of the PC character set, shown as its glyph.
    typed_e_acute_shown = "\u00e9"

    def test_input_from_a_file(self):
        # The screen shows the banner and the echo; control bytes of the name
        # as their glyphs. With input redirected there is no key wait.
        source = self.path(".typed")
        with open(source, "wb") as stream:
            stream.write(b"a\x01\x0c\x0eb\r")
        run = self.terminal(stdin=source, wait_for_prompt=False)
        run.wait_for_end()
        rows = (h.BANNER + [h.PROMPT + "a\u263a\u2640\u266bb", ""]
                + h.rows_of([h.report("Bad file name")], 80) + ["PROMPT"])
        run.wait_for_rows(rows, 1)
        self.assertEqual(run.program_status(), 255)


class LineEditor(cases.TerminalEditChecks, w.WineTest):
    def test_redo_from_start(self):
        run = self.terminal()
        run.type('"radio" x', "<Enter>")
        run.wait_for_rows([h.PROMPT + '"radio" x', "", h.REDO, h.PROMPT], h.PROMPT_ROW)
        run.wait_for_editor(h.PROMPT_ROW + 3)  # a fresh, empty line
        run.type("a,b", "<Enter>")
        run.wait_for_editor(h.PROMPT_ROW + 6)
        run.type("radio.b90", "<Enter>")
        run.wait_for_end()
        run.wait_for_rows([h.PROMPT + "a,b", "", h.REDO, h.PROMPT + "radio.b90",
                           h.not_found("radio.b90"), "PROMPT"], h.PROMPT_ROW + 3)
        self.assertEqual(run.program_status(), 0)


class Endings(w.WineTest):
    """The report and the break, each with its key wait, and the console
    after every way the program ends."""

    def assertConsoleGivenBack(self, run, rows):
        before, after = run.terminal_modes()
        self.assertEqual(before, after, "terminal modes")
        screen = run.snapshot()
        self.assertTrue(screen.cursor_shown, "cursor shown")
        # The shell's PROMPT stands where the program's last output ended.
        self.assertEqual(screen.cursor, (len(rows[-1]) + 1, h.PROMPT_ROW + len(rows) - 1))

    def test_reports_wait_for_a_key(self):
        missing = self.free_letter()
        cases = {  # typed -> message
            missing.lower() + ":radio.b90": "Device unavailable",
            "radiofile1.b90": "Bad file name",
        }
        for typed, message in cases.items():
            with self.subTest(typed):
                run = self.terminal()
                run.type(typed, "<Enter>")
                rows = [h.PROMPT + typed, ""] + h.rows_of([h.report(message)], 80)
                run.wait_for_rows(rows + ["", h.KEY_WAIT], h.PROMPT_ROW,
                                  "the report, cursor hidden", shown=False)
                self.assertFalse(run.program_ended(), "ended before a key was pressed")
                run.answer_key_wait()
                rows += ["", h.KEY_WAIT, "PROMPT"]
                run.wait_for_rows(rows + [""], h.PROMPT_ROW)
                self.assertEqual(run.program_status(), 255)
                self.assertConsoleGivenBack(run, rows)

    def test_ctrl_c_in_the_editor(self):
        # "*Break*" follows the whole line, wherever the cursor stood.
        cases = {"at the end": (["rad"], 3), "at the line's start": (["rad", "<Home>"], 0)}
        for description, (keys, cursor) in cases.items():
            with self.subTest(description):
                run = self.terminal()
                run.type(*keys)
                run.wait_for_rows([h.PROMPT + "rad"], h.PROMPT_ROW, "the typed name",
                                  cursor=h.prompt_cursor(cursor, 80))
                run.type("<C-c>")
                rows = [h.PROMPT + "rad" + h.BREAK, h.KEY_WAIT]
                run.wait_for_rows(rows, h.PROMPT_ROW, "the break, cursor hidden", shown=False)
                self.assertFalse(run.program_ended(), "ended before a key was pressed")
                run.answer_key_wait()
                rows += ["PROMPT"]
                run.wait_for_rows(rows + [""], h.PROMPT_ROW)
                self.assertEqual(run.program_status(), 0)
                self.assertConsoleGivenBack(run, rows)

    def test_keys_typed_just_before_ctrl_c(self):
        # Typed quickly: the letters still wait in the console's input when
        # the break comes to the control handler, on a thread of its own.
        # (Sent in the same write as Ctrl+C, they never reach the console:
        # the terminal drops its unread input when it raises the interrupt.)
        run = self.terminal()
        run.type("ab")
        run.type("<C-c>")
        run.wait_for_rows([h.PROMPT + "ab" + h.BREAK, h.KEY_WAIT], h.PROMPT_ROW,
                          "the letters, then the break")
        run.answer_key_wait()
        self.assertEqual(run.program_status(), 0)

    def test_normal_end(self):
        run = self.terminal()
        run.type("rad", "<Enter>")
        rows = [h.PROMPT + "rad", h.not_found("rad"), "PROMPT"]
        run.wait_for_end()
        run.wait_for_rows(rows + [""], h.PROMPT_ROW)
        self.assertEqual(run.program_status(), 0)
        self.assertConsoleGivenBack(run, rows)

    def test_console_given_back_to_the_command_prompt(self):
        """Started from cmd.exe, which shares its console: after the program
        the command prompt reads and echoes lines again, with the cursor
        shown, and sees the exit status."""
        missing = self.free_letter()
        cases = {  # typed -> (the program's last rows, exit status, key wait)
            "radio.b90": ([h.not_found("radio.b90")], 0, False),
            missing + ":radio.b90": (h.rows_of(["", h.report("Device unavailable"), "", h.KEY_WAIT],
                                               80), 255, True),
        }
        command_prompt = w.windows_path(self.workdir) + ">"
        for typed, (last_rows, status, key_wait) in cases.items():
            with self.subTest(typed):
                run = self.terminal(interpreter=True)
                run.wait_for(lambda screen: screen.row(3).rstrip() == command_prompt,
                             "the command prompt")
                run.type(w.windows_path(w.EXE), "<Enter>")
                run.wait_for_editor(h.PROMPT_ROW)
                run.type(typed, "<Enter>")
                # The program leaves the cursor below its last row; the
                # command prompt follows after a line end of its own.
                prompt_row = h.PROMPT_ROW + 1 + len(last_rows) + 1

                def back(screen):
                    return screen.row(prompt_row).rstrip() == command_prompt

                if key_wait:
                    run.wait_for_rows(last_rows, h.PROMPT_ROW + 1, "the key wait")
                    # Left: a key that does nothing at the command prompt.
                    run.answer_key_wait("<Left>", ended=back)
                rows = [h.PROMPT + typed] + last_rows + [""]
                run.wait_for_rows(rows + [command_prompt], h.PROMPT_ROW,
                                  "cmd's prompt, cursor shown", shown=True)
                # Read as a line again: echoed as typed, taken at Enter.
                run.type("echo %errorlevel%", "<Enter>")
                run.wait_for_rows([command_prompt + "echo %errorlevel%", str(status), "",
                                   command_prompt], prompt_row, "the command's echo and output")


if __name__ == "__main__":
    unittest.main()
