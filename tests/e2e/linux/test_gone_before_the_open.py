"""The pass opens the file that the existence test found, and never makes
one: another program removes it, or its folder, while strace holds the
program after it has printed the processing line, or at the open itself.
The open then reports the file (or the path) not found, and nothing
appears in its place: a data file the user never had, converted from
nothing, would be reported as converted."""

import os
import random
import shutil
import unittest

from common import harness as h
from common import held
from linux import harness as lx

DATA = h.data_file(random.Random(23), h.TK931, h.TK931.length, h.LOW_CHANNELS)
TYPED = "data\\radio.b90"

# what another program removes -> the report, and what is left of the folder
REMOVED = {
    "the file": ("data/radio.b90", "File not found", ["data"]),
    "its folder": ("data", "Path not found", []),
}


def entries_under(top):
    found = []
    for root, dirs, files in os.walk(top):
        found += [os.path.relpath(os.path.join(root, name), top) for name in dirs + files]
    return sorted(found)


@unittest.skipIf(shutil.which("strace") is None, "strace is not installed")
class GoneBeforeTheOpen(lx.ProgramTest):
    def start(self, options):
        """A fresh data file, and a run of the program on it."""
        shutil.rmtree(self.path("data"), ignore_errors=True)
        os.mkdir(self.path("data"))
        self.write_file("data/radio.b90", DATA)
        return held.TracedRun(self, [lx.PROGRAM], self.workdir, lx.FIXED_ENV, options, TYPED,
                              h.TIMEOUT_SECONDS)

    def test_nothing_is_made_in_its_place(self):
        for hold in ("after the processing line", "at the open"):
            for description, (removed, message, left) in REMOVED.items():
                with self.subTest(description, held=hold):
                    self.use_fresh_directory()
                    data_file = os.path.realpath(self.path("data/radio.b90"))
                    where = "processing" if hold.startswith("after") else [data_file]

                    def remove(removed=removed):
                        h.remove_path(self.path(removed))

                    done = held.run_held_at(self.start, where, remove, h.TK931.processing)
                    printed = h.crlf([h.TK931.processing, "", h.report(message)])
                    self.assertRedirectedOutput(done, h.redirected_dialogue([TYPED], printed), 255)
                    self.assertEqual(entries_under(self.workdir), left)


if __name__ == "__main__":
    unittest.main()
