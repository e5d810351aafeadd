"""The disk system of the PC as Windows keeps it, under Wine: attributes,
another program's sharing mode, drive letters with their own current
directories, current folders of any name, short names, case, and folders
named like devices."""

import os
import random
import shutil
import subprocess
import unittest

from common import cases
from common import harness as h
from common import held
from windows import harness as w

RNG = random.Random(437)
TK931_DATA = h.data_file(RNG, h.TK931, h.TK931.length, values=(0x9800, 0x984F, 0x1234))
TK931HD_DATA = h.data_file(RNG, h.TK931HD, h.TK931HD.length, values=(0x9801, 0x9820))
# The first entry holds a channel above 79: the notice is printed once the
# pass has read it, before its first write.
NOTICE_FIRST = h.data_file(RNG, h.TK931, h.TK931.length, values=(0x9850, 0x9800))

CONVERTED = [h.TK931.processing, h.COMPLETE]


def layout_of(name):
    return h.TK931HD if name.lower().endswith("f90") else h.TK931


class FilesTest(w.WineTest):
    def put(self, name, data):
        """Writes a file, making its directories."""
        os.makedirs(os.path.dirname(self.path(name)), exist_ok=True)
        self.write_file(name, data)

    def assertRun(self, typed, after, status, command=None, folder=None):
        """Runs with `typed` as the name (its characters the bytes of code
        page 437), in the working directory or its `folder`."""
        stdin = typed.encode("latin-1") + b"\r"
        if folder is None:
            done = self.redirected(stdin, command)
        else:
            done = w.run_redirected(stdin, self.path(folder), command)
        self.assertRedirectedOutput(done, h.redirected_dialogue([typed], h.crlf(after)), status)

    def assertFiles(self, expected):
        """Every file under the working directory, byte for byte: exactly
        the files of `expected` (name -> contents, "/" between folders)."""
        found = {}
        for root, _, names in os.walk(self.workdir):
            for name in names:
                relative = os.path.relpath(os.path.join(root, name), self.workdir)
                found[relative.replace(os.sep, "/")] = self.read_file(relative)
        self.assertEqual(found, expected)

    def attributes(self, name):
        return w.helper("attributes", w.windows_path(self.path(name)), "")


class Attributes(FilesTest):
    def test_read_only_file_is_read_but_never_written(self):
        cases = {  # name -> (contents, lines after the prompt)
            "radio.b90": (NOTICE_FIRST, [h.TK931.processing, h.NOTICE, "",
                                         h.report("Path/File access error")]),
            "radio.f90": (TK931HD_DATA, [h.TK931HD.processing, "",
                                         h.report("Path/File access error")]),
        }
        for name, (data, after) in cases.items():
            with self.subTest(name):
                self.put(name, data)
                self.set_attributes(name, "R")
                self.assertRun(name, after, 255)
                self.assertEqual(self.read_file(name), data)
                self.assertEqual(self.attributes(name), "R")

    def test_hidden_and_system_files_are_never_found(self):
        cases = {  # description -> (attributes, typed, lines after the prompt)
            "hidden": ("H", "radio.b90", [h.not_found("radio.b90")]),
            "system": ("S", "radio.b90", [h.not_found("radio.b90")]),
            "hidden, by a pattern": ("H", "*.b90", [h.not_found("*.b90")]),
            "system, by a pattern": ("S", "r?dio.*", [h.not_found("r?dio.*")]),
            # An empty name asks whether the directory holds any ordinary file.
            "hidden, the only file": ("H", "", ["File  not found"]),
            "read-only counts as ordinary": ("R", "", []),
        }
        for description, (letters, typed, after) in cases.items():
            with self.subTest(description):
                self.use_fresh_directory()
                self.put("radio.b90", TK931_DATA)
                self.set_attributes("radio.b90", letters)
                self.assertRun(typed, after, 0)
                self.assertEqual(self.read_file("radio.b90"), TK931_DATA)

    def test_a_fifo_is_no_file(self):
        # Wine lists a FIFO among a directory's ordinary files; it is no file
        # on a disk.
        os.mkfifo(self.path("radio.b90"))
        self.assertRun("radio.b90", [h.not_found("radio.b90")], 0)


