#pragma once
// How a byte looks on the screen: bytes 32 to 126 are themselves; every
// other byte is its code page 437 glyph, so that no byte of a typed name
// can act on the terminal.

#include <string_view>

namespace talliros {

// The UTF-8 form of the byte's glyph; empty for printable ASCII, which is
// shown as itself.
std::string_view cp437Glyph(unsigned char byte);

}  // namespace talliros
