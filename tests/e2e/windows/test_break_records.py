"""Ctrl+C and Ctrl+Break as the console hands them over in the program's
input mode: key records, not control events (Ctrl+C typed in tmux comes as
a control event, which is why the records are written into the console's
input by the console helper). Each entry's write is held by strace so that
the pass lasts long enough to press a key during it."""

import random
import unittest

from common import harness as h
from linux import harness as lx
from windows import harness as w

VK_CANCEL, VK_CONTROL = 0x03, 0x11
LEFT_CTRL_PRESSED, ENHANCED_KEY = 0x08, 0x100
CTRL_SCAN = 0x1D
WRITE_DELAY_MS = 200


def with_ctrl(key, scan, char, state=0):
    """Ctrl held while the key is pressed and let go."""
    held = LEFT_CTRL_PRESSED | state
    return [(True, VK_CONTROL, CTRL_SCAN, None, LEFT_CTRL_PRESSED),
            (True, key, scan, char, held), (False, key, scan, char, held),
            (False, VK_CONTROL, CTRL_SCAN, None, 0)]


BREAK_KEYS = {
    "Ctrl+C": with_ctrl(ord("C"), 0x2E, "\x03"),
    "Ctrl+Break": with_ctrl(VK_CANCEL, 0x46, None, ENHANCED_KEY),
}
LETTERS = [(True, ord("A"), 0x1E, "a", 0), (False, ord("A"), 0x1E, "a", 0),
           (True, ord("B"), 0x30, "b", 0), (False, ord("B"), 0x30, "b", 0)]


class KeysDuringThePass(w.WineTest):
    def setUp(self):
        super().setUp()
        self.skip_without("strace")
        # Every entry holds a channel that the pass moves.
        self.data = h.data_file(random.Random(8), h.TK931, h.TK931.length,
                                values=h.LOW_CHANNELS)

    def pass_under_way(self):
        """The program in a pane, the name typed and the pass a few entries
        in, each write held; returns the run."""
        self.write_file("radio.b90", self.data)
        run = self.terminal(helped=True)
        trace = lx.slow_data_writes(self, w.program_process(self, self.workdir), WRITE_DELAY_MS,
                                    self.workdir)
        run.type("radio.b90\r")
        run.wait_for(lambda _: trace().count("pwrite64(") >= 3, "the pass's third write")
        return run

    def entries_written(self):
        """How many entries the file holds converted, the rest as they were;
        fails unless it is such a file."""
        now = self.read_file("radio.b90")
        for entries in range(len(h.TK931.entry_offsets) + 1):
            if now == h.converted(self.data, h.TK931, entries):
                return entries
        self.fail("the file holds more than whole entries converted")

    def test_a_break_key_breaks_the_pass_at_its_next_step(self):
        for name, records in BREAK_KEYS.items():
            with self.subTest(name):
                self.use_fresh_directory()
                run = self.pass_under_way()
                run.send_records(records)
                run.wait_for_rows([h.PROMPT + "radio.b90", h.TK931.processing, h.BREAK,
                                   h.KEY_WAIT], h.PROMPT_ROW, "the break and the key wait")
                run.answer_key_wait()
                self.assertEqual(run.program_status(), 0)
                self.assertIn(self.entries_written(), range(3, len(h.TK931.entry_offsets)))
                # The break's records were taken, not left for the next program.
                self.assertEqual([key for key in run.keys_left() if key[0] in (ord("C"), VK_CANCEL)],
                                 [])

    def test_other_keys_typed_during_the_pass_stay_in_the_input(self):
        run = self.pass_under_way()
        run.send_records(LETTERS)
        run.wait_for_rows([h.PROMPT + "radio.b90", h.TK931.processing, h.COMPLETE], h.PROMPT_ROW,
                          "the end of the pass")
        self.assertEqual(run.program_status(), 0)
        self.assertEqual(self.read_file("radio.b90"), h.converted(self.data, h.TK931))
        self.assertEqual(run.keys_left(), [(ord("A"), ord("a")), (ord("B"), ord("b"))])


if __name__ == "__main__":
    unittest.main()
