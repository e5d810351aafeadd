"""A resized console window under Wine: the screen drawn again at the new
size, as a fresh run at that size shows it, and a line longer than the
window kept around its cursor.

Wine's console in a terminal keeps the size it started with when only the
terminal is resized, so each run here is started by the console helper
(console_helper.exe), which resizes the console from inside it, as a user
dragging the console's window would, once the pane has the new size."""

import os
import time
import unittest

from common import cases
from common import harness as h
from windows import harness as w

CONSOLE_HELPER = os.path.realpath(os.environ.get("TALLIROS_CONSOLE_HELPER") or os.path.join(
    os.path.dirname(w.EXE), "tests", "e2e", "windows", "console_helper.exe"))


class HelpedRun(w.WineTerminalRun):
    """The program in Wine's console in a tmux pane, run by the console
    helper, which gives the console each new size of the pane."""

    def start(self, wait_for_prompt=True):
        self.requests = os.path.join(self.state, "resize")
        words = [w.wine().wine, CONSOLE_HELPER, w.windows_path(self.requests), w.EXE]
        self._run_wrapped(" ".join(h.shell_quote(word) for word in words),
                          dict(w.wine().env, TERM="xterm-256color"))
        if wait_for_prompt:
            self.wait_for_editor(h.PROMPT_ROW)
        return self

    def resize(self, width, height):
        super().resize(width, height)
        aside = self.requests + ".asked"
        with open(aside, "w") as request:
            request.write("%d %d" % (width, height))
        os.rename(aside, self.requests)
        done = self.requests + ".done"
        deadline = time.monotonic() + self.timeout
        while not os.path.exists(done):
            if time.monotonic() > deadline:
                self.test.fail("the console helper did not resize the console")
            time.sleep(h.POLL_SECONDS)
        with open(done) as answer:
            said = answer.read()
        os.remove(done)
        self.test.assertEqual(said, "resized", "the console helper's answer")


class Resize(cases.ResizeChecks, w.WineTest):
    def terminal(self, width=80, height=25, stdin=None, stdout=None, wait_for_prompt=True,
                 interpreter=False):
        self.skip_without("tmux")
        if not os.path.isfile(CONSOLE_HELPER):
            self.fail("no console helper at %s (set TALLIROS_CONSOLE_HELPER)" % CONSOLE_HELPER)
        run = HelpedRun(self, self.workdir, width, height, stdin, stdout, interpreter)
        return run.start(wait_for_prompt and not interpreter)


if __name__ == "__main__":
    unittest.main()
