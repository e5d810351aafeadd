"""What every build of the program must do alike, whatever its system: the
outcomes of a dialogue by what is typed and what the directory holds, the
conversion of whole data files, the line editor's keys in a terminal and
the bytes that act as keys through pipes, the 255-byte line, the end of
redirected input, the banner and the scrolling window. The Linux suite and
the Windows suite (under Wine) run these same cases, each mixing the checks
into a test case class of its own (a ProgramTest of its harness) and adding
its own system's cases."""

import os
import random

from common import harness as h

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
                            values = [rng.choice(h.LOW_CHANNELS) for _ in layout.entry_offsets]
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


# ---------------------------------------------------------------------------
# Through pipes: lines and the bytes that act as keys.

# bytes typed -> the line the program takes from them
BYTES_AS_KEYS = {
    "backspace bytes 8 and 127": (b"radiox\x08y\x7f.b90", "radio.b90"),
    "esc byte 27": (b"abc\x1bradio.b90", "radio.b90"),
    "tab byte 9": (b"ab\tc", "ab" + " " * 7 + "c"),
    "line feed does nothing": (b"ra\ndio.b90", "radio.b90"),
}


class RedirectedLineChecks:
    """The line editor fed through pipes; for a ProgramTest of the suite's own."""

    def test_bytes_act_as_keys(self):
        for description, (typed, line) in BYTES_AS_KEYS.items():
            with self.subTest(description):
                done = self.redirected(typed + b"\r")
                expected = h.redirected_dialogue([line], h.crlf([h.not_found(line)]))
                self.assertRedirectedOutput(done, expected, 0)

    def test_line_of_255_bytes_at_most(self):
        done = self.redirected(b"a" * 258 + b"\r")
        # Each refused byte beeps (byte 7 on the redirected output) before
        # the line is written; the report's items do not fit on one line.
        expected = (h.crlf(h.BANNER) + h.PROMPT + "\a" * 3 + "a" * 255 + "\r\n"
                    + "File \r\n" + "A" * 255 + "\r\n not found\r\n")
        self.assertRedirectedOutput(done, expected, 0)


class InputEndChecks:
    """Redirected input that ends before a line does; for a ProgramTest of
    the suite's own."""

    PAST_END = h.PROMPT + "\r\n" + h.report("Input past end of file") + "\r\n"

    def test_input_ending_inside_a_line(self):
        self.write_file("radio.b90", PLAIN_TK931)
        for typed in (b"", b"radio.b90", b"radio.b90\n"):
            with self.subTest(typed=typed):
                done = self.redirected(typed)
                self.assertRedirectedOutput(done, h.crlf(h.BANNER) + self.PAST_END, 255)
                self.assertEqual(self.read_file("radio.b90"), PLAIN_TK931)

    def test_lines_ending_in_13_10_or_13(self):
        self.write_file("radio.dat", OTHER)
        expected = h.redirected_dialogue(["a,b", "radio.dat"], "")
        for typed in (b"a,b\r\nradio.dat\r\n", b"a,b\rradio.dat\r"):
            with self.subTest(typed=typed):
                self.assertRedirectedOutput(self.redirected(typed), expected, 0)

    def test_after_a_redo(self):
        done = self.redirected(b"a,b\r")
        expected = h.crlf(h.BANNER) + h.PROMPT + "a,b\r\n\r\n" + h.REDO + "\r\n" + self.PAST_END
        self.assertRedirectedOutput(done, expected, 255)


# ---------------------------------------------------------------------------
# In a terminal: the line editor's keys, the screen.

