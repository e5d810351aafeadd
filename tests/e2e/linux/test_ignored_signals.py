"""Signals that whoever started the program set aside (nohup, a background
job of a script, a script's trap) stay set aside: the program never takes
them over, and the run they arrive in goes on to its end, also when they
come during the conversion."""

import os
import random
import re
import shutil
import signal
import unittest

from common import cases as dc
from common import harness as h
from linux import harness as lx

PROGRAM = h.shell_quote(lx.PROGRAM)
# The job's number is written aside and renamed: the test reads it once it is there.
BACKGROUND_RUN = (PROGRAM + ' <typed >log & echo $! >pid.tmp; mv pid.tmp pid; '
                  'wait $!; echo "status $?"')

# case -> (the command line typed into an interactive shell, the signal sent
# to the program while it waits at its prompt)
CASES = {
    "SIGHUP under nohup": ("nohup " + BACKGROUND_RUN, signal.SIGHUP),
    "SIGINT set aside by a script": ("sh -c %s" % h.shell_quote("trap '' INT; " + BACKGROUND_RUN),
                                     signal.SIGINT),
    "SIGTERM set aside by a script":
        ("sh -c %s" % h.shell_quote("trap '' TERM; " + BACKGROUND_RUN), signal.SIGTERM),
    # Signals that end a process by default, beyond the familiar faults.
    "SIGPROF set aside by a script":
        ("sh -c %s" % h.shell_quote("trap '' PROF; " + BACKGROUND_RUN), signal.SIGPROF),
    "a real-time signal set aside by a script":
        ("sh -c %s" % h.shell_quote("trap '' %d; " % (signal.SIGRTMIN + 2) + BACKGROUND_RUN),
         signal.SIGRTMIN + 2),
    # A shell without job control sets the stop aside: the program never stops.
    "SIGTSTP set aside by a script":
        ("sh -c %s" % h.shell_quote("trap '' TSTP; " + BACKGROUND_RUN), signal.SIGTSTP),
}

NOTED = re.compile(r"status \d+")


def signal_set(pid, field):
    """The set of signals in the mask `field` of /proc/PID/status."""
    with open("/proc/%d/status" % pid) as status:
        mask = int(re.search(r"^%s:\s*([0-9a-f]+)$" % field, status.read(), re.M).group(1), 16)
    return {number for number in range(1, 65) if mask & (1 << (number - 1))}


def ignored_signals(pid):
    """The signals whose disposition in process `pid` is "ignore"."""
    return signal_set(pid, "SigIgn")


class IgnoredAtStart(lx.ProgramTest):
    def holds(self, name, end):
        return os.path.exists(self.path(name)) and self.read_file(name).endswith(end)

    def test_the_run_goes_on_to_its_end(self):
        data = h.data_file(random.Random(14), h.TK931, h.TK931.length, h.LOW_CHANNELS)
        for description, (command, number) in CASES.items():
            with self.subTest(description):
                self.use_fresh_directory()
                self.write_file("radio.b90", data)
                os.mkfifo(self.path("typed"))
                # Held open for writing, so that the shell's open of the
                # program's standard input does not wait for a writer.
                typed = os.open(self.path("typed"), os.O_RDWR)
                self.addCleanup(os.close, typed)
                shell = self.shell()
                shell.type(command, "<Enter>")
                shell.wait_for(lambda screen: os.path.exists(self.path("pid")) and
                               self.holds("log", h.PROMPT.encode()), "the prompt in the log")
                pid = int(self.read_file("pid"))
                self.assertIn(number, ignored_signals(pid), "the program took the signal over")
                os.kill(pid, number)
                os.write(typed, b"radio.b90\r")
                screen = shell.wait_for(lambda screen: any(NOTED.fullmatch(row.rstrip())
                                                           for row in screen.rows), "the status")
                self.assertIn("status 0", [row.rstrip() for row in screen.rows], str(screen))
                expected = h.redirected_dialogue(["radio.b90"], h.crlf(dc.TK931_DONE))
                self.assertEqual(self.read_file("log").decode(), expected)
                self.assertEqual(self.read_file("radio.b90"), h.converted(data, h.TK931))


def stop_from_elsewhere_then_fg(shell):
    shell.send_signal(signal.SIGSTOP)
    shell.wait_for(lambda screen: any(re.fullmatch(r"\[1\]\+ +Stopped.*", row.rstrip())
                                      for row in screen.rows), "the stopped job")
    shell.type("fg", "<Enter>")


