"""Conversion of real data files, compared byte for byte with the channel
rule; files the program may not write; breaks before and during the pass;
the file put on the medium before it is closed, and that request failing."""

import os
import random
import re
import resource
import shutil
import signal
import subprocess
import unittest

from common import cases
from common import harness as h
from common.cases import printed
from linux import harness as lx

class Conversion(cases.ConversionChecks, lx.ProgramTest):
    """Both models' whole files, as every build converts them."""


class Refusals(lx.ProgramTest):
    """Files the program may open for reading only: the first write is
    refused, the file stays as it was."""

    def test_file_not_writable(self):
        data = h.data_file(random.Random(75), h.TK931, 600, h.LOW_CHANNELS)
        expected = h.redirected_dialogue(["radio.b90"], h.crlf(
            [h.TK931.processing, "", h.report("Path/File access error")]))
        cases = [("marked read-only", 0o444, None),
                 ("not writable by this user", 0o644, "unprivileged")]
        for description, mode, only_user in cases:
            for user, preexec in self.users().items():
                if only_user and user != only_user:
                    continue
                with self.subTest(description, user=user):
                    self.use_fresh_directory()
                    os.chmod(self.workdir, 0o755)
                    self.write_file("radio.b90", data, mode=mode)
                    done = self.redirected(b"radio.b90\r", preexec_fn=preexec)
                    self.assertRedirectedOutput(done, expected, 255)
                    self.assertEqual(self.read_file("radio.b90"), data)
                    self.assertEqual(os.stat(self.path("radio.b90")).st_mode & 0o777, mode)

    def test_directory_not_writable(self):
        # The file exists, so nothing needs the directory to be writable.
        data = h.data_file(random.Random(555), h.TK931HD, 2400, h.LOW_CHANNELS)
        for user, preexec in self.users().items():
            with self.subTest(user=user):
                self.use_fresh_directory()
                self.write_file("radio.f90", data, mode=0o666)
                os.chmod(self.workdir, 0o555)
                done = self.redirected(b"radio.f90\r", preexec_fn=preexec)
                expected = h.redirected_dialogue(["radio.f90"], printed(h.TK931HD, data))
                self.assertRedirectedOutput(done, expected, 0)
                self.assertEqual(self.read_file("radio.f90"), h.converted(data, h.TK931HD))


class FileSizeLimit(lx.ProgramTest):
    def test_a_file_that_may_not_grow_is_a_full_disk(self):
        """Under a file size limit the pass meets "Disk full" at its first
        write past the limit, rather than being killed with the file half
        done. A limit inside an entry lets the write take its low byte only:
        the entry is put back as it was, the file cut back to its old
        length."""
        layout = h.TK931HD
        cases = [
            # (the file's length, the limit, the entries converted)
            (1000, 1024, 30),  # the entry at 1136 finds no room at all
            (1000, 1137, 30),  # the entry at 1136 gets its low byte only, past the old end
            (1137, 1137, 30),  # the entry at 1136 lies across the old end
        ]
        for length, limit, entries in cases:
            with self.subTest(length=length, limit=limit):
                data = h.data_file(random.Random(length), layout, length, h.LOW_CHANNELS)
                self.write_file("radio.f90", data)

                def limited():
                    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

                done = self.redirected(b"radio.f90\r", preexec_fn=limited)
                expected = h.redirected_dialogue(["radio.f90"], h.crlf(
                    [layout.processing, "", h.report("Disk full")]))
                self.assertRedirectedOutput(done, expected, 255)
                # The entries before it are converted; nothing grew.
                self.assertEqual(self.read_file("radio.f90"),
                                 h.converted(data, layout, entries=entries))


class ClosedStreams(lx.ProgramTest):
    def test_no_message_lands_in_the_data_file(self):
        # Started with standard output closed, the program must not let the
        # data file take its place: the notice, printed while the file is
        # open, would be written into it.
        data = h.data_file(random.Random(80), h.TK931, 478, (h.CHANNEL_BASE + 80,))
        self.write_file("radio.b90", data)
        done = subprocess.run(
            [lx.PROGRAM], input=b"radio.b90\r", stderr=subprocess.PIPE, cwd=self.workdir,
            env=lx.FIXED_ENV, start_new_session=True, preexec_fn=lambda: os.close(1),
            timeout=h.TIMEOUT_SECONDS)
        self.assertEqual(done.returncode, 0)
        self.assertEqual(self.read_file("radio.b90"), h.converted(data, h.TK931))


BREAK_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


