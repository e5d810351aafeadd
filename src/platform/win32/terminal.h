#pragma once
// The Windows console, driven with the console API alone: cells written
// with their code page 437 glyphs, the scroll window moved by the console,
// keys read as key events. Redirected standard streams carry bytes as they are.

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "platform/standard_streams.h"

namespace talliros {

namespace win32 {
struct InputReader;
}

class Win32Terminal final : public Screen, public StandardStreams {
 public:
  // Looks at the standard streams and finds the screen: standard output when
  // it is a console, otherwise the process's console (CONOUT$), otherwise none.
  Win32Terminal();
  ~Win32Terminal() override;
  Win32Terminal(const Win32Terminal&) = delete;
  Win32Terminal& operator=(const Win32Terminal&) = delete;

  // A screen exists when the process has a console; without one the screen
  // operations do nothing.
  bool hasScreen() const { return screen_ != INVALID_HANDLE_VALUE; }

  bool outputRedirected() const override { return outputRedirected_; }
  bool inputRedirected() const override { return inputRedirected_; }
  KeyRead readKey() override;
  ByteRead readInputByte() override;
  // Takes a break key out of the console's input. A new size is seen in a
  // key wait, which hands it up at once; a closing console still shows the
  // key wait's words, which go with it.
  StepLook lookBetweenSteps() override;
  void discardTypedKeys() override;
  void writeOutput(std::string_view bytes) override;
  void pause(int milliseconds) override;

  ScreenSize size() const override;
  void take(int windowBottom) override;
  void setScrollWindow(int windowBottom) override;
  void giveBack() override;
  void clear() override;
  void place(int row, int column) override;
  void put(unsigned char byte) override;
  void scrollUp() override;
  void showCursor(bool shown) override;
  void ringBell() override;
  void markEndOfOutput(int, int) override {}  // nothing stops the program here
  bool flush() override;
  // A console window is never someone else's: nothing is ever held.
  bool showHeld() override { return true; }

 private:
  // The window where it stands now, and its colours; row 1 is its top row.
  void takeWindow();
  COORD cell(int row, int column) const;
  void writeGlyphRun();
  void placeCursor();
  // The key an input record stands for, noting a key's repeats.
  std::optional<Key> keyOf(const INPUT_RECORD& record);
  // The key of the next record already waiting in the console input, passing
  // over records that are no key; nothing when none waits.
  std::optional<Key> waitingKey();
  // A break key among the records waiting in the console's input becomes
  // the pending break; its records are taken out, the others stay.
  void takeBreakFromInput();
  // The window's size is not the one the program laid the screen out for.
  bool windowResized() const;

  HANDLE standardOutput_;
  HANDLE input_;
  bool outputRedirected_;
  bool inputRedirected_;
  HANDLE screen_ = INVALID_HANDLE_VALUE;
  bool ownsScreen_ = false;
  HANDLE keyboard_ = INVALID_HANDLE_VALUE;  // the console input, when it is standard input

  // The window as it stood when the program took the console; the rows of
  // the buffer above it (its history) are never touched.
  SHORT windowLeft_ = 0;
  SHORT windowTop_ = 0;
  int width_ = 80;
  int height_ = 25;
  int windowBottom_ = 1;
  WORD attributes_ = 7;

  // The program's cursor, placed on the console at the next flush.
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorMoved_ = false;
  // Glyphs for consecutive cells of one row, written at once.
  std::wstring glyphRun_;
  int runRow_ = 1;
  int runColumn_ = 1;

  // A key held down arrives once with a repeat count.
  Key repeatedKey_{};
  int repeatsLeft_ = 0;

  std::shared_ptr<win32::InputReader> reader_;  // for a redirected standard input
};

}  // namespace talliros
