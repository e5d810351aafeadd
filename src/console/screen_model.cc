/*
 * Holds the screen as one string per row, so that what is drawn through the Screen calls can be
 * read back. Rows and columns are 1-based and become 0-based indexes at each access. Drawing is a
 * place followed by put, which moves the cursor on but leaves wrapping to the caller.
 */
#include "console/screen_model.h"

#include <algorithm>

namespace talliros {

ScreenModel::ScreenModel(int width, int height, int windowBottom) {
  resize(width, height, windowBottom);
}

void ScreenModel::resize(int width, int height, int windowBottom) {
  // At least one cell exists, so row() can clamp any number to a real row.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  windowBottom_ = windowBottom;
  rows_.assign(static_cast<std::size_t>(height_),
               std::string(static_cast<std::size_t>(width_), ' '));
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

const std::string& ScreenModel::row(int row) const {
  return rows_[static_cast<std::size_t>(std::clamp(row, 1, height_) - 1)];
}

void ScreenModel::take(int windowBottom) {
  windowBottom_ = windowBottom;
  cursorShown_ = false;
}

void ScreenModel::clear() {
  for (std::string& line : rows_) std::fill(line.begin(), line.end(), ' ');
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

void ScreenModel::place(int row, int column) {
  // Any position is accepted here; put checks it against the grid.
  cursorRow_ = row;
  cursorColumn_ = column;
}

void ScreenModel::put(unsigned char byte) {
  if (cursorRow_ >= 1 && cursorRow_ <= height_ && cursorColumn_ >= 1 && cursorColumn_ <= width_) {
    rows_[static_cast<std::size_t>(cursorRow_ - 1)][static_cast<std::size_t>(cursorColumn_ - 1)] =
        static_cast<char>(byte);
  } else {
    ++misplacedGlyphs_;
  }
  ++cursorColumn_;
}

void ScreenModel::scrollUp() {
  const int bottom = std::clamp(windowBottom_, 1, height_);
  // With the window's foot at 24, row 1 rotates to row 24 and is blanked there; row 25 is
  // untouched.
  std::rotate(rows_.begin(), rows_.begin() + 1, rows_.begin() + bottom);
  std::string& last = rows_[static_cast<std::size_t>(bottom - 1)];
  std::fill(last.begin(), last.end(), ' ');
  cursorRow_ = bottom;
  cursorColumn_ = 1;
}

}  // namespace talliros
