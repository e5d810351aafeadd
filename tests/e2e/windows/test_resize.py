"""A resized console window under Wine: the screen drawn again at the new
size, as a fresh run at that size shows it, and a line longer than the
window kept around its cursor.

Wine's console in a terminal keeps the size it started with when only the
terminal is resized, so each run here is started by the console helper
(console_helper.exe), which resizes the console from inside it, as a user
dragging the console's window would, once the pane has the new size."""

import os
import unittest

from common import cases
from windows import harness as w


class HelpedRun(w.WineTerminalRun):
    """The program in Wine's console in a tmux pane, run by the console
    helper, which gives the console each new size of the pane."""

    def resize(self, width, height):
        super().resize(width, height)
        self.resize_console(width, height)


class Resize(cases.ResizeChecks, w.WineTest):
    def terminal(self, width=80, height=25, stdin=None, stdout=None, wait_for_prompt=True,
                 interpreter=False):
        self.skip_without("tmux")
        if not os.path.isfile(w.CONSOLE_HELPER):
            self.fail("no console helper at %s (set TALLIROS_CONSOLE_HELPER)" % w.CONSOLE_HELPER)
        run = HelpedRun(self, self.workdir, width, height, stdin, stdout, interpreter, helped=True)
        return run.start(wait_for_prompt and not interpreter)


if __name__ == "__main__":
    unittest.main()
