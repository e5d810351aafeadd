#include "console/output.h"

#include <algorithm>

#include "console/fit_rule.h"
#include "console/line_view.h"

namespace talliros {
namespace {

void screenPutByte(ConsoleState& console, unsigned char byte) {
  // A full row wraps only when the next byte arrives.
  if (console.cursorColumn > console.screenWidth) screenLineEnd(console);
  if (screenExists(console)) {
    console.screen->place(console.cursorRow, console.cursorColumn);
    console.screen->put(byte);
  }
  ++console.cursorColumn;
}

// Where the console's bytes go: a redirected standard output takes them as
// they are (a line end as 13, 10), and the screen shows them otherwise.
void emitText(ConsoleState& console, std::string_view text) {
  if (console.outputRedirected) {
    if (console.output != nullptr) *console.output += text;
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

int usedColumns(const ConsoleState& console) {
  return console.outputRedirected ? console.outputColumn - 1 : console.cursorColumn - 1;
}

// An item under the fit rule: it starts a new line when it does not fit in
// what is left of this one.
void emitItem(ConsoleState& console, std::string_view text) {
  if (needsLineEndFirst(text.size(), usedColumns(console), console.screenWidth)) {
    emitLineEnd(console);
  }
  emitText(console, text);
}

}  // namespace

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

void applyShown(ConsoleState& console, const Shown& piece, LineView* line) {
  switch (piece.kind) {
    case Shown::Kind::item: emitItem(console, piece.text); return;
    case Shown::Kind::text: emitText(console, piece.text); return;
    case Shown::Kind::lineEnd: emitLineEnd(console); return;
    case Shown::Kind::screenLineEnd: screenLineEnd(console); return;
    case Shown::Kind::editedLine:
      if (line != nullptr) line->leaveConsoleCursorAt(piece.text, piece.cursor);
      return;
  }
}

void ringBell(ConsoleState& console) {
  if (console.outputRedirected) {
    if (console.output != nullptr) *console.output += '\a';
  } else if (screenExists(console)) {
    console.screen->ringBell();
  }
}

}  // namespace talliros
