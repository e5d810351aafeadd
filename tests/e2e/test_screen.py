"""The screen's layout: the banner and the prompt, the typed name's place,
the fit rule of printed items, and the scrolling window above the bottom row."""

import unittest

import harness as h


class BannerAndPrompt(h.ProgramTest):
    def test_banner_and_prompt_in_a_terminal(self):
        # A 20-byte name: 17 fit after the prompt on 80 columns, all on 100.
        name = "radio" * 4
        for width, height in ((80, 25), (100, 30)):
            with self.subTest(size="%dx%d" % (width, height)):
                run = self.terminal(width, height)
                screen = run.wait_for_rows(h.BANNER + [h.PROMPT], 1, "banner", exact=True)
                self.assertEqual(screen.rows[h.PROMPT_ROW:], [""] * (height - h.PROMPT_ROW))
                self.assertEqual(screen.row(4).index("01-06-2006") + 1, 60)
                self.assertEqual(screen.cursor, (h.NAME_COLUMN, h.PROMPT_ROW))
                self.assertTrue(screen.cursor_shown)

                run.type(name)
                rows = h.rows_of([h.PROMPT + name], width)
                screen = run.wait_for_rows(rows, h.PROMPT_ROW, "the typed name")
                self.assertEqual(screen.cursor, h.prompt_cursor(len(name), width))

                run.type("<Enter>")
                run.wait_for_end()
                run.wait_for_rows([h.not_found(name), "PROMPT"], h.PROMPT_ROW + len(rows))
                self.assertEqual(run.program_status(), 0)

    def test_banner_and_prompt_redirected(self):
        done = self.redirected(b"radio.b90\r")
        expected = h.redirected_dialogue(["radio.b90"], h.crlf([h.not_found("radio.b90")]))
        self.assertRedirectedOutput(done, expected, 0)


class Glyphs(h.ProgramTest):
    """Bytes from 128 up are shown as their code page 437 glyphs, one cell
    each; redirected output gets them unchanged."""

    def test_high_bytes_in_a_terminal(self):
        run = self.terminal()
        run.type("\u00e9x", "<Enter>")  # UTF-8 0xC3 0xA9, then x
        run.wait_for_end()
        run.wait_for_rows([h.PROMPT + "\u251c\u2310x", "File \u251c\u2310X not found", "PROMPT"],
                          h.PROMPT_ROW)
        self.assertEqual(run.program_status(), 0)

    def test_high_bytes_redirected(self):
        done = self.redirected(b"\xc3\xa9x\r")
        expected = h.redirected_dialogue(["\xc3\xa9x"], h.crlf(["File \xc3\xa9X not found"]))
        self.assertRedirectedOutput(done, expected, 0)


class TinyTerminal(h.ProgramTest):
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

                run.type("rad", "<C-c>")
                shown = h.BANNER + [h.PROMPT + "rad" + h.BREAK, h.KEY_WAIT]
                run.wait_for_rows(shown[-window:] + [""], 1, "the key wait")
                run.answer_key_wait()
                run.wait_for_rows((shown + ["PROMPT"])[-window:] + [""], 1, "the end")
                self.assertEqual(run.program_status(), 0)


class FitRule(h.ProgramTest):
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


class ScrollWindow(h.ProgramTest):
    def test_bottom_row_stays_blank_while_the_window_scrolls(self):
        width, height = 80, 25
        run = self.terminal(width, height)
        rounds = 7  # each malformed line takes three rows: past the window's foot
        for _ in range(rounds):
            run.type("a,b", "<Enter>")
        history = h.BANNER + [h.PROMPT + "a,b", "", h.REDO] * rounds
        window = height - 1
        screen = run.wait_for_rows((history + [h.PROMPT])[-window:] + [""], 1, "scrolled window")
        self.assertEqual(screen.cursor, (h.NAME_COLUMN, window))

        # A name that wraps on the window's last row scrolls it once more.
        name = "w" * 30 + "b90"
        run.type(name)
        typed = h.rows_of([h.PROMPT + name], width)
        screen = run.wait_for_rows((history + typed)[-window:] + [""], 1, "wrapped name")
        self.assertEqual(screen.cursor, (h.NAME_COLUMN + len(name) - width, window))

        run.type("<Enter>")
        run.wait_for_end()
        lines = history + typed + [h.not_found(name), "PROMPT"]
        screen = run.wait_for_rows(lines[-window:], 1, "the report")
        self.assertEqual(screen.row(height), "")
        self.assertEqual(run.program_status(), 0)


if __name__ == "__main__":
    unittest.main()
