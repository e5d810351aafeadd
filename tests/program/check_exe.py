#!/usr/bin/env python3
"""The Windows program is one self-contained 32-bit console program for
Windows 7 and later, which says what it is: check_exe.py OBJDUMP PROGRAM.exe VERSION

Reads `OBJDUMP -p` (the MinGW binutils') of the program: it must be a 32-bit
x86 PE file for the console subsystem whose header names Windows 7 (OS and
subsystem version 6.1) and whose import table names only DLLs that every
Windows from Windows 7 on has, none of the compiler's run-time DLLs
(libstdc++-6, libgcc_s_dw2-1, libwinpthread-1) and not the Universal CRT
(api-ms-win-crt-*, missing on a Windows 7 without its updates). Its
version resource, which Explorer shows under Properties, Details, is read
from the file itself: it names the product, describes the file, gives
VERSION as the file's and the product's version (both as text and in the
fixed numbers) and holds the copyright. Its manifest, read back from its
resources too, has it run as the user who starts it (asInvoker), which
turns off the file virtualization of a 32-bit program, names Windows 7,
8, 8.1 and 10, and holds nothing else. Exit status 0 when all holds, 1
otherwise. The package check uses problems(), version_problems(),
manifest_problems() and debug_sections() on the program in the zip.
"""

import re
import struct
import subprocess
import sys
import xml.etree.ElementTree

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


RT_VERSION = 16
FIXED_SIGNATURE = 0xFEEF04BD
RESOURCE_TABLE = 2  # the data directory's entry for the resources


def _resource_data(image, kind, name=None):
    """The bytes of the resource of `kind` (a numeric type) and numeric
    `name` in a PE image, or None: type, name and language directories in
    turn, each taking its first entry (the first name when `name` is
    None)."""
    (pe,) = struct.unpack_from("<I", image, 0x3C)
    sections, optional_size = struct.unpack_from("<2xH12xH", image, pe + 4)
    optional = pe + 24
    magic = struct.unpack_from("<H", image, optional)[0]
    directories = optional + (96 if magic == 0x10B else 112)
    table_rva, _ = struct.unpack_from("<II", image, directories + 8 * RESOURCE_TABLE)
    if table_rva == 0:
        return None

    def offset_of(rva):
        for index in range(sections):
            header = optional + optional_size + 40 * index
            size, address, raw_size, raw = struct.unpack_from("<8xIIII", image, header)
            if address <= rva < address + max(size, raw_size):
                return raw + rva - address
        raise ValueError("no section holds RVA %#x" % rva)

    root = offset_of(table_rva)

    def entries(directory):
        named, numbered = struct.unpack_from("<12xHH", image, directory)
        return [struct.unpack_from("<II", image, directory + 16 + 8 * i)
                for i in range(named + numbered)]

    found = [target for ident, target in entries(root) if ident == kind]
    if not found:
        return None
    target = found[0]
    if name is not None:  # the name directory: the entry of that number
        named = [t for ident, t in entries(root + (target & 0x7FFFFFFF)) if ident == name]
        if not named:
            return None
        target = named[0]
    while target & 0x80000000:  # a subdirectory: the name, then the language
        target = entries(root + (target & 0x7FFFFFFF))[0][1]
    data_rva, size = struct.unpack_from("<II", image, root + target)
    start = offset_of(data_rva)
    return image[start:start + size]


def _version_node(data, offset):
    """One node of a version resource: (key, value bytes, children, end)."""
    length, value_length, is_text = struct.unpack_from("<HHH", data, offset)
    key_end = offset + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[offset + 6:key_end].decode("utf-16-le")
    value_start = (key_end + 2 + 3) & ~3
    value_end = value_start + value_length * (2 if is_text else 1)
    children, child = [], (value_end + 3) & ~3
    while child < offset + length:
        node = _version_node(data, child)
        children.append(node)
        child = (node[3] + 3) & ~3
    return key, data[value_start:value_end], children, offset + length


def version_info(image):
    """The version resource: (fixed file and product versions as tuples,
    {string name: text}), or None when the program has none."""
    data = _resource_data(image, RT_VERSION)
    if data is None:
        return None
    key, fixed, children, _ = _version_node(data, 0)
    if key != "VS_VERSION_INFO" or len(fixed) < 52:
        raise ValueError("the version resource starts with %r" % key)
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    if signature != FIXED_SIGNATURE:
        raise ValueError("the version resource has no fixed information")

    def numbers(ms, ls):
        return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)

    strings = {}
    for child_key, _, tables, _ in children:
        if child_key == "StringFileInfo":
            for _, _, entries, _ in tables:
                for name, value, _, _ in entries:
                    strings[name] = value.decode("utf-16-le").rstrip("\0")
    return (numbers(file_ms, file_ls), numbers(product_ms, product_ls)), strings


