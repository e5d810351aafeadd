#!/usr/bin/env python3
"""What cpack makes for Linux:

    check_linux_packages.py CPACK CONFIG PROGRAM STRIP GROFF VERSION SOURCE LINKING [LINTIAN]

Runs CPACK with the build's CONFIG (CPackConfig.cmake) into a temporary
folder and checks the two packages it makes, each with its SHA-256
checksum file beside it: the Debian package talliros_VERSION_<arch>.deb and
the .tar.gz talliros-VERSION-linux-<cpu>.tar.gz. Both hold the same files,
owned by root, every folder and the program with mode 0755 and every other
file 0644 (the .deb's own members too): the program, which is the built
PROGRAM stripped by STRIP (with no .comment section) and runs a dialogue;
its manual page, compressed as Debian wants it, which GROFF renders
without a complaint into the Linux manual (check_manual.py); the copyright
file, in Debian's machine-readable format, with the MIT licence; and the
changelog, SOURCE's packaging/linux/changelog.in signed by the package's
Maintainer, who is also the copyright file's contact.

LINKING is "static" or "dynamic", as the program was linked. The static
program holds parts of the GNU C Library: the copyright file carries the
library's notice and names the source of the build system's libc6-dev
(`apt-get source glibc=VERSION`), the control file says the same with
Built-Using, the Debian package has lintian's overrides, and the .tar.gz
the text of the library's licence (SOURCE's packaging/licenses/LGPL-2.1),
which Debian systems keep in /usr/share/common-licenses. The dynamic
program has none of these, and the control file names the shared
libraries it needs (Depends, libc6 among them). The control file names the
package and the version. With LINTIAN, the Debian package passes it
without a single tag, the pedantic ones included (but for the dynamic
program's hardening tags, which are the distribution's build flags'). Exit status 0 when all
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
STATIC_DEB_FILES = {OVERRIDES: 0o644}
STATIC_TAR_FILES = {LGPL: 0o644}
# What the copyright file must say of the GNU C Library in the static
# program: its licence, where a Debian system keeps the licence's text, and
# where the library's source is found.
GLIBC_NOTICES = ("GNU C Library", "License: LGPL-2.1+", "/usr/share/common-licenses/LGPL-2.1",
                 "https://ftp.gnu.org/gnu/glibc/")
# What only a copyright file of the static program speaks of.
STATIC_WORDS = ("static", "GNU C Library", "LGPL")


def glibc_source():
    """The Debian source of the build system's GNU C Library, as
    ("glibc", "2.36-9+deb12u15"), or None on a system without dpkg."""
    try:
        shown = subprocess.run(["dpkg-query", "--show",
                                "--showformat=${source:Package} ${source:Version}", "libc6-dev"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    except FileNotFoundError:
        return None
    fields = shown.stdout.decode().split()
    return tuple(fields) if shown.returncode == 0 and len(fields) == 2 else None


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


def folder_problems(name, archive):
    """Every folder of the archive is drwxr-xr-x, owned by root."""
    return ["%s: the folder %s has mode %o and owner %d:%d" % (
        name, member.name, stat.S_IMODE(member.mode), member.uid, member.gid)
        for member in archive.getmembers()
        if member.isdir() and (stat.S_IMODE(member.mode) != 0o755 or member.uid or member.gid)]


def ar_mode_problems(name, data):
    """The members of the Debian package itself are rw-r--r--."""
    found, offset = [], 8
    while offset + 60 <= len(data):
        header = data[offset:offset + 60]
        if int(header[40:48].decode().strip(), 8) & 0o7777 != 0o644:
            found.append("%s: its member %s has mode %s" % (
                name, header[:16].decode().strip(), header[40:48].decode().strip()))
        size = int(header[48:58].decode().strip())
        offset += 60 + size + size % 2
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


def program_problems(image, built, strip, static, folder):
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
    if static:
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


def licence_problems(files, source, maintainer, static, glibc):
    """The copyright file is machine-readable, names the maintainer as its
    contact and carries the notices of what the program holds; the
    changelog is the source's own, signed by the maintainer."""
    found = []
    copyright_text = files[COPYRIGHT][3].decode("utf-8") if COPYRIGHT in files else ""
    found += ["the copyright file: " + p for p in dep5.problems(copyright_text)]
    if not re.search(r"^Files: \*\nCopyright: \d{4}(-\d{4})? TALLIROS developers\n"
                     r"License: Expat\n Permission is hereby granted", copyright_text, re.M):
        found.append("the copyright file does not give TALLIROS the MIT (Expat) licence")
    if not re.search(r"^Upstream-Contact: %s$" % re.escape(maintainer), copyright_text, re.M):
        found.append("the copyright file's contact is not the maintainer, %s" % maintainer)
    if static:
        notices = GLIBC_NOTICES + (('"apt-get source %s=%s"' % glibc,) if glibc else ())
        found += ["the copyright file does not say %r" % notice for notice in notices
                  if notice not in " ".join(copyright_text.split())]
    else:
        found += ["the copyright file of the dynamic program speaks of %r" % word
                  for word in STATIC_WORDS if word.lower() in copyright_text.lower()]
    with open(os.path.join(source, "packaging", "linux", "changelog.in"), "rb") as changelog:
        signed = changelog.read().replace(b"@TALLIROS_MAINTAINER@", maintainer.encode())
        if CHANGELOG in files and gzip.decompress(files[CHANGELOG][3]) != signed:
            found.append("the changelog is not packaging/linux/changelog.in signed by %s"
                         % maintainer)
    return found


