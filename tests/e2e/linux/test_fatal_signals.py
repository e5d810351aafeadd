"""Every signal whose default action ends a process, not just the familiar
faults: the program gives the terminal back (its modes, the whole screen
scrolling, the cursor shown at the start of the row below the output) and
then ends by that very signal, so that its shell reports it. The pane's
holding shell puts no modes back itself."""

import signal
import unittest

from common import harness as h
from linux import harness as lx

TYPED = "rad"

# Signals that no hand-kept list of faults would think of, the real-time
# ones among them.
ENDING_SIGNALS = {
    "SIGPROF": signal.SIGPROF,
    "SIGVTALRM": signal.SIGVTALRM,
    "SIGIO": signal.SIGIO,
    "SIGPWR": signal.SIGPWR,
    "SIGSTKFLT": signal.SIGSTKFLT,
    "SIGRTMIN": signal.SIGRTMIN,
    "SIGRTMIN+5": signal.SIGRTMIN + 5,
    "SIGRTMAX": signal.SIGRTMAX,
}


class EndingSignals(lx.ProgramTest):
    def test_the_terminal_is_given_back_before_the_end(self):
        for name, number in ENDING_SIGNALS.items():
            with self.subTest(name):
                run = self.terminal()
                run.type(TYPED)
                run.wait_for_rows([h.PROMPT + TYPED], h.PROMPT_ROW, "the typed name")
                run.send_signal(number)
                screen = run.wait_for_end()
                self.assertEqual(run.program_status(), 128 + number, "ended by the signal")
                before, after = run.terminal_modes()
                self.assertEqual(after, before, "terminal modes")
                self.assertEqual(run.scroll_region(), (0, run.height - 1), "scroll region")
                self.assertTrue(screen.cursor_shown, "cursor shown")
                # The shell's PROMPT comes at the start of the row below the name.
                self.assertEqual(screen.row(h.PROMPT_ROW + 1).rstrip(), "PROMPT", str(screen))
                self.assertEqual(screen.cursor, (len("PROMPT") + 1, h.PROMPT_ROW + 1))


if __name__ == "__main__":
    unittest.main()
