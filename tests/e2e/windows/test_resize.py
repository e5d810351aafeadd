"""A resized console window under Wine: the screen drawn again at the new
size, as a fresh run at that size shows it, and a line longer than the
window kept around its cursor."""

import unittest

from common import cases
from common import harness as h
from windows import harness as w


class Resize(cases.ResizeChecks, w.WineTest):
    def skip_unless_the_console_follows_a_resize(self):
        """Wine's console in a terminal keeps the size it started with when
        the terminal is resized (it tells the program nothing, and its
        window's size stays): a line typed after the pane grows from 80 to
        100 columns still wraps at 80. The comparison runs where the console
        does follow."""
        run = self.terminal()
        run.resize(100, 30)
        run.type("a" * 30)
        screen = run.wait_for(lambda screen: "a" * 30 in screen.row(h.PROMPT_ROW) or
                              "a" * 13 in screen.row(h.PROMPT_ROW + 1), "the typed line")
        if "a" * 30 not in screen.row(h.PROMPT_ROW):
            self.skipTest("Wine's console keeps its size when the terminal is resized:\n%s"
                          % screen)


if __name__ == "__main__":
    unittest.main()
