// The prompted line input: prompt, edit, take the item, and again on a
// malformed line.

#include <algorithm>

#include "console/console.h"
#include "console/item_rules.h"
#include "console/line_editor.h"
#include "console/screen.h"
#include "termination/run_time_error.h"

namespace talliros {
namespace {

enum class KeyEvent { key, breakPending, inputEnded };

struct ReadKey {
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
// that ends without a key and without a break waits again.
ReadKey readKey(const ConsoleState& console, const BreakFlag& breakRequested) {
  Terminal& terminal = *console.terminal;
  for (;;) {
    InputStatus status;
    Key key{};
    if (console.inputRedirected) {
      const ByteRead got = terminal.readInputByte();
      status = got.status;
      key = keyForRedirectedByte(got.value);
    } else {
      const KeyRead got = terminal.readKey(-1);
      status = got.status;
      key = got.key;
    }
    if (status == InputStatus::arrived) return {KeyEvent::key, key};
    if (status == InputStatus::ended) return {KeyEvent::inputEnded, {}};
    if (breakRequested.load()) return {KeyEvent::breakPending, {}};
  }
}

// Where the edited line stands on the screen, and what of it is shown.
class LineView {
 public:
  LineView(ConsoleState& console, bool echo)
      : console_(console),
        echo_(echo),
        originRow_(console.cursorRow),
        originColumn_(console.cursorColumn) {}

  // Redraws what changed since the last call and puts the cursor at `cursor`.
  void show(const std::string& text, std::size_t cursor) {
    if (!echo_) return;
    std::size_t first = 0;
    while (first < text.size() && first < shown_.size() && text[first] == shown_[first]) ++first;
    const std::size_t last = std::max(text.size(), shown_.size());
    Terminal& terminal = *console_.terminal;
    for (std::size_t i = first; i < last; ++i) {
      const auto [row, column] = placeOf(i);
      if (row < 1) continue;  // scrolled off the top of a tiny window
      terminal.moveCursor(row, column);
      terminal.putGlyph(i < text.size() ? static_cast<unsigned char>(text[i]) : ' ');
    }
    shown_ = text;
    moveConsoleCursorTo(cursor);
  }

  // The console's cursor at the line's index `cursor`, on the screen too.
  void moveConsoleCursorTo(std::size_t cursor) {
    if (!echo_) return;
    const auto [row, column] = placeOf(cursor);
    console_.cursorRow = std::max(row, 1);
    console_.cursorColumn = column;
    console_.terminal->moveCursor(console_.cursorRow, column);
  }

  // Where the console goes on from when editing ends with the cursor at
  // `cursor`. A line that ends exactly at the right edge leaves its last row
  // just filled, as printed text does, so that no empty row follows it.
  void leaveConsoleCursorAt(std::size_t cursor, std::size_t length) {
    if (!echo_) return;
    moveConsoleCursorTo(cursor);
    const bool endsAtRightEdge = cursor == length && originColumn_ - 1 + cursor > 0 &&
                                 console_.cursorColumn == 1 && console_.cursorRow > 1;
    if (endsAtRightEdge) {
      console_.cursorRow -= 1;
      console_.cursorColumn = console_.screenWidth + 1;
    }
  }

 private:
  struct Place {
    int row;
    int column;
  };

  // The screen place of the line's byte `index`; scrolls the window first
  // when that place lies below it.
  Place placeOf(std::size_t index) {
    const int width = console_.screenWidth;
    const long long linear = originColumn_ - 1 + static_cast<long long>(index);
    int row = originRow_ + static_cast<int>(linear / width);
    while (row > windowBottom(console_)) {
      console_.terminal->scrollWindowUp();
      --originRow_;
      --row;
    }
    return {row, static_cast<int>(linear % width) + 1};
  }

  ConsoleState& console_;
  bool echo_;
  int originRow_;
  int originColumn_;
  std::string shown_;
};

bool echoShown(const ConsoleState& console) {
  return screenExists(console) && !(console.inputRedirected && console.outputRedirected);
}

// Reads one line with the editor, starting where the prompt left the cursor.
std::string editLine(ConsoleState& console, BreakFlag& breakRequested, CallSite site) {
  Terminal& terminal = *console.terminal;
  const bool echo = echoShown(console);
  LineView view(console, echo);
  EditLine line;
  line.tabOrigin =
      console.outputRedirected && !echo ? console.outputColumn - 1 : console.cursorColumn - 1;
  if (echo) terminal.setCursorVisible(true);
  view.show(line.text, line.cursor);
  for (;;) {
    const ReadKey read = readKey(console, breakRequested);
    const EditOutcome outcome =
        read.event == KeyEvent::key ? applyKey(line, read.key) : EditOutcome::editing;
    if (read.event != KeyEvent::key || outcome == EditOutcome::breakKey) {
      // The rest of the line is shown before the program ends.
      view.leaveConsoleCursorAt(line.text.size(), line.text.size());
      if (echo) terminal.setCursorVisible(false);
      if (read.event == KeyEvent::breakPending) checkBreak(breakRequested);
      if (read.event == KeyEvent::inputEnded && console.inputRedirected) {
        raiseRunTimeError(errors::inputPastEndOfFile, site);
      }
      breakProgram();  // Ctrl+C typed, or the terminal is gone
    }
    if (outcome == EditOutcome::beep) terminal.ringBell();
    view.show(line.text, line.cursor);
    if (outcome == EditOutcome::accepted) break;
  }
  view.leaveConsoleCursorAt(line.cursor, line.text.size());
  if (echo) terminal.setCursorVisible(false);
  return line.text;
}

}  // namespace

std::string Console::promptForLine(std::string_view prompt, CallSite site) {
  ConsoleState& console = state_;
  for (;;) {
    emitText(console, prompt);
    emitText(console, "? ");
    std::string line = editLine(console, breakRequested_, site);
    if (console.outputRedirected) emitText(console, line);
    emitLineEnd(console);
    // The screen, which showed the echo, gets its line end too.
    if (console.outputRedirected && !console.inputRedirected) screenLineEnd(console);
    console.terminal->flush();
    TakenItem taken = takeItem(line);
    if (taken.wellFormed) return std::move(taken.item);
    emitLineEnd(console);
    emitText(console, "Redo from start");
    emitLineEnd(console);
  }
}

}  // namespace talliros