# keys typed -> the stages of the edit: (keys, the line shown after them, the
# cursor's index in the line). A stage ends when the screen shows its line:
# Wine's console reads Esc and a key close behind it as Alt and that key, so
# Esc is a stage of its own, after a stage that shows a line it changes.
# After End and Enter the program reports the line it took as a missing
# file's name.
EDITS = {
    "typed text": [(["radio.b90"], "radio.b90", 9)],
    "backspace": [(["radiox", "<BSpace>", ".b90"], "radio.b90", 9)],
    "backspace at the start": [(["<BSpace>", "ab"], "ab", 2)],
    "delete under the cursor": [(["abcd", "<Left>", "<Left>", "<DC>"], "abd", 2)],
    "left then overwrite": [(["abcd", "<Left>", "<Left>", "X"], "abXd", 3)],
    "right at the end types a blank": [(["ab", "<Right>", "<Right>", "c"], "ab  c", 5)],
    "right inside moves": [(["abcd", "<Home>", "<Right>", "X"], "aXcd", 2)],
    "home and end": [(["bcd", "<Home>", "a", "<End>", "e"], "acde", 4)],
    "word moves": [(["abc def ghi", "<C-Left>", "<C-Left>", "X", "<C-Right>", "Y"],
                    "abc Xef Yhi", 9)],
    "insert, then overwrite after a move": [(["abcd", "<Home>", "<IC>", "XY", "<Right>", "Z"],
                                             "XYaZcd", 4)],
    "insert toggled off again": [(["abcd", "<Home>", "<IC>", "X", "<IC>", "Y"], "XYbcd", 2)],
    "ctrl+end deletes to the end": [(["abcdef", "<Home>", "<Right>", "<Right>", "<C-End>"],
                                     "ab", 2)],
    "esc deletes the line": [(["abc"], "abc", 3), (["<Escape>"], "", 0), (["de"], "de", 2)],
    "esc ends insert mode": [(["abc", "<Home>", "<IC>"], "abc", 0), (["<Escape>"], "", 0),
                             (["de", "<Home>", "X"], "Xe", 1)],
    # The name starts at column 64: the stops are columns 65, 73, ...
    "tab to the next stop": [(["ab", "<Tab>", "c"], "ab" + " " * 7 + "c", 10)],
    "a line wrapping at the right edge": [(["abcdefghijklmnopqrstuvw"],
                                           "abcdefghijklmnopqrstuvw", 23)],
    "edit across the wrap": [(["abcdefghijklmnopqrstuvw", "<Home>", "<IC>", "123"],
                              "123abcdefghijklmnopqrstuvw", 3)],
    "backspace back across the wrap": [(["abcdefghijklmnopqrst"] + ["<BSpace>"] * 5,
                                        "abcdefghijklmno", 15)],
    "key without a function": [(["ab", "<F1>", "c"], "abc", 3)],
    # Alt with a letter: a key without a function, never Esc and the letter.
    "alt with a letter": [(["abc"], "abc", 3), (["<M-a>", "d"], "abcd", 4)],
}


class TerminalEditChecks:
    """The line editor in a terminal; for a ProgramTest of the suite's own,
    whose EDITS may add cases to those above."""

    EDITS = EDITS

    def assertBell(self, run, rung):
        """Whether the terminal has heard the bell, where the suite can tell."""

    def test_keys(self):
        for description, stages in self.EDITS.items():
            with self.subTest(description):
                run = self.terminal()
                for keys, line, cursor in stages:
                    run.type(*keys)
                    rows = h.rows_of([h.PROMPT + line], 80)
                    run.wait_for_rows(rows + [""], h.PROMPT_ROW, "the edited line",
                                      cursor=h.prompt_cursor(cursor, 80), shown=True)
                run.type("<End>", "<Enter>")
                run.wait_for_end()
                run.wait_for_rows([h.not_found(line.rstrip())], h.PROMPT_ROW + len(rows))
                self.assertEqual(run.program_status(), 0)

    def test_line_of_255_bytes_at_most_in_a_terminal(self):
        run = self.terminal()
        run.type("a" * 255)
        rows = h.rows_of([h.PROMPT + "a" * 255], 80)
        run.wait_for_rows(rows + [""], h.PROMPT_ROW, "255 bytes")
        self.assertBell(run, False)
        run.type("bc", "<Home>", "<IC>", "d")  # longer at the end, and in insert mode
        screen = run.wait_for(lambda screen: screen.cursor == (h.NAME_COLUMN, h.PROMPT_ROW),
                              "the cursor at the line's start")
        self.assertEqual(screen.rows[h.PROMPT_ROW - 1:h.PROMPT_ROW + 3], rows)
        self.assertBell(run, True)

        run.type("<End>", "<Enter>")
        run.wait_for_end()
        # "File " fits; the name does not fit after it; " not found" follows it.
        rows_after = ["File ", "A" * 80, "A" * 80, "A" * 80, "A" * 15 + " not found", "PROMPT"]
        run.wait_for_rows(rows_after, h.PROMPT_ROW + len(rows))
        self.assertEqual(run.program_status(), 0)


