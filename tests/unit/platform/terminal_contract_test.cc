// What every terminal behind the seam must do, run against each system's
// fixture builder: the in-memory fake here, the POSIX terminal on a
// pseudo-terminal and the Windows console in their own test files. What
// reaches the screen and standard output and in which order, what the
// reads answer, which typed keys are dropped, and the console given back.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "support/fake_terminal.h"
#include "support/terminal_fixture.h"

namespace talliros::support {
namespace {

// Turns what a terminal does into strings and screen rows that a test can compare with plain
// expected text. A test gives the fixture's run a set-up and a lambda of steps, and the lambda
// works a screen, the standard streams and the hands that type, break or resize. What the steps
// read while the terminal is in use comes back as run's string, spelled by the describe overloads.
// What is left afterwards is asked of the fixture, so row, cursor and the other queries belong
// after run. The fake's fixture at the end builds a new terminal for each run, so nothing carries
// over into the next one.
std::string statusName(InputStatus status) {
  switch (status) {
    case InputStatus::arrived: return "arrived";
    case InputStatus::timedOut: return "timedOut";
    case InputStatus::ended: return "ended";
    case InputStatus::interrupted: return "interrupted";
    case InputStatus::screenChanged: return "screenChanged";
  }
  // Reached only by a value outside the listed ones; with no default case, a compiler that checks
  // switches can still report a status added later.
  return "?";
}

std::string describe(const KeyRead& read) {
  std::string text = statusName(read.status);
  // The key is looked at only for an arrived read; any other status is told by its name alone.
  if (read.status != InputStatus::arrived) return text;
  if (read.key.code == KeyCode::character) return text + " " + static_cast<char>(read.key.byte);
  return text + (read.key.code == KeyCode::enter ? " enter" : " other key");
}

std::string describe(const ByteRead& read) {
  std::string text = statusName(read.status);
  // The byte is told as a number, so a line feed reads "arrived 10" and stays visible in a failure
  // message.
  if (read.status == InputStatus::arrived) text += " " + std::to_string(read.value);
  return text;
}

void putText(Screen& screen, int row, int column, std::string_view text) {
  screen.place(row, column);
  // Where char is signed, a byte such as 0xdb would be negative; the cast keeps it in 0 to 255.
  for (const char c : text) screen.put(static_cast<unsigned char>(c));
}

constexpr int windowBottom = 24;  // of an 80 x 25 screen

TEST_P(TerminalContract, GlyphsLandAtTheCursorEachByteOneCell) {
  // Control bytes and bytes from 127 up are glyphs too: an ESC must not act.
  const std::string bytes = "A\x01\x1b[2J\x7f\xdb~";
  fixture->run({}, [&](Screen& screen, StandardStreams&, TerminalHands&) {
    screen.take(windowBottom);
    screen.clear();
    putText(screen, 1, 1, "blanked by the clear");
    screen.clear();
    // Shorter than the text it follows, so anything the second clear failed to blank would still
    // show behind it on row 1.
    putText(screen, 1, 1, "top");
    putText(screen, 3, 78, "end");  // the last column is a cell like any other
    putText(screen, 4, 5, bytes);
    putText(screen, 5, 1, "xy");
    putText(screen, 5, 1, "z");  // the later glyph is the one shown
    // Row 2 is written last although it is not the lowest row: the cursor must end behind these
    // six glyphs, at row 2, column 7, not below the output.
    putText(screen, 2, 1, "second");
    screen.flush();
    return std::string();
  });
  EXPECT_EQ(fixture->row(1), "top");
  EXPECT_EQ(fixture->row(2), "second");
  EXPECT_EQ(fixture->row(3), std::string(77, ' ') + "end");
  EXPECT_EQ(fixture->row(4), "    " + bytes);
  EXPECT_EQ(fixture->row(5), "zy");
  EXPECT_EQ(fixture->row(6), "");
  const ScreenCursor cursor = fixture->cursor();
  EXPECT_EQ(cursor.row, 2);
  EXPECT_EQ(cursor.column, 7);
}

TEST_P(TerminalContract, TheWindowScrollsUpAndTheRowBelowItStays) {
  fixture->run({}, [](Screen& screen, StandardStreams&, TerminalHands&) {
    screen.take(windowBottom);
    screen.clear();
    for (int row = 1; row <= windowBottom; ++row) putText(screen, row, 1, std::to_string(row));
    // Row 25 lies below the window given to take, so the two scrolls must leave it alone.
    putText(screen, 25, 1, "foot");
    screen.scrollUp();
    screen.scrollUp();
    putText(screen, windowBottom, 1, "new");
    screen.flush();
    return std::string();
  });
  EXPECT_EQ(fixture->row(1), "3");
  // Two scrolls move each row up by two: row 1 shows what row 3 held, "24" goes from row 24 to row
  // 22, and rows 23 and 24 come in blank before "new" is put on the last.
  EXPECT_EQ(fixture->row(windowBottom - 2), "24");
  EXPECT_EQ(fixture->row(windowBottom - 1), "");
  EXPECT_EQ(fixture->row(windowBottom), "new");
  EXPECT_EQ(fixture->row(25), "foot");
}

// Bytes for standard output reach it as they are, in their order, beside
// what the screen shows; the screen's bell is heard there and adds nothing
// to standard output.
TEST_P(TerminalContract, OutputBytesReachStandardOutputAsTheyAreAndTheBellIsTheScreens) {
  TerminalSetUp setUp;
  setUp.outputRedirected = true;
  fixture->run(setUp, [](Screen& screen, StandardStreams& streams, TerminalHands&) {
    screen.take(windowBottom);
    screen.clear();
    putText(screen, 1, 1, "screen");
    streams.writeOutput("out\r\n");
    screen.ringBell();
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    // The bell byte here is output data and must not count as a ring of the screen's bell.
    streams.writeOutput(std::string("put\a\x01\0\xff", 7));
    putText(screen, 2, 1, "more");
    screen.flush();
    return std::string();
  });
  EXPECT_EQ(fixture->row(1), "screen");
  EXPECT_EQ(fixture->row(2), "more");
  EXPECT_EQ(fixture->row(3), "");
  // Five bytes of the first write and seven of the second, with nothing from the screen between
  // them.
  EXPECT_EQ(fixture->output(), std::string("out\r\nput\a\x01\0\xff", 12));
  // A fixture that cannot tell how often the bell rang returns no count, and the check is then
  // passed over.
  if (const std::optional<int> bells = fixture->bellsHeard()) {
    EXPECT_EQ(*bells, 1);
  }
}

TEST_P(TerminalContract, ReadsAnswerArrivedEndedOrInterrupted) {
  struct Case {
    const char* what;
    TerminalSetUp setUp;
    TerminalSteps steps;
    std::string seen;
  };
  const auto keys = [](Screen& screen, StandardStreams& streams, TerminalHands& hands) {
    screen.take(windowBottom);
    hands.typeKeys("a\r");
    std::string seen = describe(streams.readKey());
    seen += ", " + describe(streams.readKey());
    // Nothing else came of the keys before: the next key is the next typed.
    hands.typeKeys("b");
    return seen + ", " + describe(streams.readKey());
  };
  const auto keyBreak = [](Screen& screen, StandardStreams& streams, TerminalHands& hands) {
    screen.take(windowBottom);
    hands.pressBreak();
    return describe(streams.readKey());
  };
  const auto bytes = [](Screen& screen, StandardStreams& streams, TerminalHands&) {
    screen.take(windowBottom);
    std::string seen = describe(streams.readInputByte());
    seen += ", " + describe(streams.readInputByte());
    return seen + ", " + describe(streams.readInputByte());
  };
  const auto byteBreak = [](Screen& screen, StandardStreams& streams, TerminalHands& hands) {
    screen.take(windowBottom);
    hands.pressBreak();
    return describe(streams.readInputByte());
  };
  TerminalSetUp redirected;
  redirected.inputRedirected = true;
  redirected.input = "x\n";
  // Copied after the fields above are set, so it is a redirected input too and differs only in its
  // bytes and in not ending.
  TerminalSetUp openInput = redirected;
  openInput.input = "";
  openInput.inputEnds = false;
  const Case cases[] = {
      {"keys", {}, keys, "arrived a, arrived enter, arrived b"},
      {"a break on the keyboard", {}, keyBreak, "interrupted"},
      {"a redirected input", redirected, bytes, "arrived 120, arrived 10, ended"},
      {"a break while a redirected input waits", openInput, byteBreak, "interrupted"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixture->run(c.setUp, c.steps), c.seen) << c.what;
  }
}

TEST_P(TerminalContract, DiscardingDropsTheKeysTypedSoFarButNoRedirectedByte) {
  EXPECT_EQ(fixture->run({},
                         [](Screen& screen, StandardStreams& streams, TerminalHands& hands) {
                           screen.take(windowBottom);
                           hands.typeKeys("ab");
                           streams.discardTypedKeys();
                           hands.typeKeys("c");
                           std::string seen = describe(streams.readKey());
                           // Typed after the discard and after a read, this key shows that the
                           // discard acts once and does not go on swallowing later keys.
                           hands.typeKeys("d");
                           return seen + ", " + describe(streams.readKey());
                         }),
            "arrived c, arrived d");
  TerminalSetUp redirected;
  redirected.inputRedirected = true;
  redirected.input = "xy";
  EXPECT_EQ(fixture->run(redirected,
                         [](Screen& screen, StandardStreams& streams, TerminalHands&) {
                           screen.take(windowBottom);
                           streams.discardTypedKeys();
                           // The first byte, x, must still be there: 120.
                           return describe(streams.readInputByte());
                         }),
            "arrived 120");
}

// The console is given back as it was found, with the cursor shown where
// the last output left it; a second restore changes nothing.
TEST_P(TerminalContract, RestoreGivesTheConsoleBackWithTheCursorWhereOutputLeftIt) {
  for (const bool secondRestore : {false, true}) {
    fixture->run({}, [&](Screen& screen, StandardStreams&, TerminalHands&) {
      screen.take(windowBottom);
      screen.clear();
      screen.showCursor(true);
      // The cursor is hidden when the console is given back, so finding it visible afterwards is
      // the work of giveBack.
      screen.showCursor(false);
      putText(screen, 3, 4, "end");
      // No flush comes before this, yet row 3 is expected to hold the text: giving back must also
      // bring out what was put but not yet shown.
      screen.giveBack();
      if (secondRestore) screen.giveBack();
      return std::string();
    });
    EXPECT_TRUE(fixture->modesAsFound()) << secondRestore;
    const ScreenCursor cursor = fixture->cursor();
    EXPECT_TRUE(cursor.visible) << secondRestore;
    EXPECT_EQ(cursor.row, 3) << secondRestore;
    EXPECT_EQ(cursor.column, 7) << secondRestore;
    EXPECT_EQ(fixture->row(3), "   end") << secondRestore;
  }
}

TEST_P(TerminalContract, ANewWindowSizeEndsAKeyWaitAndIsToldAfterIt) {
  // One size smaller and one larger than 80 x 25, in both directions.
  for (const ScreenSize size : {ScreenSize{60, 20}, ScreenSize{100, 30}}) {
    EXPECT_EQ(fixture->run({},
                           [size](Screen& screen, StandardStreams& streams, TerminalHands& hands) {
                             screen.take(windowBottom);
                             hands.resizeWindow(size.width, size.height);
                             // The read comes before the size is asked for; the new size is
                             // expected once the wait has ended with screenChanged.
                             const KeyRead got = streams.readKey();
                             const ScreenSize now = screen.size();
                             return describe(got) + " " + std::to_string(now.width) + "x" +
                                    std::to_string(now.height);
                           }),
              "screenChanged " + std::to_string(size.width) + "x" + std::to_string(size.height));
  }
}

// The fake, as the console's tests use it.
class FakeTerminalFixture final : public TerminalFixture, public TerminalHands {
 public:
  std::string run(const TerminalSetUp& setUp, const TerminalSteps& steps) override {
    terminal_ = std::make_unique<FakeTerminal>();
    terminal_->setOutputRedirected(setUp.outputRedirected);
    terminal_->setInputRedirected(setUp.inputRedirected);
    if (setUp.inputRedirected) {
      // Redirected bytes go in through the same call as typed keys, and before the steps start, so
      // they are waiting at the first read.
      terminal_->typeBytes(setUp.input);
      // An input that never ends holds only a break for the fake to give.
      if (!setUp.inputEnds) terminal_->queueInterrupt();
    }
    // One fake serves as both the screen and the standard streams, so what the steps do to either
    // is seen in the same object.
    std::string seen = steps(*terminal_, *terminal_, *this);
    // Steps that do not give the console back themselves rely on this for modesAsFound; after
    // steps that do, it is one more restore, which must change nothing. The terminal itself is
    // kept for the queries that follow.
    terminal_->giveBack();
    return seen;
  }
  void typeKeys(std::string_view bytes) override { terminal_->typeBytes(bytes); }
  void pressBreak() override {
    // A break is queued only when no key is left waiting. For an input that does not end, run has
    // already queued one.
    if (terminal_->keysLeft() == 0) terminal_->queueInterrupt();
  }
  void resizeWindow(int width, int height) override { terminal_->queueResize(width, height); }

  std::string row(int row) override { return terminal_->rowTrimmed(row); }
  ScreenCursor cursor() override {
    return {terminal_->cursorRow(), terminal_->cursorColumn(), terminal_->cursorVisible()};
  }
  std::string output() override { return terminal_->output(); }
  std::optional<int> bellsHeard() override { return terminal_->bellsRung(); }
  bool modesAsFound() override { return !terminal_->inProgramMode(); }

 private:
  std::unique_ptr<FakeTerminal> terminal_;
};

// The tests above run once for each maker registered like this. A terminal whose maker is
// registered in another source file gets them only if this file is linked into the same test
// program.
INSTANTIATE_TEST_SUITE_P(Fake, TerminalContract,
                         ::testing::Values(TerminalFixtureMaker{
                             "Fake", [] { return std::make_unique<FakeTerminalFixture>(); }}),
                         terminalFixtureName);

}  // namespace
}  // namespace talliros::support
