#!/usr/bin/env python3
"""The rendered text of a manual, as its readers get it:

    check_manual.py linux|windows VERSION TEXT

TEXT is the manual page for Linux as groff renders it, or the Windows
manual (MANUAL.txt). No word is split across lines, every text that the
program prints stands whole on one line, the header or the footer names
the version, the manual speaks of its own system's ways and of none of the
other's. Exit status 0 when all holds, 1 otherwise. The package checks use
problems() on the manuals their packages hold.
"""

import re
import sys

# What the program prints, each of which a reader looks for as it is.
PRINTED = (
    "Enter the full file name saved by the KW radio prg [name.ext]?",
    "Processing data file for TK-931..",
    "Processing data file for TK-931HD..",
    "In this version of software, FCC ch. 80-399 are not supported.",
    "Process Complete",
    "File NAME not found",
    "Redo from start",
    "*Break*",
    "Hit any key to return to system",
    "in line No line number in module TALLIROS at address",
    "Bad file name",
    "Device unavailable",
    "Path/File access error",
    "Permission denied",
    "Disk full",
    "Device fault",
    "Device I/O error",
    "Disk not ready",
    "Disk-media error",
    "Too many files",
    "Path not found",
    "File not found",
    "Input past end of file",
    "Out of memory",
    "Illegal function call",
    "Bad record number",
    "Bad file name or number",
    "File already open",
)

# What only one system's users meet: each manual has its own and none of
# the other's.
OWN_WAYS = {
    "linux": ("/dev/tty", "chmod u+w", "SIGTERM", "printf", "od -A d", "TALLIROS(1)",
              "User Commands", "symbolic link"),
    "windows": ("cd /d", "attrib +r", "attrib -r", "dir /x", "hidden or the system attribute",
                "Ctrl+Break", "console window", "echo radio.b90| talliros",
                "%ERRORLEVEL%", "Command Prompt", "Windows 7"),
}


def problems(system, version, text):
    lines = text.splitlines()
    found = []
    for number, line in enumerate(lines, 1):
        if re.search(r"[A-Za-z0-9]-$", line):
            found.append("line %d ends in a split word: %r" % (number, line.strip()))
    for printed in PRINTED:
        if not any(printed in line for line in lines):
            found.append("%r does not stand whole on one line" % printed)
    if not any("TALLIROS %s" % version in line for line in lines[:3] + lines[-3:]):
        found.append("neither the header nor the footer names version %s" % version)
    for owner, ways in OWN_WAYS.items():
        for way in ways:
            if (way in text) != (owner == system):
                found.append("%r %s" % (way, "is missing" if owner == system
                                        else "belongs to the %s manual" % owner))
    return found


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in OWN_WAYS:
        sys.exit("usage: check_manual.py linux|windows VERSION TEXT")
    system, version, path = sys.argv[1:]
    with open(path, encoding="ascii", newline="") as text:
        found = problems(system, version, text.read())
    for problem in found:
        print("%s: %s" % (path, problem))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
