// The Windows console, in a screen buffer of the test's own: the terminal
// contract suite. The test program runs with a console of its own
// (tests/wine/wine-run-console under Wine).

#include <gtest/gtest.h>

#include "support/terminal_fixture.h"
#include "support/win32_terminal_fixture.h"

namespace talliros {
namespace {

using support::TerminalContract;
using support::TerminalFixtureMaker;

INSTANTIATE_TEST_SUITE_P(Win32, TerminalContract,
                         ::testing::Values(TerminalFixtureMaker{"Win32",
                                                                support::makeWin32TerminalFixture}),
                         support::terminalFixtureName);

}  // namespace
}  // namespace talliros
