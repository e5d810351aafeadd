/*
 * Maps the edited line onto screen rows by counting cells from the line's origin. show first
 * scrolls or redraws until the cursor's row is in the window, then writes the cells that differ
 * from shown_, and last moves the console's cursor. Scrolling moves the origin, so cells are
 * placed after that step.
 */
#include "console/line_view.h"

#include <algorithm>
#include <utility>

#include "console/output.h"

namespace talliros {

bool echoShown(const ConsoleState& console) {
  return screenExists(console) && !(console.inputRedirected && console.outputRedirected);
}

LineView::LineView(ConsoleState& console, bool echo, std::string rowBefore)
    : console_(console),
      echo_(echo),
      originRow_(console.cursorRow),
      originColumn_(console.cursorColumn),
      rowBefore_(std::move(rowBefore)) {}

LineView::Place LineView::placeOf(std::size_t index) const {
  const int width = console_.screenWidth;
  // At width 80 with the origin at row 5, column 79, index 2 gives linear 80: row 6, column 1.
  const long long linear = originColumn_ - 1 + static_cast<long long>(index);
  return {originRow_ + static_cast<int>(linear / width), static_cast<int>(linear % width) + 1};
}

bool LineView::inWindow(int row) const { return row >= 1 && row <= windowBottom(console_); }

void LineView::show(const std::string& text, std::size_t cursor) {
  if (!echo_) return;
  bringCursorIntoWindow(text, cursor);
  Screen& screen = *console_.screen;
  // The longer length counts, so that cells left over from a longer line are overwritten with
  // blanks.
  const std::size_t last = std::max(text.size(), shown_.size());
  for (std::size_t i = 0; i < last; ++i) {
    const char wanted = i < text.size() ? text[i] : ' ';
    const char standing = i < shown_.size() ? shown_[i] : ' ';
    if (wanted == standing) continue;
    const auto [row, column] = placeOf(i);
    if (!inWindow(row)) continue;
    screen.place(row, column);
    screen.put(static_cast<unsigned char>(wanted));
  }
  shown_ = text;
  moveConsoleCursorTo(cursor);
}

void LineView::bringCursorIntoWindow(const std::string& text, std::size_t cursor) {
  const int bottom = windowBottom(console_);
  const int width = console_.screenWidth;
  int row = placeOf(cursor).row;
  while (row > bottom) {
    console_.screen->scrollUp();
    --originRow_;
    --row;
    // The row that came in at the foot is blank.
    const long long first =
        static_cast<long long>(bottom - originRow_) * width - (originColumn_ - 1);
    // Marking these bytes blank makes show write them. With bottom 24, width 80 and the origin now
    // at row 23, column 11, first is 70 and indices 70 to 149 are marked.
    for (long long i = std::max(0LL, first); i < first + width; ++i) {
      if (i < static_cast<long long>(shown_.size())) shown_[static_cast<std::size_t>(i)] = ' ';
    }
  }
  if (row < 1) {
    // A cursor at row -1 moves the origin down by 2, which puts the cursor on row 1.
    originRow_ += 1 - row;
    drawWindow(text);
  }
}

// The cursor's row is 1 here, so the origin is at row 1 or above and no row before the line's
// first is drawn.
void LineView::drawWindow(const std::string& text) {
  Screen& screen = *console_.screen;
  const int width = console_.screenWidth;
  for (int row = 1; row <= windowBottom(console_); ++row) {
    // The line's index in the row's first column; below 0 on the line's
    // first row, where the columns before it show what stood there.
    const long long start = static_cast<long long>(row - originRow_) * width - (originColumn_ - 1);
    screen.place(row, 1);
    for (int column = 1; column <= width; ++column) {
      const long long i = start + column - 1;
      char glyph = ' ';
      if (i < 0) {
        const auto before = static_cast<std::size_t>(column - 1);
        if (before < rowBefore_.size()) glyph = rowBefore_[before];
      } else if (i < static_cast<long long>(text.size())) {
        glyph = text[static_cast<std::size_t>(i)];
      }
      screen.put(static_cast<unsigned char>(glyph));
    }
  }
  shown_ = text;
}

void LineView::moveConsoleCursorTo(std::size_t cursor) {
  const auto [row, column] = placeOf(cursor);
  console_.cursorRow = std::clamp(row, 1, windowBottom(console_));
  console_.cursorColumn = column;
  console_.screen->place(console_.cursorRow, column);
}

void LineView::leaveConsoleCursorAt(const std::string& text, std::size_t cursor) {
  if (!echo_) return;
  show(text, cursor);
  // At width 80, a line of 80 bytes from column 1 puts its end at column 1 of the next row; this
  // steps back to column 81 of the filled row. The sum above 0 rules out an empty line begun at
  // column 1.
  const bool endsAtRightEdge = cursor == text.size() && originColumn_ - 1 + cursor > 0 &&
                               console_.cursorColumn == 1 && console_.cursorRow > 1;
  if (endsAtRightEdge) {
    console_.cursorRow -= 1;
    console_.cursorColumn = console_.screenWidth + 1;
  }
}

void LineView::takePlaceOf(const LineView& other) {
  originRow_ = other.originRow_;
  originColumn_ = other.originColumn_;
  rowBefore_ = other.rowBefore_;
  shown_ = other.shown_;
}

}  // namespace talliros
