/*
 * Plays a test's steps against a real Windows console. Each run makes a fresh screen buffer
 * active, points the standard handles at it and the console's input, or at pipes for redirected
 * streams, and builds a Win32Terminal while they stand so. The steps get that terminal and the
 * fixture itself, which puts keys into the console's input and reads the buffer's cells back. The
 * handles are restored only once the terminal is gone. The run's buffer stays open until the next
 * run or the fixture's end, so its screen can still be read afterwards.
 */
#include "support/win32_terminal_fixture.h"

#include <windows.h>

#include <atomic>
#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "platform/break_monitor_stop.h"
#include "platform/cp437.h"
#include "platform/process.h"
#include "platform/win32/terminal.h"
#include "support/break_key.h"

namespace talliros::support {
namespace {

constexpr SHORT width = 80;
constexpr SHORT height = 25;

HANDLE openConsole(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

// Takes the handle by reference and leaves INVALID_HANDLE_VALUE in it, so closing the same
// variable twice does nothing the second time.
void closeHandle(HANDLE& handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
}

void writeAll(HANDLE handle, std::string_view bytes) {
  DWORD written = 0;
  if (!bytes.empty()) {
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }
}

// ReadFile fails on a pipe once it is empty and its last write handle is closed. A write end still
// open would keep this loop waiting.
std::string readToEnd(HANDLE handle) {
  std::string bytes;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    bytes.append(buffer, got);
  }
  return bytes;
}

// A key pressed and let go, as the console host delivers it.
void pressKey(HANDLE input, unsigned char byte) {
  INPUT_RECORD records[2]{};
  for (int i = 0; i < 2; ++i) {
    KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
    records[i].EventType = KEY_EVENT;
    key.bKeyDown = i == 0 ? TRUE : FALSE;
    key.wRepeatCount = 1;
    // For letters and digits the virtual-key code is the capital's ASCII code: 'a' (97) gives 65.
    // The character itself, with its case, travels in UnicodeChar.
    key.wVirtualKeyCode = byte == 13 ? VK_RETURN : static_cast<WORD>(std::toupper(byte));
    key.uChar.UnicodeChar = static_cast<wchar_t>(byte);
  }
  DWORD written = 0;
  WriteConsoleInputW(input, records, 2, &written);
}

class Win32TerminalFixture final : public TerminalFixture, public TerminalHands {
 public:
  // CONOUT$ opens the buffer active at that moment, so shown_ has to be opened here, before a run
  // makes another buffer active.
  Win32TerminalFixture() : keyboard_(openConsole(L"CONIN$")), shown_(openConsole(L"CONOUT$")) {}
  ~Win32TerminalFixture() override {
    closeHandle(screen_);
    closeHandle(keyboard_);
    closeHandle(shown_);
  }
  Win32TerminalFixture(const Win32TerminalFixture&) = delete;
  Win32TerminalFixture& operator=(const Win32TerminalFixture&) = delete;

