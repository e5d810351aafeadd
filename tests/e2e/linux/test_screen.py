"""The screen's layout: the banner and the prompt, the typed name's place,
the fit rule of printed items, and the scrolling window above the bottom row."""

import unittest

from common import cases
from common import harness as h
from linux import harness as lx


class ScreenLayout(cases.ScreenChecks, lx.ProgramTest):
    """The banner, the prompt and the scrolling window as every build shows
    them in a terminal; the banner through pipes."""

    def test_banner_and_prompt_redirected(self):
        done = self.redirected(b"radio.b90\r")
        expected = h.redirected_dialogue(["radio.b90"], h.crlf([h.not_found("radio.b90")]))
        self.assertRedirectedOutput(done, expected, 0)


class Glyphs(cases.GlyphChecks, lx.ProgramTest):
    """Bytes from 128 up are shown as their code page 437 glyphs, one cell
    each; redirected output gets them unchanged."""

    typed_e_acute_shown = "\u251c\u2310"  # UTF-8 0xC3 0xA9

    def test_high_bytes_redirected(self):
        done = self.redirected(b"\xc3\xa9x\r")
        expected = h.redirected_dialogue(["\xc3\xa9x"], h.crlf(["File \xc3\xa9X not found"]))
        self.assertRedirectedOutput(done, expected, 0)


class TinyTerminal(lx.ProgramTest):
    def test_runs_in_a_very_small_terminal(self):
        for width, height in ((1, 5), (10, 1), (20, 2)):
            with self.subTest(size="%dx%d" % (width, height)):
                run = self.terminal(width, height, wait_for_prompt=False)
                run.wait_until_reading_keys()
                run.type("radio.b90", "<Enter>")
                self.assertEqual(run.program_status(), 0)
                before, after = run.terminal_modes()
                self.assertEqual(before, after)

    def test_a_window_of_one_row_scrolls_too(self):
        # Two rows: the window is row 1 alone, and every line end scrolls it.
        for height in (2, 3):
            with self.subTest(height=height):
                window = height - 1
                run = self.terminal(80, height, wait_for_prompt=False)
                shown = h.BANNER + [h.PROMPT]
                screen = run.wait_for_rows(shown[-window:] + [""], 1, "the prompt")
                self.assertEqual(screen.cursor, (h.NAME_COLUMN, window))

                # Taken by the program before the break, which drops unread keys.
                run.type("rad")
                run.wait_for_rows((h.BANNER + [h.PROMPT + "rad"])[-window:], 1, "the typed name")
                run.type("<C-c>")
                shown = h.BANNER + [h.PROMPT + "rad" + h.BREAK, h.KEY_WAIT]
                run.wait_for_rows(shown[-window:] + [""], 1, "the key wait")
                run.answer_key_wait()
                run.wait_for_rows((shown + ["PROMPT"])[-window:] + [""], 1, "the end")
                self.assertEqual(run.program_status(), 0)


class FitRule(lx.ProgramTest):
    """The not-found line is three items: "File ", the name, " not found". An
    item that does not fit in what is left of the line starts a new one."""

    # name length -> the lines that the report takes
    CASES = {
        70: lambda n: ["File " + n, " not found"],  # 75 columns, then 10 do not fit
        75: lambda n: ["File " + n, " not found"],  # fills the row exactly: no empty row
        76: lambda n: ["File ", n, " not found"],   # the name itself does not fit
    }

    @staticmethod
    def name_of(length):
        return "r" * (length - 3) + "b90"

    def test_in_a_terminal(self):
        for length, lines in self.CASES.items():
            with self.subTest(length=length):
                name = self.name_of(length)
                run = self.terminal()
                run.type(name, "<Enter>")
                typed_rows = h.rows_of([h.PROMPT + name], 80)
                run.wait_for_end()
                run.wait_for_rows(typed_rows + lines(name.upper()) + ["PROMPT"], h.PROMPT_ROW)
                self.assertEqual(run.program_status(), 0)

    def test_redirected(self):
        for length, lines in self.CASES.items():
            with self.subTest(length=length):
                name = self.name_of(length)
                done = self.redirected(name.encode() + b"\r")
                expected = h.redirected_dialogue([name], h.crlf(lines(name.upper())))
                self.assertRedirectedOutput(done, expected, 0)


if __name__ == "__main__":
    unittest.main()
