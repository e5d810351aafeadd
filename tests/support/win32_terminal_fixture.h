#pragma once
// The Windows console for the terminal contract: a screen buffer of its own
// (80 x 25) made the active one for each run, the console's input for the
// keyboard, pipes for redirected streams. The screen is read back cell by
// cell. It needs a console (under Wine, tests/wine/wine-run-console gives
// the test program one): without one, each test fails at once.

#include <memory>

#include "support/terminal_fixture.h"

namespace talliros::support {

std::unique_ptr<TerminalFixture> makeWin32TerminalFixture();

}  // namespace talliros::support
