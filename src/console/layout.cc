#include "console/layout.h"

#include "console/fit_rule.h"
#include "console/line_view.h"

namespace talliros {
namespace {

void screenPutByte(ConsoleState& console, unsigned char byte) {
  // A full row wraps only when the next byte arrives.
  if (console.screen.cursorColumn() > console.screen.width()) screenLineEnd(console);
  console.screen.write(byte);
}

// Where the console's bytes go: a redirected standard output takes them as
// they are (a line end as 13, 10), and the screen shows them otherwise.
void emitText(ConsoleState& console, std::string_view text) {
  if (console.outputRedirected) {
    if (console.pendingOutput != nullptr) *console.pendingOutput += text;
    console.outputColumn += static_cast<int>(text.size());
    return;
  }
  for (char c : text) screenPutByte(console, static_cast<unsigned char>(c));
}

void emitLineEnd(ConsoleState& console) {
  if (console.outputRedirected) {
    if (console.pendingOutput != nullptr) *console.pendingOutput += "\r\n";
    console.outputColumn = 1;
    return;
  }
  screenLineEnd(console);
}

int usedColumns(const ConsoleState& console) {
  return console.outputRedirected ? console.outputColumn - 1 : console.screen.cursorColumn() - 1;
}

// An item under the fit rule: it starts a new line when it does not fit in
// what is left of this one.
void emitItem(ConsoleState& console, std::string_view text) {
  if (needsLineEndFirst(text.size(), usedColumns(console), console.screen.width())) {
    emitLineEnd(console);
  }
  emitText(console, text);
}

}  // namespace

int windowBottom(const ConsoleState& console) { return console.screen.windowBottom(); }

void screenLineEnd(ConsoleState& console) {
  ScreenModel& screen = console.screen;
  if (screen.cursorRow() < screen.windowBottom()) {
    screen.moveCursor(screen.cursorRow() + 1, 1);
  } else {
    screen.scrollWindow();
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

void beep(ConsoleState& console) {
  if (console.outputRedirected) {
    if (console.pendingOutput != nullptr) *console.pendingOutput += '\a';
  } else if (console.hasScreen) {
    console.screen.queueBell();
  }
}

}  // namespace talliros
