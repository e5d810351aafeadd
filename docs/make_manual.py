#!/usr/bin/env python3
"""Makes one system's manual from the shared source:

    make_manual.py linux|windows VERSION SOURCE PAGE

Keeps the lines of SOURCE (docs/manual.roff) that belong to the system,
that is every line outside a block and the lines of the system's own blocks
(from `.\\" [linux]` or `.\\" [windows]` to the next marker line: the
other system's, which starts its block, or `.\\" [end]`; the marker lines
themselves are left out), puts VERSION for @VERSION@, and writes
PAGE, a page for groff's man macros.
"""

import re
import sys

SYSTEMS = ("linux", "windows")
MARKER = re.compile(r'^\.\\" \[(linux|windows|end)\]$')


def page_for(system, lines, version):
    """The lines of one system, numbered from 1 in complaints."""
    kept = ['.\\" Made from docs/manual.roff by docs/make_manual.py: edit that file.\n']
    block = None
    notes = 0
    while notes < len(lines) and lines[notes].startswith('.\\"') and not MARKER.match(
            lines[notes].rstrip("\n")):
        notes += 1
    for number, line in enumerate(lines[notes:], notes + 1):
        marker = MARKER.match(line.rstrip("\n"))
        if marker:
            name = marker.group(1)
            if name == block or (name == "end" and block is None):
                raise ValueError("line %d: [%s] where %s" % (
                    number, name, "no block is open" if block is None else "it is open"))
            block = None if name == "end" else name
            continue
        if block in (None, system):
            kept.append(line.replace("@VERSION@", version))
    if block is not None:
        raise ValueError("the [%s] block has no [end]" % block)
    return kept


def main():
    if len(sys.argv) != 5 or sys.argv[1] not in SYSTEMS:
        sys.exit("usage: make_manual.py linux|windows VERSION SOURCE PAGE")
    system, version, source, page = sys.argv[1:]
    with open(source, encoding="ascii") as text:
        lines = text.readlines()
    try:
        kept = page_for(system, lines, version)
    except ValueError as problem:
        sys.exit("%s: %s" % (source, problem))
    with open(page, "w", encoding="ascii", newline="\n") as out:
        out.writelines(kept)


if __name__ == "__main__":
    main()
