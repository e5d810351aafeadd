"""What cpack leaves in its output folder: the packages, each with a
SHA-256 checksum file beside it (PACKAGE.sha256, one line "HASH  PACKAGE").
Used by the package checks of both systems and by the check of builds
from two folders."""

import hashlib
import os

SUFFIX = ".sha256"


def made(folder):
    """The packages in FOLDER, by name, sorted; checksum files left out."""
    return sorted(name for name in os.listdir(folder)
                  if os.path.isfile(os.path.join(folder, name)) and not name.endswith(SUFFIX))


def checksum_problems(folder):
    found = []
    packages = made(folder)
    for name in packages:
        with open(os.path.join(folder, name), "rb") as package:
            expected = "%s  %s\n" % (hashlib.sha256(package.read()).hexdigest(), name)
        try:
            with open(os.path.join(folder, name + SUFFIX)) as checksum:
                if checksum.read() != expected:
                    found.append("%s%s does not hold %r" % (name, SUFFIX, expected))
        except FileNotFoundError:
            found.append("no %s%s beside %s" % (name, SUFFIX, name))
    strays = [n for n in os.listdir(folder) if n.endswith(SUFFIX) and n[:-len(SUFFIX)]
              not in packages]
    if strays:
        found.append("checksum files of no package: %s" % ", ".join(sorted(strays)))
    return found
