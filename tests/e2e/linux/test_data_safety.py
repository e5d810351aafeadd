"""The file that is tested is the file that is converted. Beside the data
file lie entries whose names differ from it only in case and that are no
ordinary files: links to devices, a link that leads nowhere, a directory, a
FIFO. The program must convert the data file and touch nothing else: after
each run through redirected streams every entry of the directory is
compared with what it was, and every device a link leads to is checked for
writes. The open never waits, on a FIFO or on a lease another program
holds; working directories whose names hold "\\", "*" and "?" work like any
other."""

import contextlib
import os
import random
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import unittest

from common import harness as h
from linux import harness as lx

DATA = h.data_file(random.Random(931), h.TK931, h.TK931.length, h.LOW_CHANNELS)
CONVERTED = h.converted(DATA, h.TK931)
DONE = h.redirected_dialogue(["radio.b90"], h.crlf([h.TK931.processing, h.COMPLETE]))
NOT_FOUND = h.redirected_dialogue(["radio.b90"], h.crlf([h.not_found("radio.b90")]))
SYSTEM_PATH = "/usr/sbin:/sbin:/usr/bin:/bin"


def snapshot(top):
    """Every entry under `top`, links not followed: its kind and its bytes
    (a file), its target (a link) or nothing."""
    entries = {}
    for root, dirs, files in os.walk(top):
        for name in dirs + files:
            path = os.path.join(root, name)
            mode = os.lstat(path).st_mode
            key = os.path.relpath(path, top)
            if stat.S_ISLNK(mode):
                entries[key] = ("link", os.readlink(path))
            elif stat.S_ISREG(mode):
                with open(path, "rb") as stream:
                    entries[key] = ("file", stream.read())
            else:
                entries[key] = (stat.S_IFMT(mode), None)
    return entries


def attach_loop_device(test, data):
    """A loop device over a file holding `data`, detached at the test's end;
    returns the device and the file, or skips when none can be made."""
    losetup = shutil.which("losetup", path=SYSTEM_PATH)
    if os.geteuid() != 0 or losetup is None:
        test.skipTest("a loop device needs the superuser and losetup")
    folder = tempfile.mkdtemp(prefix="talliros-loop-")
    test.addCleanup(shutil.rmtree, folder, True)
    backing = os.path.join(folder, "disk")
    with open(backing, "wb") as stream:
        stream.write(data)
    done = subprocess.run([losetup, "--find", "--show", backing], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=h.TIMEOUT_SECONDS)
    if done.returncode != 0:
        test.skipTest("no loop device: " + done.stderr.decode().strip())
    device = done.stdout.decode().strip()
    test.addCleanup(subprocess.run, [losetup, "--detach", device], timeout=h.TIMEOUT_SECONDS)
    return device, backing


def read_waiting(fd):
    """What is waiting to be read from a non-blocking descriptor."""
    try:
        return os.read(fd, 65536)
    except BlockingIOError:
        return b""


