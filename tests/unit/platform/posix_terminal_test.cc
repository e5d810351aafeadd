// The POSIX terminal on a pseudo-terminal: the terminal contract suite.

#include <gtest/gtest.h>

#include "support/posix_terminal_fixture.h"
#include "support/terminal_fixture.h"

namespace talliros {
namespace {

using fakes::TerminalContract;
using fakes::TerminalFixtureMaker;

INSTANTIATE_TEST_SUITE_P(Posix, TerminalContract,
                         ::testing::Values(TerminalFixtureMaker{"Posix",
                                                                fakes::makePosixTerminalFixture}),
                         fakes::terminalFixtureName);

}  // namespace
}  // namespace talliros