def control_problems(name, control, version, static, glibc):
    """The control file names the package and what went into it or what
    it needs; returns (the Maintainer field, problems)."""
    found = []
    for field, value in (("Package", "talliros"), ("Version", version)):
        if not re.search(r"^%s: %s$" % (field, re.escape(value)), control, re.MULTILINE):
            found.append("%s: its control file has no %s: %s" % (name, field, value))
    maintainer = re.search(r"^Maintainer: (.+)$", control, re.MULTILINE)
    if not maintainer:
        found.append("%s: its control file has no Maintainer" % name)
    built_using = re.findall(r"^Built-Using: (.*)$", control, re.MULTILINE)
    depends = re.search(r"^Depends: (.*)$", control, re.MULTILINE)
    if static:
        wanted = ["%s (= %s)" % glibc] if glibc else []
        if built_using != wanted:
            found.append("%s: its control file has Built-Using %s, not %s"
                         % (name, built_using, wanted))
        if depends:
            found.append("%s: the static program depends on %s" % (name, depends.group(1)))
    else:
        if built_using:
            found.append("%s: the dynamic program has Built-Using %s" % (name, built_using))
        if not depends or not re.search(r"(^|, )libc6 \(>= [^)]+\)", depends.group(1)):
            found.append("%s: the dynamic program does not depend on libc6 (Depends: %s)"
                         % (name, depends.group(1) if depends else "none"))
    return (maintainer.group(1) if maintainer else ""), found


def main():
    if len(sys.argv) not in (9, 10) or sys.argv[8] not in ("static", "dynamic"):
        sys.exit("usage: check_linux_packages.py CPACK CONFIG PROGRAM STRIP GROFF VERSION "
                 "SOURCE static|dynamic [LINTIAN]")
    cpack, config, built, strip, groff, version, source = sys.argv[1:8]
    static = sys.argv[8] == "static"
    lintian = sys.argv[9] if len(sys.argv) == 10 else None
    glibc = glibc_source() if static else None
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
            deb_data = deb.read()
        members = ar_members(deb_data)
        found += ar_mode_problems(debs[0], deb_data)
        control_archive = tar_of(members, "control")
        found += folder_problems(debs[0] + " (control)", control_archive)
        control = control_archive.extractfile("./control").read().decode()
        maintainer, problems = control_problems(debs[0], control, version, static, glibc)
        found += problems
        data_archive = tar_of(members, "data")
        found += folder_problems(debs[0], data_archive)
        deb_files = files_of(data_archive, "usr/")
        top = tars[0][:-len(".tar.gz")] + "/"
        with tarfile.open(os.path.join(folder, tars[0])) as archive:
            found += folder_problems(tars[0], archive)
            tar_files = files_of(archive, top)
        found += (contents_problems(debs[0], deb_files,
                                    dict(FILES, **(STATIC_DEB_FILES if static else {})))
                  + contents_problems(tars[0], tar_files,
                                      dict(FILES, **(STATIC_TAR_FILES if static else {}))))
        if any(deb_files.get(p, (0, 0, 0, b""))[3] != tar_files.get(p, (0, 0, 0, b""))[3]
               for p in FILES):
            found.append("the two packages do not hold the same bytes")
        for name, files in ((debs[0], deb_files), (tars[0], tar_files)):
            found += ["%s: %s" % (name, p)
                      for p in licence_problems(files, source, maintainer, static, glibc)]
        with open(os.path.join(source, "packaging", "licenses", "LGPL-2.1"), "rb") as text:
            if static and tar_files.get(LGPL, (0, 0, 0, b""))[3] != text.read():
                found.append("%s: its LGPL-2.1 is not packaging/licenses/LGPL-2.1" % tars[0])
        if PROGRAM in deb_files:
            found += program_problems(deb_files[PROGRAM][3], built, strip, static, folder)
        if MANUAL_PAGE in deb_files:
            found += manual_problems(deb_files[MANUAL_PAGE][3], groff, version)
        if lintian:
            # A distribution builds the dynamic program with its own
            # hardening flags (dpkg-buildflags), which lintian's hardening
            # tags are about; the static program has none to give.
            suppressed = [] if static else [
                "--suppress-tags", "hardening-no-bindnow,hardening-no-fortify-functions"]
            checked = subprocess.run([lintian, "--pedantic", "--display-info",
                                      "--fail-on", "error,warning,info,pedantic"] + suppressed
                                     + [os.path.join(folder, debs[0])],
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            print(checked.stdout.decode(errors="replace"), end="")
            if checked.returncode != 0:
                found.append("lintian has tags for %s" % debs[0])
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
