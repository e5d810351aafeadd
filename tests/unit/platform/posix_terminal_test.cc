// The POSIX terminal on a pseudo-terminal: the terminal contract suite.

#include <gtest/gtest.h>

#include "support/posix_terminal_fixture.h"
#include "support/terminal_fixture.h"

namespace talliros {
namespace {

using support::TerminalContract;
using support::TerminalFixtureMaker;

INSTANTIATE_TEST_SUITE_P(Posix, TerminalContract,
                         ::testing::Values(TerminalFixtureMaker{"Posix",
                                                                support::makePosixTerminalFixture}),
                         support::terminalFixtureName);

}  // namespace
}  // namespace talliros
