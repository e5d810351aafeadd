#!/usr/bin/env python3
"""What cpack makes for Linux:

    check_linux_packages.py CPACK CONFIG PROGRAM STRIP GROFF VERSION SOURCE [LINTIAN]

Runs CPACK with the build's CONFIG (CPackConfig.cmake) into a temporary
folder and checks the two packages it makes, each with its SHA-256
checksum file beside it: the Debian package talliros_VERSION_<arch>.deb and
the .tar.gz talliros-VERSION-linux-<cpu>.tar.gz. Both hold the same files,
owned by root: the program, which is the built PROGRAM stripped by STRIP
(with no .comment section), static, and runs a dialogue; its manual page,
compressed as Debian wants it, which GROFF renders without a complaint into
the Linux manual (check_manual.py); the copyright file, in Debian's
machine-readable format, with the MIT licence and the notice of the GNU C
Library that the program holds; and the changelog, SOURCE's own
(packaging/linux/changelog). Only the Debian package has lintian's
overrides; only the .tar.gz has the text of the GNU C Library's licence
(SOURCE's packaging/licenses/LGPL-2.1), which Debian systems keep in
/usr/share/common-licenses. The Debian package's control file names the
package and the version. With LINTIAN, the Debian package passes it
without a single tag, the pedantic ones included. Exit status 0 when all
holds, 1 otherwise.
"""

import gzip
import io
import os
import re
import stat
import struct
import subprocess
import sys
import tarfile
import tempfile

import check_manual
import check_static
import dep5
import dialogues
import package_files

PROGRAM = "bin/talliros"
MANUAL_PAGE = "share/man/man1/talliros.1.gz"
COPYRIGHT = "share/doc/talliros/copyright"
CHANGELOG = "share/doc/talliros/changelog.gz"
LGPL = "share/doc/talliros/LGPL-2.1"
OVERRIDES = "share/lintian/overrides/talliros"
# Each file of both packages, below their prefix (/usr in the Debian
# package, the top folder in the .tar.gz), with its permissions; then what
# each has beside them.
FILES = {PROGRAM: 0o755, MANUAL_PAGE: 0o644, COPYRIGHT: 0o644, CHANGELOG: 0o644}
DEB_FILES = dict(FILES, **{OVERRIDES: 0o644})
TAR_FILES = dict(FILES, **{LGPL: 0o644})
# What the copyright file must say of the GNU C Library in the static
# program: its licence, where a Debian system keeps the licence's text, and
# where the library's source is found.
GLIBC_NOTICES = ("GNU C Library", "License: LGPL-2.1+", "/usr/share/common-licenses/LGPL-2.1",
                 "https://ftp.gnu.org/gnu/glibc/")

def ar_members(data):
    """The members of an ar archive (a Debian package), by name."""
    if not data.startswith(b"!<arch>\n"):
        raise ValueError("not an ar archive")
    members, offset = {}, 8
    while offset + 60 <= len(data):
        header = data[offset:offset + 60]
        name = header[:16].decode().strip().rstrip("/")
        size = int(header[48:58].decode().strip())
        members[name] = data[offset + 60:offset + 60 + size]
        offset += 60 + size + size % 2
    return members


def tar_of(members, stem):
    names = [name for name in members if name.startswith(stem + ".tar")]
    if len(names) != 1:
        raise ValueError("no %s.tar member" % stem)
    return tarfile.open(fileobj=io.BytesIO(members[names[0]]))


def files_of(archive, prefix):
    """The archive's regular files below prefix: {path: (mode, uid, gid, bytes)}."""
    found = {}
    for member in archive.getmembers():
        name = re.sub(r"^\./", "", member.name)
        if member.isfile() and name.startswith(prefix):
            data = archive.extractfile(member).read()
            found[name[len(prefix):]] = (stat.S_IMODE(member.mode), member.uid, member.gid, data)
    return found


def section_names(image):
    """The names of an ELF64 file's sections."""
    (shoff,) = struct.unpack_from("<Q", image, 0x28)
    shentsize, shnum, shstrndx = struct.unpack_from("<HHH", image, 0x3A)
    headers = [struct.unpack_from("<IIQQQQ", image, shoff + i * shentsize) for i in range(shnum)]
    if not headers:
        return []
    strings_at, strings_size = headers[shstrndx][4], headers[shstrndx][5]
    strings = image[strings_at:strings_at + strings_size]
    return [strings[h[0]:strings.index(b"\0", h[0])].decode() for h in headers]


def program_problems(image, built, strip, folder):
    found = []
    stripped = os.path.join(folder, "stripped")
    subprocess.run([strip, "--remove-section=.comment", "-o", stripped, built], check=True)
    with open(stripped, "rb") as expected:
        if image != expected.read():
            found.append("the program is not the built one, stripped")
    unstripped = [name for name in section_names(image)
                  if name in (".symtab", ".comment") or name.startswith(".debug")]
    if unstripped:
        found.append("the program keeps %s" % ", ".join(unstripped))
    found += ["the program is not static: " + p for p in check_static.problems(image)]
    program = os.path.join(folder, "talliros")
    with open(program, "wb") as out:
        out.write(image)
    os.chmod(program, 0o755)
    found += dialogues.problems([program], folder)
    return found