class Sharing(FilesTest):
    def test_file_held_without_sharing(self):
        if not os.path.isfile(w.HELPER):
            self.fail("no file helper at %s (set TALLIROS_FILE_HELPER)" % w.HELPER)
        for name, data in (("radio.b90", TK931_DATA), ("radio.f90", TK931HD_DATA)):
            with self.subTest(name):
                self.put(name, data)
                holder = subprocess.Popen(
                    [w.wine().wine, w.HELPER, "hold", w.windows_path(self.path(name))],
                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=w.wine().env,
                    start_new_session=True)
                try:
                    h.read_until(holder.stdout, b"held\r\n", w.TIMEOUT_SECONDS)
                    self.assertRun(name, [layout_of(name).processing, "",
                                          h.report("Permission denied")], 255)
                finally:
                    holder.stdin.close()  # the helper lets go at the end of its input
                    holder.wait(w.TIMEOUT_SECONDS)
                    holder.stdout.close()
                self.assertEqual(self.read_file(name), data)
                # Once let go, the same file converts.
                self.assertRun(name, [layout_of(name).processing, h.COMPLETE], 0)
                self.assertEqual(self.read_file(name), h.converted(data, layout_of(name)))


    def test_file_held_with_read_sharing_only(self):
        # Opened for reading: the first write is refused.
        if not os.path.isfile(w.HELPER):
            self.fail("no file helper at %s (set TALLIROS_FILE_HELPER)" % w.HELPER)
        self.put("radio.f90", TK931HD_DATA)
        holder = subprocess.Popen(
            [w.wine().wine, w.HELPER, "hold", w.windows_path(self.path("radio.f90")), "read"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=w.wine().env,
            start_new_session=True)
        try:
            h.read_until(holder.stdout, b"held\r\n", w.TIMEOUT_SECONDS)
            self.assertRun("radio.f90", [h.TK931HD.processing, "",
                                         h.report("Path/File access error")], 255)
        finally:
            holder.stdin.close()
            holder.wait(w.TIMEOUT_SECONDS)
            holder.stdout.close()
        self.assertFiles({"radio.f90": TK931HD_DATA})


@unittest.skipIf(shutil.which("strace") is None, "strace is not installed")
class GoneBeforeTheOpen(FilesTest):
    """Another program removes the data file, or its folder, while strace
    holds the program after it has printed the processing line, or at the
    first request of the open (Wine's client looks the path up itself,
    under the prefix's drive folder, before its server opens the file):
    the open reports it not found, and nothing is made in its place."""

    TYPED = "data\\radio.b90"
    # what another program removes -> the report
    REMOVED = {"the file": ("data/radio.b90", "File not found"),
               "its folder": ("data", "Path not found")}

    def start(self, options):
        shutil.rmtree(self.path("data"), ignore_errors=True)
        self.put("data/radio.b90", TK931_DATA)
        return held.TracedRun(self, [w.wine().wine, w.EXE], self.workdir, w.wine().env, options,
                              self.TYPED, w.TIMEOUT_SECONDS, names=os.path.basename(w.EXE))

    def test_nothing_is_made_in_its_place(self):
        for hold in ("after the processing line", "at the open"):
            for description, (removed, message) in self.REMOVED.items():
                with self.subTest(description, held=hold):
                    self.use_fresh_directory()
                    unix = os.path.realpath(self.path("data/radio.b90"))
                    drive = os.path.join(w.wine().prefix, "dosdevices", "z:") + unix
                    where = "processing" if hold.startswith("after") else [unix, drive]

                    def remove(removed=removed):
                        h.remove_path(self.path(removed))

                    done = held.run_held_at(self.start, where, remove, h.TK931.processing)
                    printed = h.crlf([h.TK931.processing, "", h.report(message)])
                    self.assertRedirectedOutput(done, h.redirected_dialogue([self.TYPED], printed),
                                                255)
                    self.assertFiles({})


class Drives(FilesTest):
    """Drive M: (a folder of its own) holds RADIO.B90 in its root and in
    SUB; the working directory, on drive Z:, holds one too. cmd.exe gives M:
    the current directory SUB, as `cd /d` does at the command prompt."""

    def setUp(self):
        super().setUp()
        self.drive_root = os.path.join(self.workdir, "drive")
        self.put("drive/radio.b90", TK931_DATA)
        self.put("drive/sub/radio.b90", TK931_DATA)
        self.put("work/radio.b90", TK931_DATA)
        self.letter = self.link_drive(self.drive_root)
        self.work = self.path("work")

    def run_in(self, typed, command_prefix):
        start = w.windows_path(w.EXE)
        command = None if command_prefix is None else command_prefix + " & " + start
        return w.run_redirected(typed.encode() + b"\r", self.work, command)

    def test_drive_letters(self):
        m = self.letter
        visit_sub = "cd /d %s:\\SUB & cd /d %s" % (m, w.windows_path(self.work))
        on_m = "cd /d %s:\\SUB" % m
        cases = {  # description -> (cmd.exe's commands first, typed, file converted)
            "the drive's own current directory": (visit_sub, m.lower() + ":radio.b90",
                                                  "drive/sub/radio.b90"),
            "its root": (visit_sub, m + ":\\radio.b90", "drive/radio.b90"),
            "up from its current directory": (visit_sub, m + ":..\\RADIO.B90", "drive/radio.b90"),
            "the current drive": (visit_sub, "radio.b90", "work/radio.b90"),
            "a drive not visited is at its root": (None, m + ":radio.b90", "drive/radio.b90"),
            "another drive is the current one": (on_m, "radio.b90", "drive/sub/radio.b90"),
            "the drive left keeps its directory": (on_m, "z:radio.b90", "work/radio.b90"),
        }
        files = ("drive/radio.b90", "drive/sub/radio.b90", "work/radio.b90")
        for description, (prefix, typed, converted) in cases.items():
            with self.subTest(description):
                for name in files:
                    self.write_file(name, TK931_DATA)
                done = self.run_in(typed, prefix)
                self.assertRedirectedOutput(done, h.redirected_dialogue([typed], h.crlf(CONVERTED)),
                                            0)
                for name in files:
                    expected = h.converted(TK931_DATA, h.TK931) if name == converted else TK931_DATA
                    self.assertEqual(self.read_file(name), expected, name)

    def test_missing_letter(self):
        missing = self.free_letter()
        for typed in (missing + ":radio.b90", missing.lower() + ":\\radio.b90", missing + ":"):
            with self.subTest(typed):
                done = self.run_in(typed, None)
                after = h.crlf(["", h.report("Device unavailable")])
                self.assertRedirectedOutput(done, h.redirected_dialogue([typed], after), 255)


class Names(FilesTest):
    def test_long_names_by_their_short_names(self):
        self.put("radiofile1.b90", TK931_DATA)
        self.put("longfolder/radio.f90", TK931HD_DATA)
        short_file = self.short_name("radiofile1.b90")
        short_folder = self.short_name("longfolder")
        self.assertTrue(short_file and short_folder, "no short names kept")
        cases = {  # typed -> (lines after the prompt, status, file converted)
            short_file: ([h.TK931.processing, h.COMPLETE], 0, "radiofile1.b90"),
            short_folder.lower() + "\\radio.f90": ([h.TK931HD.processing, h.COMPLETE], 0,
                                                   "longfolder/radio.f90"),
            # The long names themselves are no names of the PC: the first has
            # a second dot once a dot is put in before its ninth character,
            # the second is looked for as LONGFOLD.ER.
            "radiofile1.b90": (["", h.report("Bad file name")], 255, None),
            "longfolder\\radio.f90": ([h.not_found("longfolder\\radio.f90")], 0, None),
        }
        for typed, (after, status, converted) in cases.items():
            with self.subTest(typed):
                self.write_file("radiofile1.b90", TK931_DATA)
                self.write_file("longfolder/radio.f90", TK931HD_DATA)
                self.assertRun(typed, after, status)
                for name, data in (("radiofile1.b90", TK931_DATA),
                                   ("longfolder/radio.f90", TK931HD_DATA)):
                    expected = h.converted(data, layout_of(name)) if name == converted else data
                    self.assertEqual(self.read_file(name), expected, name)

    def test_a_long_extension_is_not_its_first_three(self):
        # radio.b900 is a long name: its short name, not RADIO.B90, stands
        # for it.
        self.put("radio.b900", TK931_DATA)
        self.assertRun("radio.b90", [h.not_found("radio.b90")], 0)
        self.assertEqual(self.read_file("radio.b900"), TK931_DATA)

    def test_case_variants(self):
        cases = {  # name on the disk -> typed
            "RADIO.B90": "radio.b90",
            "radio.b90": "RADIO.B90",
            "rAdIo.B90": "RaDiO.b90",
            "Sub/Radio.b90": "SUB\\radio.B90",
            "sub/radio.b90": "Sub/RADIO.b90",
            # The PC character set: byte 130 is U+00E9 on the disk.
            "\u00e9t\u00e9.b90": "\x82t\x82.b90",
            # Every letter is found whatever its case, as Windows finds it:
            # byte 144 is U+00C9, byte 129 U+00FC.
            "r\u00e9.b90": "R\x90.B90",
            "B\u00dcRO.F90": "b\x81ro.f90",
            "\u00c9t\u00e9/\u00e7a.b90": "\x82T\x90\\\x80A.B90",
        }
        for on_disk, typed in cases.items():
            with self.subTest(on_disk):
                self.use_fresh_directory()
                layout = layout_of(typed)
                data = TK931HD_DATA if layout is h.TK931HD else TK931_DATA
                self.put(on_disk, data)
                self.assertRun(typed, [layout.processing, h.COMPLETE], 0)
                self.assertFiles({on_disk: h.converted(data, layout)})

    def test_a_name_the_rules_accept_by_its_short_name_too(self):
        self.put("my radio.b90", TK931_DATA)
        self.put("my data/radio.f90", TK931HD_DATA)
        short_file = self.short_name("my radio.b90")
        short_folder = self.short_name("my data")
        self.assertTrue(short_file and short_folder, "no short names kept")
        cases = {  # typed -> file converted
            "my radio.b90": "my radio.b90",
            short_file: "my radio.b90",
            short_file.lower(): "my radio.b90",
            "my data\\radio.f90": "my data/radio.f90",
            short_folder + "\\radio.f90": "my data/radio.f90",
        }
        for typed, converted in cases.items():
            with self.subTest(typed):
                files = {"my radio.b90": TK931_DATA, "my data/radio.f90": TK931HD_DATA}
                for name, data in files.items():
                    self.write_file(name, data)
                layout = layout_of(converted)
                self.assertRun(typed, [layout.processing, h.COMPLETE], 0)
                files[converted] = h.converted(files[converted], layout)
                self.assertFiles(files)

    def test_a_current_folder_of_any_name(self):
        # The folder's names are the system's, never code page 437's.
        for folder in ("\u20acuro", "\u65e5\u672c", "\u041f\u0451\u0442\u0440"):
            cases = {  # typed in the folder -> file converted
                "radio.b90": folder + "/radio.b90",
                "sub\\radio.f90": folder + "/sub/radio.f90",
                "..\\top.b90": "top.b90",
            }
            for typed, converted in cases.items():
                with self.subTest(folder=folder, typed=typed):
                    self.use_fresh_directory()
                    files = {folder + "/radio.b90": TK931_DATA,
                             folder + "/sub/radio.f90": TK931HD_DATA, "top.b90": TK931_DATA}
                    for name, data in files.items():
                        self.put(name, data)
                    layout = layout_of(converted)
                    self.assertRun(typed, [layout.processing, h.COMPLETE], 0, folder=folder)
                    files[converted] = h.converted(files[converted], layout)
                    self.assertFiles(files)
            with self.subTest(folder=folder, typed="missing.b90"):
                self.assertRun("missing.b90", [h.not_found("missing.b90")], 0, folder=folder)
                self.assertFiles(files)

    def test_folders_named_like_devices(self):
        for folder in ("aux", "con", "nul"):
            cases = [  # (folder run in, typed)
                (None, folder + "\\radio.b90"),
                (folder, "radio.b90"),
            ]
            for where, typed in cases:
                with self.subTest(where=where, typed=typed):
                    self.use_fresh_directory()
                    self.put(folder + "/radio.b90", TK931_DATA)
                    self.put("radio.b90", TK931_DATA)
                    self.assertRun(typed, CONVERTED, 0, folder=where)
                    self.assertFiles({folder + "/radio.b90": h.converted(TK931_DATA, h.TK931),
                                      "radio.b90": TK931_DATA})


if __name__ == "__main__":
    unittest.main()