class Breaks(lx.ProgramTest):
    def test_signal_at_the_prompt_changes_nothing(self):
        data = h.data_file(random.Random(1), h.TK931, 478, h.LOW_CHANNELS)
        self.write_file("radio.b90", data)
        for number in BREAK_SIGNALS:
            with self.subTest(signal.Signals(number).name):
                process = subprocess.Popen([lx.PROGRAM], stdin=subprocess.PIPE,
                                           stdout=subprocess.PIPE, cwd=self.workdir,
                                           env=lx.FIXED_ENV, start_new_session=True)
                try:
                    seen = h.read_until(process.stdout, h.PROMPT.encode())
                    process.stdin.write(b"radio")
                    process.stdin.flush()
                    process.send_signal(number)
                    status = process.wait(h.TIMEOUT_SECONDS)
                    os.set_blocking(process.stdout.fileno(), True)
                    seen += process.stdout.read()
                finally:
                    process.kill()
                    process.wait()
                    process.stdin.close()
                    process.stdout.close()
                self.assertEqual(seen.decode(), h.crlf(h.BANNER) + h.PROMPT + h.BREAK)
                self.assertEqual(status, 0)
                self.assertEqual(self.read_file("radio.b90"), data)

    @unittest.skipIf(shutil.which("strace") is None, "strace is not installed")
    def test_signal_during_the_pass_leaves_whole_entries(self):
        """strace delivers the signal as the program enters the write of one
        entry; that write is made, and the pass stops right after it."""
        layout = h.TK931
        data = h.data_file(random.Random(2), layout, layout.length, h.LOW_CHANNELS)
        self.assertEqual(self.data_file_writes(layout, data), len(layout.entry_offsets))
        for number in BREAK_SIGNALS:
            for entry in (0, 5, 23):
                with self.subTest(signal.Signals(number).name, entry=entry):
                    self.write_file("radio.b90", data)
                    done = lx.run_traced(self.workdir, [
                        "-e", "trace=pwrite64",
                        "-e", "inject=pwrite64:signal=%d:when=%d" % (number, entry + 1)])
                    after = h.redirected_dialogue(["radio.b90"], h.crlf([layout.processing]))
                    self.assertRedirectedOutput(done, after + h.BREAK, 0)
                    self.assertEqual(self.read_file("radio.b90"),
                                     h.converted(data, layout, entries=entry + 1))

    def data_file_writes(self, layout, data):
        """How many writes the program makes; each is a positioned write of
        one entry of the data file, both its bytes, at the entry's offset."""
        self.write_file("radio.b90", data)
        calls = lx.traced_calls(self.workdir, "pwrite64")
        found = [_ENTRY_WRITE.match(line) for line in calls]
        self.assertTrue(all(found), calls[:3])
        self.assertEqual([int(write.group(1)) for write in found], layout.entry_offsets)
        return len(calls)


# One positioned write of an entry's two bytes, as strace -y logs it.
_ENTRY_WRITE = re.compile(r'pwrite64\(\d+</.*/radio\.b90>, "(?:[^"\\]|\\.)*", 2, (\d+)\) += 2$')


# One line of strace -y: a call on a descriptor, its first string argument
# if any, its result and the error it gave.
_TRACED_CALL = re.compile(r'^(\w+)\(\d+<([^>]*)>(?:, "((?:[^"\\]|\\.)*)")?.*\) += (-?\d+)'
                          r'(?: (E[A-Z0-9]+))?')


def requests_on(log, name):
    """What a traced run did, in order: each request on the data file `name`
    as its call's name, with " ERRNO" when it failed, and each write to
    standard output as "say " and its text, as strace shows it."""
    requests = []
    with open(log) as trace:
        for line in trace:
            found = _TRACED_CALL.match(line)
            if not found:
                continue
            call, path, text, _, error = found.groups()
            if path.endswith("/" + name):
                requests.append(call + (" " + error if error else ""))
            elif call == "write" and line.startswith("write(1<"):
                requests.append("say " + (text or ""))
    return requests


def on_the_file(requests):
    """The requests on the data file alone."""
    return [request for request in requests if not request.startswith("say ")]


