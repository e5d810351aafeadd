#pragma once
// Keys from the key events of a Windows console, decoded by virtual key
// first, then by the character the event carries.

#include <cstdint>
#include <optional>

#include "platform/key.h"

namespace talliros {

// The fields of a console key event that decide the key.
struct KeyEventFields {
  bool keyDown = true;
  std::uint16_t virtualKey = 0;
  char16_t character = 0;             // UTF-16, 0 when the key types none
  std::uint32_t controlKeyState = 0;  // the event's dwControlKeyState
};

// The key the event stands for; nothing for events that are no key press:
// key releases, Shift, Ctrl, Alt and the other modifiers alone, and records
// with neither a virtual key nor a character.
std::optional<Key> decodeKeyEvent(const KeyEventFields& event);

}  // namespace talliros
