#!/usr/bin/env python3
"""What cpack makes for Windows users: check_package.py CPACK CONFIG PROGRAM.exe

Runs CPACK with the build's CONFIG (CPackConfig.cmake) into a temporary
folder and checks the one zip it makes: it holds exactly talliros.exe (the
built PROGRAM, byte for byte), README.txt and MANUAL.txt, at its top, and
the two texts are plain ASCII with CRLF line ends. Exit status 0 when all
holds, 1 otherwise.
"""

import os
import re
import subprocess
import sys
import tempfile
import zipfile

TEXTS = ("README.txt", "MANUAL.txt")
MEMBERS = {"talliros.exe"} | set(TEXTS)


def text_problems(name, data):
    found = []
    if not data.endswith(b"\r\n"):
        found.append("%s does not end in CRLF" % name)
    if re.search(rb"(?<!\r)\n|\r(?!\n)", data):
        found.append("%s has a line end other than CRLF" % name)
    if re.search(rb"[^\t\r\n\x20-\x7e]", data):
        found.append("%s holds bytes other than printable ASCII" % name)
    return found


def problems(archive, program):
    names = archive.namelist()
    if set(names) != MEMBERS or len(names) != len(MEMBERS):
        return ["it holds %s, not %s" % (sorted(names), sorted(MEMBERS))]
    found = []
    with open(program, "rb") as built:
        if archive.read("talliros.exe") != built.read():
            found.append("its talliros.exe is not the built program")
    for name in TEXTS:
        found += text_problems(name, archive.read(name))
    if b"SYNOPSIS" not in archive.read("MANUAL.txt"):
        found.append("MANUAL.txt is not the rendered manual page")
    return found


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: check_package.py CPACK CONFIG PROGRAM.exe")
    cpack, config, program = sys.argv[1:]
    with tempfile.TemporaryDirectory(prefix="talliros-package-") as folder:
        subprocess.run([cpack, "--config", config, "-B", folder], check=True,
                       stdout=subprocess.DEVNULL)
        zips = [name for name in os.listdir(folder) if name.endswith(".zip")]
        if len(zips) != 1:
            print("cpack made %s, not one zip" % (zips or "nothing"))
            return 1
        with zipfile.ZipFile(os.path.join(folder, zips[0])) as archive:
            print("%s holds %s" % (zips[0], ", ".join(archive.namelist())))
            found = problems(archive, program)
    for problem in found:
        print("%s: %s" % (zips[0], problem))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
