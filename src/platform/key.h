#pragma once
// The keys the line editor knows, as every system's keyboard delivers them.

#include <optional>

namespace talliros {

enum class KeyCode {
  nothing,    // a key that does nothing (byte 10 of a redirected input)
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
  breakKey,    // Ctrl+C typed as a key or a byte
  noFunction,  // beeps
};

struct Key {
  KeyCode code;
  unsigned char byte = 0;  // for character: the byte of the PC code page
};

// The bytes that are keys of their own, from a keyboard or a redirected
// input alike: 3 Ctrl+C, 8 and 127 Backspace, 9 Tab, 10 nothing (Enter sends
// 13), 13 Enter, 27 Esc. Nothing for every other byte.
std::optional<Key> namedByteKey(unsigned char byte);

}  // namespace talliros
