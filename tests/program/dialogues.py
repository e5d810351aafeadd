"""Dialogues that a packaged program must hold, through redirected streams:
a missing file named, and a TK-931 file converted. Used by the package
checks of both systems."""

import os
import subprocess

TK931 = bytearray(478)
TK931[150:152] = b"\x00\x98"  # channel 0 ...
CONVERTED = bytearray(TK931)
CONVERTED[150:152] = b"\xe0\x99"  # ... becomes channel 480

# Typed input, the files the run starts with, and what it must give: the
# end of its output, its exit status and the files it leaves.
DIALOGUES = (
    (b"missing.b90\r", {}, b"File MISSING.B90 not found\r\n", 0, {}),
    (b"radio.b90\r", {"radio.b90": bytes(TK931)},
     b"Processing data file for TK-931..\r\nProcess Complete\r\n", 0,
     {"radio.b90": bytes(CONVERTED)}),
)


def problems(command, folder, timeout=60):
    """Runs COMMAND (a list) through each dialogue, each in a directory of
    its own below FOLDER."""
    found = []
    for number, (typed, before, output_end, status, after) in enumerate(DIALOGUES):
        place = os.path.join(folder, "dialogue%d" % number)
        os.mkdir(place)
        for name, data in before.items():
            with open(os.path.join(place, name), "wb") as out:
                out.write(data)
        done = subprocess.run(command, input=typed, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, cwd=place, timeout=timeout)
        if not done.stdout.endswith(output_end) or done.returncode != status:
            found.append("typed %r, the program gave status %d and the output %r"
                         % (typed, done.returncode, done.stdout[-120:]))
        for name, data in after.items():
            with open(os.path.join(place, name), "rb") as result:
                if result.read() != data:
                    found.append("typed %r, %s is not converted" % (typed, name))
    return found
