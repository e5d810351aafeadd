#pragma once
// A screen in memory: the byte shown in each cell, the cursor, the scroll
// window. The console lays its dialogue out on one at any size to draw the
// screen again, through the same output code that drives the real screen.

#include <string>
#include <vector>

#include "platform/screen.h"

namespace talliros {

class ScreenModel : public Screen {
 public:
  ScreenModel(int width, int height, int windowBottom);

  // Blanks every cell at the new size, the cursor at 1,1.
  void resize(int width, int height, int windowBottom);

  // Row `row` (1-based) as W bytes, blanks where nothing is shown.
  const std::string& row(int row) const;
  int width() const { return width_; }
  int height() const { return height_; }
  int windowBottom() const { return windowBottom_; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  bool cursorShown() const { return cursorShown_; }
  // Glyphs put where no cell is (the cursor beyond the last column after a
  // full row, or off the grid); they are dropped.
  int misplacedGlyphs() const { return misplacedGlyphs_; }

  ScreenSize size() const override { return {width_, height_}; }
  void take(int windowBottom) override;
  void setScrollWindow(int windowBottom) override { windowBottom_ = windowBottom; }
  void restore() override { cursorShown_ = true; }
  void clear() override;
  void place(int row, int column) override;
  // Shows the byte at the cursor and moves it one column on, without a wrap
  // of its own: after the last column the cursor stands at W + 1.
  void put(unsigned char byte) override;
  // Rows 2 to the window's foot move up one; the foot is blank and the
  // cursor stands at its start; the rows below the window stay.
  void scrollUp() override;
  void showCursor(bool shown) override { cursorShown_ = shown; }
  void ringBell() override {}
  void markEndOfOutput(int, int) override {}
  bool flush() override { return true; }
  bool showHeld() override { return true; }

 private:
  int width_ = 1;
  int height_ = 1;
  int windowBottom_ = 1;
  std::vector<std::string> rows_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorShown_ = true;
  int misplacedGlyphs_ = 0;
};

}  // namespace talliros
