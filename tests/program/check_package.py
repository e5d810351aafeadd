#!/usr/bin/env python3
"""What cpack makes for Windows users:

    check_package.py CPACK CONFIG PROGRAM.exe OBJDUMP STRIP VERSION SOURCE [EMULATOR]

Runs CPACK with the build's CONFIG (CPackConfig.cmake) into a temporary
folder and checks the one zip it makes, talliros-VERSION-windows-x86.zip,
and the SHA-256 checksum file beside it. The zip holds exactly these, at
its top: talliros.exe, the built PROGRAM stripped by STRIP (the same bytes
but for the time stamp and the checksum that a strip writes anew), with
no debug section left, a header for Windows 7 (OBJDUMP reads both) and its
version resource, and, run by EMULATOR (Wine) when one is named, it holds
a dialogue; README.txt, which names the version and lists every file of
the zip; MANUAL.txt, the Windows manual (check_manual.py); CHANGES.txt,
each entry of SOURCE's changelog (packaging/linux/changelog.in) as plain
text; and SOURCE's LICENSE as LICENSE.txt and the notices of the
libraries in the program (packaging/windows/THIRD-PARTY.txt) as
THIRD-PARTY.txt. The texts are plain ASCII with CRLF line ends. Exit
status 0 when all holds, 1 otherwise.
"""

import os
import re
import struct
import subprocess
import sys
import tempfile
import zipfile

import check_exe
import check_manual
import dialogues
import package_files

# The texts of the zip that are copies of the source's own files.
COPIES = {
    "LICENSE.txt": "LICENSE",
    "THIRD-PARTY.txt": os.path.join("packaging", "windows", "THIRD-PARTY.txt"),
}
TEXTS = ("README.txt", "MANUAL.txt", "CHANGES.txt") + tuple(COPIES)
MEMBERS = {"talliros.exe"} | set(TEXTS)
# The libraries whose notices go with every copy of the program.
NOTICES = ("The MinGW-w64 runtime", "Copyright (c) 2009-2016 the mingw-w64 project",
           "The winpthreads library", "Copyright (c) 2011-2016 mingw-w64 project")


def text_problems(name, data):
    found = []
    if not data.endswith(b"\r\n"):
        found.append("%s does not end in CRLF" % name)
    if re.search(rb"(?<!\r)\n|\r(?!\n)", data):
        found.append("%s has a line end other than CRLF" % name)
    if re.search(rb"[^\t\r\n\x20-\x7e]", data):
        found.append("%s holds bytes other than printable ASCII" % name)
    return found


def changes_problems(changes, changelog):
    """CHANGES.txt gives each entry of the changelog as plain text: a line
    that starts with its version and names its year, and its items' words;
    nothing that only a Debian system reads (the distribution, the
    urgency, the signature)."""
    found = []
    flat = " ".join(changes.split())
    for match in re.finditer(r"^talliros \(([^)]+)\)[^\n]*\n(.*?)^ -- .*?(\d{4}) \d\d:",
                             changelog, re.MULTILINE | re.DOTALL):
        version, body, year = match.groups()
        if not re.search(r"^%s, .*\b%s\r?$" % (re.escape(version), year), changes, re.M):
            found.append("CHANGES.txt has no heading for %s of %s" % (version, year))
        for item in re.split(r"^  \* ", body, flags=re.M)[1:]:
            if " ".join(item.split()) not in flat:
                found.append("CHANGES.txt lacks %s's item %r" % (version, item.split("\n")[0]))
    for debian in ("urgency=", "unstable", " -- ", "@"):
        if debian in changes:
            found.append("CHANGES.txt holds %r, which is the Debian changelog's" % debian)
    return found


def listed_members(readme):
    """The file names that README.txt lists under "What is in this zip"."""
    section = re.search(r"^What is in this zip\r?\n-+\r?\n(.*?)\r?\n\S", readme,
                        re.MULTILINE | re.DOTALL)
    return set(re.findall(r"^  (\S+)", section.group(1), re.MULTILINE)) if section else set()