class CaseVariants(lx.ProgramTest):
    """Each case: what lies beside radio.b90 (or instead of it), and what
    typing radio.b90 must do."""

    def run_case(self, make, expected, status, preexec=None, with_data_file=True):
        """Makes the entries, runs the program, and checks its output and
        that only radio.b90 changed (and as the channel rule says)."""
        self.use_fresh_directory()
        os.chmod(self.workdir, 0o755)
        if with_data_file:
            self.write_file("radio.b90", DATA, mode=0o666)
        make()
        before = snapshot(self.workdir)
        done = self.redirected(b"radio.b90\r", preexec_fn=preexec)
        self.assertRedirectedOutput(done, expected, status)
        after = snapshot(self.workdir)
        if with_data_file and status == 0:
            before["radio.b90"] = ("file", CONVERTED)
        self.assertEqual(after, before)

    def test_links_to_devices_beside_the_data_file(self):
        self.run_case(lambda: os.symlink("/dev/zero", self.path("RADIO.B90")), DONE, 0)

        # A terminal device: what the program wrote to it would wait at the
        # other end.
        master, slave = os.openpty()
        self.addCleanup(os.close, master)
        self.addCleanup(os.close, slave)
        os.set_blocking(master, False)
        self.run_case(lambda: os.symlink(os.ttyname(slave), self.path("RADIO.B90")), DONE, 0)
        self.assertEqual(read_waiting(master), b"")

    def test_a_link_to_a_block_device_beside_the_data_file(self):
        contents = random.Random(7).randbytes(65536)
        device, backing = attach_loop_device(self, contents)
        self.run_case(lambda: os.symlink(device, self.path("RADIO.B90")), DONE, 0)
        with open(backing, "rb") as stream:
            self.assertEqual(stream.read(), contents, "the device was written")

    def test_a_dangling_link_or_a_directory_beside_the_data_file(self):
        for description, make in {
                "dangling link Radio.b90":
                    lambda: os.symlink("nowhere.b90", self.path("Radio.b90")),
                "dangling link RADIO.B90":
                    lambda: os.symlink("NEW.B90", self.path("RADIO.B90")),
                "directory RADIO.B90": lambda: os.mkdir(self.path("RADIO.B90")),
        }.items():
            with self.subTest(description):
                self.run_case(make, DONE, 0)

    def test_a_fifo_beside_the_data_file(self):
        for user, preexec in self.users().items():
            with self.subTest(user=user):
                reader = []

                def make():
                    os.mkfifo(self.path("RADIO.B90"), 0o666)
                    # Held open for reading, so that a write could land.
                    reader.append(os.open(self.path("RADIO.B90"), os.O_RDONLY | os.O_NONBLOCK))

                try:
                    self.run_case(make, DONE, 0, preexec)
                    self.assertEqual(read_waiting(reader[0]), b"", "the FIFO was written")
                finally:
                    for fd in reader:
                        os.close(fd)

    def test_entries_that_are_no_ordinary_files_are_not_found(self):
        # Alone they are no data file: nothing is opened, nothing made.
        for description, make in {
                "link to /dev/zero": lambda: os.symlink("/dev/zero", self.path("RADIO.B90")),
                "dangling link": lambda: os.symlink("RADIO.B90", self.path("Radio.b90")),
                "directory": lambda: os.mkdir(self.path("radio.b90")),
                "FIFO": lambda: os.mkfifo(self.path("RADIO.B90"), 0o666),
                "hidden file": lambda: self.write_file(".radio.b90", DATA),
        }.items():
            for user, preexec in self.users().items():
                with self.subTest(description, user=user):
                    self.run_case(make, NOT_FOUND, 0, preexec, with_data_file=False)


# Holds a lease on the file named by argv[1], of the type in argv[2], until
# its standard input ends; says "held" once it holds it.
_LEASE_HOLDER = r'''
import fcntl, os, signal, sys
signal.signal(signal.SIGIO, signal.SIG_IGN)  # the notice that another open breaks it
fd = os.open(sys.argv[1], os.O_RDONLY)
fcntl.fcntl(fd, fcntl.F_SETLEASE, getattr(fcntl, sys.argv[2]))
print("held", flush=True)
sys.stdin.read()
'''