def manual_problems(compressed, groff, version):
    found = []
    # gzip -9n: no name, no time stamp, the most compression (XFL 2).
    flags, mtime, extra = compressed[3], struct.unpack_from("<I", compressed, 4)[0], compressed[8]
    if flags & 0x08 or mtime != 0 or extra != 2:
        found.append("the manual page is not compressed with gzip -9n")
    rendered = subprocess.run([groff, "-man", "-Tascii", "-P-cbou", "-ww"],
                              input=gzip.decompress(compressed), stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, check=True)
    if rendered.stderr:
        found.append("groff complains: %s" % rendered.stderr.decode(errors="replace"))
    text = rendered.stdout.decode("ascii", errors="replace")
    found += ["the manual page: " + p for p in check_manual.problems("linux", version, text)]
    return found


def contents_problems(name, files, wanted):
    found = []
    if set(files) != set(wanted):
        found.append("%s holds %s, not %s" % (name, sorted(files), sorted(wanted)))
    for path, (mode, uid, gid, _) in files.items():
        if path in wanted and (mode != wanted[path] or uid != 0 or gid != 0):
            found.append("%s: %s has mode %o and owner %d:%d" % (name, path, mode, uid, gid))
    return found


def licence_problems(files, source):
    """The copyright file is machine-readable and carries the notices; the
    changelog is the source's own; the .tar.gz has the LGPL's text."""
    found = []
    copyright_text = files[COPYRIGHT][3].decode("utf-8") if COPYRIGHT in files else ""
    found += ["the copyright file: " + p for p in dep5.problems(copyright_text)]
    if not re.search(r"^Files: \*\nCopyright: \d{4}(-\d{4})? TALLIROS developers\n"
                     r"License: Expat\n Permission is hereby granted", copyright_text, re.M):
        found.append("the copyright file does not give TALLIROS the MIT (Expat) licence")
    for notice in GLIBC_NOTICES:
        if notice not in copyright_text:
            found.append("the copyright file does not say %r" % notice)
    with open(os.path.join(source, "packaging", "linux", "changelog"), "rb") as changelog:
        if CHANGELOG in files and gzip.decompress(files[CHANGELOG][3]) != changelog.read():
            found.append("the changelog is not packaging/linux/changelog")
    return found


def main():
    if len(sys.argv) not in (8, 9):
        sys.exit("usage: check_linux_packages.py CPACK CONFIG PROGRAM STRIP GROFF VERSION "
                 "SOURCE [LINTIAN]")
    cpack, config, built, strip, groff, version, source = sys.argv[1:8]
    lintian = sys.argv[8] if len(sys.argv) == 9 else None
    found = []
    with tempfile.TemporaryDirectory(prefix="talliros-packages-") as folder:
        subprocess.run([cpack, "--config", config, "-B", folder], check=True,
                       stdout=subprocess.DEVNULL)
        made = package_files.made(folder)
        debs = [n for n in made if re.fullmatch(r"talliros_%s_\w+\.deb" % re.escape(version), n)]
        tars = [n for n in made if re.fullmatch(
            r"talliros-%s-linux-\w+\.tar\.gz" % re.escape(version), n)]
        if len(debs) != 1 or len(tars) != 1 or len(made) != 2:
            print("cpack made %s, not one .deb and one .tar.gz of version %s" % (made, version))
            return 1
        print("cpack made %s" % ", ".join(made))
        found += package_files.checksum_problems(folder)
        with open(os.path.join(folder, debs[0]), "rb") as deb:
            members = ar_members(deb.read())
        control = tar_of(members, "control").extractfile("./control").read().decode()
        for field, value in (("Package", "talliros"), ("Version", version)):
            if not re.search(r"^%s: %s$" % (field, re.escape(value)), control, re.MULTILINE):
                found.append("%s: its control file has no %s: %s" % (debs[0], field, value))
        deb_files = files_of(tar_of(members, "data"), "usr/")
        top = tars[0][:-len(".tar.gz")] + "/"
        with tarfile.open(os.path.join(folder, tars[0])) as archive:
            tar_files = files_of(archive, top)
        found += (contents_problems(debs[0], deb_files, DEB_FILES)
                  + contents_problems(tars[0], tar_files, TAR_FILES))
        if any(deb_files.get(p, (0, 0, 0, b""))[3] != tar_files.get(p, (0, 0, 0, b""))[3]
               for p in FILES):
            found.append("the two packages do not hold the same bytes")
        for name, files in ((debs[0], deb_files), (tars[0], tar_files)):
            found += ["%s: %s" % (name, p) for p in licence_problems(files, source)]
        with open(os.path.join(source, "packaging", "licenses", "LGPL-2.1"), "rb") as text:
            if tar_files.get(LGPL, (0, 0, 0, b""))[3] != text.read():
                found.append("%s: its LGPL-2.1 is not packaging/licenses/LGPL-2.1" % tars[0])
        if PROGRAM in deb_files:
            found += program_problems(deb_files[PROGRAM][3], built, strip, folder)
        if MANUAL_PAGE in deb_files:
            found += manual_problems(deb_files[MANUAL_PAGE][3], groff, version)
        if lintian:
            checked = subprocess.run([lintian, "--pedantic", "--display-info",
                                      "--fail-on", "error,warning,info,pedantic",
                                      os.path.join(folder, debs[0])],
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            print(checked.stdout.decode(errors="replace"), end="")
            if checked.returncode != 0:
                found.append("lintian has tags for %s" % debs[0])
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
