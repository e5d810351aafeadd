"""The line editor at the file-name prompt: each key in a terminal, the keys
that are bytes through pipes, and the 255-byte limit."""

import unittest

import harness as h

# keys typed -> (the line shown, the cursor's index in the line). After End
# and Enter the program reports the line it took as a missing file's name.
TERMINAL_CASES = {
    "typed text": (["radio.b90"], "radio.b90", 9),
    "backspace": (["radiox", "<BSpace>", ".b90"], "radio.b90", 9),
    "backspace at the start": (["<BSpace>", "ab"], "ab", 2),
    "delete under the cursor": (["abcd", "<Left>", "<Left>", "<DC>"], "abd", 2),
    "left then overwrite": (["abcd", "<Left>", "<Left>", "X"], "abXd", 3),
    "right at the end types a blank": (["ab", "<Right>", "<Right>", "c"], "ab  c", 5),
    "right inside moves": (["abcd", "<Home>", "<Right>", "X"], "aXcd", 2),
    "home and end": (["bcd", "<Home>", "a", "<End>", "e"], "acde", 4),
    "word moves": (["abc def ghi", "<C-Left>", "<C-Left>", "X", "<C-Right>", "Y"],
                   "abc Xef Yhi", 9),
    "word left at the start of a word": (["abc  def", "<C-Left>", "<C-Left>", "<C-Left>", "Z"],
                                         "Zbc  def", 1),
    "insert, then overwrite after a move": (["abcd", "<Home>", "<IC>", "XY", "<Right>", "Z"],
                                            "XYaZcd", 4),
    "insert toggled off again": (["abcd", "<Home>", "<IC>", "X", "<IC>", "Y"], "XYbcd", 2),
    "ctrl+end deletes to the end": (["abcdef", "<Home>", "<Right>", "<Right>", "<C-End>"],
                                    "ab", 2),
    "ctrl+end ends insert mode": (["abcd", "<Home>", "<IC>", "<C-End>", "xy", "<Home>", "Z"],
                                  "Zy", 1),
    "esc deletes the line": (["abc", "<Escape>", "de"], "de", 2),
    "esc ends insert mode": (["abc", "<IC>", "<Escape>", "de", "<Home>", "X"], "Xe", 1),
    # The name starts at column 64: the stops are columns 65, 73, ...
    "tab to the next stop": (["ab", "<Tab>", "c"], "ab" + " " * 7 + "c", 10),
    "tab at a stop": (["a", "<Tab>", "b"], "a" + " " * 8 + "b", 10),
    "a line wrapping at the right edge": (["abcdefghijklmnopqrstuvw"],
                                          "abcdefghijklmnopqrstuvw", 23),
    "edit across the wrap": (["abcdefghijklmnopqrstuvw", "<Home>", "<IC>", "123"],
                             "123abcdefghijklmnopqrstuvw", 3),
    "backspace back across the wrap": (["abcdefghijklmnopqrst"] + ["<BSpace>"] * 5,
                                       "abcdefghijklmno", 15),
    "esc on a wrapped line": (["abcdefghijklmnopqrstuvw", "<Escape>", "ab"], "ab", 2),
    "key without a function": (["ab", "<F1>", "c"], "abc", 3),
    # Esc and a letter together: Alt with the letter, no Esc.
    "alt with a letter": (["abc", "<M-a>", "d"], "abcd", 4),
    "esc and a letter in one send": (["abc", "\x1bq", "d"], "abcd", 4),
    # Neither suspend, quit nor stop the output: keys without a function.
    "ctrl+z, ctrl+backslash, ctrl+s": (["ab", "<C-z>", "<C-\\>", "<C-s>", "c"], "abc", 3),
}


def type_keys(run, keys):
    """Types the keys; after each Esc, waits until the program has taken it
    (the line erased): a key that follows Esc closely is Alt with that key."""
    for key in keys:
        run.type(key)
        if key == "<Escape>":
            run.wait_for(lambda screen: screen.row(h.PROMPT_ROW).rstrip() == h.PROMPT.rstrip()
                         and screen.row(h.PROMPT_ROW + 1).strip() == ""
                         and screen.cursor == (h.NAME_COLUMN, h.PROMPT_ROW), "the line erased")


