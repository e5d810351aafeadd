#pragma once
// The console's view of the screen, the keyboard and the standard streams.
// The program reaches them only through this interface; each system has its
// own implementation, and the unit tests put a fake behind it.

#include <string_view>

#include "platform/key.h"

namespace talliros {

struct ScreenSize {
  int width;
  int height;
};

enum class InputStatus {
  arrived,      // a key (or a byte) arrived
  timedOut,     // nothing arrived within the time asked for
  ended,        // the input is at its end, or the console is gone
  interrupted,  // a break may be pending: the caller looks at it, then reads again
  // The screen must be drawn again: the window took a new size, or the
  // terminal was taken back after a stop and a continue. Handed up by a
  // read as it would hand up a key.
  screenChanged,
};

// A key from the keyboard of the console.
struct KeyRead {
  InputStatus status;
  Key key;
};

// A byte from a redirected standard input.
struct ByteRead {
  InputStatus status;
  unsigned char value;
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Decided once when the program starts: "redirected" means not a terminal.
  virtual bool outputRedirected() const = 0;
  virtual bool inputRedirected() const = 0;
  // A screen exists when standard output or the process's own terminal is
  // one that the program may use.
  virtual bool hasScreen() const = 0;
  virtual ScreenSize screenSize() const = 0;

  // Switches the console to the program's modes (keys one by one, unechoed,
  // the break key seen by the break monitor) with rows 1 to windowBottom as
  // the scroll window and the cursor hidden.
  virtual void enterProgramMode(int windowBottom) = 0;
  // After the screen took a new size: rows 1 to windowBottom are the scroll
  // window from now on, and the screen operations follow the new width.
  virtual void setScrollWindow(int windowBottom) = 0;
  // Gives the console back as it was found, leaving the cursor where the
  // last output left it. Harmless when called again.
  virtual void restore() = 0;

  // Between two steps of the program: what the system asked of the
  // program since the last read or look is done (on a system whose shells
  // stop and continue jobs, a stop asked for from the terminal is made
  // here or in a key wait, never between). True when the screen must be
  // drawn again, as a read's screenChanged says.
  virtual bool screenChangedAtStep() = 0;
  // Where the program's output ends now, the line being edited included
  // (1-based; a row from 1 to the screen's height, a column from 1 to its
  // width). A stop gives the terminal back with the cursor there.
  virtual void markEndOfOutput(int row, int column) = 0;

  // Screen operations. They may be gathered and sent at once by flush(),
  // which every read does first.
  virtual void clearScreen() = 0;                    // blanks everywhere, cursor at 1,1
  virtual void moveCursor(int row, int column) = 0;  // 1-based
  virtual void putGlyph(unsigned char byte) = 0;     // shows the byte at the cursor
  virtual void scrollWindowUp() = 0;                 // the window's new last row is blank
  virtual void setCursorVisible(bool visible) = 0;

  // Bytes for standard output, as they are. Only the console decides what
  // goes there: the bytes of a redirected output, its line ends and its
  // bells. What the user sees on the screen goes through the screen
  // operations above, which keep the console's cursor model true and show
  // every byte as its glyph.
  virtual void writeOutput(std::string_view bytes) = 0;
  // The screen's bell, heard by the user.
  virtual void ringBell() = 0;
  virtual void flush() = 0;

  // The next key pressed on the console's keyboard, decoded whole by the
  // system (escape sequences, key events). timeoutMs < 0 waits as long as
  // it takes. A break ends the wait (interrupted).
  virtual KeyRead readKey(int timeoutMs) = 0;
  // The next byte of a redirected standard input; waits as long as it takes.
  // A break ends the wait (interrupted).
  virtual ByteRead readInputByte() = 0;
  // Drops every key typed so far on a keyboard (a redirected input keeps its bytes).
  virtual void discardTypedKeys() = 0;
  virtual void pause(int milliseconds) = 0;
};

}  // namespace talliros
