#!/usr/bin/env python3
"""The built Linux program is self-contained: check_static.py PROGRAM

An ELF file that names a dynamic loader (a PT_INTERP program header) or
needs a shared library (a DT_NEEDED entry in its dynamic section) does not
run on a system without those; a static program has neither. Reads the ELF
headers itself (64-bit little-endian, x86-64), so it needs no `file` or
`readelf`. Exit status 0 when static, 1 otherwise.
"""

import struct
import sys

PT_DYNAMIC, PT_INTERP = 2, 3
DT_NULL, DT_NEEDED = 0, 1


def problems(image):
    if image[:4] != b"\x7fELF" or image[4] != 2 or image[5] != 1:
        return ["not a 64-bit little-endian ELF file"]
    found = []
    (phoff,) = struct.unpack_from("<Q", image, 0x20)
    phentsize, phnum = struct.unpack_from("<HH", image, 0x36)
    for index in range(phnum):
        kind, _, offset, _, _, size = struct.unpack_from("<IIQQQQ", image,
                                                         phoff + index * phentsize)
        if kind == PT_INTERP:
            loader = image[offset:offset + size].rstrip(b"\0").decode(errors="replace")
            found.append("it names a dynamic loader: " + loader)
        elif kind == PT_DYNAMIC:
            needed = 0
            for entry in range(offset, offset + size, 16):
                tag, _ = struct.unpack_from("<qQ", image, entry)
                if tag == DT_NULL:
                    break
                needed += tag == DT_NEEDED
            if needed:
                found.append("it needs %d shared libraries (DT_NEEDED)" % needed)
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check_static.py PROGRAM")
    with open(sys.argv[1], "rb") as program:
        image = program.read()
    found = problems(image)
    for problem in found:
        print("%s is not static: %s" % (sys.argv[1], problem))
    if not found:
        print("%s is static" % sys.argv[1])
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
