// The console on Windows. The screen is written cell by cell with the
// console API, which every console host implements; no virtual-terminal
// sequences are sent. The calls it makes:
//
//   WriteConsoleOutputCharacterW    glyphs at cells, the cells' colours kept
//   FillConsoleOutputCharacterW     blanks over a row (clearing)
//   FillConsoleOutputAttribute      the row's colours (clearing)
//   ScrollConsoleScreenBufferW      the scroll window up one row
//   SetConsoleCursorPosition        the cursor
//   SetConsoleCursorInfo            the cursor shown or hidden
//   SetConsoleMode                  the input mode: 0, keys as events, Ctrl+C included
//   ReadConsoleInputW               key events
//   PeekConsoleInputW               a break key among them, between steps
//   WriteConsoleInputW              the others put back after it was taken out
//
// The output mode is never changed: nothing is written through it.

#include "platform/win32/terminal.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/cp437.h"
#include "platform/win32/keys.h"
#include "platform/win32/process.h"

namespace talliros {

namespace win32 {

// A redirected standard input is read by a thread of its own, one byte per
// request, so that a break can end the wait for a byte that may never come.
// The thread shares this with the terminal; the last one to let go frees it.
struct InputReader {
  explicit InputReader(HANDLE stream)
      : input(stream),
        requested(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
        delivered(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~InputReader() {
    if (requested != nullptr) CloseHandle(requested);
    if (delivered != nullptr) CloseHandle(delivered);
  }
  InputReader(const InputReader&) = delete;
  InputReader& operator=(const InputReader&) = delete;

  HANDLE input;
  HANDLE requested;  // auto-reset: read one byte
  HANDLE delivered;  // auto-reset: `byte` and `gotByte` hold the answer
  std::atomic<bool> stopping{false};
  unsigned char byte = 0;
  bool gotByte = false;
  // The terminal's side.
  bool threadStarted = false;
  bool outstanding = false;  // a byte was asked for and not yet taken
  bool ended = false;
};

}  // namespace win32

namespace {

constexpr DWORD bellFrequencyHz = 750;
constexpr DWORD bellDurationMs = 150;
constexpr int maxRepeats = 64;
// Some console hosts (Wine's among them) send no record when the window takes
// a new size: a key wait looks at the size this often.
constexpr DWORD sizeLookMs = 200;

// The console as the program found it; kept where a fault can reach it.
struct SavedConsole {
  std::atomic<bool> active{false};  // the input mode or the cursor was changed
  HANDLE keyboard = INVALID_HANDLE_VALUE;
  DWORD inputMode = 0;
  bool inputModeSaved = false;
  HANDLE screen = INVALID_HANDLE_VALUE;
  CONSOLE_CURSOR_INFO cursor{};
  bool cursorSaved = false;
};
SavedConsole saved;

void restoreSavedConsole() {
  if (!saved.active.exchange(false)) return;
  if (saved.inputModeSaved) SetConsoleMode(saved.keyboard, saved.inputMode);
  if (saved.cursorSaved) SetConsoleCursorInfo(saved.screen, &saved.cursor);
}

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

void writeAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written == 0) {
      return;  // failed writes are ignored
    }
    bytes.remove_prefix(written);
  }
}

// One byte of the stream; false at its end or when it fails. A read that
// delivers nothing is the end: a file's, and a pipe's under Wine, whose
// writer has gone (Windows itself says ERROR_BROKEN_PIPE).
bool readOneByte(HANDLE input, unsigned char& byte) {
  DWORD got = 0;
  return ReadFile(input, &byte, 1, &got, nullptr) && got == 1;
}

DWORD WINAPI readInputBytes(void* parameter) {
  const std::unique_ptr<std::shared_ptr<win32::InputReader>> owner(
      static_cast<std::shared_ptr<win32::InputReader>*>(parameter));
  win32::InputReader& reader = **owner;
  // After the end of the stream nothing more is asked for, and the thread
  // waits until it is let go or the process ends. It never ends on its own
  // while the program may be ending: under Wine a thread's own end at the
  // moment of the process's can kill the process instead of letting it exit
  // with its status.
  for (;;) {
    WaitForSingleObject(reader.requested, INFINITE);
    if (reader.stopping.load()) return 0;
    reader.gotByte = readOneByte(reader.input, reader.byte);
    SetEvent(reader.delivered);
  }
}

// Waits for the handle or for a break. The break event is reset before the
// flag is looked at, so a break that comes after the look still ends the wait.
enum class Woken { handle, breakPending, timedOut, failed };

Woken waitOrBreak(HANDLE handle, DWORD timeoutMs) {
  const HANDLE breakEvent = win32::breakEvent();
  for (;;) {
    if (breakEvent != nullptr) ResetEvent(breakEvent);
    if (win32::breakPending()) return Woken::breakPending;
    const HANDLE handles[] = {handle, breakEvent};
    const DWORD woke =
        WaitForMultipleObjects(breakEvent != nullptr ? 2 : 1, handles, FALSE, timeoutMs);
    if (woke == WAIT_OBJECT_0) return Woken::handle;
    if (woke == WAIT_OBJECT_0 + 1) continue;  // the flag says whether it still stands
    return woke == WAIT_TIMEOUT ? Woken::timedOut : Woken::failed;
  }
}

}  // namespace

