#pragma once
// How a byte looks on the screen: bytes 32 to 126 are themselves; every
// other byte is its code page 437 glyph, so that no byte of a typed name
// can act on the terminal.

#include <optional>
#include <string_view>

namespace talliros {

// The UTF-8 form of the byte's glyph; empty for printable ASCII, which is
// shown as itself.
std::string_view cp437Glyph(unsigned char byte);

// The same table as UTF-16, for systems whose screen and file names speak it:
// bytes 32 to 126 are themselves, byte 0 is U+0000, every other byte its
// glyph. One character for each byte and one byte for each of these
// characters, so a name goes to the system and back unchanged.
char16_t cp437ToUtf16(unsigned char byte);
// The byte whose character this is; nothing for a character the code page
// lacks (and for the control characters, whose bytes show as glyphs).
std::optional<unsigned char> utf16ToCp437(char16_t character);

}  // namespace talliros
