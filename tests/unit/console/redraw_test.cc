// The screen drawn again at a new size, and the edited line kept on the
// screen when it needs more rows than the window has.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "console/console.h"
#include "support/fake_terminal.h"

namespace talliros {
namespace {

struct Resize {
  int width;
  int height;
};
// Bytes typed, a key pressed, or the window taking a new size.
using Step = std::variant<std::string, KeyCode, Resize>;

const std::string prompt61(61, 'P');  // as long as the program's own prompt
const std::string banner[] = {
    std::string(66, 'B'), std::string(66, 'b'), std::string(30, ' '), std::string(69, '6'), "", ""};

// The screen as the program leaves it, and where its cursor waits.
struct Seen {
  std::string screen;
  int cursorRow;
  int cursorColumn;
  bool cursorVisible;
  int misplacedGlyphs;
  std::string bottomRow;
};

bool operator==(const Seen& a, const Seen& b) {
  return a.screen == b.screen && a.cursorRow == b.cursorRow && a.cursorColumn == b.cursorColumn &&
         a.cursorVisible == b.cursorVisible && a.misplacedGlyphs == b.misplacedGlyphs &&
         a.bottomRow == b.bottomRow;
}

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  return out << "\n"
             << seen.screen << "\n(cursor " << seen.cursorRow << "," << seen.cursorColumn
             << (seen.cursorVisible ? " shown" : " hidden") << ", " << seen.misplacedGlyphs
             << " misplaced, bottom row '" << seen.bottomRow << "')";
}

Seen seenOn(const FakeTerminal& terminal) {
  return {terminal.screenText(),      terminal.cursorRow(),
          terminal.cursorColumn(),    terminal.cursorVisible(),
          terminal.misplacedGlyphs(), terminal.rowTrimmed(terminal.height())};
}

// The program's dialogue up to a not-found report: the banner, the prompt
// with the steps as its keys, and the report. A resize after the line's
// Enter comes before the report. With `stopAtLastKey` the screen is taken
// while the editor waits for its next key instead.
Seen runDialogue(int width, int height, const std::vector<Step>& steps) {
  FakeTerminal terminal(width, height);
  BreakFlag breakRequested{false};
  Console console(terminal, terminal.screen(), breakRequested);
  std::optional<Resize> afterEnter;
  bool entered = false;
  for (const Step& step : steps) {
    if (const auto* bytes = std::get_if<std::string>(&step)) {
      terminal.typeBytes(*bytes);
      entered = entered || bytes->find('\r') != std::string::npos;
    }
    if (const auto* code = std::get_if<KeyCode>(&step)) terminal.pressKey(*code);
    if (const auto* resize = std::get_if<Resize>(&step)) {
      if (entered) {
        afterEnter = *resize;
      } else {
        terminal.queueResize(resize->width, resize->height);
      }
    }
  }
  if (!entered) terminal.queueEnd();  // the screen is taken while the editor waits
  console.clearScreen();
  console.betweenSteps();
  for (const std::string& line : banner) console.printLine(line);
  console.betweenSteps();
  std::string line;
  try {
    line = console.promptForLine(prompt61);
  } catch (const ProgramEnd&) {
    return seenOn(terminal);
  }
  if (afterEnter) terminal.resizeBetweenSteps(afterEnter->width, afterEnter->height);
  console.betweenSteps();
  console.printText("File ");
  console.printText(line);
  console.printLine(" not found");
  return seenOn(terminal);
}

// The same keys without the resizes.
std::vector<Step> keysOnly(const std::vector<Step>& steps) {
  std::vector<Step> keys;
  for (const Step& step : steps) {
    if (!std::holds_alternative<Resize>(step)) keys.push_back(step);
  }
  return keys;
}

TEST(RedrawTest, AfterAResizeTheScreenIsThatOfAFreshRunAtTheNewSize) {
  const std::string long120 = std::string(60, 'a') + std::string(60, 'z');
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"at the prompt", {Resize{0, 0}, "radio.b90\r"}},
      {"while typing, then editing",
       {"radio", Resize{0, 0}, ".b90", KeyCode::home, "X", KeyCode::end, "\x7f\r"}},
      {"before the report", {"radio.b90\r", Resize{0, 0}}},
      {"while the editor waits", {"radio.b9", KeyCode::left, Resize{0, 0}}},
      {"a long line, then Home", {long120, Resize{0, 0}, KeyCode::home, "ZZZ\r"}},
      {"with the cursor back on the line", {long120, KeyCode::home, Resize{0, 0}}},
      {"after a line of two items", {"a,b\r", Resize{0, 0}, "radio.b90\r"}},
      {"a Tab after the resize, its stops from where the line starts now",
       {"ab", Resize{0, 0}, "\tx\r"}},
  };
  const Resize sizes[] = {{40, 10}, {100, 30}, {20, 5}, {80, 3}, {40, 4}, {132, 50}, {1, 2}};
  for (const Case& c : cases) {
    for (const Resize size : sizes) {
      std::vector<Step> steps = c.steps;
      for (Step& step : steps) {
        if (std::holds_alternative<Resize>(step)) step = size;
      }
      EXPECT_EQ(runDialogue(80, 25, steps), runDialogue(size.width, size.height, keysOnly(steps)))
          << c.what << " at " << size.width << "x" << size.height;
    }
  }
}

