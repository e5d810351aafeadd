#pragma once
// The console: the program's only contact with the user. It clears the
// screen, prints items under the fit rule and reads one edited line, on the
// screen of a terminal or on redirected standard streams. main makes the
// one console of the program and lends it to every step.

#include <string>
#include <string_view>

#include "platform/terminal.h"
#include "termination/call_site.h"
#include "termination/ending.h"

namespace talliros {

struct ConsoleState {
  Terminal* terminal = nullptr;
  bool outputRedirected = false;
  bool inputRedirected = false;
  int screenWidth = 80;   // W
  int screenHeight = 25;  // H; rows 1 to H - 1 scroll, row H stays blank
  // 1-based; cursorColumn W + 1 means the row was just filled and nothing has
  // moved the cursor on yet.
  int cursorRow = 1;
  int cursorColumn = 1;
  int outputColumn = 1;  // next column of a redirected standard output
};

class Console {
 public:
  // Looks at the streams and the screen and sets the terminal up. The line
  // input and the ending's key wait look at `breakRequested`, the flag of
  // the keyboard monitor.
  Console(Terminal& terminal, BreakFlag& breakRequested);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  const ConsoleState& state() const { return state_; }
  BreakFlag& breakFlag() { return breakRequested_; }

  void clearScreen();
  void printText(std::string_view text);
  void printLine(std::string_view text);
  // Shows the prompt and "? ", reads one edited line and returns the single
  // item it holds; a line of more than one item says "Redo from start" and
  // asks again. Ends the program on a break or at the end of redirected input.
  std::string promptForLine(std::string_view prompt, CallSite site = CallSite::here());
  // The console's end action: the cursor where the last output left it, the
  // terminal given back.
  void restoreConsole();

  // What the ending sequence says and waits for.
  void printRaw(std::string_view text);  // at once, without the fit rule
  void lineEndNow();
  void discardTypedKeys();
  bool bothStreamsAreConsole() const;
  void pauseBeforeKeyWait();  // lets a key still held at the end go by
  void waitForAnyKey();       // one key, not shown; a break ends it too

 private:
  ConsoleState state_;
  BreakFlag& breakRequested_;
};

}  // namespace talliros
