// The prompted line input on a terminal and on redirected streams.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "console/console.h"
#include "support/fake_terminal.h"

namespace talliros {
namespace {

// The tests queue all keys first and then call the prompt, which reads them in one go; afterwards
// they look at the returned line, the screen, the redirected output, or the moments the fake
// terminal noted at each read.
class LineInputTest : public ::testing::Test {
 protected:
  // Begins anew with an empty terminal and a console built on it, so one test can go through
  // several cases. Keys have to be typed after this call, since replacing the terminal drops
  // whatever was queued on the old one.
  void start(bool outputRedirected, bool inputRedirected) {
    terminal = FakeTerminal();
    terminal.setOutputRedirected(outputRedirected);
    terminal.setInputRedirected(inputRedirected);
    console.reset();
    console.emplace(terminal, terminal.screen(), breakRequested);
  }
  // Holds for the terminal of the last start only, not for earlier cases in the same test. The
  // bottom row has to be blank because the console's window stops one row above it.
  void TearDown() override {
    EXPECT_EQ(terminal.misplacedGlyphs(), 0);
    EXPECT_EQ(terminal.rowTrimmed(terminal.height()), "");
  }

  // Declared before the console, which is built on it and the break flag: members are destroyed in
  // reverse order, so the console goes first.
  FakeTerminal terminal;
  BreakFlag breakRequested{false};
  std::optional<Console> console;
};

// With the "? " that follows it takes 63 columns, so typing starts in column 64 and 17 bytes fit
// before the edge of the 80-column screen.
const std::string prompt61(61, 'P');  // as long as the program's own prompt

struct Streams {
  bool outputRedirected;
  bool inputRedirected;
};
const Streams allStreams[] = {{false, false}, {true, false}, {false, true}, {true, true}};

std::string describe(Streams s) {
  return std::string(s.outputRedirected ? "output redirected" : "output console") + ", " +
         (s.inputRedirected ? "input redirected" : "input console");
}

TEST_F(LineInputTest, EchoesOnTheScreenAndWritesTheDialogueToARedirectedOutput) {
  struct Case {
    Streams streams;
    std::string screen;
    std::string output;
  };
  // The screen shows the typing as long as at least one stream is the console. With both
  // redirected it stays empty, and the accepted lines appear in the output alone.
  const Case cases[] = {
      {{false, false}, "Name? one\nName? two\nnext", ""},
      // The echo, without the prompt, each line on its own row.
      {{true, false}, "one\ntwo", "Name? one\r\nName? two\r\nnext\r\n"},
      {{false, true}, "Name? one\nName? two\nnext", ""},
      {{true, true}, "", "Name? one\r\nName? two\r\nnext\r\n"},
  };
  for (const Case& c : cases) {
    start(c.streams.outputRedirected, c.streams.inputRedirected);
    terminal.typeBytes("one\rtwo\r");
    EXPECT_EQ(console->promptForLine("Name"), "one") << describe(c.streams);
    EXPECT_EQ(console->promptForLine("Name"), "two") << describe(c.streams);
    console->printLine("next");
    console->betweenSteps();
    EXPECT_EQ(terminal.screenText(), c.screen) << describe(c.streams);
    EXPECT_EQ(terminal.output(), c.output) << describe(c.streams);
  }
}

TEST_F(LineInputTest, AsksAgainAfterALineOfMoreThanOneItem) {
  for (const Streams s : {Streams{false, false}, Streams{true, true}}) {
    start(s.outputRedirected, s.inputRedirected);
    // One call of the prompt uses up all three lines: the comma makes the first two items, the
    // second has text after its closing quote, and the third gives "x" without its blanks. The
    // echo still shows each line as typed.
    terminal.typeBytes("a,b\r\"radio\"x\r x \r");
    EXPECT_EQ(console->promptForLine("Name"), "x") << describe(s);
    if (s.outputRedirected) {
      EXPECT_EQ(terminal.output(),
                "Name? a,b\r\n\r\nRedo from start\r\n"
                "Name? \"radio\"x\r\n\r\nRedo from start\r\n"
                "Name?  x \r\n");
    } else {
      EXPECT_EQ(terminal.screenText(),
                "Name? a,b\n\nRedo from start\nName? \"radio\"x\n\nRedo from start\nName?  x");
    }
  }
}

TEST_F(LineInputTest, ALineThatReachesTheRightEdgeContinuesOnTheNextRow) {
  start(false, false);
  const std::string typed = "abcdefghijklmnopqrstuvwx";  // 24 bytes: 17 on the prompt's row
  terminal.typeBytes(typed + "\r");
  EXPECT_EQ(console->promptForLine(prompt61), typed);
  EXPECT_EQ(terminal.screenText(), prompt61 + "? " + typed.substr(0, 17) + "\n" + typed.substr(17));
  // Seven of the 24 bytes stand on row 2, so Enter leaves the cursor at the start of row 3.
  EXPECT_EQ(console->state().screen.cursorRow(), 3);
  EXPECT_EQ(console->state().screen.cursorColumn(), 1);

  // Taken back, the wrapped part goes from the screen again.
  start(false, false);
  // Eight deletions take the seven bytes on row 2 and then one from row 1, so the editor has to
  // step back over the edge; 16 bytes are left.
  terminal.typeBytes(typed + "\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\r");
  EXPECT_EQ(console->promptForLine(prompt61), typed.substr(0, 16));
  EXPECT_EQ(terminal.screenText(), prompt61 + "? " + typed.substr(0, 16));
}

TEST_F(LineInputTest, ALineEndingAtTheRightEdgeLeavesNoEmptyRow) {
  // "C:\DATA\RADIO.B90" is 17 bytes: it fills the prompt's row exactly.
  start(false, false);
  const std::string typed = "C:\\DATA\\RADIO.B90";
  terminal.typeBytes(typed + "\r");
  EXPECT_EQ(console->promptForLine(prompt61), typed);
  console->printLine("next");
  console->betweenSteps();
  // The 17th byte has already moved the cursor to row 2. A further line end on Enter would leave
  // that row empty and put "next" on row 3.
  EXPECT_EQ(terminal.screenText(), prompt61 + "? " + typed + "\nnext");
}

TEST_F(LineInputTest, ALineThatWrapsAtTheFootOfTheWindowScrollsIt) {
  // Built by hand because start() makes a terminal of the default size.
  terminal = FakeTerminal(20, 5);  // window: rows 1 to 4
  console.reset();
  console.emplace(terminal, terminal.screen(), breakRequested);
  // Five lines in a window of four rows bring the prompt to its foot. "Name? " leaves 14 of the 20
  // columns, so the letters up to n fit and the other 11 wrap, which has to scroll the window.
  for (const char* line : {"l1", "l2", "l3", "l4", "l5"}) console->printLine(line);
  terminal.typeBytes("abcdefghijklmnopqrstuvwxy\r");
  EXPECT_EQ(console->promptForLine("Name"), "abcdefghijklmnopqrstuvwxy");
  console->printLine("next");
  console->betweenSteps();
  EXPECT_EQ(terminal.screenText(), "Name? abcdefghijklmn\nopqrstuvwxy\nnext");
}

TEST_F(LineInputTest, EnterMidLineEndsTheLineFromTheCursorsRow) {
  start(false, false);
  const std::string typed = "abcdefghijklmnopqrstuvwx";
  terminal.typeBytes(typed);
  // Home takes the cursor back to row 1, while the end of the line stands on row 2. Enter still
  // accepts the whole line.
  terminal.pressKey(KeyCode::home);
  terminal.typeBytes("\r");
  EXPECT_EQ(console->promptForLine(prompt61), typed);
  EXPECT_EQ(console->state().screen.cursorRow(), 2);
  EXPECT_EQ(console->state().screen.cursorColumn(), 1);
  console->printLine("next");
  console->betweenSteps();
  // The new text starts on row 2, over the wrapped "rstuvwx". "next" covers four of those letters,
  // and "vwx", the typed bytes from index 21 on, remains.
  EXPECT_EQ(terminal.rowTrimmed(2), "next" + typed.substr(21));
}

TEST_F(LineInputTest, AKeyWithoutAFunctionRingsTheBell) {
  // One bell each, nothing typed.
  start(false, false);
  terminal.typeBytes("ab");
  terminal.pressKey(KeyCode::noFunction);
  terminal.pressKey(KeyCode::noFunction);
  terminal.typeBytes("c\r");
  EXPECT_EQ(console->promptForLine("Name"), "abc");
  EXPECT_EQ(terminal.bellsRung(), 2);
  EXPECT_EQ(terminal.screenText(), "Name? abc");

  // On a redirected output the bell comes before the accepted line.
  start(true, false);
  terminal.typeBytes("ab");
  terminal.pressKey(KeyCode::noFunction);
  terminal.typeBytes("c\r");
  EXPECT_EQ(console->promptForLine("Name"), "abc");
  // The bell goes out at the key press, but the line only when it is accepted, so the bell stands
  // before "abc" and not between b and c.
  EXPECT_EQ(terminal.output(), "Name? \aabc\r\n");
}

// Bytes typed, a key pressed, or a wait that ends without a key.
using Step = std::variant<std::string, KeyCode, InputStatus>;

// Queues the steps in order without running the editor. Of the input statuses only timedOut and
// interrupted have an effect; another one would be passed over silently.
void play(FakeTerminal& terminal, const std::vector<Step>& script) {
  for (const Step& step : script) {
    if (const auto* bytes = std::get_if<std::string>(&step)) terminal.typeBytes(*bytes);
    if (const auto* code = std::get_if<KeyCode>(&step)) terminal.pressKey(*code);
    if (const auto* status = std::get_if<InputStatus>(&step)) {
      if (*status == InputStatus::timedOut) terminal.queueTimeout();
      if (*status == InputStatus::interrupted) terminal.queueInterrupt();
    }
  }
}

TEST_F(LineInputTest, KeysFromAKeyboard) {
  struct Case {
    const char* what;
    std::vector<Step> script;
    std::string line;
  };
  // The literal after Esc is split because "\x1bd" would be read as one longer hex escape.
  // Ctrl+Left goes to the f of "file"; deleting from there leaves "radio ", whose trailing blank
  // is not part of the item. In the Tab case a stands in column 7 and the next stop is column 9,
  // so one blank fills column 8. The interrupted wait goes on because no break is pending.
  const Case cases[] = {
      {"Esc deletes the line",
       {"abc\x1b"
        "d\r"},
       "d"},
      {"Left and Ins", {"ab", KeyCode::left, KeyCode::insert, "X\r"}, "aXb"},
      {"Ctrl+Left and Ctrl+End",
       {"radio file", KeyCode::wordLeft, KeyCode::deleteToEnd, "\r"},
       "radio"},
      {"a wait that ends without a key or a break",
       {"a", InputStatus::timedOut, InputStatus::interrupted, "b\r"},
       "ab"},
      {"a key that does nothing", {"a\nb\r"}, "ab"},
      {"Tab after the prompt's six columns", {"a\tx\r"}, "a x"},
  };
  for (const Case& c : cases) {
    start(false, false);
    play(terminal, c.script);
    EXPECT_EQ(console->promptForLine("Name"), c.line) << c.what;
  }
}

TEST_F(LineInputTest, KeysFromARedirectedInput) {
  struct Case {
    const char* what;
    bool outputRedirected;
    std::string input;
    std::vector<std::string> lines;  // what successive prompts return
  };
  // Byte 13 ends a line and byte 10 is skipped, so the pair 13, 10 does not produce an empty line
  // between "one" and "two". Byte 127 deletes as Backspace does: the x goes and byte 1 stays.
  const Case cases[] = {
      {"Backspace",
       true,
       "ab\x08"
       "c\r",
       {"ac"}},
      {"Esc",
       true,
       "ab\x1b"
       "c\r",
       {"c"}},
      {"a control byte is typed",
       true,
       "\x01x\x7f"
       "y\r",
       {"\x01y"}},
      {"lines ending in 13, 10 or 13", true, "one\r\ntwo\rthree\r", {"one", "two", "three"}},
      {"byte 10 alone ends nothing", true, "one\ntwo\r", {"onetwo"}},
      {"Tab after the prompt's six columns", true, "a\tx\r", {"a x"}},
      {"Tab on the screen's echo", false, "a\tx\r", {"a x"}},
  };
  for (const Case& c : cases) {
    start(c.outputRedirected, true);
    // The whole input is queued at once, so a prompt that read past its own line would spoil the
    // next one's result.
    terminal.typeBytes(c.input);
    for (const std::string& line : c.lines)
      EXPECT_EQ(console->promptForLine("Name"), line) << c.what;
  }
}

TEST_F(LineInputTest, EveryByteOfARedirectedInputThatIsNoKeyIsTyped) {
  // Between double quotes each byte is the item as typed, control bytes
  // included; the quote and the bytes that are keys of their own are left out.
  start(true, true);
  std::string typed;
  for (int byte = 0; byte < 256; ++byte) {
    // Byte 3 is a break, 8 and 127 delete, 9 is Tab, 10 is skipped, 13 ends the line and 27 clears
    // it; a double quote would end the item early. The other 248 values are tried.
    if (byte == 3 || byte == 8 || byte == 9 || byte == 10 || byte == 13 || byte == 27 ||
        byte == 127 || byte == '"') {
      continue;
    }
    typed.push_back(static_cast<char>(byte));
    // substr gives a std::string of one byte, so byte 0 is passed on too; as a C string it would
    // end the text at once.
    terminal.typeBytes("\"" + typed.substr(typed.size() - 1) + "\"\r");
  }
  for (const char byte : typed) {
    EXPECT_EQ(console->promptForLine("Name"), std::string(1, byte)) << int{byte};
  }
}

TEST_F(LineInputTest, EachKeyPressIsShownInOneWriteBeforeTheNextWait) {
  for (const Streams s : allStreams) {
    start(s.outputRedirected, s.inputRedirected);
    terminal.typeBytes("abcdef\r");
    const int before = terminal.writesSent();
    console->promptForLine("Name");
    const auto& moments = terminal.readMoments();
    // Six letters and Enter make seven reads. Each moment holds the count of writes sent by the
    // time of that read, so the difference between two neighbours is what one key caused.
    ASSERT_EQ(moments.size(), 7u) << describe(s);
    // The prompt and the shown cursor go out together before the first key.
    EXPECT_EQ(moments[0].writesSent - before, 1) << describe(s);
    // With both streams redirected there is no screen to echo on, and the keys cause no write
    // until the line is accepted.
    const bool echo = !(s.outputRedirected && s.inputRedirected);
    for (std::size_t i = 1; i < moments.size(); ++i) {
      EXPECT_EQ(moments[i].writesSent - moments[i - 1].writesSent, echo ? 1 : 0)
          << describe(s) << ", key " << i;
    }
  }
}

TEST_F(LineInputTest, ARedrawOfManyCellsIsStillOneWrite) {
  start(false, false);
  // Home, Ins, then X, which moves the whole line one cell on.
  play(terminal, {"abcdef", KeyCode::home, KeyCode::insert, "X\r"});
  const int before = terminal.writesSent();
  EXPECT_EQ(console->promptForLine("Name"), "Xabcdef");
  // Writes made before each read: the prompt, each byte, the cursor's move
  // for Home, nothing for Ins, the whole redraw for X.
  const std::vector<int> expected = {1, 1, 1, 1, 1, 1, 1, 1, 0, 1};
  const auto& moments = terminal.readMoments();
  // Ten reads: six letters, Home, Ins, X and Enter. What Enter itself writes is not counted, as no
  // read follows it.
  ASSERT_EQ(moments.size(), expected.size());
  int previous = before;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(moments[i].writesSent - previous, expected[i]) << "read " << i;
    previous = moments[i].writesSent;
  }
}

TEST_F(LineInputTest, TheCursorIsShownOnlyWhileTheEditorWaits) {
  for (const Streams s : allStreams) {
    start(s.outputRedirected, s.inputRedirected);
    EXPECT_FALSE(terminal.cursorVisible()) << describe(s);
    // The line these bytes give is not checked; they only make the editor wait several times.
    terminal.typeBytes("ab\x1b[Dc\r");
    console->promptForLine("Name");
    const bool echo = !(s.outputRedirected && s.inputRedirected);
    for (const auto& moment : terminal.readMoments()) {
      EXPECT_EQ(moment.cursorVisible, echo) << describe(s);
    }
    EXPECT_FALSE(terminal.cursorVisible()) << describe(s);
  }
}

TEST_F(LineInputTest, TheCursorWaitsWhereTheNextKeyActs) {
  start(false, false);
  // The 17 a's fill the prompt's row up to column 80, and b is the first character on row 2.
  play(terminal, {std::string(17, 'a') + "b", KeyCode::left, KeyCode::left, "\r"});
  console->promptForLine(prompt61);
  struct Place {
    int row;
    int column;
  };
  // At each read: after the prompt and after each byte (the 17th fills the
  // row, so the cursor waits at the start of the next), then after each Left.
  std::vector<Place> expected;
  // Read 0 finds the cursor in column 64, and the read after the 16th a finds it in column 80.
  for (int i = 0; i < 17; ++i) expected.push_back({1, 64 + i});
  expected.push_back({2, 1});
  expected.push_back({2, 2});
  expected.push_back({2, 1});
  // The second Left crosses the edge back to the last a, on the row above. Together that is 21
  // places for 18 letters, two Lefts and Enter.
  expected.push_back({1, 80});
  const auto& moments = terminal.readMoments();
  ASSERT_EQ(moments.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(moments[i].cursorRow, expected[i].row) << "read " << i;
    EXPECT_EQ(moments[i].cursorColumn, expected[i].column) << "read " << i;
  }
}

}  // namespace
}  // namespace talliros
