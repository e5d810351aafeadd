#!/usr/bin/env python3
"""The program as a new user meets it, from a fresh clone.

    python3 tests/user_check.py [--quick]

Clones the committed HEAD of the repository this script lives in into a
temporary folder, runs the two commands of its README.md there exactly as
written (the first builds and starts the program, the second builds and runs
every test; --quick leaves the second out), and then uses the program built
there as a user would: it converts a TK-931 and a TK-931HD data file in a
real terminal (tmux) and one through pipes, and provokes every run-time
error report that Linux lets a user bring about, each with its exit status;
"Permission denied" and "Disk full" need the superuser and a private mount
namespace (unshare -m). One line per check, then "N passed, N failed"; the
exit status is 1 when a check failed. Needs git, cmake, a C++ compiler,
GoogleTest, tmux and python3.
"""

import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import traceback
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
E2E = os.path.join(HERE, "e2e")
BUILD_SECONDS = 3600

# ---------------------------------------------------------------------------
# The channel rule and where the entries lie, written out here on their own.


def channel_rule(value):
    """Channel n is 0x9800 + n; channels 0 to 79 become n + 480; every other
    value stays."""
    channel = value - 0x9800
    return 0x9800 + channel + 480 if 0 <= channel < 80 else value


def is_channel_80_to_399(value):
    return 80 <= value - 0x9800 < 400


MODELS = {
    # name: (tag, processing line, offset of the first entry, block stride,
    #        blocks, entries per block)
    "TK-931": ("b90", "Processing data file for TK-931..", 150, 64, 6, 4),
    "TK-931HD": ("f90", "Processing data file for TK-931HD..", 560, 192, 10, 10),
}


def entry_offsets(model):
    _, _, first, stride, blocks, per_block = MODELS[model]
    return [first + stride * k + 2 * i for k in range(blocks) for i in range(per_block)]


def converted(data, model):
    result = bytearray(data)
    for offset in entry_offsets(model):
        value = channel_rule(result[offset] | result[offset + 1] << 8)
        result[offset], result[offset + 1] = value & 0xFF, value >> 8
    return bytes(result)


def sample_file(seed, model, low_channels_only=False):
    """Random bytes up to 100 past the last entry; the entries hold both ends
    of every range of the rule, then random channels 0 to 399 (or only random
    channels 0 to 79)."""
    rng = random.Random(seed)
    offsets = entry_offsets(model)
    data = bytearray(rng.randbytes(offsets[-1] + 2 + 100))
    values = [] if low_channels_only else [0x9800, 0x9801, 0x981F, 0x9820, 0x984F, 0x9850,
                                           0x998F, 0x97FF, 0x9990, 0x99E0, 0x9A2F, 0x0000,
                                           0xFFFF, 0x0098]
    top = 80 if low_channels_only else 400
    values += [0x9800 + rng.randrange(top) for _ in range(len(offsets) - len(values))]
    rng.shuffle(values)
    for offset, value in zip(offsets, values):
        data[offset], data[offset + 1] = value & 0xFF, value >> 8
    return bytes(data)


def pass_lines(data, model):
    """What a pass over `data` prints."""
    lines = [MODELS[model][1]]
    if any(is_channel_80_to_399(data[o] | data[o + 1] << 8) for o in entry_offsets(model)):
        lines.append("In this version of software, FCC ch. 80-399 are not supported. ")
    return lines + ["Process Complete"]


# ---------------------------------------------------------------------------
# Running the checks.


class Checks:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def _fail(self, name, detail):
        self.failed += 1
        print("FAIL: %s" % name)
        for line in detail.rstrip("\n").splitlines()[-40:]:
            print("    " + line)

    def run(self, name, body, case_class=None):
        """Runs `body` (with a fresh test case when `case_class` is given);
        an exception fails the check. Returns True when it passed."""
        case = case_class() if case_class else None
        try:
            if case:
                case.setUp()
                body(case)
            else:
                body()
        except unittest.SkipTest as skip:
            print("skip: %s (%s)" % (name, skip))
            return False
        except AssertionError as failure:
            self._fail(name, str(failure))
            return False
        except Exception:
            self._fail(name, traceback.format_exc())
            return False
        finally:
            if case:
                case.doCleanups()
        self.passed += 1
        print("ok: %s" % name)
        sys.stdout.flush()
        return True


def shell(command, cwd, stdin=b"", timeout=BUILD_SECONDS):
    """A README command as a user would run it, but with no controlling
    terminal, so that the program cannot clear the screen this script runs
    in."""
    return subprocess.run(["sh", "-c", command], cwd=cwd, input=stdin,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          start_new_session=True, timeout=timeout)


def readme_commands(clone):
    with open(os.path.join(clone, "README.md")) as readme:
        return re.findall(r"^    (cmake -B build.*)$", readme.read(), re.MULTILINE)


