#include "console/console.h"

#include "console/fit_rule.h"
#include "console/screen.h"
#include "termination/ending.h"

namespace talliros {
namespace {

constexpr int keyWaitPauseMs = 250;  // lets a key still held at the end go by

void printRaw(std::string_view text) {
  emitText(text);
  mutableConsoleState().terminal->flush();
}

void lineEndNow() {
  emitLineEnd();
  mutableConsoleState().terminal->flush();
}

void discardTypedKeys() { mutableConsoleState().terminal->discardTypedKeys(); }

bool bothStreamsAreConsole() {
  const ConsoleState& console = consoleState();
  return !console.outputRedirected && !console.inputRedirected;
}

void pauseBeforeKeyWait() { mutableConsoleState().terminal->pause(keyWaitPauseMs); }

// The key wait of the ending: one key ends it unseen (a key is read whole,
// so nothing of it is left behind), and so does a break or the console's end.
void waitForAnyKey() {
  Terminal& terminal = *mutableConsoleState().terminal;
  for (;;) {
    const InputStatus status = terminal.readKey(-1).status;
    if (status == InputStatus::arrived || status == InputStatus::ended) return;
    if (status == InputStatus::interrupted && breakIsRequested()) return;
  }
}

// One item under the fit rule: it starts a new line when it does not fit in
// what is left of this one.
void emitItem(std::string_view text) {
  if (needsLineEndFirst(text.size(), usedColumns(), consoleState().screenWidth)) emitLineEnd();
  emitText(text);
}

}  // namespace

void initConsole(Terminal& terminal) {
  ConsoleState& console = mutableConsoleState();
  console.terminal = &terminal;
  console.outputRedirected = terminal.outputRedirected();
  console.inputRedirected = terminal.inputRedirected();
  const ScreenSize size = terminal.screenSize();
  console.screenWidth = size.width > 0 ? size.width : 80;
  console.screenHeight = size.height > 0 ? size.height : 25;
  console.cursorRow = 1;
  console.cursorColumn = 1;
  console.outputColumn = 1;
  if (terminal.hasScreen()) terminal.enterProgramMode(windowBottom());
  registerConsole({printRaw, lineEndNow, discardTypedKeys, bothStreamsAreConsole,
                   pauseBeforeKeyWait, waitForAnyKey, restoreConsole});
}

void clearScreen() {
  ConsoleState& console = mutableConsoleState();
  if (screenExists()) console.terminal->clearScreen();
  console.cursorRow = 1;
  console.cursorColumn = 1;
  console.terminal->flush();
}

void printText(std::string_view text) {
  emitItem(text);
  consoleState().terminal->flush();
}

void printLine(std::string_view text) {
  emitItem(text);
  emitLineEnd();
  consoleState().terminal->flush();
}

void restoreConsole() {
  ConsoleState& console = mutableConsoleState();
  if (console.terminal == nullptr) return;
  if (screenExists()) {
    // The terminal's cursor goes where the model says the last output left
    // it, so the shell's prompt comes there; a row just filled wraps first.
    if (console.cursorColumn > console.screenWidth) screenLineEnd();
    console.terminal->moveCursor(console.cursorRow, console.cursorColumn);
  }
  console.terminal->flush();
  console.terminal->restore();
}

}  // namespace talliros
