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
  // The keyboard layout makes the key an accent that the next key composes
  // with (layoutMarksDead).
  bool deadKey = false;
};

// Whether the current keyboard layout makes the key a dead key.
bool layoutMarksDead(std::uint16_t virtualKey);

// The key the event stands for; nothing for events that are no key press:
// key releases, Shift, Ctrl, Alt and the other modifiers alone, and records
// with neither a virtual key nor a character. A character typed as Alt and
// its number on the number pad comes as Windows delivers it: the number-pad
// keys pressed with Alt held are no keys, and the release of Alt carries the
// character, which is typed. A dead key pressed is no key either: the letter
// it composes comes with the next key.
std::optional<Key> decodeKeyEvent(const KeyEventFields& event);

// The event is the press or the release of a break key (Ctrl+C, Ctrl+Break,
// or character 3 typed any other way): the records that a break key taken
// out of the console's input takes with it.
bool belongsToBreakKey(KeyEventFields event);

}  // namespace talliros
