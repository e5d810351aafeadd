"""A break that comes together with the end of a redirected input: the
feeding program is ended by the same Ctrl+C, or the pipe is closed right
after the signal. The break came first, and the run ends as a break."""

import os
import signal
import subprocess
import time
import unittest

from common import harness as h
from linux import harness as lx

ENDED_BY_BREAK = h.crlf(h.BANNER) + h.PROMPT + h.BREAK


class BreakWithTheEndOfInput(lx.ProgramTest):
    def finish(self, program):
        """What the program wrote to its end, and its exit status."""
        output = b""
        deadline = time.monotonic() + h.TIMEOUT_SECONDS
        while True:
            chunk = program.stdout.read()
            if chunk == b"":  # the end of its output
                break
            if chunk is None:  # nothing yet
                if time.monotonic() > deadline:
                    self.fail("the program did not end; it wrote %r" % output)
                time.sleep(h.POLL_SECONDS)
                continue
            output += chunk
        program.stdout.close()
        return output.decode("latin-1"), program.wait(h.TIMEOUT_SECONDS)

    def test_signal_then_the_pipe_closed(self):
        for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            with self.subTest(signal.Signals(number).name):
                program = subprocess.Popen([lx.PROGRAM], stdin=subprocess.PIPE,
                                           stdout=subprocess.PIPE, cwd=self.workdir,
                                           env=lx.FIXED_ENV, start_new_session=True)
                self.addCleanup(program.kill)
                program.stdin.write(b"abc")
                program.stdin.flush()
                seen = h.read_until(program.stdout, h.PROMPT.encode())
                program.send_signal(number)
                program.stdin.close()
                output, status = self.finish(program)
                self.assertEqual(seen.decode("latin-1") + output, ENDED_BY_BREAK)
                self.assertEqual(status, 0)

    def test_ctrl_c_ends_the_feeding_program_too(self):
        """As `(printf abc; sleep 30) | talliros > log` and Ctrl+C: the
        signal goes to the whole job."""
        feeder = subprocess.Popen(["sh", "-c", "printf abc; exec sleep 30"],
                                  stdout=subprocess.PIPE, env=lx.FIXED_ENV, process_group=0)
        self.addCleanup(feeder.wait)
        self.addCleanup(feeder.kill)
        program = subprocess.Popen([lx.PROGRAM], stdin=feeder.stdout, stdout=subprocess.PIPE,
                                   cwd=self.workdir, env=lx.FIXED_ENV, process_group=feeder.pid)
        self.addCleanup(program.kill)
        feeder.stdout.close()
        seen = h.read_until(program.stdout, h.PROMPT.encode())
        os.killpg(feeder.pid, signal.SIGINT)
        output, status = self.finish(program)
        self.assertEqual(seen.decode("latin-1") + output, ENDED_BY_BREAK)
        self.assertEqual(status, 0)


if __name__ == "__main__":
    unittest.main()
