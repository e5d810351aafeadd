#pragma once
// The line editor's work on the line itself, apart from the screen: what
// each key does to the bytes, the cursor and the insert mode.

#include <cstddef>
#include <string>

namespace talliros {

enum class KeyCode {
  nothing,    // a byte that does nothing (10)
  character,  // types `byte`
  enter,
  backspace,
  deleteKey,
  left,
  right,
  home,
  end,
  wordLeft,
  wordRight,
  deleteToEnd,  // Ctrl+End
  escape,
  tab,
  insert,
  breakKey,    // Ctrl+C typed as a byte
  noFunction,  // beeps
};

struct Key {
  KeyCode code;
  unsigned char byte = 0;
};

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
