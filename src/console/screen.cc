/*
 * Sends console output either to a string, when output is redirected, or byte by byte to the
 * screen. An item passes through emitItem, which may end the line first, and then emitText; screen
 * line ends, wrapped or explicit, meet in screenLineEnd. Each destination has its own 1-based
 * column in the ConsoleState, which advances even when there is no string or screen to write to.
 */
#include "console/screen.h"

#include <algorithm>

#include "console/fit_rule.h"

namespace talliros {
namespace {

void screenPutByte(ConsoleState& console, unsigned char byte) {
  // A full row wraps only when the next byte arrives.
  if (console.cursorColumn > console.screenWidth) screenLineEnd(console);
  if (screenExists(console)) {
    console.screen->place(console.cursorRow, console.cursorColumn);
    console.screen->put(byte);
  }
  // At width 80 the 80th byte leaves the column at 81, so a line end that follows moves down one
  // row, not two.
  ++console.cursorColumn;
}

}  // namespace

// The screen's last row stays outside the window: height 25 gives 24, while height 1 still gives
// 1.
int windowBottom(const ConsoleState& console) { return std::max(1, console.screenHeight - 1); }

bool screenExists(const ConsoleState& console) { return console.screen != nullptr; }

void screenLineEnd(ConsoleState& console) {
  console.cursorColumn = 1;
  if (console.cursorRow < windowBottom(console)) {
    ++console.cursorRow;
  } else if (screenExists(console)) {
    console.screen->scrollUp();
  }
}

void emitText(ConsoleState& console, std::string_view text) {
  if (console.outputRedirected) {
    if (console.output != nullptr) *console.output += text;
    // Every byte counts as one column, even a line end inside the text.
    console.outputColumn += static_cast<int>(text.size());
    return;
  }
  for (char c : text) screenPutByte(console, static_cast<unsigned char>(c));
}

void emitLineEnd(ConsoleState& console) {
  if (console.outputRedirected) {
    if (console.output != nullptr) *console.output += "\r\n";
    console.outputColumn = 1;
    return;
  }
  screenLineEnd(console);
}

void emitItem(ConsoleState& console, std::string_view text) {
  if (needsLineEndFirst(text.size(), usedColumns(console), console.screenWidth)) {
    emitLineEnd(console);
  }
  emitText(console, text);
}

void ringBell(ConsoleState& console) {
  if (console.outputRedirected) {
    if (console.output != nullptr) *console.output += '\a';
  } else if (screenExists(console)) {
    console.screen->ringBell();
  }
}

int usedColumns(const ConsoleState& console) {
  return console.outputRedirected ? console.outputColumn - 1 : console.cursorColumn - 1;
}

}  // namespace talliros
