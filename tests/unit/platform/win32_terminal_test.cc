// The Windows console, in a screen buffer of the test's own: the terminal
// contract suite, and the break key that the console hands over as key
// records. The test program runs with a console of its own
// (tests/wine/wine-run-console under Wine).

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/process.h"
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

INPUT_RECORD keyRecord(bool pressed, WORD virtualKey, wchar_t character, DWORD state = 0) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = pressed ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  record.Event.KeyEvent.uChar.UnicodeChar = character;
  record.Event.KeyEvent.dwControlKeyState = state;
  return record;
}

void typed(std::vector<INPUT_RECORD>& records, const std::string& text) {
  for (const char c : text) {
    const WORD key = c == '\r' ? VK_RETURN : static_cast<WORD>(c - 'a' + 'A');
    records.push_back(keyRecord(true, key, static_cast<wchar_t>(c)));
    records.push_back(keyRecord(false, key, static_cast<wchar_t>(c)));
  }
}

// Ctrl held while the key is pressed and let go, as the console host makes
// it in input mode 0.
void withCtrl(std::vector<INPUT_RECORD>& records, WORD virtualKey, wchar_t character) {
  records.push_back(keyRecord(true, VK_CONTROL, 0, LEFT_CTRL_PRESSED));
  records.push_back(keyRecord(true, virtualKey, character, LEFT_CTRL_PRESSED));
  records.push_back(keyRecord(false, virtualKey, character, LEFT_CTRL_PRESSED));
  records.push_back(keyRecord(false, VK_CONTROL, 0, 0));
}

// The step look takes a break key out of the console's input and makes it
// the break; the keys typed before and after it stay, in their order, for
// the line input, which reads them before the break (a break key left in
// the input would be read as a key of its own).
TEST(Win32StepLook, TakesTheBreakKeyOutOfTheInputAndLeavesTheOtherKeys) {
  struct Case {
    const char* what;
    WORD breakKey;  // 0: none typed
    wchar_t breakCharacter;
    std::string seen;
  };
  const Case cases[] = {
      {"Ctrl+C", 'C', 3, "a b c enter, the break"},
      {"Ctrl+Break", VK_CANCEL, 0, "a b c enter, the break"},
      {"no break key", 0, 0, "a b c enter, no break"},
  };
  const auto fixture = support::makeWin32TerminalFixture();
  for (const Case& c : cases) {
    const std::string seen =
        fixture->run({}, [&](Screen& screen, StandardStreams& streams, support::TerminalHands&) {
          screen.take(24);
          std::vector<INPUT_RECORD> records;
          typed(records, "ab");
          if (c.breakKey != 0) withCtrl(records, c.breakKey, c.breakCharacter);
          typed(records, "c\r");
          const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
          DWORD written = 0;
          WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written);
          streams.lookBetweenSteps();
          const bool broken = win32::breakPending();
          std::string keys;
          for (int read = 0; read < 6; ++read) {
            const KeyRead got = streams.readKey();
            if (got.status != InputStatus::arrived) {
              keys += "(no key) ";
              break;
            }
            if (got.key.code == KeyCode::enter) {
              keys += "enter";
              break;
            }
            keys += got.key.code == KeyCode::character
                        ? std::string(1, static_cast<char>(got.key.byte)) + " "
                        : "(other key) ";
          }
          return keys + (broken ? ", the break" : ", no break");
        });
    EXPECT_EQ(seen, c.seen) << c.what;
  }
}

}  // namespace
}  // namespace talliros
