/*
 * Writes the edited line into the console's screen model and works out where its cursor belongs.
 * Byte positions come from placeOf, counted from the origin taken at construction, so a scroll
 * only has to shift originRow_. layOut first brings the cursor's row into the window, then writes
 * the bytes and moves the cursor; leaveConsoleCursorAt runs it once more when editing ends.
 * Without echo neither touches the model.
 */
#include "console/line_view.h"

#include <algorithm>
#include <utility>

#include "console/layout.h"

namespace talliros {

bool echoShown(const ConsoleState& console) {
  return console.hasScreen && !(console.inputRedirected && console.outputRedirected);
}

LineView::LineView(ConsoleState& console, bool echo, std::string rowBefore)
    : console_(console),
      echo_(echo),
      originRow_(console.screen.cursorRow()),
      originColumn_(console.screen.cursorColumn()),
      rowBefore_(std::move(rowBefore)) {}

LineView::Place LineView::placeOf(std::size_t index) const {
  const int width = console_.screen.width();
  // With width 80 and origin column 11, index 69 gives 79, column 80 of the first row; index 70
  // gives 80, column 1 of the next.
  const long long linear = originColumn_ - 1 + static_cast<long long>(index);
  return {originRow_ + static_cast<int>(linear / width), static_cast<int>(linear % width) + 1};
}

bool LineView::inWindow(int row) const { return row >= 1 && row <= windowBottom(console_); }

void LineView::layOut(const std::string& text, std::size_t cursor) {
  if (!echo_) return;
  if (bringCursorIntoWindow(cursor)) {
    layOutWindow();
    shownLength_ = 0;
  }
  ScreenModel& screen = console_.screen;
  // After 5 bytes shown, a text of 3 also writes blanks at indexes 3 and 4.
  const std::size_t last = std::max(text.size(), shownLength_);
  for (std::size_t i = 0; i < last; ++i) {
    const auto [row, column] = placeOf(i);
    if (!inWindow(row)) continue;
    screen.writeAt(row, column, static_cast<unsigned char>(i < text.size() ? text[i] : ' '));
  }
  shownLength_ = text.size();
  moveConsoleCursorTo(cursor);
}

bool LineView::bringCursorIntoWindow(std::size_t cursor) {
  int row = placeOf(cursor).row;
  while (row > windowBottom(console_)) {
    console_.screen.scrollWindow();  // the row that comes in at the foot is blank
    // The line's bytes went up with the rows, so the origin follows, even below 1.
    --originRow_;
    --row;
  }
  if (row >= 1) return false;
  // A cursor on row -1 shifts the origin by 2 and lands on row 1.
  originRow_ += 1 - row;
  return true;
}

void LineView::layOutWindow() {
  ScreenModel& screen = console_.screen;
  for (int row = std::max(originRow_, 1); row <= windowBottom(console_); ++row) {
    for (int column = 1; column <= screen.width(); ++column) screen.writeAt(row, column, ' ');
  }
  // The columns before the line, on its first row, show what stood there.
  if (!inWindow(originRow_)) return;
  for (int column = 1; column < originColumn_; ++column) {
    const auto at = static_cast<std::size_t>(column - 1);
    screen.writeAt(originRow_, column,
                   static_cast<unsigned char>(at < rowBefore_.size() ? rowBefore_[at] : ' '));
  }
}

void LineView::moveConsoleCursorTo(std::size_t cursor) {
  const auto [row, column] = placeOf(cursor);
  console_.screen.moveCursor(std::clamp(row, 1, windowBottom(console_)), column);
}

void LineView::leaveConsoleCursorAt(const std::string& text, std::size_t cursor) {
  if (!echo_) return;
  layOut(text, cursor);
  ScreenModel& screen = console_.screen;
  // At width 80, 80 bytes from column 1 leave the cursor on column 1 of the next row; it goes back
  // to column 81. The sum excludes an empty line at column 1, which fills no row.
  const bool endsAtRightEdge = cursor == text.size() && originColumn_ - 1 + cursor > 0 &&
                               screen.cursorColumn() == 1 && screen.cursorRow() > 1;
  if (endsAtRightEdge) screen.moveCursor(screen.cursorRow() - 1, screen.width() + 1);
}

void LineView::takePlaceOf(const LineView& other) {
  originRow_ = other.originRow_;
  originColumn_ = other.originColumn_;
  rowBefore_ = other.rowBefore_;
  shownLength_ = other.shownLength_;
}

}  // namespace talliros
