#!/usr/bin/env python3
"""Benchmark of a TK-931HD conversion with redirected standard streams.

Give it the built program (default build/talliros); it builds only its own
floor, bench/floor.c, with the system's C compiler.

Reports
  * the system calls made on the data file (read, write, lseek, pread64,
    pwrite64, fdatasync and ftruncate on the file's descriptor, counted with
    strace; skipped when strace is not installed): one pread64 and one
    pwrite64 of two bytes per channel entry and one fdatasync, nothing else;
  * the whole run's wall time as a ratio to the floor, a static C program
    that makes only the requests every run must make: it reads the typed
    name, opens the file, reads and writes each entry with one request of
    its two bytes, puts the file on the medium, closes it and writes one
    line. Both are started and redirected alike; the median of many runs of
    each, interleaved (target: at most 1.05);
  * the same ratio for a sparse 1 GiB file named as a TK-931HD file, and the
    run's time on it against its time on the small file: the pass touches
    only the entries, so the cost must not grow with the file's size.

Exit status 1 when the system calls are not those, 0 otherwise (the
timings are shown against their targets but never change the status: they
depend on the machine and its load).
"""

import argparse
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ENTRIES = 100  # TK-931HD: 10 blocks of 10 entries
ENTRY_OFFSETS = [560 + 192 * block + 2 * index for block in range(10) for index in range(10)]
SMALLEST_LENGTH = ENTRY_OFFSETS[-1] + 2  # 2308
# The requests a run makes on the data file: one read and one write of each
# entry, and one flush.
EXPECTED_CALLS = {"pread64": ENTRIES, "pwrite64": ENTRIES, "fdatasync": 1}
TARGET_RATIO = 1.05  # the whole run against the floor, on the same file
ENV = {"PATH": "/usr/bin:/bin", "LC_ALL": "C.UTF-8"}
FILE_CALLS = ("read", "write", "lseek", "pread64", "pwrite64", "fdatasync", "ftruncate")
HERE = os.path.dirname(os.path.abspath(__file__))


def data_file():
    """Random bytes of the smallest length, whose entries hold channels 0 to 399."""
    rng = random.Random(931)
    data = bytearray(rng.randbytes(SMALLEST_LENGTH))
    for offset in ENTRY_OFFSETS:
        value = 0x9800 + rng.randrange(400)
        data[offset] = value & 0xFF
        data[offset + 1] = value >> 8
    return bytes(data)


