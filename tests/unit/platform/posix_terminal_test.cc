// The POSIX terminal on a pseudo-terminal: the terminal contract suite, and
// what only this terminal does: the end after a fatal signal, and the screen
// of a job left in the background of an orphaned process group.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/posix/signals.h"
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

void putText(Screen& screen, int row, int column, const std::string& text) {
  screen.place(row, column);
  for (const char c : text) screen.put(static_cast<unsigned char>(c));
}

// What the shell says of the signal starts at the start of the row below
// the program's output, the line being edited included.
TEST(PosixTerminal, AFatalSignalLeavesTheCursorAtTheStartOfTheRowBelowTheOutput) {
  struct Case {
    int markRow;
    int markColumn;
    int row;  // where the cursor is left, at column 1
  };
  const Case cases[] = {
      {3, 7, 4},    // after text on row 3
      {3, 1, 3},    // after a line end: row 3 is still empty
      {24, 9, 25},  // at the window's foot: the bottom row, outside it
      {25, 1, 25},  // after a row filled at the foot
  };
  for (const Case& c : cases) {
    const auto fixture = support::makePosixTerminalFixture();
    fixture->run({}, [&](Screen& screen, StandardStreams&, support::TerminalHands&) {
      screen.take(24);
      screen.clear();
      putText(screen, 3, 1, "Name? ");
      screen.markEndOfOutput(c.markRow, c.markColumn);
      screen.flush();
      posix::restoreTerminalFromSignal();
      return std::string();
    });
    const support::ScreenCursor cursor = fixture->cursor();
    EXPECT_EQ(cursor.row, c.row) << c.markRow << "," << c.markColumn;
    EXPECT_EQ(cursor.column, 1) << c.markRow << "," << c.markColumn;
    EXPECT_TRUE(cursor.visible);
    EXPECT_TRUE(fixture->modesAsFound());
    EXPECT_EQ(fixture->row(3), "Name?");
  }
}

// The fixture's process leads a session of its own, so its process group is
// orphaned: the system discards the stops of its jobs. Continued there while
// another group has the terminal, the program does not stop for what it
// shows: it writes it as in the foreground and touches no terminal mode.
TEST(PosixTerminal, InAnOrphanedGroupInTheBackgroundWhatIsShownIsWritten) {
  const auto fixture = support::makePosixTerminalFixture();
  const std::string seen =
      fixture->run({}, [](Screen& screen, StandardStreams& streams, support::TerminalHands&) {
        const pid_t other = fork();
        if (other == 0) {
          setpgid(0, 0);
          pause();
          _exit(0);
        }
        setpgid(other, other);
        tcsetpgrp(STDOUT_FILENO, other);
        raise(SIGCONT);  // continued while the other group has the terminal
        std::string said = streams.lookBetweenSteps().screenChanged ? "drawn again" : "left alone";
        putText(screen, 2, 1, "Process Complete");
        said += screen.flush() ? ", held" : ", not shown";
        said += screen.showHeld() ? ", shown" : ", to be drawn again";
        // The terminal back to this group, for the fixture's end.
        sigset_t ttou;
        sigemptyset(&ttou);
        sigaddset(&ttou, SIGTTOU);
        sigprocmask(SIG_BLOCK, &ttou, nullptr);
        tcsetpgrp(STDOUT_FILENO, getpgrp());
        kill(other, SIGKILL);
        waitpid(other, nullptr, 0);
        return said;
      });
  EXPECT_EQ(seen, "left alone, held, shown");
  EXPECT_EQ(fixture->row(2), "Process Complete");
  EXPECT_TRUE(fixture->modesAsFound());
}

}  // namespace
}  // namespace talliros
