#!/usr/bin/env python3
"""Runs a command in a tmux pane (wine and a Windows program) and ends with
its status once Wine's console host for this terminal has ended too:
in_console.py COMMAND [ARGUMENT...]

The console host, a process of its own, gives the terminal its modes back
only after the program has ended; the pane's shell notes the modes as soon
as this ends, so it must not end before the console host."""

import os
import signal
import subprocess
import sys
import time

SECONDS = 20.0  # a console host that never ends is left, and the modes show it


def terminal():
    for stream in (2, 1, 0):
        try:
            return os.ttyname(stream)
        except OSError:
            pass
    return None


def console_hosts(tty):
    """Wine's console hosts that have `tty` open."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as command:
                if b"conhost.exe" not in command.read():
                    continue
            streams = "/proc/%s/fd" % entry
            if any(os.readlink(os.path.join(streams, stream)) == tty
                   for stream in os.listdir(streams)):
                found.append(entry)
        except OSError:
            pass
    return found


def main():
    tty = terminal()
    child = subprocess.Popen(sys.argv[1:])
    # The break key reaches the program through its console, not as a signal.
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    status = child.wait()
    deadline = time.monotonic() + SECONDS
    while tty and console_hosts(tty) and time.monotonic() < deadline:
        time.sleep(0.01)
    if status < 0:  # ended by a signal: so does this, for the shell to see
        signal.signal(-status, signal.SIG_DFL)
        os.kill(os.getpid(), -status)
    return status


if __name__ == "__main__":
    sys.exit(main())
