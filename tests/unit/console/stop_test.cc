// A stop and the continue after it: the terminal given back as at the end,
// then taken again, the screen drawn again, and the dialogue going on where
// it stood.

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "support/fake_terminal.h"

namespace talliros {
namespace {

struct StoppingConsole {
  StoppingConsole() = default;
  ~StoppingConsole() { EXPECT_EQ(terminal.misplacedGlyphs(), 0); }
  StoppingConsole(const StoppingConsole&) = delete;
  StoppingConsole& operator=(const StoppingConsole&) = delete;

  FakeTerminal terminal;
  BreakFlag breakRequested{false};
  Console console{terminal, terminal.screen(), breakRequested};
};

TEST(StopTest, InTheLineEditorTheLineKeepsItsTextAndItsCursor) {
  StoppingConsole run;
  FakeTerminal& terminal = run.terminal;
  Console& editing = run.console;
  editing.printLine("banner");
  terminal.typeBytes("abcd");
  terminal.pressKey(KeyCode::left);
  terminal.pressKey(KeyCode::left);
  terminal.queueStop();
  terminal.typeBytes("X\r");
  EXPECT_EQ(editing.promptForLine("Name"), "abXd");

  ASSERT_EQ(terminal.stops().size(), 1U);
  const FakeTerminal::StopMoment& stop = terminal.stops()[0];
  EXPECT_FALSE(stop.inProgramMode);
  EXPECT_TRUE(stop.cursorVisible);
  // After the line, for what the shell says next.
  EXPECT_EQ(stop.cursorRow, 2);
  EXPECT_EQ(stop.cursorColumn, 11);
  EXPECT_EQ(stop.screen, "banner\nName? abcd");

  // The read after the screen was drawn again waited with the cursor
  // shown at its place in the line.
  const auto& moments = terminal.readMoments();
  const auto& next = moments[moments.size() - 2];
  EXPECT_TRUE(next.cursorVisible);
  EXPECT_EQ(next.cursorRow, 2);
  EXPECT_EQ(next.cursorColumn, 9);
  EXPECT_EQ(terminal.screenText(), "banner\nName? abXd");
  EXPECT_TRUE(terminal.inProgramMode());
}

TEST(StopTest, AtAStepCheckTheOutputGoesOnBelowWhatWasPrinted) {
  StoppingConsole run;
  FakeTerminal& terminal = run.terminal;
  Console& console = run.console;
  console.printLine("one");
  console.printText("two");
  terminal.requestStop();
  console.betweenSteps();
  ASSERT_EQ(terminal.stops().size(), 1U);
  EXPECT_EQ(terminal.stops()[0].cursorRow, 2);
  EXPECT_EQ(terminal.stops()[0].cursorColumn, 4);
  EXPECT_TRUE(terminal.stops()[0].cursorVisible);
  console.printLine("three");
  console.printLine("four");
  console.betweenSteps();
  EXPECT_EQ(terminal.screenText(), "one\ntwothree\nfour");
  EXPECT_FALSE(terminal.cursorVisible());
  EXPECT_TRUE(terminal.inProgramMode());

  // After a row just filled, the shell starts on the next row: the console's
  // column W + 1 is no place on the screen.
  console.printText(std::string(80, 'x'));
  terminal.requestStop();
  console.betweenSteps();
  ASSERT_EQ(terminal.stops().size(), 2U);
  EXPECT_EQ(terminal.stops()[1].cursorRow, 5);
  EXPECT_EQ(terminal.stops()[1].cursorColumn, 1);
}

// Continued in the background after a stop, the program goes on to its end;
// what it shows meanwhile is held, in order, and waits for the foreground
// only where the program would wait for a key or end. The screen is then
// drawn again whole, and the held text is part of it.
TEST(StopTest, WhatIsShownInTheBackgroundIsHeldUntilTheWaitOrTheEnd) {
  for (const bool keyWait : {false, true}) {
    StoppingConsole run;
    FakeTerminal& terminal = run.terminal;
    Console& console = run.console;
    console.printLine("Processing");
    terminal.requestStop();
    console.betweenSteps();
    terminal.continueInTheBackground();
    console.betweenSteps();
    console.printText("In this version...");
    console.betweenSteps();
    console.printLine("");
    console.printLine("Process Complete");
    console.betweenSteps();
    EXPECT_EQ(terminal.foregroundWaits(), 0) << "the work waited for the terminal";
    EXPECT_EQ(terminal.rowTrimmed(1), std::string(80, '$'));  // the shell's
    if (keyWait) {
      console.pauseBeforeKeyWait();
    } else {
      console.restoreConsole();
    }
    EXPECT_EQ(terminal.foregroundWaits(), 1) << "key wait " << keyWait;
    EXPECT_EQ(terminal.screenText(), "Processing\nIn this version...\nProcess Complete");
    EXPECT_EQ(console.state().screen.cursorRow(), 4);
    EXPECT_EQ(terminal.inProgramMode(), keyWait);
  }
}

}  // namespace
}  // namespace talliros
