#pragma once
// The console's view of the terminal and the standard streams. The program
// reaches the screen and the keyboard only through this interface; the POSIX
// implementation is PosixTerminal, and the unit tests put a fake behind it.

#include <string_view>

namespace talliros {

struct ScreenSize {
  int width;
  int height;
};

enum class KeyByteStatus {
  byte,         // one byte arrived
  timedOut,     // nothing arrived within the time asked for
  ended,        // the input is at its end, or the terminal is gone
  interrupted,  // a break is pending: the caller should look at it
};

struct KeyByte {
  KeyByteStatus status;
  unsigned char value;
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Decided once when the program starts: "redirected" means not a terminal.
  virtual bool outputRedirected() const = 0;
  virtual bool inputRedirected() const = 0;
  // A screen exists when standard output or the controlling terminal is one.
  virtual bool hasScreen() const = 0;
  virtual ScreenSize screenSize() const = 0;

  // Switches the terminal to the program's modes (keys unbuffered and
  // unechoed, the break key kept as a signal) with rows 1 to windowBottom as
  // the scroll window and the cursor hidden.
  virtual void enterProgramMode(int windowBottom) = 0;
  // Gives the terminal back as it was found, leaving the cursor where the
  // last output left it. Harmless when called again.
  virtual void restore() = 0;

  // Screen operations. They are gathered and sent in one write by flush(),
  // which every read of a key does first.
  virtual void clearScreen() = 0;                    // blanks everywhere, cursor at 1,1
  virtual void moveCursor(int row, int column) = 0;  // 1-based
  virtual void putGlyph(unsigned char byte) = 0;     // shows the byte at the cursor
  virtual void scrollWindowUp() = 0;                 // the window's new last row is blank
  virtual void setCursorVisible(bool visible) = 0;

  // Bytes for standard output as they are (redirected output, the bell).
  virtual void writeOutput(std::string_view bytes) = 0;
  virtual void flush() = 0;

  // One byte of standard input. timeoutMs < 0 waits as long as it takes.
  virtual KeyByte readKeyByte(int timeoutMs) = 0;
  // Drops every key typed so far on a keyboard (a redirected input keeps its bytes).
  virtual void discardTypedKeys() = 0;
  virtual void pause(int milliseconds) = 0;
};

}  // namespace talliros
