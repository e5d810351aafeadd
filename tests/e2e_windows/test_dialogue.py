"""The Windows program through pipes under Wine: the whole dialogue byte for
byte, every outcome a user can provoke with its exit status, and the
conversion of both models checked against the file before the run."""

import os
import random
import subprocess
import unittest

import wine_harness as w
from wine_harness import h

RNG = random.Random(931)
PLAIN_TK931 = h.data_file(RNG, h.TK931, h.TK931.length, values=(0x9800, 0x984F, 0x1234))
NOTICE_TK931 = h.data_file(RNG, h.TK931, h.TK931.length)
NOTICE_TK931HD = h.data_file(RNG, h.TK931HD, h.TK931HD.length)
OTHER = b"not a radio file\r\n"

TK931_DONE = [h.TK931.processing, h.COMPLETE]
TK931_NOTICE = [h.TK931.processing, h.NOTICE, h.COMPLETE]
TK931HD_NOTICE = [h.TK931HD.processing, h.NOTICE, h.COMPLETE]

# name -> (files in the directory, lines typed, lines printed after the last
# prompt, exit status, the file that must be converted)
CASES = {
    "tk-931": ({"radio.b90": PLAIN_TK931}, ["radio.b90"], TK931_DONE, 0, "radio.b90"),
    "tk-931 with channels 80 to 399, typed in capitals":
        ({"radio.b90": NOTICE_TK931}, ["RADIO.B90"], TK931_NOTICE, 0, "radio.b90"),
    "tk-931hd": ({"Radio.F90": NOTICE_TK931HD}, ["radio.f90"], TK931HD_NOTICE, 0, "Radio.F90"),
    "tag without a dot": ({"xb90": PLAIN_TK931}, ["xB90"], TK931_DONE, 0, "xb90"),
    "backslash and slash": ({"sub/radio.b90": PLAIN_TK931}, ["sub\\..\\sub/radio.b90"],
                            TK931_DONE, 0, "sub/radio.b90"),
    "missing file": ({}, ["radio.b90"], [h.not_found("radio.b90")], 0, None),
    "missing file of no model": ({}, ["other.dat"], [h.not_found("other.dat")], 0, None),
    "missing directory": ({}, ["nodir\\radio.b90"], [h.not_found("nodir\\radio.b90")], 0, None),
    "existing file of no model": ({"radio.dat": OTHER}, ["radio.dat"], [], 0, None),
    "empty name, a file in the directory": ({"radio.dat": OTHER}, [""], [], 0, None),
    "empty name, an empty directory": ({}, [""], ["File  not found"], 0, None),
    "a directory named like a data file":
        ({"stuff.b90/": None}, ["stuff.b90"], [h.not_found("stuff.b90")], 0, None),
    "malformed lines, then a name": ({"radio.dat": OTHER}, ["a,b", '"radio" x', ' "radio.dat"  '],
                                     [], 0, None),
    "quoted name holding a comma": ({}, ['"a,b.b90"'], ["", h.report("Bad file name")], 255, None),
    "a colon inside the name": ({}, ["radio:1.b90"], ["", h.report("Bad file name")], 255, None),
    "pattern refused by the open": ({"radio.b90": PLAIN_TK931}, ["*.b90"],
                                    [h.TK931.processing, "", h.report("Bad file name")], 255, None),
    "name part longer than eight": ({}, ["radiofile1.b90"], ["", h.report("Bad file name")],
                                    255, None),
    "a name longer than eight, no model": ({}, ["radio.b900"], [h.not_found("radio.b900")], 0,
                                           None),
}


class Outcomes(w.WineTest):
    def populate(self, files):
        for name, data in files.items():
            if name.endswith("/"):
                os.makedirs(self.path(name))
                continue
            os.makedirs(os.path.dirname(self.path(name)), exist_ok=True)
            self.write_file(name, data)

    def check_files(self, files, converted_name):
        for name, data in files.items():
            if name.endswith("/"):
                continue
            expected = data
            if name == converted_name:
                layout = h.TK931HD if name.lower().endswith("f90") else h.TK931
                expected = h.converted(data, layout)
            self.assertEqual(self.read_file(name), expected, name)

    def test_every_outcome(self):
        for description, (files, typed, after, status, converted) in CASES.items():
            with self.subTest(description):
                self.use_fresh_directory()
                self.populate(files)
                done = self.redirected("\r".join(typed + [""]).encode())
                self.assertRedirectedOutput(done, h.redirected_dialogue(typed, h.crlf(after)),
                                            status)
                self.check_files(files, converted)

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


LOW_CHANNELS = tuple(range(h.CHANNEL_BASE, h.CHANNEL_BASE + 80))


def mixed_values(rng, layout):
    """Every planted kind of entry once, the rest random channels 0 to 399,
    in random order."""
    count = len(layout.entry_offsets)
    values = list(h.PLANTED_VALUES[:count])
    values += [h.CHANNEL_BASE + rng.randrange(400) for _ in range(count - len(values))]
    rng.shuffle(values)
    return values


def printed(layout, data):
    """What a pass over `data` prints."""
    lines = [layout.processing]
    if h.needs_notice(data, layout):
        lines.append(h.NOTICE)
    return h.crlf(lines + [h.COMPLETE])


class Conversion(w.WineTest):
    def convert(self, layout, data):
        """Writes the file (unless `data` is None), runs the program on it;
        returns what it printed after the prompt."""
        name = "radio." + layout.tag
        if data is not None:
            self.write_file(name, data)
        done = self.redirected((name + "\r").encode())
        self.assertEqual(done.returncode, 0, done.stdout)
        self.assertEqual(done.stderr, b"")
        prefix = h.redirected_dialogue([name], "").encode()
        self.assertTrue(done.stdout.startswith(prefix), done.stdout)
        return done.stdout[len(prefix):].decode("latin-1")

    def test_files_follow_the_rule(self):
        rng = random.Random(20060601)
        for layout in h.LAYOUTS:
            for length in (layout.length, layout.length + 1009, 1 << 20):
                for kind in ("mixed", "low channels only"):
                    with self.subTest(model=layout.name, length=length, entries=kind):
                        if kind == "mixed":
                            values = mixed_values(rng, layout)
                        else:
                            values = [rng.choice(LOW_CHANNELS) for _ in layout.entry_offsets]
                        data = h.data_file(rng, layout, length, values)
                        expected = h.converted(data, layout)
                        self.assertEqual(self.convert(layout, data), printed(layout, data))
                        self.assertEqual(self.read_file("radio." + layout.tag), expected)
                        # A second run leaves the converted file as it is.
                        self.assertEqual(self.convert(layout, None), printed(layout, expected))
                        self.assertEqual(self.read_file("radio." + layout.tag), expected)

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

    def test_short_files_grow_to_the_last_entry(self):
        rng = random.Random(478)
        for layout, length in ((h.TK931, 0), (h.TK931, 151), (h.TK931, 300), (h.TK931HD, 1000),
                               (h.TK931HD, h.TK931HD.length - 1)):
            with self.subTest(model=layout.name, length=length):
                data = h.data_file(rng, layout, length, mixed_values(rng, layout))
                self.assertEqual(self.convert(layout, data), printed(layout, data))
                result = self.read_file("radio." + layout.tag)
                self.assertEqual(len(result), layout.length)
                self.assertEqual(result, h.converted(data, layout))


if __name__ == "__main__":
    unittest.main()