class NeverWaits(lx.ProgramTest):
    """A lease that another program holds is that program's sharing mode: the
    open asks for less at once instead of waiting for the lease to be given
    up (the system would wait up to its lease-break time, 45 s by default,
    far past the runs' time limit)."""

    @contextlib.contextmanager
    def lease(self, name, kind):
        holder = subprocess.Popen([sys.executable, "-c", _LEASE_HOLDER, self.path(name), kind],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE)
        try:
            line = holder.stdout.readline()
            if line != b"held\n":
                holder.kill()
                self.skipTest("no lease to be had: " + holder.stderr.read().decode().strip())
            yield
        finally:
            holder.stdin.close()
            holder.wait(h.TIMEOUT_SECONDS)
            holder.stdout.close()
            holder.stderr.close()

    def test_a_lease_is_another_programs_lock(self):
        cases = {
            # No open at all is granted: the sharing refusal.
            "F_WRLCK": h.crlf([h.TK931.processing, "", h.report("Permission denied")]),
            # Reading is granted, and the first write is refused.
            "F_RDLCK": h.crlf([h.TK931.processing, "", h.report("Path/File access error")]),
        }
        for kind, printed in cases.items():
            with self.subTest(kind):
                self.use_fresh_directory()
                self.write_file("radio.b90", DATA)
                with self.lease("radio.b90", kind):
                    done = self.redirected(b"radio.b90\r")
                self.assertRedirectedOutput(done, h.redirected_dialogue(["radio.b90"], printed),
                                            255)
                self.assertEqual(self.read_file("radio.b90"), DATA)

    def test_a_fifo_named_like_the_data_file(self):
        # As another user the open of a FIFO with no writer used to wait for ever.
        users = {"this user": None}
        if os.geteuid() == 0:
            users["unprivileged"] = lx.drop_to_nobody
        for user, preexec in users.items():
            with self.subTest(user=user):
                self.use_fresh_directory()
                os.chmod(self.workdir, 0o755)
                os.mkfifo(self.path("radio.b90"), 0o666)
                done = self.redirected(b"radio.b90\r", preexec_fn=preexec)
                self.assertRedirectedOutput(done, NOT_FOUND, 0)


@unittest.skipIf(shutil.which("strace") is None, "strace is not installed")
class KilledDuringThePass(lx.ProgramTest):
    def test_every_entry_is_whole_whatever_write_the_kill_comes_at(self):
        """strace kills the program (SIGKILL, which nothing can hold off) as
        it is about to make each write of the data file in turn, the write
        not made: each entry is then as it was or converted, the converted
        ones first, and nothing else of the file changed."""
        layout = h.TK931
        for when in range(1, len(layout.entry_offsets) + 1):
            with self.subTest(write=when):
                self.write_file("radio.b90", DATA)
                done = lx.run_traced(self.workdir, [
                    "-e", "trace=pwrite64",
                    "-e", "inject=pwrite64:signal=SIGKILL:when=%d" % when])
                self.assertEqual(done.returncode, -signal.SIGKILL, done.stdout)
                after = self.read_file("radio.b90")
                torn = [offset for offset in layout.entry_offsets
                        if after[offset:offset + 2] not in (DATA[offset:offset + 2],
                                                            CONVERTED[offset:offset + 2])]
                self.assertEqual(torn, [], "entries neither as they were nor converted")
                self.assertEqual(after, h.converted(DATA, layout, entries=when - 1))


class TheFileTheUserNamed(lx.ProgramTest):
    """Among names that differ only in case, the one spelt as typed is the
    file named; then the one in capitals; then the first in byte order. A
    directory that leads nowhere gives way to the next one of its name."""

    def test_the_spelling_typed_wins(self):
        cases = {  # typed -> the file converted
            "radio.b90": "radio.b90",
            "Radio.B90": "Radio.B90",
            "rADIO.b90": "Radio.B90",  # neither spelt so: the first in byte order
        }
        for typed, named in cases.items():
            with self.subTest(typed):
                self.use_fresh_directory()
                self.write_file("radio.b90", DATA)
                self.write_file("Radio.B90", DATA)
                done = self.redirected((typed + "\r").encode())
                self.assertRedirectedOutput(done, h.redirected_dialogue(
                    [typed], h.crlf([h.TK931.processing, h.COMPLETE])), 0)
                for name in ("radio.b90", "Radio.B90"):
                    self.assertEqual(self.read_file(name), CONVERTED if name == named else DATA,
                                     name)

    def test_a_directory_that_leads_nowhere_gives_way(self):
        for typed in ("data\\radio.b90", "Data\\radio.b90", "DATA\\RADIO.B90"):
            with self.subTest(typed):
                self.use_fresh_directory()
                os.mkdir(self.path("Data"))
                os.mkdir(self.path("data"))
                self.write_file("data/radio.b90", DATA)
                done = self.redirected((typed + "\r").encode())
                self.assertRedirectedOutput(done, h.redirected_dialogue(
                    [typed], h.crlf([h.TK931.processing, h.COMPLETE])), 0)
                self.assertEqual(self.read_file("data/radio.b90"), CONVERTED)
                self.assertEqual(os.listdir(self.path("Data")), [])

    def test_links_back_to_a_directory_are_each_tried_once(self):
        # Every path through d and D leads back here: tried one way each,
        # the walk ends at once with "not found" (two ways at each of 25
        # steps would take longer than the test may).
        os.symlink(".", self.path("d"))
        os.symlink(".", self.path("D"))
        typed = "d\\" * 25 + "radio.b90"
        done = self.redirected((typed + "\r").encode())
        self.assertRedirectedOutput(done, h.redirected_dialogue(
            [typed], h.crlf([h.not_found(typed)])), 0)


