// The console: printing, the prompted line input (prompt, edit, take the
// item, and again on a malformed line) and drawing the screen again. All
// of it is laid out on the console's model of the screen; send() hands
// the model to the presenter, which alone talks to the screen.

#include "console/console.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "console/item_rules.h"
#include "console/layout.h"
#include "console/line_editor.h"
#include "console/line_view.h"
#include "termination/run_time_error.h"

namespace talliros {
namespace {

constexpr int keyWaitPauseMs = 250;  // lets a key still held at the end go by

int windowBottomFor(int height) { return std::max(1, height - 1); }

// A byte of redirected input is the key it stands for; there are no
// sequences: 3 Ctrl+C, 8 and 127 Backspace, 9 Tab, 13 Enter, 27 Esc, and 10
// does nothing. Every other byte, control bytes included, is typed into the
// line, where the name rules judge it.
Key keyForRedirectedByte(unsigned char byte) {
  return namedByteKey(byte).value_or(Key{KeyCode::character, byte});
}

}  // namespace

Console::Console(StandardStreams& streams, Screen* screen, BreakFlag& breakRequested)
    : streams_(streams), presenter_(screen), breakRequested_(breakRequested) {
  state_.hasScreen = presenter_.hasScreen();
  state_.pendingOutput = &pendingOutput_;
  state_.outputRedirected = streams.outputRedirected();
  state_.inputRedirected = streams.inputRedirected();
  const ScreenSize size = presenter_.size();
  state_.screen.resize(size.width, size.height, windowBottomFor(size.height));
  presenter_.take(state_.screen);
}

void Console::clearScreen() {
  state_.screen.clear();
  shown_.clear();
}

void Console::layOut(Shown piece, LineView* line) {
  applyShown(state_, piece, line);
  shown_.push_back(std::move(piece));
}

void Console::printText(std::string_view text) { layOut({Shown::Kind::item, std::string(text)}); }

void Console::printLine(std::string_view text) {
  layOut({Shown::Kind::item, std::string(text)});
  layOut({Shown::Kind::lineEnd, {}});
}

void Console::betweenSteps() {
  send();
  if (streams_.lookBetweenSteps().screenChanged) drawAgain();
  checkBreak(breakRequested_);
}

bool Console::mayWaitForKey() {
  const StepLook look = streams_.lookBetweenSteps();
  if (look.screenChanged) drawAgain();
  return look.mayWaitForKey;
}

void Console::send(LineInEditor* editing) {
  if (!pendingOutput_.empty()) {
    streams_.writeOutput(pendingOutput_);
    pendingOutput_.clear();
  }
  if (!state_.hasScreen) return;
  // Where the output ends: after the last byte shown (after a row just
  // filled, the next row's start), or after the line being edited.
  ScreenModel& screen = state_.screen;
  ScreenModel::Place end{screen.cursorRow(), screen.cursorColumn()};
  if (editing != nullptr) {
    const LineView::Place lineEnd = editing->view.placeOf(editing->line.text.size());
    end = {lineEnd.row, lineEnd.column};
  }
  if (end.column > screen.width()) end = {end.row + 1, 1};
  screen.markEndOfOutput({std::clamp(end.row, 1, screen.height()), end.column});
  if (!presenter_.present(screen)) drawAgain(editing);
}

bool Console::showHeld() {
  send();
  if (!state_.hasScreen || presenter_.showHeld()) return false;
  drawAgain();
  return true;
}

void Console::restoreConsole() {
  // The terminal's cursor goes where the model says the last output left
  // it, so the shell's prompt comes there; a row just filled wraps first.
  const auto wrapFilledRow = [this] {
    if (state_.screen.cursorColumn() > state_.screen.width()) screenLineEnd(state_);
  };
  wrapFilledRow();
  // Drawn again whole, the model was laid out again without the wrap.
  if (showHeld()) {
    wrapFilledRow();
    send();
  }
  presenter_.giveBack();
}

void Console::printRaw(std::string_view text) { layOut({Shown::Kind::text, std::string(text)}); }

void Console::printLineEnd() { layOut({Shown::Kind::lineEnd, {}}); }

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
    send();
    const InputStatus status = streams_.readKey().status;
    if (status == InputStatus::arrived || status == InputStatus::ended) return;
    if (status == InputStatus::screenChanged) drawAgain();
    if (status == InputStatus::interrupted && breakRequested_.load()) return;
  }
}

// --- Drawing the screen again ---

std::string Console::rowBeforeCursor() const {
  const ScreenModel& screen = state_.screen;
  const auto columns = static_cast<std::size_t>(std::max(screen.cursorColumn() - 1, 0));
  return screen.row(screen.cursorRow()).substr(0, columns);
}

