// Printing on the screen and on a redirected standard output.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/console.h"
#include "support/fake_terminal.h"

namespace talliros {
namespace {

// Prints through a Console onto a FakeTerminal and then looks at what arrived, as rows of the
// screen or as bytes of standard output. The fixture owns the terminal, and start() sets the
// redirection before it builds the console, so a test that resizes or replaces the terminal does
// so before calling it. Printed text is held until betweenSteps(), so checks of the screen and the
// output come after that call. Whatever a test did, TearDown asks that no glyph went astray and
// that the bottom row is blank.
class ScreenTest : public ::testing::Test {
 protected:
  void start(bool outputRedirected = false) {
    terminal.setOutputRedirected(outputRedirected);
    console.reset();
    console.emplace(terminal, terminal.screen(), breakRequested);
  }
  void TearDown() override {
    EXPECT_EQ(terminal.misplacedGlyphs(), 0);
    // A one-row terminal has no row to keep blank, so the rule is checked from two rows up.
    if (terminal.height() >= 2) {
      EXPECT_EQ(terminal.rowTrimmed(terminal.height()), "");
    }
  }

  // Declared before the console that is built on it: members are destroyed in reverse order, so
  // the console goes first.
  FakeTerminal terminal;
  BreakFlag breakRequested{false};
  std::optional<Console> console;
};

const std::string name70 = std::string(60, 'N') + "0123456789";

// "File " and the name fill 5 + 70 = 75 of the 80 columns. The 5 left are too few for the 10 bytes
// of " not found", which moves down whole, its leading space included.
TEST_F(ScreenTest, AnItemLongerThanTheRestOfTheRowStartsANewRow) {
  start();
  console->printText("File ");
  console->printText(name70);
  console->printLine(" not found");
  console->betweenSteps();  // the step's output goes out at the next step
  EXPECT_EQ(terminal.screenText(), "File " + name70 + "\n not found");
  EXPECT_EQ(console->state().screen.cursorRow(), 3);
  EXPECT_EQ(console->state().screen.cursorColumn(), 1);
  EXPECT_EQ(terminal.output(), "");
}

// The 80-column count goes on without a screen: the third item would end at column 85, so a line
// end is sent before it.
TEST_F(ScreenTest, TheFitRuleHoldsOnARedirectedOutputToo) {
  start(/*outputRedirected=*/true);
  console->printText("File ");
  console->printText(name70);
  console->printLine(" not found");
  console->printLine(std::string(100, 'x'));  // nothing wraps there
  console->betweenSteps();
  EXPECT_EQ(terminal.output(),
            "File " + name70 + "\r\n not found\r\n" + std::string(100, 'x') + "\r\n");
  EXPECT_TRUE(terminal.screenBlank());
}

TEST_F(ScreenTest, AFullRowWrapsOnlyWhenTheNextByteArrives) {
  const std::string full(80, 'a');
  struct Case {
    const char* what;
    void (*print)(Console& console, const std::string& full);
    std::string screen;
  };
  // If the 80th byte itself moved the cursor down, the line end after it would leave an empty row
  // before "next".
  const Case cases[] = {
      {"a full line, then a line end",
       [](Console& console, const std::string& f) {
         console.printLine(f);
         console.printLine("next");
       },
       full + "\nnext"},
      {"a full row, then an empty line",
       [](Console& console, const std::string& f) {
         console.printText(f);
         console.printLine("");
         console.printLine("next");
       },
       full + "\nnext"},
      {"a full row, then an item",
       [](Console& console, const std::string& f) {
         console.printText(f);
         console.printText("x");
       },
       full + "\nx"},
      {"an item longer than a row at its start",
       [](Console& console, const std::string&) {
         console.printLine(std::string(100, 'b'));
         console.printLine("next");
       },
       std::string(80, 'b') + "\n" + std::string(20, 'b') + "\nnext"},
  };
  for (const Case& c : cases) {
    terminal = FakeTerminal();
    start();
    c.print(*console, full);
    console->betweenSteps();
    EXPECT_EQ(terminal.screenText(), c.screen) << c.what;
  }
}

// What a step shows goes out whole at the next step, in one request, on
// the screen and on a redirected output alike; a step that shows nothing
// sends nothing.
TEST_F(ScreenTest, AStepsOutputGoesOutInOneRequestAtTheNextStep) {
  for (bool redirected : {false, true}) {
    terminal = FakeTerminal();
    start(redirected);
    // Taken after start(), so anything sent while the console was built is not counted.
    const int before = terminal.writesSent();
    for (const char* line : {"one", "two", "three"}) console->printLine(line);
    console->printText("File ");
    console->printLine(name70);
    EXPECT_EQ(terminal.writesSent(), before) << redirected;
    EXPECT_EQ(terminal.output(), "") << redirected;
    EXPECT_TRUE(terminal.screenBlank()) << redirected;
    console->betweenSteps();
    EXPECT_EQ(terminal.writesSent(), before + 1) << redirected;
    EXPECT_EQ(terminal.output(), redirected ? "one\r\ntwo\r\nthree\r\nFile " + name70 + "\r\n" : "")
        << redirected;
    EXPECT_EQ(terminal.screenText(), redirected ? "" : "one\ntwo\nthree\nFile " + name70);
    console->betweenSteps();
    EXPECT_EQ(terminal.writesSent(), before + 1) << redirected;
  }
}

TEST_F(ScreenTest, ScrollingMovesTheWindowAndKeepsTheBottomRowBlank) {
  terminal.setSize(20, 5);  // window: rows 1 to 4
  start();
  EXPECT_EQ(terminal.windowBottom(), 4);
  for (int i = 1; i <= 8; ++i) console->printLine("line " + std::to_string(i));
  console->betweenSteps();
  EXPECT_EQ(terminal.screenText(), "line 6\nline 7\nline 8");
  EXPECT_EQ(console->state().screen.cursorRow(), 4);
  // A line that wraps at the foot of the window scrolls it too.
  console->printLine(std::string(20, 'a') + "bb");
  console->betweenSteps();
  EXPECT_EQ(terminal.screenText(), "line 8\n" + std::string(20, 'a') + "\nbb");
  EXPECT_EQ(console->state().screen.cursorRow(), 4);
}

TEST_F(ScreenTest, ClearScreenBlanksEveryRowAndWritesNothingToStandardOutput) {
  for (bool redirected : {false, true}) {
    terminal = FakeTerminal();
    start(redirected);
    console->printLine("before");
    console->betweenSteps();
    terminal.place(25, 1);  // something on every row, the bottom one too
    terminal.put('Z');
    terminal.place(1, 1);
    terminal.put('A');
    // On a redirected output "before" has already gone out, so the check is that clearing adds
    // nothing to it.
    const std::string outputBefore = terminal.output();
    console->clearScreen();
    console->betweenSteps();
    EXPECT_TRUE(terminal.screenBlank()) << redirected;
    EXPECT_EQ(terminal.output(), outputBefore) << redirected;
    console->printLine("after");
    console->betweenSteps();
    EXPECT_EQ(terminal.screenText(), redirected ? "" : "after");
  }
}

TEST_F(ScreenTest, InitConsoleTakesTheScreenWithItsCursorHidden) {
  start();
  EXPECT_TRUE(terminal.inProgramMode());
  EXPECT_EQ(terminal.windowBottom(), 24);
  EXPECT_FALSE(terminal.cursorVisible());

  FakeTerminal noScreen;
  noScreen.setHasScreen(false);
  noScreen.setOutputRedirected(true);
  Console plain(noScreen, noScreen.screen(), breakRequested);
  EXPECT_FALSE(noScreen.inProgramMode());
  plain.printLine("x");
  plain.betweenSteps();
  EXPECT_EQ(noScreen.output(), "x\r\n");
  EXPECT_TRUE(noScreen.screenBlank());
}

TEST_F(ScreenTest, TinyScreensDoNotBreakTheConsole) {
  const ScreenSize sizes[] = {{1, 1}, {1, 2}, {3, 2}, {10, 1}};
  for (const ScreenSize size : sizes) {
    FakeTerminal tiny(size.width, size.height);
    tiny.typeBytes("abcdef\r");
    Console small(tiny, tiny.screen(), breakRequested);
    // Eleven bytes are more than the widest of these rows holds, so the text wraps at each size.
    small.printLine("hello there");
    small.printText("x");
    EXPECT_EQ(small.promptForLine("Name"), "abcdef") << size.width << "x" << size.height;
    EXPECT_EQ(tiny.misplacedGlyphs(), 0) << size.width << "x" << size.height;
  }
  start();
}

}  // namespace
}  // namespace talliros