class ScreenChecks:
    """The banner, the prompt and the scrolling window in a terminal; for a
    ProgramTest of the suite's own."""

    def test_banner_and_prompt_in_a_terminal(self):
        # A 20-byte name: 17 fit after the prompt on 80 columns, all on 100.
        name = "radio" * 4
        for width, height in ((80, 25), (100, 30)):
            with self.subTest(size="%dx%d" % (width, height)):
                run = self.terminal(width, height)
                screen = run.wait_for_rows(h.BANNER + [h.PROMPT], 1, "banner",
                                           exact=self.rows_kept_whole,
                                           cursor=(h.NAME_COLUMN, h.PROMPT_ROW), shown=True)
                self.assertEqual(screen.rows[h.PROMPT_ROW:], [""] * (height - h.PROMPT_ROW))
                self.assertEqual(screen.row(4).index("01-06-2006") + 1, 60)

                run.type(name)
                rows = h.rows_of([h.PROMPT + name], width)
                run.wait_for_rows(rows, h.PROMPT_ROW, "the typed name",
                                  cursor=h.prompt_cursor(len(name), width), shown=True)

                run.type("<Enter>")
                run.wait_for_end()
                run.wait_for_rows([h.not_found(name), "PROMPT"], h.PROMPT_ROW + len(rows))
                self.assertEqual(run.program_status(), 0)

    def test_bottom_row_stays_blank_while_the_window_scrolls(self):
        width, height = 80, 25
        run = self.terminal(width, height)
        rounds = 7  # each malformed line takes three rows: past the window's foot
        for _ in range(rounds):
            run.type("a,b", "<Enter>")
        history = h.BANNER + [h.PROMPT + "a,b", "", h.REDO] * rounds
        window = height - 1
        run.wait_for_rows((history + [h.PROMPT])[-window:] + [""], 1, "scrolled window",
                          cursor=(h.NAME_COLUMN, window))

        # A name that wraps on the window's last row scrolls it once more.
        name = "w" * 30 + "b90"
        run.type(name)
        typed = h.rows_of([h.PROMPT + name], width)
        run.wait_for_rows((history + typed)[-window:] + [""], 1, "wrapped name",
                          cursor=(h.NAME_COLUMN + len(name) - width, window))

        run.type("<Enter>")
        run.wait_for_end()
        lines = history + typed + [h.not_found(name), "PROMPT"]
        screen = run.wait_for_rows(lines[-window:], 1, "the report")
        self.assertEqual(screen.row(height), "")
        self.assertEqual(run.program_status(), 0)


class GlyphChecks:
    """A byte from 128 up typed in a terminal: shown as its glyph, one cell
    each, and left alone by the raising to capitals. For a ProgramTest of the
    suite's own, which says how its pane's "\u00e9" reaches the program."""

    # "\u00e9" typed, as the screen shows the bytes that the program takes
    # from it.
    typed_e_acute_shown = None

    def test_high_bytes_in_a_terminal(self):
        run = self.terminal()
        run.type("\u00e9x", "<Enter>")
        run.wait_for_end()
        shown = self.typed_e_acute_shown
        run.wait_for_rows([h.PROMPT + shown + "x", "File " + shown + "X not found", "PROMPT"],
                          h.PROMPT_ROW)
        self.assertEqual(run.program_status(), 0)


LONG_LINE = "a" * 60 + "z" * 60  # wider than a row of 80 after the prompt

