"""The Windows program through pipes under Wine: the whole dialogue byte for
byte, every outcome a user can provoke with its exit status, and the
conversion of both models checked against the file before the run."""

import os
import random
import subprocess
import unittest

from common import cases
from common import harness as h
from common.cases import PLAIN_TK931
from windows import harness as w

# The cases of every build, and the Windows program's own.
CASES = dict(cases.CASES, **{
    "backslash and slash": ({"sub/radio.b90": PLAIN_TK931}, ["sub\\..\\sub/radio.b90"],
                            cases.TK931_DONE, 0, "sub/radio.b90"),
    "missing directory": ({}, ["nodir\\radio.b90"], [h.not_found("nodir\\radio.b90")], 0, None),
    "a colon inside the name": ({}, ["radio:1.b90"], ["", h.report("Bad file name")], 255, None),
    "a name longer than eight, no model": ({}, ["radio.b900"], [h.not_found("radio.b900")], 0,
                                           None),
})


class Outcomes(cases.OutcomeChecks, w.WineTest):
    def test_every_outcome(self):
        self.check_redirected(CASES)

    def test_root_has_no_parent(self):
        done = w.run_redirected(b"..\\radio.b90\r", "/")
        expected = h.redirected_dialogue(["..\\radio.b90"], h.crlf(["", h.report("Bad file name")]))
        self.assertRedirectedOutput(done, expected, 255)


class LineInput(cases.RedirectedLineChecks, cases.InputEndChecks, w.WineTest):
    def test_bytes_pass_unchanged(self):
        # No code page touches redirected streams: the bytes typed come back
        # as they were; only a to z are raised.
        done = self.redirected(b"\xc3\xa9x\x82\r")
        expected = h.redirected_dialogue(["\xc3\xa9x\x82"],
                                         h.crlf(["File \xc3\xa9X\x82 not found"]))
        self.assertRedirectedOutput(done, expected, 0)

    def test_ctrl_c_byte_is_the_break(self):
        self.write_file("radio.b90", PLAIN_TK931)
        done = self.redirected(b"rad\x03radio.b90\r")
        self.assertRedirectedOutput(done, h.crlf(h.BANNER) + h.PROMPT + h.BREAK, 0)
        self.assertEqual(self.read_file("radio.b90"), PLAIN_TK931)


class Conversion(cases.ConversionChecks, w.WineTest):
    quiet_stderr = True

    def test_started_without_standard_output(self):
        # No standard output at all: the notice, printed while the data file
        # is open, goes nowhere, and certainly not into the file.
        data = h.data_file(random.Random(80), h.TK931, 478, (h.CHANNEL_BASE + 80,))
        self.write_file("radio.b90", data)
        done = subprocess.run([w.wine().wine, w.EXE], input=b"radio.b90\r",
                              stderr=subprocess.PIPE, cwd=self.workdir, env=w.wine().env,
                              start_new_session=True, preexec_fn=lambda: os.close(1),
                              timeout=w.TIMEOUT_SECONDS)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(self.read_file("radio.b90"), h.converted(data, h.TK931))


if __name__ == "__main__":
    unittest.main()