void win32::restoreConsoleFromFault() { restoreSavedConsole(); }

Win32Terminal::Win32Terminal()
    : standardOutput_(GetStdHandle(STD_OUTPUT_HANDLE)),
      input_(GetStdHandle(STD_INPUT_HANDLE)),
      outputRedirected_(!isConsole(standardOutput_)),
      inputRedirected_(!isConsole(input_)) {
  if (!outputRedirected_) {
    screen_ = standardOutput_;
  } else {
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE && isConsole(console)) {
      screen_ = console;
      ownsScreen_ = true;
    } else if (console != INVALID_HANDLE_VALUE) {
      CloseHandle(console);
    }
  }
  if (!inputRedirected_) {
    keyboard_ = input_;
  } else {
    reader_ = std::make_shared<win32::InputReader>(input_);
  }
  takeWindow();
}

Win32Terminal::~Win32Terminal() {
  giveBack();
  if (reader_ && reader_->threadStarted) {
    // A thread still in its read lets go when the read comes back.
    reader_->stopping.store(true);
    SetEvent(reader_->requested);
  }
  if (ownsScreen_) CloseHandle(screen_);
}

ScreenSize Win32Terminal::size() const {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!hasScreen() || !GetConsoleScreenBufferInfo(screen_, &info)) return {80, 25};
  return {info.srWindow.Right - info.srWindow.Left + 1,
          info.srWindow.Bottom - info.srWindow.Top + 1};
}

void Win32Terminal::takeWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!hasScreen() || !GetConsoleScreenBufferInfo(screen_, &info)) return;
  windowLeft_ = info.srWindow.Left;
  windowTop_ = info.srWindow.Top;
  width_ = info.srWindow.Right - info.srWindow.Left + 1;
  height_ = info.srWindow.Bottom - info.srWindow.Top + 1;
  attributes_ = info.wAttributes;  // the colours the program leaves as they are
}

COORD Win32Terminal::cell(int row, int column) const {
  return {static_cast<SHORT>(windowLeft_ + column - 1), static_cast<SHORT>(windowTop_ + row - 1)};
}

void Win32Terminal::take(int windowBottom) {
  if (!hasScreen() || saved.active.load()) return;
  takeWindow();
  windowBottom_ = std::max(1, windowBottom);
  saved.screen = screen_;
  saved.cursorSaved = GetConsoleCursorInfo(screen_, &saved.cursor) != 0;
  saved.keyboard = keyboard_;
  saved.inputModeSaved =
      keyboard_ != INVALID_HANDLE_VALUE && GetConsoleMode(keyboard_, &saved.inputMode) != 0;
  saved.active.store(true);
  if (saved.inputModeSaved) {
    SetConsoleMode(keyboard_, 0);
    // The console host starts delivering key records after a first wait.
    WaitForSingleObject(keyboard_, 0);
  }
  showCursor(false);
}

void Win32Terminal::setScrollWindow(int windowBottom) {
  if (!hasScreen()) return;
  writeGlyphRun();
  takeWindow();
  windowBottom_ = std::max(1, windowBottom);
}

void Win32Terminal::giveBack() {
  if (!saved.active.load()) return;
  flush();
  restoreSavedConsole();
}

void Win32Terminal::clear() {
  if (!hasScreen()) return;
  glyphRun_.clear();
  const int height = size().height;
  for (int row = 1; row <= height; ++row) {
    DWORD done = 0;
    FillConsoleOutputCharacterW(screen_, L' ', static_cast<DWORD>(width_), cell(row, 1), &done);
    FillConsoleOutputAttribute(screen_, attributes_, static_cast<DWORD>(width_), cell(row, 1),
                               &done);
  }
  place(1, 1);
}

void Win32Terminal::place(int row, int column) {
  if (!hasScreen()) return;
  cursorRow_ = row;
  cursorColumn_ = column;
  cursorMoved_ = true;
}

