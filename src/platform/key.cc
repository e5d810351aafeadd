/*
 * Turns a few control bytes into editor keys; byte 10 yields a key that does nothing, an unlisted
 * byte yields nullopt.
 */
#include "platform/key.h"

namespace talliros {

std::optional<Key> namedByteKey(unsigned char byte) {
  switch (byte) {
    case 3: return Key{KeyCode::breakKey};
    case 8:
    case 127: return Key{KeyCode::backspace};
    case 9: return Key{KeyCode::tab};
    case 10: return Key{KeyCode::nothing};
    case 13: return Key{KeyCode::enter};
    case 27: return Key{KeyCode::escape};
    default: return std::nullopt;
  }
}

}  // namespace talliros