class BreakDuringTheOpen(lx.ProgramTest):
    @unittest.skipIf(shutil.which("strace") is None, "strace is not installed")
    def test_the_break_is_taken_not_reported(self):
        """strace makes the data file's open fail as a wait cut short by the
        break key would (EINTR), and delivers SIGINT with it: the program
        ends as a user break, the file untouched."""
        self.write_file("radio.b90", DATA)
        calls = lx.traced_calls(self.workdir, "openat")
        opens = [number for number, line in enumerate(calls, 1)
                 if '/radio.b90", O_RDWR' in line]
        self.assertEqual(len(opens), 1, calls)
        self.write_file("radio.b90", DATA)  # the run above converted it
        done = lx.run_traced(self.workdir, [
            "-e", "trace=openat",
            "-e", "inject=openat:error=EINTR:signal=SIGINT:when=%d" % opens[0]])
        after = h.redirected_dialogue(["radio.b90"], h.crlf([h.TK931.processing]))
        self.assertRedirectedOutput(done, after + h.BREAK, 0)
        self.assertEqual(self.read_file("radio.b90"), DATA)


class WorkingDirectoryNames(lx.ProgramTest):
    """The working directory's names are the system's own: never split at a
    "\\" and never read as patterns."""

    def test_names_holding_backslash_star_and_question_mark(self):
        for inner in ("a\\b", "all*", "one?", "a\\*?.b90"):
            with self.subTest(inner):
                self.use_fresh_directory()
                os.mkdir(self.path(inner))
                # What a split or a pattern would lead to instead.
                for decoy in ("a/b", "a/B", "allx", "ALLX", "onex"):
                    os.makedirs(self.path(decoy), exist_ok=True)
                    self.write_file(decoy + "/radio.b90", DATA)
                self.write_file(inner + "/radio.b90", DATA)
                before = snapshot(self.workdir)
                done = lx.run_redirected(b"radio.b90\r", self.path(inner))
                self.assertRedirectedOutput(done, DONE, 0)
                before[os.path.join(inner, "radio.b90")] = ("file", CONVERTED)
                self.assertEqual(snapshot(self.workdir), before)

    def test_dot_dot_leaves_a_whole_name(self):
        os.makedirs(self.path("p\\q/r"))
        self.write_file("radio.b90", DATA)
        self.write_file("p\\q/radio.b90", DATA)
        before = snapshot(self.workdir)
        done = lx.run_redirected(b"..\\radio.b90\r", self.path("p\\q/r"))
        expected = h.redirected_dialogue(["..\\radio.b90"],
                                         h.crlf([h.TK931.processing, h.COMPLETE]))
        self.assertRedirectedOutput(done, expected, 0)
        before["p\\q/radio.b90"] = ("file", CONVERTED)
        self.assertEqual(snapshot(self.workdir), before)


if __name__ == "__main__":
    unittest.main()
