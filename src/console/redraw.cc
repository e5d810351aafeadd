// Drawing the screen again: what the console showed since the last clear
// is laid out once more by the same output code, on a screen in memory of
// the size the screen has now, and that screen is then painted whole.

#include <algorithm>
#include <optional>

#include "console/console.h"
#include "console/line_editor.h"
#include "console/line_view.h"
#include "console/output.h"
#include "console/screen_model.h"

namespace talliros {
namespace {

std::string before(const ScreenModel& model, const ConsoleState& console) {
  const auto columns = static_cast<std::size_t>(std::max(console.cursorColumn - 1, 0));
  return model.row(console.cursorRow).substr(0, columns);
}

// `console`'s dialogue, from the last clear, on a fresh screen of its size,
// shown by the same code that showed it first.
ConsoleState layOutOn(ScreenModel& model, const ConsoleState& console,
                      const std::vector<Shown>& shown) {
  ConsoleState laidOut = console;
  laidOut.screen = &model;
  laidOut.output = nullptr;  // what a redirected output holds is not the screen's
  laidOut.cursorRow = 1;
  laidOut.cursorColumn = 1;
  for (const Shown& piece : shown) {
    if (piece.kind != Shown::Kind::editedLine) {
      applyShown(laidOut, piece);
      continue;
    }
    // As it was typed: to its end, then the cursor to where editing ended.
    LineView view(laidOut, echoShown(laidOut), before(model, laidOut));
    view.show(piece.text, piece.text.size());
    applyShown(laidOut, piece, &view);
  }
  return laidOut;
}

}  // namespace

std::string Console::rowBeforeCursor() const {
  ScreenModel model(state_.screenWidth, state_.screenHeight, windowBottom(state_));
  return before(model, layOutOn(model, state_, shown_));
}

void Console::drawAgain(LineInEditor* editing) {
  if (!screenExists(state_)) return;
  Screen& screen = *state_.screen;
  const ScreenSize size = screen.size();
  state_.screenWidth = size.width;
  state_.screenHeight = size.height;
  const int bottom = windowBottom(state_);
  ScreenModel model(state_.screenWidth, state_.screenHeight, bottom);
  ConsoleState laidOut = layOutOn(model, state_, shown_);
  std::optional<LineView> view;
  const bool echo = echoShown(laidOut);
  if (editing != nullptr) {
    EditLine& line = editing->line;
    // Tab's stops are counted from where the line starts now.
    if (echo) line.tabOrigin = laidOut.cursorColumn - 1;
    view.emplace(laidOut, echo, before(model, laidOut));
    view->show(line.text, line.text.size());
    view->show(line.text, line.cursor);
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
    editing->view.takePlaceOf(*view);
    screen.place(state_.cursorRow, std::min(state_.cursorColumn, state_.screenWidth));
  }
  // Shown only while the editor waits, also when the terminal was given back
  // to someone else in between (a stop) and shows it now.
  screen.showCursor(view.has_value() && echo);
  flush(editing);
}

}  // namespace talliros