void Win32Terminal::put(unsigned char byte) {
  if (!hasScreen()) return;
  const bool continuesRun =
      runRow_ == cursorRow_ && runColumn_ + static_cast<int>(glyphRun_.size()) == cursorColumn_;
  if (!glyphRun_.empty() && !continuesRun) writeGlyphRun();
  if (glyphRun_.empty()) {
    runRow_ = cursorRow_;
    runColumn_ = cursorColumn_;
  }
  glyphRun_ += byte == 0 ? L' ' : static_cast<wchar_t>(cp437ToUtf16(byte));
  place(cursorRow_, cursorColumn_ + 1);
}

void Win32Terminal::writeGlyphRun() {
  if (glyphRun_.empty()) return;
  DWORD written = 0;
  WriteConsoleOutputCharacterW(screen_, glyphRun_.data(), static_cast<DWORD>(glyphRun_.size()),
                               cell(runRow_, runColumn_), &written);
  glyphRun_.clear();
}

void Win32Terminal::placeCursor() {
  if (!cursorMoved_) return;
  // After the last column the cursor waits there for the model's next move.
  SetConsoleCursorPosition(screen_, cell(cursorRow_, std::min(cursorColumn_, width_)));
  cursorMoved_ = false;
}

void Win32Terminal::scrollUp() {
  if (!hasScreen()) return;
  writeGlyphRun();
  const SHORT left = windowLeft_;
  const auto right = static_cast<SHORT>(windowLeft_ + width_ - 1);
  const auto bottom = static_cast<SHORT>(windowTop_ + windowBottom_ - 1);
  CHAR_INFO blank{};
  blank.Char.UnicodeChar = L' ';
  blank.Attributes = attributes_;
  if (windowBottom_ < 2) {
    DWORD done = 0;
    FillConsoleOutputCharacterW(screen_, L' ', static_cast<DWORD>(width_), cell(1, 1), &done);
    FillConsoleOutputAttribute(screen_, attributes_, static_cast<DWORD>(width_), cell(1, 1), &done);
    return;
  }
  // Rows 2 to the window's foot move to row 1; the clip keeps everything
  // outside the window as it is, and the foot row is left blank. Some hosts
  // refuse a destination above the window, so the source starts inside it.
  const SMALL_RECT source{left, static_cast<SHORT>(windowTop_ + 1), right, bottom};
  const SMALL_RECT clip{left, windowTop_, right, bottom};
  ScrollConsoleScreenBufferW(screen_, &source, &clip, cell(1, 1), &blank);
}

void Win32Terminal::showCursor(bool visible) {
  if (!hasScreen()) return;
  writeGlyphRun();
  placeCursor();
  CONSOLE_CURSOR_INFO info{};
  if (saved.cursorSaved) {
    info = saved.cursor;
  } else if (!GetConsoleCursorInfo(screen_, &info)) {
    info.dwSize = 25;
  }
  info.bVisible = visible ? TRUE : FALSE;
  SetConsoleCursorInfo(screen_, &info);
}

void Win32Terminal::writeOutput(std::string_view bytes) { writeAll(standardOutput_, bytes); }

// The console's own beep: some hosts drop a written byte 7.
void Win32Terminal::ringBell() {
  if (!hasScreen()) return;
  flush();
  Beep(bellFrequencyHz, bellDurationMs);
}

bool Win32Terminal::flush() {
  if (!hasScreen()) return true;
  writeGlyphRun();
  placeCursor();
  return true;
}

KeyRead Win32Terminal::readKey() {
  if (keyboard_ == INVALID_HANDLE_VALUE) return {InputStatus::ended, {}};
  if (repeatsLeft_ > 0) {
    --repeatsLeft_;
    return {InputStatus::arrived, repeatedKey_};
  }
  for (;;) {
    if (win32::consoleClosing()) return {InputStatus::ended, {}};
    if (windowResized()) return {InputStatus::screenChanged, {}};
    switch (waitOrBreak(keyboard_, sizeLookMs)) {
      case Woken::handle: break;
      case Woken::breakPending:
        // The control handler runs on a thread of its own: keys typed before
        // the break key may still wait in the input, and go to the line first.
        if (const auto key = waitingKey()) return {InputStatus::arrived, *key};
        return {InputStatus::interrupted, {}};
      case Woken::timedOut: continue;  // only the look at the size was due
      case Woken::failed: return {InputStatus::ended, {}};
    }
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(keyboard_, &waiting)) return {InputStatus::ended, {}};
    if (waiting == 0) {
      Sleep(1);  // signalled with nothing in it: look again without spinning
      continue;
    }
    INPUT_RECORD record{};
    DWORD read = 0;
    if (!ReadConsoleInputW(keyboard_, &record, 1, &read) || read == 0) {
      return {InputStatus::ended, {}};
    }
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) return {InputStatus::screenChanged, {}};
    if (const auto key = keyOf(record)) return {InputStatus::arrived, *key};
  }
}

