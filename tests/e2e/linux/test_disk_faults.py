"""Run-time errors that only a failing or a special file system brings
about. A disk that fails while the name is looked up, made to fail by
strace, ends the existence test with the failure's error, never with "not
found". The data file on a read-only medium and on a full one: each run
mounts a small tmpfs in a private mount namespace (nothing of it is seen
outside), sets the data file up there, runs the program with redirected
streams and copies the file out before the namespace goes away; these need
the superuser.

On tmpfs room is taken a page at a time, and every entry of either model
lies in the file's first page: a file that already holds data needs no room
for the pass, so a full disk is met only by a file with no data page yet
(an empty file, or one that is a hole), at its first write."""

import os
import random
import re
import resource
import shutil
import subprocess
import tempfile
import unittest

from common import harness as h
from linux import harness as lx

# $1 mount point, $2 readonly or full, $3 file to copy in or "hole:LENGTH",
# $4 the data file's name, $5 the program, $6 where to copy the file out.
# The program's streams are the script's own; setup failures exit with 97.
_SCRIPT = r'''
set -u
fail() { echo "setup: $*" >&2; exit 97; }
mount -t tmpfs -o size=256k,mode=0755 talliros-e2e "$1" || fail "cannot mount a tmpfs"
cd "$1" || fail "cannot enter the tmpfs"
case $3 in
  hole:*) truncate -s "${3#hole:}" "$4" || fail "cannot make the file" ;;
  *) cat "$3" > "$4" || fail "cannot copy the file in" ;;
esac
case $2 in
  readonly) mount -o remount,ro "$1" || fail "cannot remount read-only" ;;
  full)
    cat /dev/zero > .filler 2>/dev/null
    if head -c 1 /dev/zero > .probe 2>/dev/null; then fail "room left after filling"; fi
    rm -f .probe ;;
esac
"$5"
status=$?
cat "$4" > "$6" || fail "cannot copy the file out"
exit $status
'''

SETUP_FAILED = 97


def private_tmpfs_refused():
    """Why this system cannot run these cases, or None when it can."""
    if os.geteuid() != 0:
        return "needs the superuser: mounts a tmpfs in a private mount namespace"
    if shutil.which("unshare") is None:
        return "unshare is not installed"
    point = tempfile.mkdtemp(prefix="talliros-probe-")
    try:
        done = subprocess.run(["unshare", "-m", "--propagation", "private", "sh", "-c",
                               'mount -t tmpfs -o size=64k talliros-probe "$1"', "sh", point],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              env=lx.FIXED_ENV, timeout=h.TIMEOUT_SECONDS)
    finally:
        os.rmdir(point)
    if done.returncode != 0:
        return "unshare -m or mounting a tmpfs is refused here: " + done.stdout.decode().strip()
    return None


class Hole:
    """A file of `length` zero bytes that holds no data page yet."""

    def __init__(self, length):
        self.length = length
        self.data = bytes(length)


def run_on_tmpfs(test, kind, name, contents, stdin):
    """Runs the program in a private mount namespace, in a tmpfs that is
    `kind` ("readonly" or "full") and holds the data file `name` with
    `contents` (bytes or a Hole). Returns the finished run and the file's
    bytes afterwards."""
    state = tempfile.mkdtemp(prefix="talliros-disk-")
    test.addCleanup(shutil.rmtree, state, True)
    point = os.path.join(state, "mnt")
    os.mkdir(point)
    if isinstance(contents, Hole):
        source = "hole:%d" % contents.length
    else:
        source = os.path.join(state, "source")
        with open(source, "wb") as stream:
            stream.write(contents)
    result = os.path.join(state, "result")
    done = subprocess.run(["unshare", "-m", "--propagation", "private",
                           "sh", "-c", _SCRIPT, "sh", point, kind, source, name, lx.PROGRAM,
                           result],
                          input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=lx.FIXED_ENV, start_new_session=True, timeout=h.TIMEOUT_SECONDS)
    if done.returncode == SETUP_FAILED and done.stderr.startswith(b"setup:"):
        test.fail(done.stderr.decode())
    with open(result, "rb") as stream:
        return done, stream.read()