@unittest.skipIf(shutil.which("strace") is None, "strace is not installed")
class OnTheMedium(lx.ProgramTest):
    """Before the file is closed, what was written to it is put on the
    medium (fdatasync); a failure of that is a failure of a write. strace
    logs the requests and makes the ones chosen fail."""

    TRACED = "trace=pwrite64,fdatasync,close,write"

    def traced(self, layout, data, injections=()):
        """Runs the program on the file with strace's injections; returns
        the run, the requests (see requests_on) and the file afterwards."""
        name = "radio." + layout.tag
        self.write_file(name, data)
        log = self.path(".trace")
        options = ["-y", "-s", "200", "-o", log, "-e", self.TRACED]
        for injection in injections:
            options += ["-e", "inject=" + injection]
        done = subprocess.run(["strace"] + options + [lx.PROGRAM], input=(name + "\r").encode(),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=self.workdir,
                              env=lx.FIXED_ENV, start_new_session=True, timeout=h.TIMEOUT_SECONDS)
        requests = requests_on(log, name)
        os.remove(log)
        return done, requests, self.read_file(name)

    def test_every_write_then_the_flush_then_the_close_then_process_complete(self):
        for layout in h.LAYOUTS:
            with self.subTest(layout.name):
                data = h.data_file(random.Random(13), layout, layout.length + 100)
                done, requests, after = self.traced(layout, data)
                self.assertRedirectedOutput(
                    done, h.redirected_dialogue(["radio." + layout.tag], printed(layout, data)), 0)
                self.assertEqual(after, h.converted(data, layout))
                self.assertEqual(on_the_file(requests),
                                 ["pwrite64"] * len(layout.entry_offsets)
                                 + ["fdatasync", "close"])
                self.assertEqual(requests[requests.index("close") + 1:],
                                 ["say " + h.COMPLETE + "\\r\\n"])

    def test_a_file_only_read_is_not_flushed(self):
        data = h.data_file(random.Random(14), h.TK931, 600)
        self.write_file("radio.b90", data)
        os.chmod(self.path("radio.b90"), 0o444)
        # The open falls back to reading only; the first write is refused.
        done, requests, after = self.traced(h.TK931, data)
        self.assertEqual(done.returncode, 255, done.stdout)
        on_file = on_the_file(requests)
        self.assertEqual(on_file[-2:], ["pwrite64 EBADF", "close"])
        self.assertNotIn("fdatasync", " ".join(on_file))
        self.assertEqual(after, data)

    def test_a_failed_flush_is_a_failed_write(self):
        layout = h.TK931HD
        data = h.data_file(random.Random(15), layout, layout.length, h.LOW_CHANNELS)
        name = "radio." + layout.tag
        for error, message in (("EIO", "Device fault"), ("ENOSPC", "Disk full"),
                               ("EDQUOT", "Disk full"), ("EROFS", "Permission denied"),
                               ("ENOMEDIUM", "Disk not ready"),
                               ("EINVAL", "Path/File access error")):
            with self.subTest(error):
                done, requests, after = self.traced(layout, data,
                                                    ["fdatasync:error=" + error])
                expected = h.crlf([layout.processing, "", h.report(message)])
                self.assertRedirectedOutput(done, h.redirected_dialogue([name], expected), 255)
                # Every entry reached the system whole; the file is still
                # closed, once, before the report.
                self.assertEqual(after, h.converted(data, layout))
                ending = requests[requests.index("fdatasync " + error):]
                self.assertEqual(ending[:2], ["fdatasync " + error, "close"])
                # The report goes out whole, in one request.
                self.assertRegex(ending[2], "^say " + re.escape("\\r\\n" + message + " in line ")
                                 + ".*" + re.escape("\\r\\n") + "$")
                self.assertNotIn("close", ending[2:])

    def test_a_flush_cut_short_by_a_signal_is_asked_again(self):
        layout = h.TK931
        data = h.data_file(random.Random(16), layout, layout.length, h.LOW_CHANNELS)
        done, requests, after = self.traced(layout, data, ["fdatasync:error=EINTR:when=1"])
        self.assertRedirectedOutput(
            done, h.redirected_dialogue(["radio.b90"], printed(layout, data)), 0)
        self.assertEqual(requests[-4:], ["fdatasync EINTR", "fdatasync", "close",
                                         "say " + h.COMPLETE + "\\r\\n"])
        self.assertEqual(after, h.converted(data, layout))

    def test_the_ending_after_a_break_or_a_failed_write_flushes_too(self):
        """A break as entry 5 is written stops the pass right after it; a
        full disk at entry 5 leaves it as it was. Either way the entries
        written are put on the medium, and a failure of that is reported:
        never an exit status of 0 for a file whose bytes may be lost."""
        layout = h.TK931
        data = h.data_file(random.Random(17), layout, layout.length, h.LOW_CHANNELS)
        processing = h.redirected_dialogue(["radio.b90"], h.crlf([layout.processing]))
        disk_full = h.crlf(["", h.report("Disk full")])
        cases = [
            # (injections, output, status, entries converted, writes made)
            (["pwrite64:signal=SIGINT:when=5"], processing + h.BREAK, 0, 5, 5),
            (["pwrite64:signal=SIGINT:when=5", "fdatasync:error=EIO"],
             processing + h.BREAK + h.crlf(["", h.report("Device fault")]), 255, 5, 5),
            (["pwrite64:error=ENOSPC:when=5"], processing + disk_full, 255, 4, 5),
            # The failure reported is the write's; the flush failing too
            # adds no second report.
            (["pwrite64:error=ENOSPC:when=5", "fdatasync:error=EIO"],
             processing + disk_full, 255, 4, 5),
        ]
        for injections, output, status, entries, writes in cases:
            with self.subTest(" ".join(injections)):
                done, requests, after = self.traced(layout, data, injections)
                self.assertRedirectedOutput(done, output, status)
                self.assertEqual(after, h.converted(data, layout, entries=entries))
                on_file = on_the_file(requests)
                self.assertEqual(len(on_file), writes + 2, on_file)
                self.assertTrue(all(r.startswith("pwrite64") for r in on_file[:writes]), on_file)
                self.assertEqual([r.split()[0] for r in on_file[writes:]], ["fdatasync", "close"])


if __name__ == "__main__":
    unittest.main()
