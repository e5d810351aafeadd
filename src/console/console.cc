#include "console/console.h"

#include <algorithm>

#include "console/line_editor.h"
#include "console/line_view.h"
#include "console/screen.h"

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
  printed_.clear();
  flush();
}

void Console::printText(std::string_view text) {
  emitItem(state_, text);
  record(Printed::Kind::item, text);
  flush();
}

void Console::printLine(std::string_view text) {
  emitItem(state_, text);
  emitLineEnd(state_);
  record(Printed::Kind::item, text);
  record(Printed::Kind::lineEnd);
  flush();
}

void Console::record(Printed::Kind kind, std::string_view text, std::size_t cursor) {
  printed_.push_back({kind, std::string(text), cursor});
}

void Console::checkStep() {
  if (streams_.screenChangedAtStep()) drawAgain();
  checkBreak(breakRequested_);
}

void Console::flush() {
  if (!output_.empty()) {
    streams_.writeOutput(output_);
    output_.clear();
  }
  if (screenExists(state_)) {
    // What a stop leaves to the shell: the row after the last output, a row
    // just filled included, or after the line being edited.
    int row = state_.cursorRow;
    int column = state_.cursorColumn;
    if (lineView_ != nullptr && editedLine_ != nullptr) {
      const LineView::Place end = lineView_->placeOf(editedLine_->text.size());
      row = end.row;
      column = end.column;
    }
    if (column > state_.screenWidth) {
      row += 1;
      column = 1;
    }
    state_.screen->markEndOfOutput(std::clamp(row, 1, state_.screenHeight), column);
    state_.screen->flush();
  }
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
  leaveCursorForShell();
  if (screenExists(state_)) state_.screen->restore();
}

void Console::printRaw(std::string_view text) {
  emitText(state_, text);
  record(Printed::Kind::text, text);
  flush();
}

void Console::lineEndNow() {
  emitLineEnd(state_);
  record(Printed::Kind::lineEnd);
  flush();
}

void Console::discardTypedKeys() { streams_.discardTypedKeys(); }

bool Console::bothStreamsAreConsole() const {
  return !state_.outputRedirected && !state_.inputRedirected;
}

void Console::pauseBeforeKeyWait() {
  flush();
  streams_.pause(keyWaitPauseMs);
}

// One key ends the wait unseen (a key is read whole, so nothing of it is
// left behind), and so does a break or the console's end. A new size is
// followed while it waits.
void Console::waitForAnyKey() {
  for (;;) {
    flush();
    const InputStatus status = streams_.readKey(-1).status;
    if (status == InputStatus::arrived || status == InputStatus::ended) return;
    if (status == InputStatus::screenChanged) drawAgain();
    if (status == InputStatus::interrupted && breakRequested_.load()) return;
  }
}

}  // namespace talliros
