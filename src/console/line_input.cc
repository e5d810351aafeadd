// The prompted line input: prompt, edit, take the item, and again on a
// malformed line.

#include <algorithm>

#include "console/console.h"
#include "console/item_rules.h"
#include "console/line_editor.h"
#include "console/line_view.h"
#include "console/screen.h"
#include "termination/run_time_error.h"

namespace talliros {
namespace {

enum class KeyEvent { key, breakPending, inputEnded };

struct TypedKey {
  KeyEvent event;
  Key key;
};

// A byte of redirected input is the key it stands for; there are no
// sequences: 3 Ctrl+C, 8 and 127 Backspace, 9 Tab, 13 Enter, 27 Esc, and 10
// does nothing. Every other byte, control bytes included, is typed into the
// line, where the name rules judge it.
Key keyForRedirectedByte(unsigned char byte) {
  return namedByteKey(byte).value_or(Key{KeyCode::character, byte});
}

// The next key, from the keyboard or a redirected input's next byte. A wait
// that ends without a key and without a break waits again; one that ends
// because the screen changed draws it again first.
template <typename DrawAgain>
TypedKey readTypedKey(StandardStreams& streams, const BreakFlag& breakRequested,
                      DrawAgain drawAgain) {
  for (;;) {
    InputStatus status;
    Key key{};
    if (streams.inputRedirected()) {
      const ByteRead got = streams.readInputByte();
      status = got.status;
      key = keyForRedirectedByte(got.value);
    } else {
      const KeyRead got = streams.readKey(-1);
      status = got.status;
      key = got.key;
    }
    if (status == InputStatus::arrived) return {KeyEvent::key, key};
    if (status == InputStatus::ended) return {KeyEvent::inputEnded, {}};
    if (status == InputStatus::screenChanged) drawAgain();
    if (breakRequested.load()) return {KeyEvent::breakPending, {}};
  }
}

}  // namespace

// Reads one line with the editor, starting where the prompt left the cursor.
std::string Console::editLine(CallSite site) {
  ConsoleState& console = state_;
  const bool echo = echoShown(console);
  LineView view(console, echo, echo ? rowBeforeCursor() : std::string());
  EditLine line;
  // Seen by drawAgain while the editor runs.
  editedLine_ = &line;
  lineView_ = &view;
  struct Forget {
    Console& console;
    ~Forget() {
      console.editedLine_ = nullptr;
      console.lineView_ = nullptr;
    }
  } forget{*this};
  line.tabOrigin =
      console.outputRedirected && !echo ? console.outputColumn - 1 : console.cursorColumn - 1;
  if (echo) console.screen->showCursor(true);
  view.show(line.text, line.cursor);
  for (;;) {
    flush();
    const TypedKey read = readTypedKey(streams_, breakRequested_, [this] { drawAgain(); });
    const EditOutcome outcome =
        read.event == KeyEvent::key ? applyKey(line, read.key) : EditOutcome::editing;
    if (read.event != KeyEvent::key || outcome == EditOutcome::breakKey) {
      // The rest of the line is shown before the program ends.
      view.leaveConsoleCursorAt(line.text, line.text.size());
      record(Printed::Kind::editedLine, line.text, line.text.size());
      if (echo) console.screen->showCursor(false);
      if (read.event == KeyEvent::breakPending) checkBreak(breakRequested_);
      if (read.event == KeyEvent::inputEnded && console.inputRedirected) {
        raiseRunTimeError(errors::inputPastEndOfFile, site);
      }
      breakProgram();  // Ctrl+C typed, or the terminal is gone
    }
    if (outcome == EditOutcome::beep) ringBell(console);
    view.show(line.text, line.cursor);
    if (outcome == EditOutcome::accepted) break;
  }
  view.leaveConsoleCursorAt(line.text, line.cursor);
  record(Printed::Kind::editedLine, line.text, line.cursor);
  if (echo) console.screen->showCursor(false);
  return line.text;
}

std::string Console::promptForLine(std::string_view prompt, CallSite site) {
  ConsoleState& console = state_;
  for (;;) {
    emitText(console, prompt);
    record(Printed::Kind::text, prompt);
    emitText(console, "? ");
    record(Printed::Kind::text, "? ");
    std::string line = editLine(site);
    if (console.outputRedirected) emitText(console, line);
    emitLineEnd(console);
    record(Printed::Kind::lineEnd);
    // The screen, which showed the echo, gets its line end too.
    if (console.outputRedirected && !console.inputRedirected) {
      screenLineEnd(console);
      record(Printed::Kind::screenLineEnd);
    }
    flush();
    TakenItem taken = takeItem(line);
    if (taken.wellFormed) return std::move(taken.item);
    emitLineEnd(console);
    emitText(console, "Redo from start");
    emitLineEnd(console);
    record(Printed::Kind::lineEnd);
    record(Printed::Kind::text, "Redo from start");
    record(Printed::Kind::lineEnd);
  }
}

}  // namespace talliros
