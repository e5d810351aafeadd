"""What every build of the program must do alike, whatever its system: the
outcomes of a dialogue by what is typed and what the directory holds, and
the conversion of whole data files. The Linux suite and the Windows suite
(under Wine) run these same cases, each adding its own system's."""

import os
import random

import harness as h

RNG = random.Random(931)
PLAIN_TK931 = h.data_file(RNG, h.TK931, h.TK931.length, values=(0x9800, 0x984F, 0x1234))
NOTICE_TK931 = h.data_file(RNG, h.TK931, h.TK931.length)
NOTICE_TK931HD = h.data_file(RNG, h.TK931HD, h.TK931HD.length)
OTHER = b"not a radio file\r\n"

TK931_DONE = [h.TK931.processing, h.COMPLETE]
TK931_NOTICE = [h.TK931.processing, h.NOTICE, h.COMPLETE]
TK931HD_NOTICE = [h.TK931HD.processing, h.NOTICE, h.COMPLETE]

# name -> (files in the directory, lines typed, lines printed after the last
# prompt, exit status, the file that must be converted). A name ending in
# "/" is a directory.
CASES = {
    "tk-931": ({"radio.b90": PLAIN_TK931}, ["radio.b90"], TK931_DONE, 0, "radio.b90"),
    "tk-931 with channels 80 to 399, typed in capitals":
        ({"radio.b90": NOTICE_TK931}, ["RADIO.B90"], TK931_NOTICE, 0, "radio.b90"),
    "tk-931hd": ({"Radio.F90": NOTICE_TK931HD}, ["radio.f90"], TK931HD_NOTICE, 0, "Radio.F90"),
    "tag without a dot": ({"xb90": PLAIN_TK931}, ["xB90"], TK931_DONE, 0, "xb90"),
    "missing file": ({}, ["radio.b90"], [h.not_found("radio.b90")], 0, None),
    "missing file of no model": ({}, ["other.dat"], [h.not_found("other.dat")], 0, None),
    "existing file of no model": ({"radio.dat": OTHER}, ["radio.dat"], [], 0, None),
    "empty name, a file in the directory": ({"radio.dat": OTHER}, [""], [], 0, None),
    "empty name, an empty directory": ({}, [""], ["File  not found"], 0, None),
    "a directory named like a data file":
        ({"stuff.b90/": None}, ["stuff.b90"], [h.not_found("stuff.b90")], 0, None),
    "malformed lines, then a name": ({"radio.dat": OTHER}, ["a,b", '"radio" x', ' "radio.dat"  '],
                                     [], 0, None),
    "quoted name holding a comma": ({}, ['"a,b.b90"'], ["", h.report("Bad file name")], 255, None),
    "pattern refused by the open": ({"radio.b90": PLAIN_TK931}, ["*.b90"],
                                    [h.TK931.processing, "", h.report("Bad file name")], 255, None),
    "name part longer than eight": ({}, ["radiofile1.b90"], ["", h.report("Bad file name")],
                                    255, None),
}


class OutcomeChecks:
    """For a test case class of the suite's own (a ProgramTest)."""

    def populate(self, files):
        for name, data in files.items():
            if name.endswith("/"):
                os.makedirs(self.path(name))
                continue
            os.makedirs(os.path.dirname(self.path(name)), exist_ok=True)
            if data is not None:
                self.write_file(name, data)

    def check_files(self, files, converted_name):
        for name, data in files.items():
            if data is None or name.endswith("/"):
                continue
            expected = data
            if name == converted_name:
                layout = h.TK931HD if name.lower().endswith("f90") else h.TK931
                expected = h.converted(data, layout)
            self.assertEqual(self.read_file(name), expected, name)

    def check_redirected(self, cases):
        """Each case through pipes: the whole output, the status, the files."""
        for description, (files, typed, after, status, converted) in cases.items():
            with self.subTest(description):
                self.use_fresh_directory()
                self.populate(files)
                done = self.redirected("\r".join(typed + [""]).encode())
                self.assertRedirectedOutput(done, h.redirected_dialogue(typed, h.crlf(after)),
                                            status)
                self.check_files(files, converted)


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


class ConversionChecks:
    """Whole files of both models, converted through pipes and compared byte
    for byte with the channel rule; for a ProgramTest of the suite's own."""

    # Whether a run must leave nothing on standard error.
    quiet_stderr = False

    def convert(self, layout, data):
        """Writes the file (unless `data` is None), runs the program on it;
        returns what it printed after the prompt."""
        name = "radio." + layout.tag
        if data is not None:
            self.write_file(name, data)
        done = self.redirected((name + "\r").encode())
        self.assertEqual(done.returncode, 0, done.stdout)
        if self.quiet_stderr:
            self.assertEqual(done.stderr, b"")
        prefix = h.redirected_dialogue([name], "").encode()
        self.assertTrue(done.stdout.startswith(prefix), done.stdout)
        return done.stdout[len(prefix):].decode("latin-1")

    def test_random_files_follow_the_rule(self):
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
