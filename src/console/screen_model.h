#pragma once
// The console's screen in memory: the byte shown in each cell, the cursor
// and whether it is shown, the scroll window, and what the cells alone do
// not say (a clear, the window's scrolls and the bells since the screen
// was last brought up to date, where the output ends). The console lays
// everything out here; the presenter (console/presenter.h) brings the real
// screen up to date from it.

#include <string>
#include <vector>

namespace talliros {

class ScreenModel {
 public:
  ScreenModel(int width, int height, int windowBottom);

  // Blanks every cell at the new size, the cursor at 1,1.
  void resize(int width, int height, int windowBottom);

  // Row `row` (1-based) as W bytes, blanks where nothing is shown.
  const std::string& row(int row) const;
  // Whether the cell was written since it was last cleared: a terminal
  // tells a blank written from a cell never written (the end of its line).
  bool written(int row, int column) const;
  int width() const { return width_; }
  int height() const { return height_; }
  int windowBottom() const { return windowBottom_; }
  // 1-based; column W + 1 means the row was just filled and nothing has
  // moved the cursor on yet.
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  bool cursorShown() const { return cursorShown_; }
  // Glyphs written where no cell is (the cursor beyond the last column
  // after a full row, or off the grid); they are dropped.
  int misplacedGlyphs() const { return misplacedGlyphs_; }

  // Blanks everywhere, the cursor at 1,1.
  void clear();
  void moveCursor(int row, int column);
  // Shows the byte at the cursor and moves it one column on, without a wrap
  // of its own: after the last column the cursor stands at W + 1.
  void write(unsigned char byte);
  // Shows the byte in one cell and leaves the cursor where it stands.
  void writeAt(int row, int column, unsigned char byte);
  // Rows 2 to the window's foot move up one; the foot is blank and the
  // cursor stands at its start; the rows below the window stay.
  void scrollWindow();
  void setCursorShown(bool shown) { cursorShown_ = shown; }
  void setWindowBottom(int windowBottom) { windowBottom_ = windowBottom; }
  void queueBell() { ++events_.bells; }

  // Where what the program shows ends (a row from 1 to the height, a
  // column from 1 to the width): the screen is given back there for a stop.
  struct Place {
    int row;
    int column;
  };
  void markEndOfOutput(Place end) { endOfOutput_ = end; }
  Place endOfOutput() const { return endOfOutput_; }

  // What happened since the last take, for the presenter: whether the
  // screen was cleared, how often the window scrolled since (or since the
  // last clear), and how many bells rang.
  struct Events {
    bool cleared;
    int scrolls;
    int bells;
  };
  Events takeEvents();

 private:
  int width_ = 1;
  int height_ = 1;
  int windowBottom_ = 1;
  std::vector<std::string> rows_;
  std::vector<std::string> written_;  // per cell: 1 written, 0 cleared
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorShown_ = false;
  int misplacedGlyphs_ = 0;
  Place endOfOutput_{1, 1};
  Events events_{false, 0, 0};
};

}  // namespace talliros
