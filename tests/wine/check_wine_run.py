#!/usr/bin/env python3
"""wine-run runs a program once more only for a failure of Wine's after the
program's end: the run of one process that Wine traced asking for its end
with status 0, and that then ended otherwise. Any other status stands. Its
filter keeps Wine's trace out of the program's stderr and nothing else."""

import os
import signal
import types
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
WINE_RUN = os.path.join(HERE, "wine-run")
wine_run = types.ModuleType("wine_run")  # the script, which has no .py name
wine_run.__file__ = WINE_RUN
with open(WINE_RUN) as script:
    exec(compile(script.read(), WINE_RUN, "exec"), wine_run.__dict__)

START = b'0024:trace:relay:load_list L"RelayInclude" = L"kernel32.ExitProcess"'
OTHER_START = START.replace(b"0024", b"0030")


def asked(code):
    return b"0024:Call KERNEL32.ExitProcess(%08x) ret=65698bec" % code


# case -> (the run's status, Wine's trace of it, whether it runs once more)
CASES = {
    "ended as it asked": (0, [START, asked(0)], False),
    "killed by SIGSEGV after asking for 0": (-signal.SIGSEGV, [START, asked(0)], True),
    "killed by SIGKILL after asking for 0": (-signal.SIGKILL, [START, asked(0)], True),
    "another status after asking for 0": (3, [START, asked(0)], True),
    "its own failure": (1, [START, asked(1)], False),
    "killed after asking for 1": (-signal.SIGSEGV, [START, asked(1)], False),
    "killed before it asked": (-signal.SIGSEGV, [START], False),
    "nothing traced": (-signal.SIGSEGV, [], False),
    "a second process in the trace": (-signal.SIGSEGV, [START, OTHER_START, asked(0)], False),
    "two ends asked for": (-signal.SIGSEGV, [START, asked(0), asked(0)], False),
}


class RunOnceMore(unittest.TestCase):
    def test_only_wines_failure_after_the_end(self):
        for description, (status, traced, again) in CASES.items():
            with self.subTest(description):
                reason = wine_run.wine_failed_after_the_end(status, traced)
                self.assertEqual(reason is not None, again, reason)
                if again:
                    self.assertIn(asked(0).decode(), reason)

    def test_the_filter_takes_wines_trace_alone(self):
        lines = {
            START: True,
            asked(0): True,
            b'0024:Ret  PE DLL (proc=7BC69420,module=7BC00000 L"ntdll.dll")': True,
            b"0024:Starting thread proc 004014B0 (arg=3FFF1000)": True,
            b"0098:warn:virtual:free_ranges_insert_view range is already mapped": False,
            b"[  PASSED  ] 4 tests.": False,
            b"Call KERNEL32.ExitProcess(00000000)": False,
        }
        for line, traced in lines.items():
            with self.subTest(line=line):
                self.assertEqual(bool(wine_run.RELAY_LINE.match(line)), traced)


if __name__ == "__main__":
    unittest.main()
