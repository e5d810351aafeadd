#include "console/console.h"

#include "console/fit_rule.h"
#include "console/screen.h"

namespace talliros {
namespace {

constexpr int keyWaitPauseMs = 250;  // lets a key still held at the end go by

// One item under the fit rule: it starts a new line when it does not fit in
// what is left of this one.
void emitItem(ConsoleState& console, std::string_view text) {
  if (needsLineEndFirst(text.size(), usedColumns(console), console.screenWidth)) {
    emitLineEnd(console);
  }
  emitText(console, text);
}

}  // namespace

Console::Console(Terminal& terminal, BreakFlag& breakRequested) : breakRequested_(breakRequested) {
  state_.terminal = &terminal;
  state_.outputRedirected = terminal.outputRedirected();
  state_.inputRedirected = terminal.inputRedirected();
  const ScreenSize size = terminal.screenSize();
  state_.screenWidth = size.width > 0 ? size.width : 80;
  state_.screenHeight = size.height > 0 ? size.height : 25;
  if (terminal.hasScreen()) terminal.enterProgramMode(windowBottom(state_));
}

void Console::clearScreen() {
  if (screenExists(state_)) state_.terminal->clearScreen();
  state_.cursorRow = 1;
  state_.cursorColumn = 1;
  state_.terminal->flush();
}

void Console::printText(std::string_view text) {
  emitItem(state_, text);
  state_.terminal->flush();
}

void Console::printLine(std::string_view text) {
  emitItem(state_, text);
  emitLineEnd(state_);
  state_.terminal->flush();
}

void Console::restoreConsole() {
  if (screenExists(state_)) {
    // The terminal's cursor goes where the model says the last output left
    // it, so the shell's prompt comes there; a row just filled wraps first.
    if (state_.cursorColumn > state_.screenWidth) screenLineEnd(state_);
    state_.terminal->moveCursor(state_.cursorRow, state_.cursorColumn);
  }
  state_.terminal->flush();
  state_.terminal->restore();
}

void Console::printRaw(std::string_view text) {
  emitText(state_, text);
  state_.terminal->flush();
}

void Console::lineEndNow() {
  emitLineEnd(state_);
  state_.terminal->flush();
}

void Console::discardTypedKeys() { state_.terminal->discardTypedKeys(); }

bool Console::bothStreamsAreConsole() const {
  return !state_.outputRedirected && !state_.inputRedirected;
}

void Console::pauseBeforeKeyWait() { state_.terminal->pause(keyWaitPauseMs); }

// One key ends the wait unseen (a key is read whole, so nothing of it is
// left behind), and so does a break or the console's end.
void Console::waitForAnyKey() {
  for (;;) {
    const InputStatus status = state_.terminal->readKey(-1).status;
    if (status == InputStatus::arrived || status == InputStatus::ended) return;
    if (status == InputStatus::interrupted && breakRequested_.load()) return;
  }
}

}  // namespace talliros