def version_problems(image, version):
    try:
        info = version_info(image)
    except (ValueError, struct.error) as problem:
        return ["its version resource cannot be read: %s" % problem]
    if info is None:
        return ["it has no version resource"]
    (file_numbers, product_numbers), strings = info
    found = []
    wanted = tuple(int(part) for part in version.split(".")) + (0,)
    for what, numbers in (("file", file_numbers), ("product", product_numbers)):
        if numbers != wanted:
            found.append("its fixed %s version is %s, not %s" % (
                what, ".".join(map(str, numbers)), ".".join(map(str, wanted))))
    expected = {"ProductName": "TALLIROS", "FileVersion": version, "ProductVersion": version,
                "OriginalFilename": "talliros.exe"}
    for name, text in expected.items():
        if strings.get(name) != text:
            found.append("its version resource gives %s %r, not %r" % (
                name, strings.get(name), text))
    if "TK-931" not in strings.get("FileDescription", ""):
        found.append("its FileDescription %r does not say what it is for"
                     % strings.get("FileDescription"))
    if not re.fullmatch(r"Copyright \(c\) \d{4} TALLIROS developers",
                        strings.get("LegalCopyright", "")):
        found.append("its LegalCopyright is %r" % strings.get("LegalCopyright"))
    return found


RT_MANIFEST = 24
PROCESS_MANIFEST = 1  # the manifest that Windows reads when it starts a program
ASM_V1 = "{urn:schemas-microsoft-com:asm.v1}"
ASM_V3 = "{urn:schemas-microsoft-com:asm.v3}"
COMPATIBILITY = "{urn:schemas-microsoft-com:compatibility.v1}"
# The supportedOS IDs of Windows 7, 8, 8.1 and 10 (Windows 11 uses 10's).
SUPPORTED_OS = {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
                "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}
# Every element the manifest may hold: the execution level and the systems,
# nothing that changes how the program runs (no code page, no DPI setting).
MANIFEST_ELEMENTS = {
    ASM_V1 + "assembly", ASM_V3 + "trustInfo", ASM_V3 + "security",
    ASM_V3 + "requestedPrivileges", ASM_V3 + "requestedExecutionLevel",
    COMPATIBILITY + "compatibility", COMPATIBILITY + "application", COMPATIBILITY + "supportedOS"}


def manifest_problems(image):
    """The program's manifest, read back from its resources: it runs as
    the user who starts it (asInvoker, no UI access), which turns off the
    file virtualization of a 32-bit program, names the four systems, and
    holds nothing else."""
    try:
        data = _resource_data(image, RT_MANIFEST, PROCESS_MANIFEST)
    except (ValueError, struct.error) as problem:
        return ["its resources cannot be read: %s" % problem]
    if data is None:
        return ["it has no manifest (resource 1 of type 24)"]
    try:
        root = xml.etree.ElementTree.fromstring(data)
    except xml.etree.ElementTree.ParseError as problem:
        return ["its manifest is not XML: %s" % problem]
    found = []
    if root.tag != ASM_V1 + "assembly" or root.get("manifestVersion") != "1.0":
        found.append("its manifest is not an assembly of version 1.0")
    others = sorted({element.tag for element in root.iter()} - MANIFEST_ELEMENTS)
    if others:
        found.append("its manifest holds more than the level and the systems: %s"
                     % ", ".join(others))
    levels = [element.attrib for element in root.iter(ASM_V3 + "requestedExecutionLevel")]
    if levels != [{"level": "asInvoker", "uiAccess": "false"}]:
        found.append("its manifest requests the execution levels %s, not asInvoker "
                     "without UI access" % levels)
    systems = [element.get("Id") for element in root.iter(COMPATIBILITY + "supportedOS")]
    if sorted(systems) != sorted(SUPPORTED_OS):
        found.append("its manifest names the systems %s, not those of Windows 7, 8, 8.1 "
                     "and 10" % systems)
    return found


def dump_of(objdump, program, option="-p"):
    return subprocess.run([objdump, option, program], stdout=subprocess.PIPE,
                          universal_newlines=True, check=True).stdout


def debug_sections(objdump, program):
    """The names of the program's debug sections (objdump -h gives the long
    names of the string table, such as .debug_info)."""
    return re.findall(r"^\s*\d+\s+(\.debug\S*)", dump_of(objdump, program, "-h"), re.MULTILINE)


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: check_exe.py OBJDUMP PROGRAM.exe VERSION")
    objdump, program, version = sys.argv[1:]
    dlls, found = problems(dump_of(objdump, program))
    print("%s imports %s" % (program, ", ".join(dlls) or "nothing"))
    with open(program, "rb") as image:
        data = image.read()
    found += version_problems(data, version) + manifest_problems(data)
    for problem in found:
        print("%s: %s" % (program, problem))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