def half_written_entries(before, after, layout):
    """What breaks the rule that every entry is whole after a failed pass:
    each entry holds its old value or its converted one, one past the old
    end is absent or has both bytes, and nothing else of the old file
    changes; the file is never shortened."""
    problems = []
    if len(after) < len(before):
        problems.append("shortened from %d to %d bytes" % (len(before), len(after)))
    if len(after) > max(len(before), layout.length):
        problems.append("grown to %d bytes" % len(after))
    entry_bytes = set()
    for offset in layout.entry_offsets:
        entry_bytes.update((offset, offset + 1))
        had = before[offset:offset + 2]
        has = after[offset:offset + 2]
        old = int.from_bytes(had.ljust(2, b"\0"), "little")
        whole = has == had or (len(has) == 2 and int.from_bytes(has, "little")
                               in (old, h.convert_value(old)))
        if not whole:
            problems.append("entry at offset %d: %s, was %s" % (offset, has.hex(), had.hex()))
    changed = [offset for offset in range(min(len(before), len(after)))
               if offset not in entry_bytes and before[offset] != after[offset]]
    if changed:
        problems.append("bytes outside the entries changed at offsets %s" % changed[:8])
    return problems


RNG = random.Random(61)
UNCHANGED, WHOLE = "unchanged", "whole entries"

# description -> (file system, layout, the data file's contents, the report's
# message or None for a complete pass, what the file holds after a report)
CASES = {
    "read-only file system": (
        "readonly", h.TK931, h.data_file(RNG, h.TK931, h.TK931.length, h.LOW_CHANNELS),
        "Permission denied", UNCHANGED),
    "full file system, an empty file to lengthen": (
        "full", h.TK931HD, b"", "Disk full", WHOLE),
    "full file system, a 300-byte file that is a hole": (
        "full", h.TK931, Hole(300), "Disk full", WHOLE),
    "full file system, a 300-byte file whose page holds every entry": (
        "full", h.TK931, h.data_file(RNG, h.TK931, 300), None, None),
}


def report_address(output):
    return re.search(rb"at address ([0-9A-F]{4}:[0-9A-F]{4})\r\n\Z", output).group(1)


def first_write_address(test):
    """The address that a refusal of the pass's first write reports: that of
    a file marked read-only, in the test's working directory."""
    test.write_file("marked.b90", bytes(478), mode=0o444)
    done = test.redirected(b"marked.b90\r")
    test.assertEqual(done.returncode, 255, done.stdout)
    return report_address(done.stdout)


def check_case(test, description):
    """Runs one case of CASES and checks the output, the exit status and the
    file; `test` is the ProgramTest whose assertions, working directory and
    cleanups are used. A report must come from the pass's first write (the
    open falls back to reading only, or the first write finds no room)."""
    kind, layout, contents, message, after = CASES[description]
    before = contents.data if isinstance(contents, Hole) else contents
    name = "radio." + layout.tag
    done, result = run_on_tmpfs(test, kind, name, contents, (name + "\r").encode())
    if message is None:
        lines = [layout.processing] + ([h.NOTICE] if h.needs_notice(before, layout) else [])
        lines.append(h.COMPLETE)
        test.assertRedirectedOutput(done, h.redirected_dialogue([name], h.crlf(lines)), 0)
        test.assertEqual(result, h.converted(before, layout))
        return
    printed = h.crlf([layout.processing, "", h.report(message)])
    test.assertRedirectedOutput(done, h.redirected_dialogue([name], printed), 255)
    test.assertEqual(report_address(done.stdout), first_write_address(test), "not the first write")
    if after == UNCHANGED:
        test.assertEqual(result, before)
    else:
        test.assertEqual(half_written_entries(before, result, layout), [])


# errno -> the report's message, for a failure of the disk during a lookup.
LOOKUP_FAILURES = {"EIO": "Device I/O error", "ENOMEDIUM": "Disk not ready",
                   "EMEDIUMTYPE": "Disk-media error", "ENXIO": "Device unavailable"}
LOOKUP_DATA = h.data_file(random.Random(57), h.TK931, h.TK931.length, h.LOW_CHANNELS)