TEST(RedrawTest, ASmallerWindowAndBackShowsTheWholeDialogueAgain) {
  const std::vector<Step> steps = {"radio", Resize{40, 6}, Resize{80, 25}, ".b90\r"};
  EXPECT_EQ(runDialogue(80, 25, steps), runDialogue(80, 25, keysOnly(steps)));
}

// A line of 120 bytes after a prompt of 63 columns on a window of few rows.
class LongLineTest : public ::testing::Test {
 protected:
  void start(int width, int height) {
    terminal.emplace(width, height);
    console.emplace(*terminal, terminal->screen(), breakRequested);
    console->printLine("earlier output");
  }
  void TearDown() override {
    EXPECT_EQ(terminal->misplacedGlyphs(), 0);
    EXPECT_EQ(terminal->rowTrimmed(terminal->height()), "");
  }
  // The cursor where the editor last waited.
  std::pair<int, int> lastWait() const {
    const auto& moment = terminal->readMoments().back();
    return {moment.cursorRow, moment.cursorColumn};
  }

  const std::string line120 = std::string(60, 'a') + std::string(60, 'z');
  BreakFlag breakRequested{false};
  std::optional<FakeTerminal> terminal;
  std::optional<Console> console;
};

TEST_F(LongLineTest, TheScreenFollowsTheCursorUpAndDownTheLine) {
  start(80, 3);
  terminal->typeBytes(line120);
  terminal->pressKey(KeyCode::home);
  terminal->typeBytes("ZZZ");
  terminal->pressKey(KeyCode::end);
  terminal->typeBytes("\r");
  const std::string typed = "ZZZ" + line120.substr(3);
  EXPECT_EQ(console->promptForLine(prompt61), typed);
  // While it waited after Home, after ZZZ and after End: the prompt's row
  // and the next, then the line's last two rows.
  const auto& moments = terminal->readMoments();
  ASSERT_EQ(moments.size(), 126u);
  const std::string start = prompt61 + "? " + line120.substr(0, 17) + "\n" + line120.substr(17, 80);
  EXPECT_EQ(moments[121].screen, start);
  EXPECT_EQ(moments[124].screen, prompt61 + "? ZZZ" + start.substr(66));
  EXPECT_EQ(moments[125].screen, typed.substr(17, 80) + "\n" + typed.substr(97));
  EXPECT_EQ(moments[125].cursorRow, 2);
  EXPECT_EQ(moments[125].cursorColumn, 24);
}

TEST_F(LongLineTest, CtrlEndAtTheLinesStartLeavesThePromptAndTheCursorShown) {
  start(40, 4);  // the prompt takes two rows of 40
  terminal->typeBytes(line120);
  terminal->pressKey(KeyCode::home);
  terminal->pressKey(KeyCode::deleteToEnd);
  terminal->typeBytes("ok");
  terminal->queueEnd();
  EXPECT_THROW(console->promptForLine(prompt61), ProgramEnd);
  EXPECT_EQ(terminal->rowTrimmed(1), prompt61.substr(40) + "? ok");
  EXPECT_EQ(lastWait(), std::make_pair(1, 26));
}

TEST_F(LongLineTest, InAFreshRunTheLineStaysOnItsRowsWhenItFits) {
  start(80, 25);
  terminal->typeBytes(line120);
  terminal->pressKey(KeyCode::home);
  terminal->typeBytes("\r");
  EXPECT_EQ(console->promptForLine(prompt61), line120);
  EXPECT_EQ(terminal->screenText(), "earlier output\n" + prompt61 + "? " + line120.substr(0, 17) +
                                        "\n" + line120.substr(17, 80) + "\n" + line120.substr(97));
}

}  // namespace
}  // namespace talliros
