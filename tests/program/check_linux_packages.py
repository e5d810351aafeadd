#!/usr/bin/env python3
"""What cpack makes for Linux:

    check_linux_packages.py CPACK CONFIG PROGRAM STRIP GROFF VERSION [LINTIAN]

Runs CPACK with the build's CONFIG (CPackConfig.cmake) into a temporary
folder and checks the two packages it makes: the Debian package
talliros_VERSION_<arch>.deb and the .tar.gz talliros-VERSION-linux-<cpu>.tar.gz.
Both hold the same files, owned by root: the program, which is the built
PROGRAM stripped by STRIP, static, and runs a dialogue; its manual page,
compressed as Debian wants it, which GROFF renders without a complaint into
the Linux manual (check_manual.py); the copyright and changelog files and
lintian's overrides. The Debian package's control file names the package
and the version. With LINTIAN, the Debian package passes it without an
error or a warning. Exit status 0 when all holds, 1 otherwise.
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
import dialogues

PROGRAM = "bin/talliros"
MANUAL_PAGE = "share/man/man1/talliros.1.gz"
# Each file of the packages, below their prefix (/usr in the Debian
# package, the top folder in the .tar.gz), with its permissions.
FILES = {
    PROGRAM: 0o755,
    MANUAL_PAGE: 0o644,
    "share/doc/talliros/copyright": 0o644,
    "share/doc/talliros/changelog.gz": 0o644,
    "share/lintian/overrides/talliros": 0o644,
}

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
    subprocess.run([strip, "-o", stripped, built], check=True)
    with open(stripped, "rb") as expected:
        if image != expected.read():
            found.append("the program is not the built one, stripped")
    unstripped = [name for name in section_names(image)
                  if name == ".symtab" or name.startswith(".debug")]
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


def contents_problems(name, files):
    found = []
    if set(files) != set(FILES):
        found.append("%s holds %s, not %s" % (name, sorted(files), sorted(FILES)))
    for path, (mode, uid, gid, _) in files.items():
        if path in FILES and (mode != FILES[path] or uid != 0 or gid != 0):
            found.append("%s: %s has mode %o and owner %d:%d" % (name, path, mode, uid, gid))
    return found


def main():
    if len(sys.argv) not in (7, 8):
        sys.exit("usage: check_linux_packages.py CPACK CONFIG PROGRAM STRIP GROFF VERSION "
                 "[LINTIAN]")
    cpack, config, built, strip, groff, version = sys.argv[1:7]
    lintian = sys.argv[7] if len(sys.argv) == 8 else None
    found = []
    with tempfile.TemporaryDirectory(prefix="talliros-packages-") as folder:
        subprocess.run([cpack, "--config", config, "-B", folder], check=True,
                       stdout=subprocess.DEVNULL)
        made = sorted(name for name in os.listdir(folder) if os.path.isfile(
            os.path.join(folder, name)))
        debs = [n for n in made if re.fullmatch(r"talliros_%s_\w+\.deb" % re.escape(version), n)]
        tars = [n for n in made if re.fullmatch(
            r"talliros-%s-linux-\w+\.tar\.gz" % re.escape(version), n)]
        if len(debs) != 1 or len(tars) != 1 or len(made) != 2:
            print("cpack made %s, not one .deb and one .tar.gz of version %s" % (made, version))
            return 1
        print("cpack made %s" % ", ".join(made))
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
        found += contents_problems(debs[0], deb_files) + contents_problems(tars[0], tar_files)
        if {p: f[3] for p, f in deb_files.items()} != {p: f[3] for p, f in tar_files.items()}:
            found.append("the two packages do not hold the same bytes")
        if PROGRAM in deb_files:
            found += program_problems(deb_files[PROGRAM][3], built, strip, folder)
        if MANUAL_PAGE in deb_files:
            found += manual_problems(deb_files[MANUAL_PAGE][3], groff, version)
        if lintian:
            checked = subprocess.run([lintian, "--fail-on", "error,warning",
                                      os.path.join(folder, debs[0])],
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            print(checked.stdout.decode(errors="replace"), end="")
            if checked.returncode != 0:
                found.append("lintian finds errors or warnings in %s" % debs[0])
    for problem in found:
        print(problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
