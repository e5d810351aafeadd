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
  interrupted,  // a break is pending: the caller should look at it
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

  // Stop and continue, on a system whose shells stop and continue jobs (the
  // others keep these defaults). A stop the user asks for (the terminal's
  // suspend key) is only noted when it comes, sets the screen-changed flag
  // and ends a key wait; the console makes it before it draws the screen
  // again, so at a step boundary or in a key wait.
  // True while a stop that the user asked for is waiting to be made.
  virtual bool stopRequested() const { return false; }
  // Makes that stop: gives the terminal back as restore() does, then stops
  // the process; returns once the process is continued (at once where the
  // system would not stop it).
  virtual void stopProcess() {}
  // After the process was continued, from its own stop or from one it never
  // saw coming: takes the terminal again (its modes read again when the
  // program had given them back, the program's modes set, the scroll window
  // and the cursor's visibility as they were) when the program may drive
  // it. False while it may not, continued in the background: screen
  // operations are dropped and key waits read nothing until the process is
  // continued in the foreground. True, at no cost, when nothing happened.
  virtual bool takeTerminalBack() { return true; }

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
