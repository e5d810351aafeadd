// Drawing the screen again: what the console printed since the last clear
// is laid out once more by the same output code, on a screen in memory of
// the size the screen has now, and that screen is then painted whole.

#include <algorithm>
#include <optional>

#include "console/console.h"
#include "console/line_editor.h"
#include "console/line_view.h"
#include "console/screen.h"
#include "console/screen_model.h"

namespace talliros {
namespace {

// `console`'s dialogue, from the last clear, on a fresh screen of its size.
ConsoleState layOutOn(ScreenModel& model, const ConsoleState& console,
                      const std::vector<Printed>& printed) {
  ConsoleState laidOut = console;
  laidOut.screen = &model;
  laidOut.output = nullptr;  // what a redirected output holds is not the screen's
  laidOut.cursorRow = 1;
  laidOut.cursorColumn = 1;
  for (const Printed& piece : printed) {
    switch (piece.kind) {
      case Printed::Kind::item: emitItem(laidOut, piece.text); break;
      case Printed::Kind::text: emitText(laidOut, piece.text); break;
      case Printed::Kind::lineEnd: emitLineEnd(laidOut); break;
      case Printed::Kind::screenLineEnd: screenLineEnd(laidOut); break;
      case Printed::Kind::editedLine: {
        const int column = laidOut.cursorColumn;
        LineView view(laidOut, echoShown(laidOut),
                      model.row(laidOut.cursorRow).substr(0, static_cast<std::size_t>(column - 1)));
        // As it was typed: to its end, then the cursor to its place.
        view.show(piece.text, piece.text.size());
        view.leaveConsoleCursorAt(piece.text, piece.cursor);
        break;
      }
    }
  }
  return laidOut;
}

std::string before(const ScreenModel& model, const ConsoleState& console) {
  const auto columns = static_cast<std::size_t>(std::max(console.cursorColumn - 1, 0));
  return model.row(console.cursorRow).substr(0, columns);
}

}  // namespace

std::string Console::rowBeforeCursor() const {
  ScreenModel model(state_.screenWidth, state_.screenHeight, windowBottom(state_));
  return before(model, layOutOn(model, state_, printed_));
}

void Console::drawAgain() {
  if (!screenExists(state_)) return;
  Screen& screen = *state_.screen;
  const ScreenSize size = screen.size();
  state_.screenWidth = size.width > 0 ? size.width : 80;
  state_.screenHeight = size.height > 0 ? size.height : 25;
  const int bottom = windowBottom(state_);
  ScreenModel model(state_.screenWidth, state_.screenHeight, bottom);
  ConsoleState laidOut = layOutOn(model, state_, printed_);
  std::optional<LineView> view;
  const bool echo = echoShown(laidOut);
  if (lineView_ != nullptr && editedLine_ != nullptr) {
    // Tab's stops are counted from where the line starts now.
    if (echo) editedLine_->tabOrigin = laidOut.cursorColumn - 1;
    view.emplace(laidOut, echo, before(model, laidOut));
    view->show(editedLine_->text, editedLine_->text.size());
    view->show(editedLine_->text, editedLine_->cursor);
  }

  screen.setScrollWindow(bottom);
  screen.clear();
  for (int row = 1; row <= bottom; ++row) {
    const std::string& cells = model.row(row);
    for (int column = 1; column <= state_.screenWidth; ++column) {
      const char glyph = cells[static_cast<std::size_t>(column - 1)];
      if (glyph == ' ') continue;
      screen.place(row, column);
      screen.put(static_cast<unsigned char>(glyph));
    }
  }
  state_.cursorRow = laidOut.cursorRow;
  state_.cursorColumn = laidOut.cursorColumn;
  if (view) {
    lineView_->takePlaceOf(*view);
    screen.place(state_.cursorRow, std::min(state_.cursorColumn, state_.screenWidth));
  }
  // Shown only while the editor waits, also when the terminal was given back
  // to someone else in between (a stop) and shows it now.
  screen.showCursor(view.has_value() && echo);
  flush();
}

}  // namespace talliros
