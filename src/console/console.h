#pragma once
// The console: the program's only contact with the user. It clears the
// screen, prints items under the fit rule and reads one edited line, on the
// screen of a terminal or on redirected standard streams.

#include <string>
#include <string_view>

#include "platform/terminal.h"
#include "termination/call_site.h"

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

const ConsoleState& consoleState();

// Once at start: looks at the streams and the screen, sets the terminal up
// and hands restoreConsole to the ending sequence.
void initConsole(Terminal& terminal);
void clearScreen();
void printText(std::string_view text);
void printLine(std::string_view text);
// Shows the prompt and "? ", reads one edited line and returns the single
// item it holds; a line of more than one item says "Redo from start" and
// asks again. Ends the program on a break or at the end of redirected input.
std::string promptForLine(std::string_view prompt, CallSite site = CallSite::here());
void restoreConsole();

}  // namespace talliros
