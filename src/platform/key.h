#pragma once
// The keys the line editor knows, as every system's keyboard delivers them.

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

}  // namespace talliros
