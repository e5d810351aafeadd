"""The terminal after every way the program ends: its modes as they were, the
whole screen scrolling, the cursor shown, and the shell's prompt where the
program's last output left the cursor."""

import signal
import time
import unittest

from common import harness as h
from linux import harness as lx

TYPED = "rad"
AT_PROMPT = h.PROMPT + TYPED


def normal_end(run):
    run.type("<Enter>")
    return [AT_PROMPT, h.not_found(TYPED), "PROMPT"]


def user_break(run):
    run.type("<C-c>")
    run.answer_key_wait()
    return [AT_PROMPT + h.BREAK, h.KEY_WAIT, "PROMPT"]


def report(run):
    run.type(*["<BSpace>"] * len(TYPED), "q:x.b90", "<Enter>")
    run.answer_key_wait("<C-c>")  # the break key as the awaited key keeps the status
    line = h.report("Device unavailable")
    return [h.PROMPT + "q:x.b90", ""] + h.rows_of([line], 80) + ["", h.KEY_WAIT, "PROMPT"]


# A request to stop ends the run as a break does, but is never answered by
# waiting for a key: neither the wait nor its words come, and the line end
# after "*Break*" stays.
def terminate(run):
    run.send_signal(signal.SIGTERM)
    return [AT_PROMPT + h.BREAK, "PROMPT"]


def hang_up_by_hand(run):
    # SIGHUP while the terminal is still there: it is the break key.
    run.send_signal(signal.SIGHUP)
    return [AT_PROMPT + h.BREAK, "PROMPT"]


# A fatal signal leaves the shell the row below the line being edited.
def crash(run):
    run.send_signal(signal.SIGSEGV)
    return [AT_PROMPT, "PROMPT"]


def quit_signal(run):
    run.send_signal(signal.SIGQUIT)
    return [AT_PROMPT, "PROMPT"]


# ending -> (what ends the program at the prompt, its exit status, screen size)
ENDINGS = {
    "normal end": (normal_end, 0, (80, 25)),
    "normal end on a larger screen": (normal_end, 0, (100, 30)),
    "break key": (user_break, 0, (80, 25)),
    "run-time error": (report, 255, (80, 25)),
    "SIGTERM": (terminate, 0, (80, 25)),
    "SIGHUP with the terminal still there": (hang_up_by_hand, 0, (80, 25)),
    "crash signal": (crash, 128 + signal.SIGSEGV, (80, 25)),
    "SIGQUIT": (quit_signal, 128 + signal.SIGQUIT, (80, 25)),
}


class Restore(lx.ProgramTest):
    def assertModesRestored(self, run):
        before, after = run.terminal_modes()
        self.assertEqual(before, after, "terminal modes")
        flags = run.display("#{wrap_flag},#{origin_flag},#{insert_flag},#{keypad_cursor_flag}")
        self.assertEqual(flags, "1,0,0,0", "wrap, origin, insert, cursor keys")

    def test_every_ending(self):
        for description, (end, status, size) in ENDINGS.items():
            with self.subTest(description):
                run = self.terminal(*size)
                run.type(TYPED)
                run.wait_for_rows([AT_PROMPT], h.PROMPT_ROW, "the typed name")
                rows = end(run)
                run.wait_for_end()
                screen = run.wait_for_rows(rows + [""], h.PROMPT_ROW)
                self.assertEqual(run.program_status(), status)
                self.assertModesRestored(run)
                self.assertEqual(run.scroll_region(), (0, run.height - 1), "scroll region")
                self.assertTrue(screen.cursor_shown, "cursor shown")
                last = rows[-1]
                self.assertEqual(screen.cursor, (len(last) + 1, h.PROMPT_ROW + len(rows) - 1))


class HangUp(lx.ProgramTest):
    """The terminal really goes away: the program must not linger, neither at
    the prompt nor in the key wait, and writes nothing more to it."""

    def assertEnds(self, pid):
        deadline = time.monotonic() + h.TIMEOUT_SECONDS
        while time.monotonic() < deadline:
            try:
                with open("/proc/%d/stat" % pid) as stat:
                    if stat.read().rsplit(")", 1)[1].split()[0] in ("Z", "X"):
                        return
            except FileNotFoundError:
                return
            time.sleep(h.POLL_SECONDS)
        self.fail("the program is still running after its terminal went away")

    def test_pane_closed(self):
        for where in ("prompt", "key wait"):
            with self.subTest(where):
                run = self.terminal()
                if where == "key wait":
                    run.type("<C-c>")
                    run.wait_for(lambda screen: h.KEY_WAIT in screen.row(h.PROMPT_ROW + 1),
                                 "the key wait")
                run.tmux("kill-pane", "-t", "main")
                self.assertEnds(run.pid)


if __name__ == "__main__":
    unittest.main()
