#!/usr/bin/env python3
"""The Windows program is one self-contained 32-bit console program for
Windows 7 and later: check_exe.py OBJDUMP PROGRAM.exe

Reads `OBJDUMP -p` (the MinGW binutils') of the program: it must be a 32-bit
x86 PE file for the console subsystem whose header names Windows 7 (OS and
subsystem version 6.1) and whose import table names only DLLs that every
Windows from Windows 7 on has, none of the compiler's run-time DLLs
(libstdc++-6, libgcc_s_dw2-1, libwinpthread-1) and not the Universal CRT
(api-ms-win-crt-*, missing on a Windows 7 without its updates). Exit status
0 when it is, 1 otherwise. The package check uses problems() and
debug_sections() on the program in the zip.
"""

import re
import subprocess
import sys

# Part of every Windows since Windows NT; compared without regard to case,
# as Windows looks them up.
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll", "user32.dll", "advapi32.dll"}
CONSOLE_SUBSYSTEM = 3  # IMAGE_SUBSYSTEM_WINDOWS_CUI
# The Windows that the program is built for, in the header's words.
WINDOWS_7 = {"MajorOSystemVersion": 6, "MinorOSystemVersion": 1,
             "MajorSubsystemVersion": 6, "MinorSubsystemVersion": 1}


def header_field(dump, name):
    field = re.search(r"^%s\s+([0-9a-fA-F]+)" % name, dump, re.MULTILINE)
    return field.group(1) if field else None


def problems(dump):
    found = []
    if not re.search(r"file format pei-i386\b", dump):
        found.append("not a 32-bit x86 PE file")
    subsystem = header_field(dump, "Subsystem")
    if subsystem is None or int(subsystem, 16) != CONSOLE_SUBSYSTEM:
        found.append("not a console program (subsystem %s)" % (subsystem or "missing"))
    for name, wanted in WINDOWS_7.items():
        value = header_field(dump, name)
        if value is None or int(value) != wanted:
            found.append("its header says %s %s, not %d" % (name, value or "nothing", wanted))
    dlls = re.findall(r"^\s*DLL Name:\s*(\S+)", dump, re.MULTILINE)
    if not dlls:
        found.append("no import table in the dump")
    for dll in dlls:
        if dll.lower() not in SYSTEM_DLLS:
            found.append("imports %s, which is not a system DLL" % dll)
    return dlls, found


def dump_of(objdump, program, option="-p"):
    return subprocess.run([objdump, option, program], stdout=subprocess.PIPE,
                          universal_newlines=True, check=True).stdout


def debug_sections(objdump, program):
    """The names of the program's debug sections (objdump -h gives the long
    names of the string table, such as .debug_info)."""
    return re.findall(r"^\s*\d+\s+(\.debug\S*)", dump_of(objdump, program, "-h"), re.MULTILINE)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: check_exe.py OBJDUMP PROGRAM.exe")
    objdump, program = sys.argv[1:]
    dlls, found = problems(dump_of(objdump, program))
    print("%s imports %s" % (program, ", ".join(dlls) or "nothing"))
    for problem in found:
        print("%s: %s" % (program, problem))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
