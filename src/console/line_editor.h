#pragma once
// The line editor's work on the line itself, apart from the screen: what
// each key does to the bytes, the cursor and the insert mode.

#include <cstddef>
#include <string>

#include "platform/key.h"

namespace talliros {

inline constexpr std::size_t maxLineLength = 255;

struct EditLine {
  std::string text;
  std::size_t cursor = 0;  // 0 to text.size()
  bool insertMode = false;
  int tabOrigin = 0;  // the column before the line's first byte, for Tab's stops
};

enum class EditOutcome { editing, beep, accepted, breakKey };

EditOutcome applyKey(EditLine& line, Key key);

}  // namespace talliros
