#!/usr/bin/env python3
"""The Windows program is one self-contained 32-bit console program:
check_imports.py OBJDUMP PROGRAM.exe

Reads `OBJDUMP -p` (the MinGW binutils') of the program: it must be a 32-bit
x86 PE file for the console subsystem whose import table names only DLLs
that every Windows from Windows 7 on has, none of the compiler's run-time
DLLs (libstdc++-6, libgcc_s_dw2-1, libwinpthread-1) and not the Universal
CRT (api-ms-win-crt-*, missing on a Windows 7 without its updates). Exit
status 0 when it is, 1 otherwise.
"""

import re
import subprocess
import sys

# Part of every Windows since Windows NT; compared without regard to case,
# as Windows looks them up.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll"}
CONSOLE_SUBSYSTEM = 3  # IMAGE_SUBSYSTEM_WINDOWS_CUI


def problems(dump):
    found = []
    if not re.search(r"file format pei-i386\b", dump):
        found.append("not a 32-bit x86 PE file")
    subsystem = re.search(r"^Subsystem\s+([0-9a-fA-F]+)", dump, re.MULTILINE)
    if not subsystem or int(subsystem.group(1), 16) != CONSOLE_SUBSYSTEM:
        found.append("not a console program (subsystem %s)"
                     % (subsystem.group(1) if subsystem else "missing"))
    dlls = re.findall(r"^\s*DLL Name:\s*(\S+)", dump, re.MULTILINE)
    if not dlls:
        found.append("no import table in the dump")
    for dll in dlls:
        if dll.lower() not in SYSTEM_DLLS:
            found.append("imports %s, which is not a system DLL" % dll)
    return dlls, found


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: check_imports.py OBJDUMP PROGRAM.exe")
    objdump, program = sys.argv[1:]
    dump = subprocess.run([objdump, "-p", program], stdout=subprocess.PIPE,
                          universal_newlines=True, check=True).stdout
    dlls, found = problems(dump)
    print("%s imports %s" % (program, ", ".join(dlls) or "nothing"))
    for problem in found:
        print("%s: %s" % (program, problem))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
