#!/usr/bin/env python3
"""The last touch to a Debian package that cpack has made:

    deb_finish.py PACKAGE.deb ["FIELD: VALUE"...]

- Every member of the package (an ar archive) gets the mode 0644: cpack
  writes debian-binary, control.tar.* and data.tar.* as files of its own
  before it joins them, and the ar header takes each one's mode from the
  file, which the builder's umask chose (0600 under umask 077).
- Each "FIELD: VALUE" is added to the control file, for the fields that
  cpack cannot write (Built-Using). The control archive is then written
  anew, its members as they were (names, modes, owners, times), gzip'd
  with no name and time in its header, so that one build gives one
  package."""

import gzip
import io
import sys
import tarfile

MAGIC = b"!<arch>\n"
HEADER = 60


def members(data):
    """[(name, header, content)] of an ar archive."""
    if not data.startswith(MAGIC):
        raise ValueError("not an ar archive")
    found, offset = [], len(MAGIC)
    while offset + HEADER <= len(data):
        header = data[offset:offset + HEADER]
        size = int(header[48:58].decode().strip())
        name = header[:16].decode().strip().rstrip("/")
        found.append((name, header, data[offset + HEADER:offset + HEADER + size]))
        offset += HEADER + size + size % 2
    return found


def with_fields(control_tar, fields):
    """control.tar.gz with the fields added to its control file."""
    source = tarfile.open(fileobj=io.BytesIO(control_tar), mode="r:gz")
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode="w", format=tarfile.GNU_FORMAT) as target:
        for info in source.getmembers():
            content = source.extractfile(info).read() if info.isfile() else None
            if info.isfile() and info.name in ("./control", "control"):
                # Before the blank line that ends the paragraph.
                kept = content.rstrip(b"\n")
                content = (kept + b"".join(b"\n" + field.encode() for field in fields)
                           + content[len(kept):])
                info.size = len(content)
            target.addfile(info, io.BytesIO(content) if content is not None else None)
    packed = io.BytesIO()
    with gzip.GzipFile(filename="", mode="wb", fileobj=packed, compresslevel=9,
                       mtime=0) as stream:
        stream.write(out.getvalue())
    return packed.getvalue()


def finish(path, fields):
    with open(path, "rb") as package:
        parts = members(package.read())
    out = bytearray(MAGIC)
    for name, header, content in parts:
        if fields and name == "control.tar.gz":
            content = with_fields(content, fields)
        elif fields and name.startswith("control.tar"):
            raise ValueError("%s: its control archive is %s, not control.tar.gz" % (path, name))
        header = bytearray(header)
        header[40:48] = b"100644  "
        header[48:58] = b"%-10d" % len(content)
        out += header + content + (b"\n" if len(content) % 2 else b"")
    with open(path, "wb") as package:
        package.write(out)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit("usage: deb_finish.py PACKAGE.deb [\"FIELD: VALUE\"...]")
    finish(sys.argv[1], sys.argv[2:])
