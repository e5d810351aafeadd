#!/usr/bin/env python3
"""CHANGES.txt for Windows users, from the Debian changelog:

    make_changes.py CHANGELOG CHANGES.txt

Each entry of the changelog becomes a heading of its version and date
("1.0.0, 25 December 2026") over its items as they are written. What only
a Debian system reads (the distribution, the urgency, the signer's name
and address) is left out. The text has CRLF line ends, as the zip's other
texts."""

import email.utils
import re
import sys

MONTHS = ("January", "February", "March", "April", "May", "June", "July", "August",
          "September", "October", "November", "December")
TITLE = "TALLIROS: the changes from release to release"


def entries(text):
    """(version, date, item lines) of each entry, newest first."""
    found = []
    for match in re.finditer(r"^\S+ \(([^)]+)\)[^\n]*\n(.*?)^ -- .*?  (.+?)$", text,
                             re.MULTILINE | re.DOTALL):
        version, body, date = match.groups()
        when = email.utils.parsedate_to_datetime(date)
        lines = [line[2:] if line.startswith("  ") else line
                 for line in body.strip("\n").split("\n")]
        found.append((version, "%d %s %d" % (when.day, MONTHS[when.month - 1], when.year),
                      lines))
    return found


def changes(text):
    out = [TITLE, "=" * len(TITLE)]
    for version, date, lines in entries(text):
        heading = "%s, %s" % (version, date)
        out += ["", heading, "-" * len(heading), ""] + lines
    return "\r\n".join(out) + "\r\n"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_changes.py CHANGELOG CHANGES.txt")
    with open(sys.argv[1], encoding="utf-8") as changelog:
        text = changelog.read()
    if not entries(text):
        sys.exit("%s has no entry" % sys.argv[1])
    with open(sys.argv[2], "w", encoding="ascii", newline="") as out:
        out.write(changes(text))


if __name__ == "__main__":
    main()
