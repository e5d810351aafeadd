#pragma once
// Where the edited line stands on the screen, and what of it is shown. The
// line runs on from where the prompt left the cursor, row after row. When it
// needs more rows than the window has, the view keeps the cursor's row in
// the window: it scrolls the window up for a cursor below it, and shows an
// earlier part of the line again for a cursor above it.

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

  // Draws what changed since the last call and puts the cursor at index
  // `cursor` of the line.
  void show(const std::string& text, std::size_t cursor);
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
  // Moves the view until the cursor's row is in the window.
  void bringCursorIntoWindow(const std::string& text, std::size_t cursor);
  // Every row of the window again, for a view that moved down the line.
  void drawWindow(const std::string& text);
  void moveConsoleCursorTo(std::size_t cursor);

  ConsoleState& console_;
  bool echo_;
  int originRow_;  // the row of the line's first byte; below 1 when scrolled off
  int originColumn_;
  std::string rowBefore_;
  // The bytes the screen shows for the line; a place in the window beyond
  // its end is blank. Places outside the window are not kept up to date.
  std::string shown_;
};

bool echoShown(const ConsoleState& console);

}  // namespace talliros