def run_redirected(command, directory, name):
    """One whole run of a command as a script makes it:
        command < TYPED > OUTPUT 2>&1
    in the data file's folder, TYPED holding the name and a carriage return,
    OUTPUT a file of that folder. Started with posix_spawn and
    awaited with waitpid, so that little but the command's own run is timed.
    Returns its exit status and its wall time in seconds, start to exit."""
    typed = os.path.join(directory, ".typed")
    with open(typed, "wb") as stream:
        stream.write((name + "\r").encode())
    source = os.open(typed, os.O_RDONLY)
    sink = os.open(os.path.join(directory, ".output"),
                   os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    here = os.getcwd()
    os.chdir(directory)
    try:
        actions = [(os.POSIX_SPAWN_DUP2, source, 0), (os.POSIX_SPAWN_DUP2, sink, 1),
                   (os.POSIX_SPAWN_DUP2, sink, 2)]
        start = time.perf_counter()
        child = os.posix_spawn(command[0], command, ENV, file_actions=actions, setsid=True)
        _, status = os.waitpid(child, 0)
        seconds = time.perf_counter() - start
    finally:
        os.chdir(here)
        os.close(source)
        os.close(sink)
    return os.waitstatus_to_exitcode(status), seconds


def run_program(binary, directory, name):
    status, seconds = run_redirected([binary], directory, name)
    with open(os.path.join(directory, ".output"), "rb") as stream:
        output = stream.read()
    if status != 0 or b"Process Complete" not in output:
        sys.exit("the program did not convert %s: status %d, output %r"
                 % (name, status, output[-200:]))
    return seconds


def count_file_calls(binary, directory, name):
    """The program's system calls on the data file, by name; each pread64
    and pwrite64 counted only when it moves two bytes."""
    log = os.path.join(directory, ".strace")
    subprocess.run(["strace", "-f", "-y", "-o", log, "-e", "trace=" + ",".join(FILE_CALLS),
                    binary], input=(name + "\r").encode(), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, cwd=directory, env=ENV,
                   start_new_session=True, timeout=60, check=True)
    pattern = re.compile(r"^(?:\d+\s+)?(%s)\(\d+<[^>]*/%s>.*\) += (-?\d+)"
                         % ("|".join(FILE_CALLS), re.escape(name)))
    counts = {}
    with open(log) as trace:
        for line in trace:
            found = pattern.match(line)
            if found:
                call = found.group(1)
                if call in ("pread64", "pwrite64") and found.group(2) != "2":
                    call += " of %s bytes" % found.group(2)
                counts[call] = counts.get(call, 0) + 1
    os.remove(log)
    return counts


def build_floor(directory):
    """bench/floor.c built statically in `directory`; returns its path."""
    compiler = shutil.which("cc") or shutil.which("gcc")
    if compiler is None:
        sys.exit("no C compiler (cc) to build the floor, bench/floor.c")
    floor = os.path.join(directory, ".floor")
    subprocess.run([compiler, "-O2", "-static", "-o", floor, os.path.join(HERE, "floor.c")],
                   check=True)
    return floor


def wall_times(binary, floor_program, directory, name, runs, restore=None):
    """Median seconds of the program's whole run and of the floor on the
    same file, both started and redirected alike, one after the other in
    each round, each on the file as `restore` puts it back."""
    program, floor = [], []
    for _ in range(runs):
        if restore:
            restore()
        program.append(run_program(binary, directory, name))
        if restore:
            restore()
        status, seconds = run_redirected([floor_program], directory, name)
        if status != 0:
            sys.exit("the floor failed on %s: status %d" % (name, status))
        floor.append(seconds)
    return statistics.median(program), statistics.median(floor)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("binary", nargs="?",
                        default=os.path.join(HERE, "..", "build", "talliros"),
                        help="the built program (default: build/talliros)")
    parser.add_argument("--runs", type=int, default=301,
                        help="runs of each timing (default 301)")
    parser.add_argument("--big-runs", type=int, default=9,
                        help="runs of each timing on the 1 GiB file (default 9)")
    parser.add_argument("--dir", default=None,
                        help="where to put the data files (default: a temporary directory)")
    arguments = parser.parse_args()
    binary = os.path.realpath(arguments.binary)
    if not os.access(binary, os.X_OK):
        sys.exit("no program at %s: build it first (cmake --build build)" % binary)

    directory = tempfile.mkdtemp(prefix="talliros-bench-", dir=arguments.dir)
    try:
        floor_program = build_floor(directory)
        small = "radio.f90"
        original = data_file()

        def restore_small():
            # In place: a file that changes length would cost the program's
            # flush a commit of its new length that the floor never makes.
            with open(os.path.join(directory, small), "r+b") as stream:
                stream.write(original)

        with open(os.path.join(directory, small), "wb") as stream:
            stream.write(original)

        restore_small()
        missed = False
        print("TALLIROS benchmark: TK-931HD file, %d entries, redirected streams" % ENTRIES)
        print("program: %s" % binary)
        if shutil.which("strace"):
            counts = count_file_calls(binary, directory, small)
            total = sum(counts.values())
            detail = ", ".join("%s %d" % item for item in sorted(counts.items()))
            print("system calls on the data file: %d (%s)" % (total, detail))
            missed = counts != EXPECTED_CALLS
            print("  per entry: %.2f  (target: one 2-byte pread64 and pwrite64 each, and one "
                  "fdatasync)  %s" % (total / ENTRIES, "MISSED" if missed else "ok"))
        else:
            print("system calls on the data file: not counted (strace is not installed)")

        program, floor = wall_times(binary, floor_program, directory, small, arguments.runs,
                                    restore_small)
        ratio = program / floor
        print("whole run against the floor, %d-byte file (median of %d): program %.2f ms, "
              "floor %.2f ms" % (SMALLEST_LENGTH, arguments.runs, program * 1e3, floor * 1e3))
        print("  ratio: %.2f  (target: at most %.2f)  %s"
              % (ratio, TARGET_RATIO, "ok" if ratio <= TARGET_RATIO else "over"))

        big = "big.f90"
        with open(os.path.join(directory, big), "wb") as stream:
            stream.write(original)
            stream.truncate(1 << 30)  # sparse: only the first block holds data
        big_program, big_floor = wall_times(binary, floor_program, directory, big,
                                            arguments.big_runs)
        print("wall time, sparse 1 GiB file (median of %d): program %.2f ms, floor %.2f ms, "
              "ratio %.2f"
              % (arguments.big_runs, big_program * 1e3, big_floor * 1e3, big_program / big_floor))
        print("  program on 1 GiB against the small file: %.2f  (target: about 1, no growth)"
              % (big_program / program))
    finally:
        shutil.rmtree(directory, ignore_errors=True)
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
