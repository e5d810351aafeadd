"""Keys that no terminal sends, as Windows puts them into the console's
input: a letter typed as Alt and its number on the number pad."""

import os
import random
import shutil
import tempfile
import unittest

from common import harness as h
from windows import harness as w

# Virtual keys, scan codes and control-key states of the keyboard.
VK_RETURN, VK_MENU = 0x0D, 0x12
VK_PRIOR, VK_NEXT, VK_END, VK_INSERT = 0x21, 0x22, 0x23, 0x2D
VK_NUMPAD0, VK_NUMPAD1, VK_NUMPAD3 = 0x60, 0x61, 0x63
VK_OEM_PERIOD = 0xBE
LEFT_ALT_PRESSED, NUMLOCK_ON = 0x02, 0x20
ALT_SCAN = 0x38
# The number pad's keys for 1, 3 and 0 share their scan codes whatever
# NumLock makes of them.
NUMBER_PAD_SCANS = {"1": 0x4F, "3": 0x51, "0": 0x52}
# The typed characters of these tests: virtual key, scan code.
TYPED_KEYS = {"a": (0x41, 0x1E), "b": (0x42, 0x30), "c": (0x43, 0x2E), "f": (0x46, 0x21),
              "9": (0x39, 0x0A), "0": (0x30, 0x0B), ".": (VK_OEM_PERIOD, 0x34),
              "\r": (VK_RETURN, 0x1C)}


def typed(text, state):
    """The records of keys typed one by one: each pressed and let go, with
    its character on both."""
    records = []
    for char in text:
        key, scan = TYPED_KEYS[char]
        records += [(True, key, scan, char, state), (False, key, scan, char, state)]
    return records


def alt_and_number(number, digit_keys, state, char):
    """Alt held while the digits are pressed on the number pad: the digits
    carry no character, and the release of Alt carries the one they make."""
    records = [(True, VK_MENU, ALT_SCAN, None, state | LEFT_ALT_PRESSED)]
    for digit in number:
        scan = NUMBER_PAD_SCANS[digit]
        records += [(True, digit_keys[digit], scan, None, state | LEFT_ALT_PRESSED),
                    (False, digit_keys[digit], scan, None, state | LEFT_ALT_PRESSED)]
    return records + [(False, VK_MENU, ALT_SCAN, char, state)]


# NumLock -> the number pad's keys for 1, 3 and 0 and the state they come with.
NUMBER_PADS = {
    "NumLock on": ({"1": VK_NUMPAD1, "3": VK_NUMPAD3, "0": VK_NUMPAD0}, NUMLOCK_ON),
    "NumLock off": ({"1": VK_END, "3": VK_NEXT, "0": VK_INSERT}, 0),
}


class AltAndNumber(w.WineTest):
    def test_alt_130_types_e_acute_into_the_name(self):
        # café.b90 typed with é as Alt+130: the name reaches the program with
        # byte 130 (no key beeps, no byte 7 in the output) and finds the file,
        # which is converted.
        data = h.data_file(random.Random(130), h.TK931, h.TK931.length,
                           values=(0x9800, 0x9801, 0x984F))
        name = "caf\u00e9.b90"
        for numlock, (digit_keys, state) in NUMBER_PADS.items():
            with self.subTest(numlock):
                self.use_fresh_directory()
                self.write_file(name, data)
                elsewhere = tempfile.mkdtemp(prefix="talliros-out-")
                self.addCleanup(shutil.rmtree, elsewhere)
                output = os.path.join(elsewhere, "out")
                run = self.terminal(stdout=output, wait_for_prompt=False, helped=True)
                # Standard output goes to the file: the screen shows the echo.
                run.send_records(typed("caf", state))
                run.wait_for_rows(["caf"], 1, "the first letters", cursor=(4, 1))
                run.send_records(alt_and_number("130", digit_keys, state, "\u00e9"))
                run.wait_for_rows([name[:4]], 1, "the letter typed by its number", cursor=(5, 1))
                run.send_records(typed(".b90\r", state))
                self.assertEqual(run.program_status(), 0)
                with open(output, "rb") as written:
                    self.assertEqual(written.read().decode("latin-1"), h.redirected_dialogue(
                        ["caf\x82.b90"], h.crlf([h.TK931.processing, h.COMPLETE])))
                self.assertEqual(os.listdir(self.workdir), [name])
                self.assertEqual(self.read_file(name), h.converted(data, h.TK931))


if __name__ == "__main__":
    unittest.main()