class TerminalKeys(h.ProgramTest):
    def test_keys(self):
        for description, (keys, line, cursor) in TERMINAL_CASES.items():
            with self.subTest(description):
                run = self.terminal()
                type_keys(run, keys)
                rows = h.rows_of([h.PROMPT + line], 80)
                expected_cursor = h.prompt_cursor(cursor, 80)
                screen = run.wait_for(
                    lambda screen: [screen.row(h.PROMPT_ROW + i).rstrip()
                                    for i in range(len(rows) + 1)] == rows + [""]
                    and screen.cursor == expected_cursor, "the edited line")
                self.assertTrue(screen.cursor_shown)
                run.type("<End>", "<Enter>")
                run.wait_for_end()
                run.wait_for_rows([h.not_found(line.rstrip())], h.PROMPT_ROW + len(rows))
                self.assertEqual(run.program_status(), 0)

    def test_line_of_255_bytes_at_most(self):
        run = self.terminal()
        run.type("a" * 255)
        rows = h.rows_of([h.PROMPT + "a" * 255], 80)
        run.wait_for_rows(rows + [""], h.PROMPT_ROW, "255 bytes")
        self.assertEqual(run.display("#{window_bell_flag}"), "0")
        run.type("bc", "<Home>", "<IC>", "d")  # longer at the end, and in insert mode
        screen = run.wait_for(lambda screen: screen.cursor == (h.NAME_COLUMN, h.PROMPT_ROW),
                              "the cursor at the line's start")
        self.assertEqual(screen.rows[h.PROMPT_ROW - 1:h.PROMPT_ROW + 3], rows)
        self.assertEqual(run.display("#{window_bell_flag}"), "1")

        run.type("<End>", "<Enter>")
        run.wait_for_end()
        # "File " fits; the name does not fit after it; " not found" follows it.
        rows_after = ["File ", "A" * 80, "A" * 80, "A" * 80, "A" * 15 + " not found", "PROMPT"]
        run.wait_for_rows(rows_after, h.PROMPT_ROW + len(rows))
        self.assertEqual(run.program_status(), 0)


# bytes typed -> the line the program takes from them
REDIRECTED_CASES = {
    "backspace bytes 8 and 127": (b"radiox\x08y\x7f.b90", "radio.b90"),
    "esc byte 27": (b"abc\x1bradio.b90", "radio.b90"),
    "tab byte 9": (b"ab\tc", "ab" + " " * 7 + "c"),
    "line feed does nothing": (b"ra\ndio.b90", "radio.b90"),
}


class RedirectedKeys(h.ProgramTest):
    def test_bytes_act_as_keys(self):
        for description, (typed, line) in REDIRECTED_CASES.items():
            with self.subTest(description):
                done = self.redirected(typed + b"\r")
                expected = h.redirected_dialogue([line], h.crlf([h.not_found(line)]))
                self.assertRedirectedOutput(done, expected, 0)

    def test_line_of_255_bytes_at_most(self):
        done = self.redirected(b"a" * 258 + b"\r")
        # Each refused byte beeps on standard output before the line is written.
        expected = (h.crlf(h.BANNER) + h.PROMPT + "\a" * 3 + "a" * 255 + "\r\n"
                    + "File \r\n" + "A" * 255 + "\r\n not found\r\n")
        self.assertRedirectedOutput(done, expected, 0)


class TypedAhead(h.ProgramTest):
    def test_enter_typed_before_the_program_started(self):
        # Typed under the terminal's usual settings, Enter arrives as a line
        # feed; it is Enter all the same.
        run = self.terminal(gated=True)
        run.type("radio.b90", "<Enter>")
        # The terminal's own echo shows that the keys are waiting.
        run.wait_for(lambda screen: screen.row(1).startswith("radio.b90") and screen.cursor == (1, 2),
                     "the echo of the typed keys")
        run.release()
        run.wait_for_end()
        run.wait_for_rows(h.BANNER + [h.PROMPT + "radio.b90", h.not_found("radio.b90"), "PROMPT"],
                          1)
        self.assertEqual(run.program_status(), 0)


if __name__ == "__main__":
    unittest.main()