@unittest.skipIf(shutil.which("strace") is None, "strace is not installed")
class LookupFailures(lx.ProgramTest):
    """strace makes one request of the lookup fail (-P: only those that name
    the entry given); radio.b90 is typed, and the file is there."""

    # what fails -> (the data file's real name, what strace is told to fail:
    # the request and the entry of the working directory it names, "" for
    # the working directory itself)
    CASES = {
        "the stat of the file": ("RADIO.B90", "newfstatat", "RADIO.B90"),
        "the stat of a directory of the path": ("DATA/RADIO.B90", "newfstatat", "DATA"),
        "the stat of the working directory": ("RADIO.B90", "newfstatat", ""),
        # Radio.b90 is found only by reading the directory.
        "the open of the directory": ("Radio.b90", "openat", ""),
        "the listing": ("Radio.b90", "getdents64", ""),
    }

    def run_failing(self, real, call, entry, error):
        self.use_fresh_directory()
        if "/" in real:
            os.makedirs(self.path(os.path.dirname(real)))
        self.write_file(real, LOOKUP_DATA)
        typed = "data\\radio.b90" if "/" in real else "radio.b90"
        target = self.path(entry) if entry else self.workdir
        done = lx.run_traced(self.workdir, [
            "-P", target, "-e", "trace=" + call,
            "-e", "inject=%s:error=%s" % (call, error)], stdin=(typed + "\r").encode())
        self.assertEqual(self.read_file(real), LOOKUP_DATA)
        return done, typed

    def test_a_failing_disk_is_no_missing_file(self):
        for description, (real, call, entry) in self.CASES.items():
            for error, message in LOOKUP_FAILURES.items():
                with self.subTest(description, error=error):
                    done, typed = self.run_failing(real, call, entry, error)
                    expected = h.crlf(["", h.report(message)])
                    self.assertRedirectedOutput(done, h.redirected_dialogue([typed], expected),
                                                255)

    def test_a_lookup_that_may_not_be_made_is_a_name_not_found(self):
        for description, (real, call, entry) in self.CASES.items():
            with self.subTest(description):
                done, typed = self.run_failing(real, call, entry, "EACCES")
                expected = h.crlf([h.not_found(typed)])
                self.assertRedirectedOutput(done, h.redirected_dialogue([typed], expected), 0)

    def test_a_failing_entry_that_is_not_asked_about_ends_nothing(self):
        # Only the entries whose names can stand for the typed one are
        # looked at: a sibling that fails is never asked about.
        self.write_file("Radio.b90", LOOKUP_DATA)
        self.write_file("other.b90", LOOKUP_DATA)
        done = lx.run_traced(self.workdir, [
            "-P", self.path("other.b90"), "-e", "trace=newfstatat",
            "-e", "inject=newfstatat:error=EIO"])
        expected = h.redirected_dialogue(["radio.b90"], h.crlf([h.TK931.processing, h.COMPLETE]))
        self.assertRedirectedOutput(done, expected, 0)
        self.assertEqual(self.read_file("Radio.b90"), h.converted(LOOKUP_DATA, h.TK931))
        self.assertEqual(self.read_file("other.b90"), LOOKUP_DATA)


@unittest.skipIf(shutil.which("strace") is None, "strace is not installed")
class FileSizeLimit(lx.ProgramTest):
    """The process's file-size limit lies one byte past an entry's low byte,
    so that the system would take the low byte alone: that entry is not
    written at all. strace makes the request that would have put the old
    low byte back fail, or kills the program at it; it never comes, and the
    entry stays as it was."""

    DATA = h.data_file(random.Random(66), h.TK931, h.TK931.length, h.LOW_CHANNELS)

    def test_an_entry_the_limit_would_cut_is_not_written(self):
        layout = h.TK931
        # the entry the limit cuts -> what strace does to the would-be put-back
        cases = {0: "error=EIO", 5: "signal=SIGKILL", 23: "error=EIO"}
        for cut, injected in cases.items():
            with self.subTest(entry=cut, put_back=injected):
                self.write_file("radio.b90", self.DATA)
                limit = layout.entry_offsets[cut] + 1

                def limited(limit=limit):
                    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

                put_back = cut + 2  # the whole writes before it, then the cut one
                done = subprocess.run(
                    ["strace", "-o", os.devnull, "-e", "trace=pwrite64",
                     "-e", "inject=pwrite64:%s:when=%d" % (injected, put_back), lx.PROGRAM],
                    input=b"radio.b90\r", stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                    cwd=self.workdir, env=lx.FIXED_ENV, start_new_session=True,
                    preexec_fn=limited, timeout=h.TIMEOUT_SECONDS)
                printed = h.crlf([layout.processing, "", h.report("Disk full")])
                self.assertRedirectedOutput(done, h.redirected_dialogue(["radio.b90"], printed),
                                            255)
                self.assertEqual(self.read_file("radio.b90"),
                                 h.converted(self.DATA, layout, entries=cut))


class DiskFaults(lx.ProgramTest):
    @classmethod
    def setUpClass(cls):
        reason = private_tmpfs_refused()
        if reason:
            raise unittest.SkipTest(reason)

    def test_faults(self):
        for description in CASES:
            with self.subTest(description):
                self.use_fresh_directory()
                check_case(self, description)


if __name__ == "__main__":
    unittest.main()
