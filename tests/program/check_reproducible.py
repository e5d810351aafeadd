#!/usr/bin/env python3
"""Two builds of one commit, in two folders, give the same packages:

    python3 tests/program/check_reproducible.py [--jobs N]

Clones the committed HEAD of the repository this script lives in twice,
into folders of different names and depths, and in each builds the Linux
packages (the .deb and the .tar.gz) and the Windows zip as a user does
(cmake, then cpack; the tests left out), both clones at once, with the same
SOURCE_DATE_EPOCH, the commit's time, but each under a umask and a time
zone of its own (022 and UTC, 077 and America/St_Johns, whose offset is
not a whole number of hours), from the clone on. Every package must be
the same, byte for byte, in both, and so must the SHA-256 checksum file beside it,
which must hold the package's checksum. Needs git, cmake, g++ and the
MinGW-w64 cross compiler. One line per package, then "N passed, N failed";
exit status 1 when a package differs or is missing.
"""

import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import package_files  # noqa: E402

# Where each clone lies below the workspace (other names, other depths),
# and the umask and time zone of everything done in it.
CLONES = ((os.path.join("a", "talliros"), "022", "UTC"),
          (os.path.join("second-folder", "deeper", "t"), "077", "America/St_Johns"))
# The build folder of each package set, and what cmake is told there.
BUILDS = {
    "build": [],
    "build-windows": ["--toolchain", os.path.join("cmake", "mingw-w64-i686.cmake")],
}


def run(command, cwd, env, umask="022"):
    """Runs `command` under `umask` (set by a shell in front of it: the
    umask is the process's, and the two clones build at once)."""
    done = subprocess.run(["sh", "-c", 'umask %s && exec "$@"' % umask, "sh"] + command,
                          cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        raise RuntimeError("%s in %s failed:\n%s" % (" ".join(command), cwd,
                                                      done.stdout.decode(errors="replace")))


def build(clone, umask, jobs, env):
    """Builds every package set of `clone`; returns {package: folder}."""
    made = {}
    for folder, options in BUILDS.items():
        run(["cmake", "-S", ".", "-B", folder, "-DTALLIROS_TESTS=OFF"] + options, clone, env,
            umask)
        run(["cmake", "--build", folder, "-j", str(jobs)], clone, env, umask)
        run(["cpack"], os.path.join(clone, folder), env, umask)
        for name in package_files.made(os.path.join(clone, folder)):
            if name.endswith((".deb", ".tar.gz", ".zip")):
                made[name] = os.path.join(clone, folder)
    return made


def read(path):
    with open(path, "rb") as stream:
        return stream.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--jobs", type=int, default=3, help="build jobs of each clone")
    options = parser.parse_args()
    if not shutil.which("git"):
        sys.exit("check_reproducible.py clones the repository with git, which is not "
                 "installed (apt-get install git)")

    top = subprocess.run(["git", "-C", HERE, "rev-parse", "--show-toplevel"],
                         stdout=subprocess.PIPE, check=True).stdout.decode().strip()
    epoch = subprocess.run(["git", "-C", top, "log", "-1", "--format=%ct"],
                           stdout=subprocess.PIPE, check=True).stdout.decode().strip()
    env = dict(os.environ, SOURCE_DATE_EPOCH=epoch)
    workspace = tempfile.mkdtemp(prefix="talliros-reproducible-")
    passed = failed = 0
    try:
        clones = [(os.path.join(workspace, place), umask, dict(env, TZ=zone))
                  for place, umask, zone in CLONES]
        for clone, umask, clone_env in clones:
            run(["git", "clone", "--quiet", top, clone], workspace, clone_env, umask)
        with concurrent.futures.ThreadPoolExecutor(len(clones)) as pool:
            first, second = pool.map(lambda c: build(c[0], c[1], options.jobs, c[2]), clones)
        expected = {".deb", ".tar.gz", ".zip"}
        kinds = {suffix for suffix in expected for name in first if name.endswith(suffix)}
        for suffix in sorted(expected - kinds):
            print("FAIL: no %s package was made" % suffix)
            failed += 1
        for name in sorted(set(first) | set(second)):
            problems = []
            if name not in first or name not in second:
                problems.append("made in one folder only")
            else:
                for folder in (first[name], second[name]):
                    problems += [p for p in package_files.checksum_problems(folder)
                                 if name in p]
                for file_name in (name, name + package_files.SUFFIX):
                    if read(os.path.join(first[name], file_name)) != read(
                            os.path.join(second[name], file_name)):
                        problems.append("%s differs between the two folders" % file_name)
            if problems:
                failed += 1
                print("FAIL: %s: %s" % (name, "; ".join(problems)))
            else:
                passed += 1
                print("ok: %s is the same from both folders, with its checksum file" % name)
    except RuntimeError as problem:
        failed += 1
        print("FAIL: %s" % problem)
    finally:
        shutil.rmtree(workspace, ignore_errors=True)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
