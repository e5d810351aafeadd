/*
 * Plays a terminal's byte stream onto a grid of code page 437 characters, so that a test can ask
 * what a user would see. The feed loop calls step, which passes a glyph to put and an escape to
 * escape or on to controlSequence; each parser returns the index just past what it consumed.
 * Cursor and scroll margins count from 1 while the grid counts from 0, hence the subtractions.
 * State carries over between feeds, but a sequence or a glyph must lie whole within one call.
 */
#include "support/posix_vt_screen.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/cp437.h"

namespace talliros::support {

void VtScreen::feed(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) i = step(bytes, i);
}

std::string VtScreen::row(int row) const {
  std::string text = grid_[static_cast<std::size_t>(row - 1)];
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::size_t VtScreen::step(std::string_view bytes, std::size_t i) {
  const auto byte = static_cast<unsigned char>(bytes[i]);
  if (byte == 0x1b && i + 1 < bytes.size()) return escape(bytes, i + 1);
  if (byte == 7) {
    ++bells_;
    return i + 1;
  }
  if (byte < 32 || byte == 127) {
    ADD_FAILURE() << "control byte " << int{byte} << " sent to the terminal";
    return i + 1;
  }
  // The lead byte gives the length and the top bits, and each further byte adds six: E2 94 80
  // starts as 2, becomes 0x94, then 0x2500.
  std::size_t length = 1;
  char32_t character = byte;
  if (byte >= 0xf0) {
    length = 4;
    character = byte & 0x07U;
  } else if (byte >= 0xe0) {
    length = 3;
    character = byte & 0x0fU;
  } else if (byte >= 0xc0) {
    length = 2;
    character = byte & 0x1fU;
  }
  for (std::size_t k = 1; k < length && i + k < bytes.size(); ++k) {
    character = (character << 6U) | (static_cast<unsigned char>(bytes[i + k]) & 0x3fU);
  }
  put(character);
  return i + length;
}

void VtScreen::put(char32_t character) {
  // A glyph in column 80 leaves the cursor there and the wrap pending; only the next glyph moves
  // on. Filling the last cell of the bottom row therefore does not scroll by itself.
  if (wrapPending_) {
    column_ = 1;
    lineFeed();
  }
  unsigned char shown = '?';
  if (character >= 32 && character < 127) {
    shown = static_cast<unsigned char>(character);
  } else if (const auto byte = utf16ToCp437(static_cast<char16_t>(character))) {
    shown = *byte;
  }
  grid_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] =
      static_cast<char>(shown);
  if (column_ < width) {
    ++column_;
  } else {
    wrapPending_ = true;
  }
}

void VtScreen::lineFeed() {
  wrapPending_ = false;
  // Only the bottom margin scrolls. With margins 1 and 24, a feed on row 24 moves rows 2 to 24 up
  // by one and blanks row 24, while row 25 stays untouched. The column is kept.
  if (row_ != bottom_) {
    if (row_ < height) ++row_;
    return;
  }
  for (int r = top_; r < bottom_; ++r) {
    grid_[static_cast<std::size_t>(r - 1)] = grid_[static_cast<std::size_t>(r)];
  }
  grid_[static_cast<std::size_t>(bottom_ - 1)] = std::string(width, ' ');
}

std::size_t VtScreen::escape(std::string_view bytes, std::size_t i) {
  const char kind = bytes[i];
  if (kind == 'D') {
    lineFeed();
  } else if (kind == '7') {
    savedRow_ = row_;
    savedColumn_ = column_;
  } else if (kind == '8') {
    row_ = savedRow_;
    column_ = savedColumn_;
    wrapPending_ = false;
  } else if (kind == '[') {
    return controlSequence(bytes, i + 1);
  } else {
    ADD_FAILURE() << "unknown escape " << kind;
  }
  return i + 1;
}

std::size_t VtScreen::controlSequence(std::string_view bytes, std::size_t i) {
  const bool isPrivate = i < bytes.size() && bytes[i] == '?';
  if (isPrivate) ++i;
  std::vector<int> numbers;
  std::string digits;
  for (; i < bytes.size() && (bytes[i] == ';' || (bytes[i] >= '0' && bytes[i] <= '9')); ++i) {
    if (bytes[i] == ';') {
      numbers.push_back(digits.empty() ? 0 : std::atoi(digits.c_str()));
      digits.clear();
    } else {
      digits += bytes[i];
    }
  }
  // The last number has no semicolon after it: "5;" gives {5, 0}, while a bare final byte leaves
  // the list empty.
  if (!digits.empty() || !numbers.empty()) numbers.push_back(std::atoi(digits.c_str()));
  const char final = i < bytes.size() ? bytes[i] : '\0';
  // A missing or zero parameter counts as 1, so "H" alone homes the cursor.
  const auto number = [&](std::size_t k) {
    return k < numbers.size() && numbers[k] > 0 ? numbers[k] : 1;
  };
  const std::string sequence(1, final);
  if (isPrivate && numbers == std::vector<int>{25} && (final == 'h' || final == 'l')) {
    visible_ = final == 'h';
  } else if (!isPrivate && final == 'H') {
    row_ = number(0);
    column_ = number(1);
    wrapPending_ = false;
  } else if (!isPrivate && final == 'J' && numbers == std::vector<int>{2}) {
    for (std::string& line : grid_) line.assign(width, ' ');
  } else if (!isPrivate && final == 'K' && numbers == std::vector<int>{2}) {
    grid_[static_cast<std::size_t>(row_ - 1)].assign(width, ' ');
  } else if (!isPrivate && final == 'r') {
    // Without parameters the margins return to the whole screen, which is what wholeScreenScrolls
    // looks for. Setting them also homes the cursor.
    top_ = numbers.empty() ? 1 : number(0);
    bottom_ = numbers.size() < 2 ? height : number(1);
    row_ = 1;
    column_ = 1;
    wrapPending_ = false;
  } else {
    ADD_FAILURE() << "unknown control sequence ending in " << sequence;
  }
  return i + 1;
}

}  // namespace talliros::support
