#include "console/key_decoder.h"

namespace talliros {

Key keyForRedirectedByte(unsigned char byte) {
  switch (byte) {
    case 3: return {KeyCode::breakKey};
    case 8:
    case 127: return {KeyCode::backspace};
    case 9: return {KeyCode::tab};
    case 10: return {KeyCode::nothing};
    case 13: return {KeyCode::enter};
    case 27: return {KeyCode::escape};
    // Other control bytes are typed into the line, where the name rules judge them.
    default: return {KeyCode::character, byte};
  }
}

}  // namespace talliros