def program_checks(checks, program):
    """The checks of the built program; the Linux suite's harness and
    test_disk_faults are imported only now, as they take the program's path
    when imported."""
    os.environ["TALLIROS_BINARY"] = program
    sys.path.insert(0, E2E)
    from common import harness as h
    from linux import harness as lx
    from linux import test_disk_faults

    class Case(lx.ProgramTest):
        def runTest(self):  # the checks call their bodies themselves
            pass

    def in_a_terminal(model):
        def body(case):
            tag = MODELS[model][0]
            name = "radio." + tag
            data = sample_file(931, model)
            case.write_file(name, data)
            run = case.terminal()
            run.type(name, "<Enter>")
            run.wait_for_end()
            rows = h.BANNER + [h.PROMPT + name] + pass_lines(data, model) + ["PROMPT"]
            run.wait_for_rows(rows, 1, "the dialogue of a conversion")
            case.assertEqual(run.program_status(), 0)
            case.assertEqual(case.read_file(name), converted(data, model))
        checks.run("%s file converted in a terminal" % model, body, Case)

    def redirected_conversion(case):
        data = sample_file(555, "TK-931HD")
        case.write_file("Radio.F90", data)
        done = case.redirected(b"RADIO.F90\r")
        expected = h.crlf(h.BANNER) + h.PROMPT + "RADIO.F90\r\n" + h.crlf(
            pass_lines(data, "TK-931HD"))
        case.assertEqual(done.stdout, expected.encode())
        case.assertEqual(done.returncode, 0)
        case.assertEqual(case.read_file("Radio.F90"), converted(data, "TK-931HD"))

    in_a_terminal("TK-931")
    in_a_terminal("TK-931HD")
    checks.run("TK-931HD file converted with redirected streams, byte for byte",
               redirected_conversion, Case)

    data = sample_file(64, "TK-931", low_channels_only=True)
    processing = [MODELS["TK-931"][1]]
    reports = [
        # (message, typed, files in the directory, mode of the file, run at
        #  the root, lines printed before the report)
        ("Bad file name", "radiofile1.b90", {}, None, False, []),
        ("Bad file name", "radio:1.b90", {}, None, False, []),
        ("Bad file name", "..\\radio.b90", {}, None, True, []),
        ("Bad file name", "*.b90", {"radio.b90": data}, None, False, processing),
        ("Device unavailable", "q:radio.b90", {}, None, False, []),
        ("Path/File access error", "radio.b90", {"radio.b90": data}, 0o444, False, processing),
    ]
    for message, typed, files, mode, at_root, before in reports:
        def body(case, typed=typed, files=files, mode=mode, at_root=at_root, before=before,
                 message=message):
            for name, contents in files.items():
                case.write_file(name, contents, mode=mode)
            stdin = (typed + "\r").encode()
            done = lx.run_redirected(stdin, "/") if at_root else case.redirected(stdin)
            expected = h.redirected_dialogue([typed], h.crlf(before + ["", h.report(message)]))
            case.assertRedirectedOutput(done, expected, 255)
            for name, contents in files.items():
                case.assertEqual(case.read_file(name), contents, name + " changed")
        where = " at the root" if at_root else " (mode %o)" % mode if mode else ""
        checks.run('"%s" for %s%s, exit 255' % (message, typed, where), body, Case)

    def past_end(case):
        done = case.redirected(b"radio.b90")
        expected = (h.crlf(h.BANNER) + h.PROMPT + "\r\n" + h.report("Input past end of file")
                    + "\r\n")
        case.assertRedirectedOutput(done, expected, 255)
    checks.run('"Input past end of file" for redirected input without 13, exit 255',
               past_end, Case)

    refused = test_disk_faults.private_tmpfs_refused()
    for description, (_, _, _, message, _) in test_disk_faults.CASES.items():
        outcome = '"%s", exit 255' % message if message else "converted, exit 0"
        name = "%s: %s (private mount namespace)" % (description, outcome)
        if refused:
            print("skip: %s (%s)" % (name, refused))
            continue
        checks.run(name, lambda case, d=description: test_disk_faults.check_case(case, d), Case)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--quick", action="store_true",
                        help="leave out the README's command that runs every test")
    options = parser.parse_args()

    checks = Checks()
    workspace = tempfile.mkdtemp(prefix="talliros-user-check-")
    # Open to all, as a clone in a home folder is: the suite runs the program
    # as an unprivileged user too.
    os.chmod(workspace, 0o755)
    try:
        clone = os.path.join(workspace, "talliros")

        def clone_head():
            found = subprocess.run(["git", "-C", HERE, "rev-parse", "--show-toplevel"],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            assert found.returncode == 0, found.stdout.decode()
            top = found.stdout.decode().strip()
            done = subprocess.run(["git", "clone", "--quiet", top, clone],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            assert done.returncode == 0, done.stdout.decode()

        commands = []

        def read_commands():
            commands.extend(readme_commands(clone))
            assert len(commands) == 2, "expected two commands, found %r" % commands

        def build_and_start():
            missing = "nosuch.b90"
            done = shell(commands[0], clone, stdin=(missing + "\r").encode())
            output = done.stdout.decode("latin-1")
            assert done.returncode == 0, "exit status %d\n%s" % (done.returncode, output)
            ending = "? %s\r\nFile %s not found\r\n" % (missing, missing.upper())
            assert output.endswith(ending), "expected the output to end in %r\n%s" % (
                ending, output)

        def build_and_test():
            done = shell(commands[1], clone)
            assert done.returncode == 0, "exit status %d\n%s" % (
                done.returncode, done.stdout.decode("utf-8", "replace"))

        if (checks.run("git clone of HEAD", clone_head)
                and checks.run("README.md holds the two commands", read_commands)):
            program = os.path.join(clone, "build", "talliros")
            if checks.run("README: %s (a missing file named)" % commands[0], build_and_start):
                program_checks(checks, program)
            if options.quick:
                print("skip: README: %s (--quick)" % commands[1])
            else:
                checks.run("README: %s" % commands[1], build_and_test)
    finally:
        shutil.rmtree(workspace, ignore_errors=True)

    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 1 if checks.failed else 0


if __name__ == "__main__":
    sys.exit(main())
