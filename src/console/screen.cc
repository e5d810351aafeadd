#include "console/screen.h"

#include <algorithm>

namespace talliros {
namespace {
ConsoleState console;
}

ConsoleState& mutableConsoleState() { return console; }
const ConsoleState& consoleState() { return console; }

int windowBottom() { return std::max(1, console.screenHeight - 1); }

bool screenExists() { return console.terminal != nullptr && console.terminal->hasScreen(); }

void screenLineEnd() {
  console.cursorColumn = 1;
  if (console.cursorRow < windowBottom()) {
    ++console.cursorRow;
  } else if (screenExists()) {
    console.terminal->scrollWindowUp();
  }
}

void screenPutByte(unsigned char byte) {
  // A full row wraps only when the next byte arrives.
  if (console.cursorColumn > console.screenWidth) screenLineEnd();
  if (screenExists()) {
    console.terminal->moveCursor(console.cursorRow, console.cursorColumn);
    console.terminal->putGlyph(byte);
  }
  ++console.cursorColumn;
}

void emitText(std::string_view text) {
  if (console.outputRedirected) {
    console.terminal->writeOutput(text);
    console.outputColumn += static_cast<int>(text.size());
    return;
  }
  for (char c : text) screenPutByte(static_cast<unsigned char>(c));
}

void emitLineEnd() {
  if (console.outputRedirected) {
    console.terminal->writeOutput("\r\n");
    console.outputColumn = 1;
    return;
  }
  screenLineEnd();
}

int usedColumns() {
  return console.outputRedirected ? console.outputColumn - 1 : console.cursorColumn - 1;
}

}  // namespace talliros