  std::string run(const TerminalSetUp& setUp, const TerminalSteps& steps) override {
    closeHandle(screen_);
    screen_ =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    SetConsoleScreenBufferSize(screen_, {width, height});
    // Both corners belong to the window, so 0 to 79 and 0 to 24 make 80 x 25.
    const SMALL_RECT window{0, 0, width - 1, height - 1};
    SetConsoleWindowInfo(screen_, TRUE, &window);
    // A redirected output finds its screen as CONOUT$, the active buffer.
    SetConsoleActiveScreenBuffer(screen_);
    // Keys left unread by an earlier run would otherwise be taken as this run's typing.
    FlushConsoleInputBuffer(keyboard_);
    // The input mode and the cursor's shape are noted before the terminal exists, for the
    // comparison at the end.
    DWORD modeFound = 0;
    GetConsoleMode(keyboard_, &modeFound);
    CONSOLE_CURSOR_INFO cursorFound{};
    GetConsoleCursorInfo(screen_, &cursorFound);

    HANDLE outputRead = INVALID_HANDLE_VALUE;
    HANDLE outputWrite = screen_;
    // Nothing reads this pipe until the steps are over, so a run's output has to fit its buffer,
    // asked for as 65536 bytes; a longer one would leave the writer waiting.
    if (setUp.outputRedirected) CreatePipe(&outputRead, &outputWrite, nullptr, 1 << 16);
    HANDLE inputRead = keyboard_;
    HANDLE inputWrite = INVALID_HANDLE_VALUE;
    if (setUp.inputRedirected) {
      CreatePipe(&inputRead, &inputWrite, nullptr, 1 << 16);
      writeAll(inputWrite, setUp.input);
      // With the write end closed, the reader meets the end of the input after the last byte; left
      // open, it waits for more.
      if (setUp.inputEnds) closeHandle(inputWrite);
    }
    const HANDLE previousInput = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE previousOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    SetStdHandle(STD_INPUT_HANDLE, inputRead);
    SetStdHandle(STD_OUTPUT_HANDLE, outputWrite);
    std::atomic<bool> breakFlag{false};
    // The monitor is given the address of a local variable, so it has to be stopped before this
    // method returns.
    startBreakMonitor(&breakFlag);
    std::string seen;
    {
      // The block ends the terminal's life before the handles and the active buffer are put back
      // and the modes are read again.
      Win32Terminal terminal;
      seen = steps(terminal, terminal, *this);
    }
    stopBreakMonitor();
    SetStdHandle(STD_INPUT_HANDLE, previousInput);
    SetStdHandle(STD_OUTPUT_HANDLE, previousOutput);
    SetConsoleActiveScreenBuffer(shown_);

    // An input that never ended lets its reader go when it ends now.
    closeHandle(inputWrite);
    // Without redirection inputRead is keyboard_ itself, which later runs still need.
    if (setUp.inputRedirected) closeHandle(inputRead);
    output_.clear();
    if (setUp.outputRedirected) {
      // The pipe's own write end goes first, or readToEnd would never see the end.
      closeHandle(outputWrite);
      output_ = readToEnd(outputRead);
      closeHandle(outputRead);
    }
    DWORD modeAfter = 0;
    GetConsoleMode(keyboard_, &modeAfter);
    CONSOLE_CURSOR_INFO cursorAfter{};
    GetConsoleCursorInfo(screen_, &cursorAfter);
    modesAsFound_ = modeAfter == modeFound && cursorAfter.dwSize == cursorFound.dwSize &&
                    cursorAfter.bVisible == cursorFound.bVisible;
    return seen;
  }

  void typeKeys(std::string_view bytes) override {
    for (const char c : bytes) pressKey(keyboard_, static_cast<unsigned char>(c));
  }
  void pressBreak() override { pressBreakKey(); }
  // The window first made as small as can be, so that the buffer may shrink
  // under it, then the buffer and the window at the new size.
  void resizeWindow(int width, int height) override {
    const SMALL_RECT smallest{0, 0, 0, 0};
    SetConsoleWindowInfo(screen_, TRUE, &smallest);
    SetConsoleScreenBufferSize(screen_, {static_cast<SHORT>(width), static_cast<SHORT>(height)});
    const SMALL_RECT window{0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
    SetConsoleWindowInfo(screen_, TRUE, &window);
  }

  std::string row(int row) override {
    std::vector<wchar_t> cells(width);
    DWORD got = 0;
    ReadConsoleOutputCharacterW(screen_, cells.data(), width, {0, static_cast<SHORT>(row - 1)},
                                &got);
    std::string text;
    for (DWORD i = 0; i < got; ++i) {
      // A cell whose character has no code page 437 byte is read as '?'.
      text += static_cast<char>(utf16ToCp437(static_cast<char16_t>(cells[i])).value_or('?'));
    }
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  ScreenCursor cursor() override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(screen_, &info);
    CONSOLE_CURSOR_INFO shape{};
    GetConsoleCursorInfo(screen_, &shape);
    // The console counts from 0 within the buffer, the tests from 1 within the window: buffer row
    // 5 in a window whose top is row 2 gives 4.
    return {info.dwCursorPosition.Y - info.srWindow.Top + 1,
            info.dwCursorPosition.X - info.srWindow.Left + 1, shape.bVisible != FALSE};
  }
  std::string output() override { return output_; }
  // The console's beep is heard by a user; nothing here can listen.
  std::optional<int> bellsHeard() override { return std::nullopt; }
  bool modesAsFound() override { return modesAsFound_; }

 private:
  HANDLE keyboard_;
  HANDLE shown_;  // the buffer the console showed before
  HANDLE screen_ = INVALID_HANDLE_VALUE;
  std::string output_;
  bool modesAsFound_ = false;
};

bool hasConsole() {
  HANDLE input = openConsole(L"CONIN$");
  DWORD mode = 0;
  // Opening CONIN$ fails without a console, and GetConsoleMode succeeds only on a console handle.
  const bool found = input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode) != 0;
  closeHandle(input);
  return found;
}

}  // namespace

std::unique_ptr<TerminalFixture> makeWin32TerminalFixture() {
  // EXPECT_TRUE marks the test as failed but does not stop it: the fixture is returned all the
  // same.
  EXPECT_TRUE(hasConsole()) << "the test program was started without a console";
  return std::make_unique<Win32TerminalFixture>();
}

}  // namespace talliros::support