void Console::layOutAgain(LineInEditor* editing) {
  // What a redirected output holds is not the screen's: it is left alone.
  std::string* const pending = std::exchange(state_.pendingOutput, nullptr);
  const int outputColumn = state_.outputColumn;
  const ScreenSize size = presenter_.size();
  state_.screen.resize(size.width, size.height, windowBottomFor(size.height));
  const bool echo = echoShown(state_);
  for (const Shown& piece : shown_) {
    if (piece.kind != Shown::Kind::editedLine) {
      applyShown(state_, piece);
      continue;
    }
    // As it was typed: to its end, then the cursor to where editing ended.
    LineView view(state_, echo, rowBeforeCursor());
    view.layOut(piece.text, piece.text.size());
    applyShown(state_, piece, &view);
  }
  if (editing != nullptr) {
    EditLine& line = editing->line;
    // Tab's stops are counted from where the line starts now.
    if (echo) line.tabOrigin = state_.screen.cursorColumn() - 1;
    LineView view(state_, echo, rowBeforeCursor());
    view.layOut(line.text, line.text.size());
    view.layOut(line.text, line.cursor);
    editing->view.takePlaceOf(view);
  }
  state_.outputColumn = outputColumn;
  state_.pendingOutput = pending;
}

void Console::drawAgain(LineInEditor* editing) {
  if (!state_.hasScreen) return;
  layOutAgain(editing);
  presenter_.forget();
  send(editing);
}

// --- The line input ---

// From the keyboard, or a redirected input's next byte.
Console::TypedKey Console::nextKey(LineInEditor& editing) {
  for (;;) {
    send(&editing);
    InputStatus status;
    Key key{};
    if (state_.inputRedirected) {
      const ByteRead got = streams_.readInputByte();
      status = got.status;
      key = keyForRedirectedByte(got.value);
    } else {
      const KeyRead got = streams_.readKey();
      status = got.status;
      key = got.key;
    }
    if (status == InputStatus::arrived) return {KeyEvent::key, key};
    // A break and the end of the input can come together (Ctrl+C ends the
    // program feeding a pipe too): the break, which came first, is taken.
    if (status == InputStatus::ended) {
      return {breakRequested_.load() ? KeyEvent::breakPending : KeyEvent::inputEnded, {}};
    }
    if (status == InputStatus::screenChanged) drawAgain(&editing);
    if (breakRequested_.load()) return {KeyEvent::breakPending, {}};
  }
}

// Reads one line with the editor, starting where the prompt left the cursor.
std::string Console::editLine(CallSite site) {
  ConsoleState& console = state_;
  const bool echo = echoShown(console);
  LineView view(console, echo, echo ? rowBeforeCursor() : std::string());
  EditLine line;
  LineInEditor editing{line, view};
  line.tabOrigin = console.outputRedirected && !echo ? console.outputColumn - 1
                                                     : console.screen.cursorColumn() - 1;
  if (echo) console.screen.setCursorShown(true);
  view.layOut(line.text, line.cursor);
  for (;;) {
    const TypedKey read = nextKey(editing);
    const EditOutcome outcome =
        read.event == KeyEvent::key ? applyKey(line, read.key) : EditOutcome::editing;
    if (read.event != KeyEvent::key || outcome == EditOutcome::breakKey) {
      // The rest of the line is shown before the program ends.
      layOut({Shown::Kind::editedLine, line.text, line.text.size()}, &view);
      console.screen.setCursorShown(false);
      if (read.event == KeyEvent::breakPending) checkBreak(breakRequested_);
      if (read.event == KeyEvent::inputEnded && console.inputRedirected) {
        raiseRunTimeError(errors::inputPastEndOfFile, site);
      }
      breakProgram();  // Ctrl+C typed, or the terminal is gone
    }
    if (outcome == EditOutcome::beep) beep(console);
    view.layOut(line.text, line.cursor);
    if (outcome == EditOutcome::accepted) break;
  }
  layOut({Shown::Kind::editedLine, line.text, line.cursor}, &view);
  console.screen.setCursorShown(false);
  return line.text;
}

std::string Console::promptForLine(std::string_view prompt, CallSite site) {
  for (;;) {
    layOut({Shown::Kind::text, std::string(prompt)});
    layOut({Shown::Kind::text, "? "});
    std::string line = editLine(site);
    // A redirected output holds the whole dialogue, the accepted line too.
    if (state_.outputRedirected) layOut({Shown::Kind::text, line});
    layOut({Shown::Kind::lineEnd, {}});
    // The screen, which showed the echo, gets its line end too.
    if (state_.outputRedirected && !state_.inputRedirected)
      layOut({Shown::Kind::screenLineEnd, {}});
    send();  // what the line ended, before the program goes on with it
    TakenItem taken = takeItem(line);
    if (taken.wellFormed) return std::move(taken.item);
    layOut({Shown::Kind::lineEnd, {}});
    layOut({Shown::Kind::text, "Redo from start"});
    layOut({Shown::Kind::lineEnd, {}});
  }
}

}  // namespace talliros
