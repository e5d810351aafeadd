#!/usr/bin/env python3
"""Gives every member of a Debian package (an ar archive) the mode 0644:

    deb_member_modes.py PACKAGE.deb...

cpack writes debian-binary, control.tar.* and data.tar.* as files of its
own before it joins them, and the ar header takes each one's mode from the
file, which the builder's umask chose (0600 under umask 077). The mode is a
field of fixed width in each member's header, so the package keeps its
size and every other byte."""

import sys

MAGIC = b"!<arch>\n"
HEADER = 60
MODE = slice(40, 48)  # octal, padded with spaces
SIZE = slice(48, 58)


def fix(path):
    with open(path, "r+b") as package:
        data = bytearray(package.read())
        if not data.startswith(MAGIC):
            sys.exit("%s is not an ar archive" % path)
        offset = len(MAGIC)
        while offset + HEADER <= len(data):
            header = offset
            data[header + MODE.start:header + MODE.stop] = b"100644  "
            size = int(data[header + SIZE.start:header + SIZE.stop].decode().strip())
            offset += HEADER + size + size % 2
        package.seek(0)
        package.write(data)


if __name__ == "__main__":
    for name in sys.argv[1:]:
        fix(name)
