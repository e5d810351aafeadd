"""The Windows program through pipes under Wine: the whole dialogue byte for
byte, every outcome a user can provoke with its exit status, and the
conversion of both models checked against the file before the run."""

import os
import random
import subprocess
import unittest

import wine_harness as w
from wine_harness import h

import dialogue_cases as dc
from dialogue_cases import OTHER, PLAIN_TK931

# The cases of every build, and the Windows program's own.
CASES = dict(dc.CASES, **{
    "backslash and slash": ({"sub/radio.b90": PLAIN_TK931}, ["sub\\..\\sub/radio.b90"],
                            dc.TK931_DONE, 0, "sub/radio.b90"),
    "missing directory": ({}, ["nodir\\radio.b90"], [h.not_found("nodir\\radio.b90")], 0, None),
    "a colon inside the name": ({}, ["radio:1.b90"], ["", h.report("Bad file name")], 255, None),
    "a name longer than eight, no model": ({}, ["radio.b900"], [h.not_found("radio.b900")], 0,
                                           None),
})


class Outcomes(dc.OutcomeChecks, w.WineTest):
    def test_every_outcome(self):
        self.check_redirected(CASES)

    def test_root_has_no_parent(self):
        done = w.run_redirected(b"..\\radio.b90\r", "/")
        expected = h.redirected_dialogue(["..\\radio.b90"], h.crlf(["", h.report("Bad file name")]))
        self.assertRedirectedOutput(done, expected, 255)


class LineInput(w.WineTest):
    PAST_END = h.PROMPT + "\r\n" + h.report("Input past end of file") + "\r\n"

    def test_input_ending_inside_a_line(self):
        self.write_file("radio.b90", PLAIN_TK931)
        for typed in (b"", b"radio.b90", b"radio.b90\n"):
            with self.subTest(typed=typed):
                done = self.redirected(typed)
                self.assertRedirectedOutput(done, h.crlf(h.BANNER) + self.PAST_END, 255)
                self.assertEqual(self.read_file("radio.b90"), PLAIN_TK931)

    def test_after_a_redo(self):
        done = self.redirected(b"a,b\r")
        expected = h.crlf(h.BANNER) + h.PROMPT + "a,b\r\n\r\n" + h.REDO + "\r\n" + self.PAST_END
        self.assertRedirectedOutput(done, expected, 255)

    def test_lines_ending_in_13_10_or_13(self):
        self.write_file("radio.dat", OTHER)
        expected = h.redirected_dialogue(["a,b", "radio.dat"], "")
        for typed in (b"a,b\r\nradio.dat\r\n", b"a,b\rradio.dat\r"):
            with self.subTest(typed=typed):
                self.assertRedirectedOutput(self.redirected(typed), expected, 0)

    def test_bytes_act_as_keys(self):
        cases = {  # bytes typed -> the line the program takes from them
            "backspace bytes 8 and 127": (b"radiox\x08y\x7f.b90", "radio.b90"),
            "esc byte 27": (b"abc\x1bradio.b90", "radio.b90"),
            "tab byte 9": (b"ab\tc", "ab" + " " * 7 + "c"),
            "line feed does nothing": (b"ra\ndio.b90", "radio.b90"),
        }
        for description, (typed, line) in cases.items():
            with self.subTest(description):
                done = self.redirected(typed + b"\r")
                expected = h.redirected_dialogue([line], h.crlf([h.not_found(line)]))
                self.assertRedirectedOutput(done, expected, 0)

    def test_bytes_pass_unchanged(self):
        # No code page touches redirected streams: the bytes typed come back
        # as they were; only a to z are raised.
        done = self.redirected(b"\xc3\xa9x\x82\r")
        expected = h.redirected_dialogue(["\xc3\xa9x\x82"],
                                         h.crlf(["File \xc3\xa9X\x82 not found"]))
        self.assertRedirectedOutput(done, expected, 0)

    def test_line_of_255_bytes_at_most(self):
        done = self.redirected(b"a" * 258 + b"\r")
        # Each refused byte beeps (byte 7 on the redirected output) before
        # the line is written; the report's items do not fit on one line.
        expected = (h.crlf(h.BANNER) + h.PROMPT + "\a" * 3 + "a" * 255 + "\r\n"
                    + "File \r\n" + "A" * 255 + "\r\n not found\r\n")
        self.assertRedirectedOutput(done, expected, 0)

    def test_ctrl_c_byte_is_the_break(self):
        self.write_file("radio.b90", PLAIN_TK931)
        done = self.redirected(b"rad\x03radio.b90\r")
        self.assertRedirectedOutput(done, h.crlf(h.BANNER) + h.PROMPT + h.BREAK, 0)
        self.assertEqual(self.read_file("radio.b90"), PLAIN_TK931)


class Conversion(dc.ConversionChecks, w.WineTest):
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
