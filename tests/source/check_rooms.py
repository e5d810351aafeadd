#!/usr/bin/env python3
"""Each folder of src/ includes only the folders below it, and only the
system's own folders of the platform layer include system headers.

The rooms and what each may include:
  platform          the seams and the neutral helpers: platform only
  platform/posix    POSIX's side of the seams: platform, itself, system headers
  platform/win32    Windows's side of the seams: platform, itself, system headers
  termination       platform
  console           termination, platform
  names             termination, platform
  datafile          names, termination, platform
  conversion        datafile, console, names, termination, platform
  app               everything
No room includes another system's folder. A header in angle brackets that
ends in ".h" is a system header (the C++ standard library's have no
suffix); only platform/posix and platform/win32 may include one.

Usage: check_rooms.py SRC_DIR
"""

import pathlib
import re
import sys

BELOW = {
    "platform": {"platform"},
    "platform/posix": {"platform", "platform/posix"},
    "platform/win32": {"platform", "platform/win32"},
    "termination": {"termination", "platform"},
    "console": {"console", "termination", "platform"},
    "names": {"names", "termination", "platform"},
    "datafile": {"datafile", "names", "termination", "platform"},
    "conversion": {"conversion", "datafile", "console", "names", "termination", "platform"},
    "app": {"app", "conversion", "datafile", "console", "names", "termination", "platform"},
}
SYSTEM_ROOMS = {"platform/posix", "platform/win32"}

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def room_of(path):
    """The room of a file or an include: its folder, with the platform's
    system folders rooms of their own."""
    parts = pathlib.PurePosixPath(path).parts
    if len(parts) >= 3 and parts[0] == "platform" and parts[1] in ("posix", "win32"):
        return "platform/" + parts[1]
    return parts[0] if len(parts) > 1 else None


def faults(src):
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cc"):
            continue
        relative = path.relative_to(src).as_posix()
        room = room_of(relative)
        if room not in BELOW:
            found.append(f"{relative}: in no known room")
            continue
        for bracket, name in INCLUDE.findall(path.read_text()):
            if bracket == "<":
                if name.endswith(".h") and room not in SYSTEM_ROOMS:
                    found.append(f"{relative}: includes the system header <{name}>")
                continue
            included = room_of(name)
            if included not in BELOW[room]:
                found.append(f"{relative}: {room} includes {name}")
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    found = faults(pathlib.Path(sys.argv[1]))
    for fault in found:
        print(fault)
    if found:
        sys.exit(1)
    print("every room includes only what lies below it")


if __name__ == "__main__":
    main()
