"""The line editor at the file-name prompt: each key in a terminal, the keys
that are bytes through pipes, and the 255-byte limit."""

import unittest

from common import cases
from common import harness as h
from linux import harness as lx

# The edits of every build, and the Linux program's own: keys typed -> the
# stages of the edit, as in cases.EDITS.
EDITS = dict(cases.EDITS, **{
    "word left at the start of a word": [(["abc  def", "<C-Left>", "<C-Left>", "<C-Left>", "Z"],
                                          "Zbc  def", 1)],
    "ctrl+end ends insert mode": [(["abcd", "<Home>", "<IC>", "<C-End>", "xy", "<Home>", "Z"],
                                   "Zy", 1)],
    "esc ends insert mode at the line's end": [(["abc", "<IC>", "<Escape>"], "", 0),
                                               (["de", "<Home>", "X"], "Xe", 1)],
    "tab at a stop": [(["a", "<Tab>", "b"], "a" + " " * 8 + "b", 10)],
    "esc on a wrapped line": [(["abcdefghijklmnopqrstuvw", "<Escape>"], "", 0),
                              (["ab"], "ab", 2)],
    # Esc and a letter arriving together are Alt with the letter.
    "esc and a letter in one send": [(["abc", "\x1bq", "d"], "abcd", 4)],
    # Neither quit nor stop the output: keys without a function. (Ctrl+Z is
    # the terminal's suspend key: test_stop_continue.)
    "ctrl+backslash, ctrl+s": [(["ab", "<C-\\>", "<C-s>", "c"], "abc", 3)],
})


class TerminalKeys(cases.TerminalEditChecks, lx.ProgramTest):
    EDITS = EDITS

    def assertBell(self, run, rung):
        self.assertEqual(run.display("#{window_bell_flag}"), "1" if rung else "0")


class RedirectedKeys(cases.RedirectedLineChecks, lx.ProgramTest):
    pass


class TypedAhead(lx.ProgramTest):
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
