#pragma once
// The POSIX terminal on a pseudo-terminal of 80 x 25, for the terminal
// contract: each run's steps run in a child process whose controlling
// terminal it is (as /dev/tty is a user's), and what the terminal sends
// is read back by a model of the screen (posix_vt_screen.h).

#include <memory>

#include "support/terminal_fixture.h"

namespace talliros::support {

std::unique_ptr<TerminalFixture> makePosixTerminalFixture();

}  // namespace talliros::support