namespace {

bool isBreakRecord(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT) return false;
  const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
  return belongsToBreakKey({event.bKeyDown != 0, event.wVirtualKeyCode,
                            static_cast<char16_t>(event.uChar.UnicodeChar), event.dwControlKeyState,
                            false});
}

}  // namespace

StepLook Win32Terminal::lookBetweenSteps() {
  takeBreakFromInput();
  return {};
}

// In input mode 0 the console hands Ctrl+C over as key records, not as a
// control event, and nothing else reads the keyboard between the line
// input's waits. The console has no call that takes one record out of the
// middle of its input: when a break key waits there, every record waiting
// is read and those of no break key are written back, in their order. A
// key pressed in the moment between the two comes before them.
void Win32Terminal::takeBreakFromInput() {
  if (keyboard_ == INVALID_HANDLE_VALUE) return;
  DWORD waiting = 0;
  if (!GetNumberOfConsoleInputEvents(keyboard_, &waiting) || waiting == 0) return;
  std::vector<INPUT_RECORD> records(waiting);
  DWORD got = 0;
  if (!PeekConsoleInputW(keyboard_, records.data(), waiting, &got)) return;
  records.resize(got);
  if (std::none_of(records.begin(), records.end(), isBreakRecord)) {
    return;
  }
  if (!ReadConsoleInputW(keyboard_, records.data(), got, &got)) return;
  records.resize(got);
  const auto kept = std::remove_if(records.begin(), records.end(), isBreakRecord);
  const bool taken = kept != records.end();
  records.erase(kept, records.end());
  DWORD written = 0;
  if (!records.empty()) {
    WriteConsoleInputW(keyboard_, records.data(), static_cast<DWORD>(records.size()), &written);
  }
  if (taken) win32::requestBreak();
}

bool Win32Terminal::windowResized() const {
  if (!saved.active.load()) return false;
  const ScreenSize now = size();
  return now.width != width_ || now.height != height_;
}

std::optional<Key> Win32Terminal::keyOf(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT) return std::nullopt;  // mouse, focus, window size
  const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
  const auto key = decodeKeyEvent(
      {event.bKeyDown != 0, event.wVirtualKeyCode, static_cast<char16_t>(event.uChar.UnicodeChar),
       event.dwControlKeyState, layoutMarksDead(event.wVirtualKeyCode)});
  if (key && event.wRepeatCount > 1) {
    repeatedKey_ = *key;
    repeatsLeft_ = std::min(event.wRepeatCount - 1, maxRepeats);
  }
  return key;
}

std::optional<Key> Win32Terminal::waitingKey() {
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(keyboard_, &waiting) || waiting == 0) return std::nullopt;
    INPUT_RECORD record{};
    DWORD read = 0;
    if (!ReadConsoleInputW(keyboard_, &record, 1, &read) || read == 0) return std::nullopt;
    if (const auto key = keyOf(record)) return key;
  }
}

ByteRead Win32Terminal::readInputByte() {
  if (!reader_ || reader_->ended) return {InputStatus::ended, 0};
  win32::InputReader& reader = *reader_;
  if (!reader.threadStarted) {
    auto* share = new std::shared_ptr<win32::InputReader>(reader_);
    const HANDLE thread = CreateThread(nullptr, 0, readInputBytes, share, 0, nullptr);
    if (thread == nullptr) {
      delete share;
      // Without a thread the read cannot be broken off, but it still reads.
      unsigned char byte = 0;
      if (readOneByte(input_, byte)) return {InputStatus::arrived, byte};
      reader.ended = true;
      return {InputStatus::ended, 0};
    }
    CloseHandle(thread);
    reader.threadStarted = true;
  }
  if (!reader.outstanding) {
    reader.outstanding = true;
    SetEvent(reader.requested);
  }
  switch (waitOrBreak(reader.delivered, INFINITE)) {
    case Woken::handle: break;
    case Woken::breakPending: return {InputStatus::interrupted, 0};  // the byte stays asked for
    case Woken::timedOut:
    case Woken::failed: return {InputStatus::ended, 0};
  }
  reader.outstanding = false;
  if (!reader.gotByte) {
    reader.ended = true;
    return {InputStatus::ended, 0};
  }
  return {InputStatus::arrived, reader.byte};
}

void Win32Terminal::discardTypedKeys() {
  repeatsLeft_ = 0;
  if (keyboard_ != INVALID_HANDLE_VALUE) FlushConsoleInputBuffer(keyboard_);
}

void Win32Terminal::pause(int milliseconds) {
  Sleep(static_cast<DWORD>(std::max(0, milliseconds)));
}

}  // namespace talliros
