#include "platform/win32/keys.h"

#include <windows.h>

#include "platform/cp437.h"

namespace talliros {
namespace {

bool ctrlHeld(std::uint32_t controlKeyState) {
  return (controlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
}

// Alt without Ctrl: Right Alt with Ctrl is AltGr, which types characters of
// its own.
bool altHeld(std::uint32_t controlKeyState) {
  return (controlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0 &&
         !ctrlHeld(controlKeyState);
}

// The editing keys, known by their virtual key whatever character comes with
// them (Esc comes with none on some consoles, Enter with 13 on others).
std::optional<Key> editingKey(std::uint16_t virtualKey, bool ctrl) {
  switch (virtualKey) {
    case VK_RETURN: return Key{KeyCode::enter};
    case VK_BACK: return Key{KeyCode::backspace};
    case VK_TAB: return Key{KeyCode::tab};
    case VK_ESCAPE: return Key{KeyCode::escape};
    case VK_LEFT: return Key{ctrl ? KeyCode::wordLeft : KeyCode::left};
    case VK_RIGHT: return Key{ctrl ? KeyCode::wordRight : KeyCode::right};
    case VK_HOME: return Key{KeyCode::home};
    case VK_END: return Key{ctrl ? KeyCode::deleteToEnd : KeyCode::end};
    case VK_INSERT: return Key{KeyCode::insert};
    case VK_DELETE: return Key{KeyCode::deleteKey};
    case VK_CANCEL: return Key{KeyCode::breakKey};  // Ctrl+Break, when it comes as a key
    default: return std::nullopt;
  }
}

bool isModifierOnly(std::uint16_t virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL: return true;
    default: return false;
  }
}

// The number-pad keys that enter a character's number while Alt is held:
// the digits with NumLock on, and with NumLock off the cursor keys that
// share their caps (the separate cursor keys come as enhanced keys).
bool isNumberPadDigit(std::uint16_t virtualKey, std::uint32_t controlKeyState) {
  if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) return true;
  if ((controlKeyState & ENHANCED_KEY) != 0) return false;
  switch (virtualKey) {
    case VK_INSERT:
    case VK_END:
    case VK_DOWN:
    case VK_NEXT:
    case VK_LEFT:
    case VK_CLEAR:
    case VK_RIGHT:
    case VK_HOME:
    case VK_UP:
    case VK_PRIOR: return true;
    default: return false;
  }
}

// A control character typed with Ctrl is the key its byte stands for, as
// the same byte from a terminal is; the others have no function.
Key controlCharacterKey(char16_t character) {
  return namedByteKey(static_cast<unsigned char>(character)).value_or(Key{KeyCode::noFunction});
}

// The key of a character that the event types.
Key characterKey(char16_t character) {
  if (character < 32 || character == 127) return controlCharacterKey(character);
  if (const auto byte = utf16ToCp437(character)) return Key{KeyCode::character, *byte};
  return Key{KeyCode::noFunction};  // a character the code page lacks
}

bool isAltKey(std::uint16_t virtualKey) {
  return virtualKey == VK_MENU || virtualKey == VK_LMENU || virtualKey == VK_RMENU;
}

}  // namespace

bool layoutMarksDead(std::uint16_t virtualKey) {
  // The layout answers a dead key's character with the top bit set.
  return (MapVirtualKeyW(virtualKey, MAPVK_VK_TO_CHAR) & 0x80000000U) != 0;
}

std::optional<Key> decodeKeyEvent(const KeyEventFields& event) {
  if (!event.keyDown) {
    // Alt let go after its number on the number pad: the character entered.
    if (isAltKey(event.virtualKey) && event.character != 0) return characterKey(event.character);
    return std::nullopt;
  }
  if (altHeld(event.controlKeyState) && isNumberPadDigit(event.virtualKey, event.controlKeyState)) {
    return std::nullopt;  // a digit of a character's number
  }
  if (auto key = editingKey(event.virtualKey, ctrlHeld(event.controlKeyState))) return key;
  if (event.character != 0) {
    if (altHeld(event.controlKeyState)) return Key{KeyCode::noFunction};  // Alt and a key
    return characterKey(event.character);
  }
  if (event.virtualKey == 0 || isModifierOnly(event.virtualKey) || event.deadKey) {
    return std::nullopt;
  }
  return Key{KeyCode::noFunction};  // F1, the arrows up and down, and the like
}

bool belongsToBreakKey(KeyEventFields event) {
  event.keyDown = true;  // a release carries the key's character too
  event.deadKey = false;
  const auto key = decodeKeyEvent(event);
  return key && key->code == KeyCode::breakKey;
}

}  // namespace talliros
