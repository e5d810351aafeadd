#include "console/key_decoder.h"

namespace talliros {

// Other control bytes are typed into the line, where the name rules judge them.
Key keyForRedirectedByte(unsigned char byte) {
  return namedByteKey(byte).value_or(Key{KeyCode::character, byte});
}

}  // namespace talliros
