// The prompted line input: prompt, edit, take the item, and again on a
// malformed line.

#include <algorithm>

#include "console/console.h"
#include "console/item_rules.h"
#include "console/line_editor.h"
#include "console/line_view.h"
#include "console/output.h"
#include "termination/run_time_error.h"

namespace talliros {
namespace {

// A byte of redirected input is the key it stands for; there are no
// sequences: 3 Ctrl+C, 8 and 127 Backspace, 9 Tab, 13 Enter, 27 Esc, and 10
// does nothing. Every other byte, control bytes included, is typed into the
// line, where the name rules judge it.
Key keyForRedirectedByte(unsigned char byte) {
  return namedByteKey(byte).value_or(Key{KeyCode::character, byte});
}

}  // namespace

// From the keyboard, or a redirected input's next byte.
Console::TypedKey Console::nextKey(LineInEditor& editing) {
  for (;;) {
    flush(&editing);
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
  line.tabOrigin =
      console.outputRedirected && !echo ? console.outputColumn - 1 : console.cursorColumn - 1;
  if (echo) console.screen->showCursor(true);
  view.show(line.text, line.cursor);
  for (;;) {
    const TypedKey read = nextKey(editing);
    const EditOutcome outcome =
        read.event == KeyEvent::key ? applyKey(line, read.key) : EditOutcome::editing;
    if (read.event != KeyEvent::key || outcome == EditOutcome::breakKey) {
      // The rest of the line is shown before the program ends.
      show({Shown::Kind::editedLine, line.text, line.text.size()}, &view);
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
  show({Shown::Kind::editedLine, line.text, line.cursor}, &view);
  if (echo) console.screen->showCursor(false);
  return line.text;
}

std::string Console::promptForLine(std::string_view prompt, CallSite site) {
  for (;;) {
    show({Shown::Kind::text, std::string(prompt)});
    show({Shown::Kind::text, "? "});
    std::string line = editLine(site);
    // A redirected output holds the whole dialogue, the accepted line too.
    if (state_.outputRedirected) show({Shown::Kind::text, line});
    show({Shown::Kind::lineEnd, {}});
    // The screen, which showed the echo, gets its line end too.
    if (state_.outputRedirected && !state_.inputRedirected) show({Shown::Kind::screenLineEnd, {}});
    flush();
    TakenItem taken = takeItem(line);
    if (taken.wellFormed) return std::move(taken.item);
    show({Shown::Kind::lineEnd, {}});
    show({Shown::Kind::text, "Redo from start"});
    show({Shown::Kind::lineEnd, {}});
  }
}

}  // namespace talliros
