#include "console/console.h"

#include <algorithm>
#include <utility>

#include "console/line_editor.h"
#include "console/line_view.h"
#include "console/output.h"

namespace talliros {
namespace {

constexpr int keyWaitPauseMs = 250;  // lets a key still held at the end go by

}  // namespace

Console::Console(StandardStreams& streams, Screen* screen, BreakFlag& breakRequested)
    : streams_(streams), breakRequested_(breakRequested) {
  state_.screen = screen;
  state_.output = &output_;
  state_.outputRedirected = streams.outputRedirected();
  state_.inputRedirected = streams.inputRedirected();
  const ScreenSize size = screen != nullptr ? screen->size() : ScreenSize{80, 25};
  state_.screenWidth = size.width > 0 ? size.width : 80;
  state_.screenHeight = size.height > 0 ? size.height : 25;
  if (screen != nullptr) screen->take(windowBottom(state_));
}

void Console::clearScreen() {
  if (screenExists(state_)) state_.screen->clear();
  state_.cursorRow = 1;
  state_.cursorColumn = 1;
  shown_.clear();
  flush();
}

void Console::show(Shown piece, LineView* line) {
  applyShown(state_, piece, line);
  shown_.push_back(std::move(piece));
}

void Console::printText(std::string_view text) {
  show({Shown::Kind::item, std::string(text)});
  flush();
}

void Console::printLine(std::string_view text) {
  show({Shown::Kind::item, std::string(text)});
  show({Shown::Kind::lineEnd, {}});
  flush();
}

void Console::checkStep() {
  if (streams_.lookBetweenSteps().screenChanged) drawAgain();
  checkBreak(breakRequested_);
}

bool Console::mayWaitForKey() {
  const StepLook look = streams_.lookBetweenSteps();
  if (look.screenChanged) drawAgain();
  return look.mayWaitForKey;
}

void Console::flush(LineInEditor* editing) {
  if (!output_.empty()) {
    streams_.writeOutput(output_);
    output_.clear();
  }
  if (screenExists(state_)) {
    // Where the output ends: after the last byte shown (after a row just
    // filled, the next row's start), or after the line being edited.
    int row = state_.cursorRow;
    int column = state_.cursorColumn;
    if (editing != nullptr) {
      const LineView::Place end = editing->view.placeOf(editing->line.text.size());
      row = end.row;
      column = end.column;
    }
    if (column > state_.screenWidth) {
      row += 1;
      column = 1;
    }
    state_.screen->markEndOfOutput(std::clamp(row, 1, state_.screenHeight), column);
    if (!state_.screen->flush()) drawAgain(editing);
  }
}

void Console::showHeld() {
  flush();
  if (screenExists(state_) && !state_.screen->showHeld()) drawAgain();
}

void Console::leaveCursorForShell() {
  if (screenExists(state_)) {
    // The terminal's cursor goes where the model says the last output left
    // it, so the shell's prompt comes there; a row just filled wraps first.
    if (state_.cursorColumn > state_.screenWidth) screenLineEnd(state_);
    state_.screen->place(state_.cursorRow, state_.cursorColumn);
  }
  flush();
}

void Console::restoreConsole() {
  showHeld();
  leaveCursorForShell();
  if (screenExists(state_)) state_.screen->restore();
}

void Console::printRaw(std::string_view text) {
  show({Shown::Kind::text, std::string(text)});
  flush();
}

void Console::lineEndNow() {
  show({Shown::Kind::lineEnd, {}});
  flush();
}

void Console::discardTypedKeys() { streams_.discardTypedKeys(); }

bool Console::bothStreamsAreConsole() const {
  return !state_.outputRedirected && !state_.inputRedirected;
}

void Console::pauseBeforeKeyWait() {
  showHeld();
  streams_.pause(keyWaitPauseMs);
}

// One key ends the wait unseen (a key is read whole, so nothing of it is
// left behind), and so does a break or the console's end. A new size is
// followed while it waits.
void Console::waitForAnyKey() {
  for (;;) {
    flush();
    const InputStatus status = streams_.readKey().status;
    if (status == InputStatus::arrived || status == InputStatus::ended) return;
    if (status == InputStatus::screenChanged) drawAgain();
    if (status == InputStatus::interrupted && breakRequested_.load()) return;
  }
}

}  // namespace talliros