def without_stamps(image):
    """The PE image with the two header fields that every link or strip
    writes anew (TimeDateStamp and CheckSum) zeroed."""
    image = bytearray(image)
    if len(image) < 0x40:
        return bytes(image)
    (pe,) = struct.unpack_from("<I", image, 0x3C)
    for offset in (pe + 8, pe + 0x58):
        if offset + 4 <= len(image):
            image[offset:offset + 4] = bytes(4)
    return bytes(image)


def program_problems(zipped, program, objdump, strip, version, emulator, folder):
    found = []
    packaged = os.path.join(folder, "packaged.exe")
    stripped = os.path.join(folder, "stripped.exe")
    with open(packaged, "wb") as out:
        out.write(zipped)
    subprocess.run([strip, "-o", stripped, program], check=True)
    with open(stripped, "rb") as expected:
        if without_stamps(zipped) != without_stamps(expected.read()):
            found.append("its talliros.exe is not the built program, stripped")
    sections = check_exe.debug_sections(objdump, packaged)
    if sections:
        found.append("its talliros.exe holds debug sections: %s" % ", ".join(sections))
    _, header = check_exe.problems(check_exe.dump_of(objdump, packaged))
    found += ["its talliros.exe: " + problem for problem in header]
    found += ["its talliros.exe: " + problem
              for problem in check_exe.version_problems(zipped, version)
              + check_exe.manifest_problems(zipped)]
    if emulator:
        found += ["its talliros.exe: " + problem
                  for problem in dialogues.problems([emulator, packaged], folder, timeout=180)]
    return found


def problems(archive, program, objdump, strip, version, source, emulator, folder):
    names = archive.namelist()
    if set(names) != MEMBERS or len(names) != len(MEMBERS):
        return ["it holds %s, not %s" % (sorted(names), sorted(MEMBERS))]
    found = program_problems(archive.read("talliros.exe"), program, objdump, strip, version,
                             emulator, folder)
    for name in TEXTS:
        found += text_problems(name, archive.read(name))
    for name, original in COPIES.items():
        with open(os.path.join(source, original), "rb") as text:
            if archive.read(name) != text.read().replace(b"\n", b"\r\n"):
                found.append("%s is not %s with CRLF line ends" % (name, original))
    with open(os.path.join(source, "packaging", "linux", "changelog.in"), encoding="utf-8") as text:
        found += changes_problems(archive.read("CHANGES.txt").decode("ascii", errors="replace"),
                                  text.read())
    readme = archive.read("README.txt").decode("ascii", errors="replace")
    if listed_members(readme) != MEMBERS:
        found.append("README.txt lists %s as the zip's files, not %s"
                     % (sorted(listed_members(readme)), sorted(MEMBERS)))
    notices = archive.read("THIRD-PARTY.txt").decode("ascii", errors="replace")
    found += ["THIRD-PARTY.txt lacks %r" % notice for notice in NOTICES if notice not in notices]
    if ("Version %s." % version).encode() not in archive.read("README.txt"):
        found.append("README.txt does not name version %s" % version)
    manual = archive.read("MANUAL.txt").decode("ascii", errors="replace")
    found += ["MANUAL.txt: " + problem
              for problem in check_manual.problems("windows", version, manual)]
    return found


def main():
    if len(sys.argv) not in (8, 9):
        sys.exit("usage: check_package.py CPACK CONFIG PROGRAM.exe OBJDUMP STRIP VERSION "
                 "SOURCE [EMULATOR]")
    cpack, config, program, objdump, strip, version, source = sys.argv[1:8]
    emulator = sys.argv[8] if len(sys.argv) == 9 else None
    expected = "talliros-%s-windows-x86.zip" % version
    with tempfile.TemporaryDirectory(prefix="talliros-package-") as folder:
        subprocess.run([cpack, "--config", config, "-B", folder], check=True,
                       stdout=subprocess.DEVNULL)
        zips = package_files.made(folder)
        if zips != [expected]:
            print("cpack made %s, not %s" % (zips or "no zip", expected))
            return 1
        found = package_files.checksum_problems(folder)
        with zipfile.ZipFile(os.path.join(folder, expected)) as archive:
            print("%s holds %s" % (expected, ", ".join(archive.namelist())))
            found += problems(archive, program, objdump, strip, version, source, emulator,
                              folder)
    for problem in found:
        print("%s: %s" % (expected, problem))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
