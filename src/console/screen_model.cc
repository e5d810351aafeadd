/*
 * Keeps the screen as two grids of one size, the bytes shown and whether each cell was written,
 * which are changed together. Callers count rows and columns from 1; the indexes are made here.
 * Clears and scrolls are also noted in events_, which takeEvents hands over once and resets, so
 * that a real screen can follow with the same steps.
 */
#include "console/screen_model.h"

#include <algorithm>
#include <utility>

namespace talliros {

ScreenModel::ScreenModel(int width, int height, int windowBottom) {
  resize(width, height, windowBottom);
}

void ScreenModel::resize(int width, int height, int windowBottom) {
  // At least one row and column, so that the clamps in row and written have a valid range. The
  // window's foot is stored as given; scrollWindow clamps it.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  windowBottom_ = windowBottom;
  rows_.assign(static_cast<std::size_t>(height_),
               std::string(static_cast<std::size_t>(width_), ' '));
  written_.assign(static_cast<std::size_t>(height_),
                  std::string(static_cast<std::size_t>(width_), '\0'));
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

const std::string& ScreenModel::row(int row) const {
  return rows_[static_cast<std::size_t>(std::clamp(row, 1, height_) - 1)];
}

bool ScreenModel::written(int row, int column) const {
  return written_[static_cast<std::size_t>(std::clamp(row, 1, height_) - 1)]
                 [static_cast<std::size_t>(std::clamp(column, 1, width_) - 1)] != '\0';
}

void ScreenModel::clear() {
  for (std::string& line : rows_) std::fill(line.begin(), line.end(), ' ');
  for (std::string& line : written_) std::fill(line.begin(), line.end(), '\0');
  cursorRow_ = 1;
  cursorColumn_ = 1;
  events_.cleared = true;
  events_.scrolls = 0;  // nothing is left to scroll
}

void ScreenModel::moveCursor(int row, int column) {
  cursorRow_ = row;
  cursorColumn_ = column;
}

void ScreenModel::write(unsigned char byte) {
  // The cursor moves on even when the byte is dropped, so further writes past the edge are dropped
  // too.
  writeAt(cursorRow_, cursorColumn_, byte);
  ++cursorColumn_;
}

void ScreenModel::writeAt(int row, int column, unsigned char byte) {
  if (row < 1 || row > height_ || column < 1 || column > width_) {
    ++misplacedGlyphs_;
    return;
  }
  const auto r = static_cast<std::size_t>(row - 1);
  const auto c = static_cast<std::size_t>(column - 1);
  rows_[r][c] = static_cast<char>(byte);
  written_[r][c] = '\1';
}

void ScreenModel::scrollWindow() {
  const int bottom = std::clamp(windowBottom_, 1, height_);
  // With the foot at 3, rows 1, 2, 3 become 2, 3, 1; the old first row, now at the foot, is then
  // blanked.
  std::rotate(rows_.begin(), rows_.begin() + 1, rows_.begin() + bottom);
  std::rotate(written_.begin(), written_.begin() + 1, written_.begin() + bottom);
  std::string& last = rows_[static_cast<std::size_t>(bottom - 1)];
  std::fill(last.begin(), last.end(), ' ');
  std::string& lastWritten = written_[static_cast<std::size_t>(bottom - 1)];
  std::fill(lastWritten.begin(), lastWritten.end(), '\0');
  cursorRow_ = bottom;
  cursorColumn_ = 1;
  ++events_.scrolls;
}

ScreenModel::Events ScreenModel::takeEvents() { return std::exchange(events_, {false, 0, 0}); }

}  // namespace talliros
