#pragma once
// A terminal's screen of 80 x 25 as it shows what the POSIX terminal sends
// it: the control sequences that terminal uses, UTF-8 glyphs (read back as
// the code page 437 bytes they stand for) and autowrap at the last column.
// Anything else fails the test.

#include <string>
#include <string_view>
#include <vector>

namespace talliros::support {

class VtScreen {
 public:
  static constexpr int width = 80;
  static constexpr int height = 25;

  VtScreen() : grid_(height, std::string(width, ' ')) {}

  void feed(std::string_view bytes);

  // Row `row` (1-based), without its trailing blanks.
  std::string row(int row) const;
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  bool cursorVisible() const { return visible_; }
  int bells() const { return bells_; }
  bool wholeScreenScrolls() const { return top_ == 1 && bottom_ == height; }

 private:
  std::size_t step(std::string_view bytes, std::size_t i);
  void put(char32_t character);
  void lineFeed();
  std::size_t escape(std::string_view bytes, std::size_t i);
  std::size_t controlSequence(std::string_view bytes, std::size_t i);

  std::vector<std::string> grid_;
  int row_ = 1;
  int column_ = 1;
  bool wrapPending_ = false;
  int savedRow_ = 1;
  int savedColumn_ = 1;
  int top_ = 1;
  int bottom_ = height;
  bool visible_ = true;
  int bells_ = 0;
};

}  // namespace talliros::support
