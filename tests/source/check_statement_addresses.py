#!/usr/bin/env python3
"""The files that raise run-time errors are the files the report's address
table names, so that no two failing steps can share an address.

Each failing step's address is its file's number and its line. The table
behind statementAddress (stepFiles in termination/run_time_error.cc) gives
each listed file a number of its own; any other file gets 0, which all
of them would share. So every file that holds a
failing step must be listed, by a base name that no other source file has,
and a file that no longer raises must leave the list.

A file holds a failing step when it calls an operation that takes its
caller's place (a parameter "CallSite site = CallSite::here()"), or takes
its own place with CallSite::here().

Usage: check_statement_addresses.py SRC_DIR
"""

import pathlib
import re
import sys

DEFAULTED_SITE = "CallSite site = CallSite::here()"
# The numbers 1 to 7 are the table's; 0 is none.
TABLE_NUMBERS = 7


def listed_files(src):
    text = (src / "termination" / "run_time_error.cc").read_text()
    table = re.search(r"stepFiles\s*=\s*\{(.*?)\};", text, re.S)
    if table is None:
        sys.exit("no stepFiles table in termination/run_time_error.cc")
    return re.findall(r'"([^"]+)"', table.group(1))


def operations_taking_their_callers_place(sources):
    """The names of the operations declared with a defaulted call site."""
    names = set()
    for text in sources.values():
        for found in re.finditer(re.escape(DEFAULTED_SITE), text):
            depth = 0
            i = found.start()
            while i > 0:
                i -= 1
                if text[i] == ")":
                    depth += 1
                elif text[i] == "(":
                    if depth == 0:
                        break
                    depth -= 1
            name = re.search(r"(\w+)\s*$", text[:i])
            if name:
                names.add(name.group(1))
    return names


def raising_lines(text, operations):
    """The lines of a file's code that hold a failing step."""
    calls = re.compile(r"(?<![\w:])(" + "|".join(sorted(operations)) + r")\(")
    for number, line in enumerate(text.splitlines(), 1):
        code = line.split("//", 1)[0]
        # Declarations and definitions carry the site as a parameter; a
        # call is a statement, indented in a function's body.
        if "CallSite site" in code or not code[:1].isspace():
            continue
        if calls.search(code) or "CallSite::here()" in code:
            yield number


def main():
    src = pathlib.Path(sys.argv[1])
    files = sorted(p for p in src.rglob("*") if p.suffix in (".cc", ".h"))
    sources = {p: p.read_text(encoding="utf-8", errors="replace") for p in files}
    operations = operations_taking_their_callers_place(sources)
    if not operations:
        sys.exit("found no operation that takes its caller's place")

    raising = {}
    for path, text in sources.items():
        lines = list(raising_lines(text, operations))
        if lines:
            raising.setdefault(path.name, []).append((path.relative_to(src), lines[0]))

    listed = listed_files(src)
    faults = []
    if len(listed) > TABLE_NUMBERS:
        faults.append(f"the table lists {len(listed)} files; it has numbers for {TABLE_NUMBERS}")
    if len(set(listed)) != len(listed):
        faults.append("the table lists a file twice")
    for name, places in sorted(raising.items()):
        if len(places) > 1:
            faults.append(f"{name} names {len(places)} files that raise: "
                          + ", ".join(str(p) for p, _ in places))
        if name not in listed:
            path, line = places[0]
            faults.append(f"{path}:{line} raises, but {name} is not in the table")
    for name in listed:
        if name not in raising:
            faults.append(f"the table lists {name}, which holds no failing step")
    if faults:
        print("\n".join(faults))
        return 1
    print(f"{len(listed)} files raise, each with addresses of its own:", ", ".join(listed))
    return 0


if __name__ == "__main__":
    sys.exit(main())