# name -> (the size to go to, the keys before the resize, the keys after it,
# what the fresh run's screen shows once every key is handled, whether the
# run ends). The first size is always 80 x 25.
RESIZES = {
    "at the prompt": ((20, 6), [], ["radio.b90", "<Enter>"], " not found", True),
    "while typing, then editing": ((40, 10), ["radio.b90"],
                                   ["<Home>", "X", "<End>", "<BSpace>", "<Enter>"],
                                   "XADIO.B9 not found", True),
    "at the key wait after a report": ((30, 8), ['"a,b.b90"', "<Enter>"], [],
                                       h.KEY_WAIT[:20], False),
    "a long line on a window of three rows": ((80, 3), [LONG_LINE], ["<Home>", "ZZZ"],
                                              "? ZZZ", False),
    "to a larger window": ((100, 30), ["a" * 20], ["b" * 10], "b" * 10, False),
}


class ResizeChecks:
    """The screen drawn again when the window takes a new size: it must be the
    screen of a fresh run at the new size given the same keys. For a
    ProgramTest of the suite's own."""

    def test_screen_after_a_resize_is_that_of_a_fresh_run(self):
        for description, (size, before, after, shown, ends) in RESIZES.items():
            with self.subTest(description):
                resized = self.terminal()
                resized.type(*before)
                if before:
                    resized.wait_for(lambda screen: any(
                        before[0][-3:] in row for row in screen.rows), "the keys before")
                resized.resize(*size)
                resized.type(*after)
                fresh = self.terminal(*size, wait_for_prompt=False)
                fresh.wait_for(lambda screen: any("]?" in row for row in screen.rows),
                               "the prompt")
                fresh.type(*(before + after))
                self.assertSameScreens(fresh, resized, shown, ends)

    def assertSameScreens(self, fresh, resized, shown, ends):
        """Waits until the fresh run shows `shown` (and has ended, when it
        `ends`) and the resized run's screen and cursor are the same. Blanks
        at a row's end are left out: drawn again, a row holds blanks that a
        fresh run never wrote there. Both screens are read anew each time:
        a console may show a glyph before it moves the cursor, so the fresh
        run's screen that first shows `shown` may not be its last."""
        if ends:
            fresh.wait_for_end()

        def seen(screen):
            return [row.rstrip() for row in screen.rows], screen.cursor, screen.cursor_shown

        fresh.wait_for(lambda screen: any(shown in row for row in screen.rows),
                       "the fresh run's screen")
        last = {}

        def same(screen):
            last["fresh"] = fresh.snapshot()
            return seen(screen) == seen(last["fresh"])

        resized.wait_for(same, "the fresh run's screen", detail=lambda: str(last["fresh"]))

    def test_a_line_longer_than_the_window_keeps_the_cursor_on_it(self):
        # 80 x 3: a window of two rows; Home goes back to the line's first row.
        run = self.terminal(80, 3, wait_for_prompt=False)
        run.wait_for(lambda screen: screen.cursor == (h.NAME_COLUMN, 2), "the prompt")
        run.type(LONG_LINE, "<Home>", "ZZZ")
        typed = "ZZZ" + LONG_LINE[3:]
        run.wait_for_rows([h.PROMPT + typed[:17], typed[17:97], ""], 1, "the line's start",
                          cursor=(h.NAME_COLUMN + 3, 1), shown=True)
        run.type("<End>")
        run.wait_for_rows([typed[17:97], typed[97:], ""], 1, "the line's end",
                          cursor=(24, 2), shown=True)
        # 40 x 4: the prompt takes two rows; Ctrl+End at the start leaves the
        # prompt's last row and the cursor after it.
        run = self.terminal(40, 4, wait_for_prompt=False)
        run.wait_for(lambda screen: screen.cursor == (24, 3), "the prompt")
        run.type(LONG_LINE, "<Home>", "<C-End>", "ok")
        run.wait_for_rows([h.PROMPT[40:] + "ok", "", "", ""], 1, "the emptied line",
                          cursor=(26, 1), shown=True)
        run.type("<Enter>")
        run.wait_for_end()
        self.assertEqual(run.program_status(), 0)