def resize(shell):
    shell.resize(60, 20)


class TakenEvenWhenIgnored(lx.ProgramTest):
    """Ignoring a continue or a new size ends nothing: the program takes
    them even when its shell set them aside, so that it sets its terminal up
    again after a stop and lays the screen out anew after a resize."""

    # ignored signal -> what happens to the program at its prompt
    CASES = {"CONT": stop_from_elsewhere_then_fg, "WINCH": resize}

    def test_the_screen_is_taken_again(self):
        for name, happen in self.CASES.items():
            with self.subTest(name):
                self.use_fresh_directory()
                shell = self.shell()
                shell.type("trap '' %s; clear" % name, "<Enter>")
                shell.wait_for(lambda screen: screen.row(1).rstrip() == "$", "the cleared shell")
                self.assertIn(getattr(signal, "SIG" + name), ignored_signals(shell.pane_pid))
                shell.type(PROGRAM, "<Enter>")
                shell.wait_for_rows([h.PROMPT], h.PROMPT_ROW, "the prompt")
                shell._find_program()
                self.assertIn(getattr(signal, "SIG" + name), signal_set(shell.pid, "SigCgt"))
                shell.type("abc")
                shell.wait_for_rows([h.PROMPT + "abc"], h.PROMPT_ROW, "the typed name")
                happen(shell)
                rows = h.rows_of(h.BANNER + [h.PROMPT + "abc"], shell.width)
                shell.wait_for_rows(rows + [""] * (shell.height - len(rows)), 1,
                                    "the dialogue drawn again",
                                    cursor=(len(rows[-1]) + 1, len(rows)), shown=True)
                # The program's own modes: Home is a key of the line, not
                # echoed bytes, and the Z takes the first character's place.
                shell.type("<Home>", "Z", "<Enter>")
                shell.wait_for(lambda screen: any(row.rstrip() == "$" for row in screen.rows),
                               "the shell after the run")
                # A job brought back with fg is a command line of its own.
                shell.type('echo "status $?"', "<Enter>")
                screen = shell.wait_for(lambda screen: any(NOTED.fullmatch(row.rstrip())
                                                           for row in screen.rows), "the status")
                texts = [row.rstrip() for row in screen.rows]
                self.assertIn(h.not_found("Zbc"), texts, str(screen))
                self.assertIn("status 0", texts, str(screen))


@unittest.skipIf(shutil.which("strace") is None, "strace is not installed")
class IgnoredDuringThePass(lx.ProgramTest):
    """A signal whose default would end the program, set aside by a script's
    trap, sent while the conversion runs on the screen (held there by
    strace, which slows each write of the data file)."""

    def test_the_pass_goes_on_to_its_end(self):
        data = h.data_file(random.Random(15), h.TK931, h.TK931.length, h.LOW_CHANNELS)
        for name, number in (("QUIT", signal.SIGQUIT), ("USR1", signal.SIGUSR1)):
            with self.subTest(name):
                self.use_fresh_directory()
                self.write_file("radio.b90", data)
                shell = self.shell()
                script = "trap '' %s; exec %s" % (name, PROGRAM)
                shell.type('sh -c %s; echo "status $?"' % h.shell_quote(script), "<Enter>")
                shell.wait_for_rows([h.PROMPT], h.PROMPT_ROW, "the prompt")
                shell._find_program()
                self.assertIn(number, ignored_signals(shell.pid), "the program took it over")
                trace = lx.slow_data_writes(self, shell.pid, 100, self.workdir)
                shell.type("radio.b90", "<Enter>")
                shell.wait_for(lambda screen: trace().count("pwrite64(") >= 2, "the pass under way")
                os.kill(shell.pid, number)
                screen = shell.wait_for(lambda screen: any(NOTED.fullmatch(row.rstrip())
                                                           for row in screen.rows), "the status")
                self.assertIn("status 0", [row.rstrip() for row in screen.rows], str(screen))
                shell.wait_for_rows([h.PROMPT + "radio.b90"] + dc.TK931_DONE, h.PROMPT_ROW)
                self.assertEqual(self.read_file("radio.b90"), h.converted(data, h.TK931))


if __name__ == "__main__":
    unittest.main()
