#pragma once
// Where the edited line stands on the screen, laid out on the console's
// model of it. The line runs on from where the prompt left the cursor, row
// after row. When it needs more rows than the window has, the view keeps
// the cursor's row in the window: it scrolls the window up for a cursor
// below it, and lays an earlier part of the line out again for a cursor
// above it.

#include <cstddef>
#include <string>

#include "console/console.h"

namespace talliros {

class LineView {
 public:
  // The line starts at the console's cursor. `rowBefore` is what the screen
  // shows on that row before the cursor, for when the view shows the line's
  // first row again after it has left the window.
  LineView(ConsoleState& console, bool echo, std::string rowBefore);

  // Lays the line out and puts the console's cursor at index `cursor` of it.
  void layOut(const std::string& text, std::size_t cursor);
  // Where the console goes on from when editing ends with the cursor at
  // `cursor`. A line that ends exactly at the right edge leaves its last row
  // just filled, as printed text does, so that no empty row follows it.
  void leaveConsoleCursorAt(const std::string& text, std::size_t cursor);
  // The same line laid out by `other` (drawn again at a new size) is what
  // the screen shows now; this view goes on from there.
  void takePlaceOf(const LineView& other);

  struct Place {
    int row;
    int column;
  };
  // Where the line's byte `index` stands, or would stand; the row may lie
  // outside the window.
  Place placeOf(std::size_t index) const;

 private:
  bool inWindow(int row) const;
  // Moves the view until the cursor's row is in the window; true when it
  // moved down the line, so that every row of the window is laid out again.
  bool bringCursorIntoWindow(std::size_t cursor);
  // Blanks the window from the line's first row on, with what stood before
  // the line on that row, for a view that moved down the line: the line is
  // then laid out whole.
  void layOutWindow();
  void moveConsoleCursorTo(std::size_t cursor);

  ConsoleState& console_;
  bool echo_;
  int originRow_;  // the row of the line's first byte; below 1 when scrolled off
  int originColumn_;
  std::string rowBefore_;
  // How many bytes of the line the screen shows, so that a shorter line
  // blanks what is left of a longer one.
  std::size_t shownLength_ = 0;
};

bool echoShown(const ConsoleState& console);

}  // namespace talliros
