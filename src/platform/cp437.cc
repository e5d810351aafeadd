// Code page 437 glyphs for the bytes that are not printable ASCII, as UTF-8.

#include "platform/cp437.h"

#include <array>

namespace talliros {
namespace {

// Indexed by the byte itself, so the order is the mapping. Entry 0 is a plain space, the same
// character as byte 32, which is why the UTF-16 table below does not take it over.
constexpr std::array<std::string_view, 32> controlGlyphs = {
    "\x20",         "\xe2\x98\xba", "\xe2\x98\xbb", "\xe2\x99\xa5",
    "\xe2\x99\xa6", "\xe2\x99\xa3", "\xe2\x99\xa0", "\xe2\x80\xa2",  // 0-7
    "\xe2\x97\x98", "\xe2\x97\x8b", "\xe2\x97\x99", "\xe2\x99\x82",
    "\xe2\x99\x80", "\xe2\x99\xaa", "\xe2\x99\xab", "\xe2\x98\xbc",  // 8-15
    "\xe2\x96\xba", "\xe2\x97\x84", "\xe2\x86\x95", "\xe2\x80\xbc",
    "\xc2\xb6",     "\xc2\xa7",     "\xe2\x96\xac", "\xe2\x86\xa8",  // 16-23
    "\xe2\x86\x91", "\xe2\x86\x93", "\xe2\x86\x92", "\xe2\x86\x90",
    "\xe2\x88\x9f", "\xe2\x86\x94", "\xe2\x96\xb2", "\xe2\x96\xbc",  // 24-31
};

constexpr std::string_view deleteGlyph = "\xe2\x8c\x82";  // 127, a small house

// Indexed by the byte minus 128: byte 225 is entry 97, "\xc3\x9f". An entry added or dropped in
// the middle would shift every byte after it.
constexpr std::array<std::string_view, 128> highGlyphs = {
    "\xc3\x87",     "\xc3\xbc",     "\xc3\xa9",     "\xc3\xa2",
    "\xc3\xa4",     "\xc3\xa0",     "\xc3\xa5",     "\xc3\xa7",  // 128-135
    "\xc3\xaa",     "\xc3\xab",     "\xc3\xa8",     "\xc3\xaf",
    "\xc3\xae",     "\xc3\xac",     "\xc3\x84",     "\xc3\x85",  // 136-143
    "\xc3\x89",     "\xc3\xa6",     "\xc3\x86",     "\xc3\xb4",
    "\xc3\xb6",     "\xc3\xb2",     "\xc3\xbb",     "\xc3\xb9",  // 144-151
    "\xc3\xbf",     "\xc3\x96",     "\xc3\x9c",     "\xc2\xa2",
    "\xc2\xa3",     "\xc2\xa5",     "\xe2\x82\xa7", "\xc6\x92",  // 152-159
    "\xc3\xa1",     "\xc3\xad",     "\xc3\xb3",     "\xc3\xba",
    "\xc3\xb1",     "\xc3\x91",     "\xc2\xaa",     "\xc2\xba",  // 160-167
    "\xc2\xbf",     "\xe2\x8c\x90", "\xc2\xac",     "\xc2\xbd",
    "\xc2\xbc",     "\xc2\xa1",     "\xc2\xab",     "\xc2\xbb",  // 168-175
    "\xe2\x96\x91", "\xe2\x96\x92", "\xe2\x96\x93", "\xe2\x94\x82",
    "\xe2\x94\xa4", "\xe2\x95\xa1", "\xe2\x95\xa2", "\xe2\x95\x96",  // 176-183
    "\xe2\x95\x95", "\xe2\x95\xa3", "\xe2\x95\x91", "\xe2\x95\x97",
    "\xe2\x95\x9d", "\xe2\x95\x9c", "\xe2\x95\x9b", "\xe2\x94\x90",  // 184-191
    "\xe2\x94\x94", "\xe2\x94\xb4", "\xe2\x94\xac", "\xe2\x94\x9c",
    "\xe2\x94\x80", "\xe2\x94\xbc", "\xe2\x95\x9e", "\xe2\x95\x9f",  // 192-199
    "\xe2\x95\x9a", "\xe2\x95\x94", "\xe2\x95\xa9", "\xe2\x95\xa6",
    "\xe2\x95\xa0", "\xe2\x95\x90", "\xe2\x95\xac", "\xe2\x95\xa7",  // 200-207
    "\xe2\x95\xa8", "\xe2\x95\xa4", "\xe2\x95\xa5", "\xe2\x95\x99",
    "\xe2\x95\x98", "\xe2\x95\x92", "\xe2\x95\x93", "\xe2\x95\xab",  // 208-215
    "\xe2\x95\xaa", "\xe2\x94\x98", "\xe2\x94\x8c", "\xe2\x96\x88",
    "\xe2\x96\x84", "\xe2\x96\x8c", "\xe2\x96\x90", "\xe2\x96\x80",  // 216-223
    "\xce\xb1",     "\xc3\x9f",     "\xce\x93",     "\xcf\x80",
    "\xce\xa3",     "\xcf\x83",     "\xc2\xb5",     "\xcf\x84",  // 224-231
    "\xce\xa6",     "\xce\x98",     "\xce\xa9",     "\xce\xb4",
    "\xe2\x88\x9e", "\xcf\x86",     "\xce\xb5",     "\xe2\x88\xa9",  // 232-239
    "\xe2\x89\xa1", "\xc2\xb1",     "\xe2\x89\xa5", "\xe2\x89\xa4",
    "\xe2\x8c\xa0", "\xe2\x8c\xa1", "\xc3\xb7",     "\xe2\x89\x88",  // 240-247
    "\xc2\xb0",     "\xe2\x88\x99", "\xc2\xb7",     "\xe2\x88\x9a",
    "\xe2\x81\xbf", "\xc2\xb2",     "\xe2\x96\xa0", "\xc2\xa0",  // 248-255
};

// The code point of a glyph of the tables above, all of them in the Basic
// Multilingual Plane (one to three bytes of UTF-8).
constexpr char16_t decodeGlyph(std::string_view utf8) {
  // Plain char may be signed, so the mask brings a byte such as 0xE2 back to 0 to 255 before it is
  // shifted.
  const auto unit = [utf8](std::size_t i) { return static_cast<char16_t>(utf8[i] & 0xFF); };
  if (utf8.size() == 1) return unit(0);
  // Five bits of the lead byte, then six of the next: C3 87 gives 0x03 << 6 | 0x07 = 0x00C7.
  if (utf8.size() == 2) return static_cast<char16_t>(((unit(0) & 0x1F) << 6) | (unit(1) & 0x3F));
  // Every length but one and two ends here, so such an entry must be exactly three bytes long. E2
  // 98 BA gives 0x2000 | 0x0600 | 0x3A = 0x263A.
  return static_cast<char16_t>(((unit(0) & 0x0F) << 12) | ((unit(1) & 0x3F) << 6) |
                               (unit(2) & 0x3F));
}

// Worked out at compile time from the glyph tables, so the UTF-8 and UTF-16 forms of a byte cannot
// drift apart.
constexpr std::array<char16_t, 256> utf16Characters = [] {
  std::array<char16_t, 256> characters{};
  // Starts at 1: decoding entry 0 would give bytes 0 and 32 the same character, and a space would
  // then turn back into byte 0.
  for (std::size_t byte = 1; byte < 32; ++byte) characters[byte] = decodeGlyph(controlGlyphs[byte]);
  for (std::size_t byte = 32; byte < 127; ++byte) characters[byte] = static_cast<char16_t>(byte);
  characters[127] = decodeGlyph(deleteGlyph);
  for (std::size_t byte = 128; byte < 256; ++byte) {
    characters[byte] = decodeGlyph(highGlyphs[byte - 128]);
  }
  return characters;  // byte 0 stays U+0000: its blank glyph is the screen's business
}();

}  // namespace

// The views point at string literals and stay valid for the whole run. An empty result means the
// caller shows the byte as it is.
std::string_view cp437Glyph(unsigned char byte) {
  if (byte < 32) return controlGlyphs[byte];
  if (byte == 127) return deleteGlyph;
  if (byte > 127) return highGlyphs[byte - 128];
  return {};
}

char16_t cp437ToUtf16(unsigned char byte) { return utf16Characters[byte]; }

// A linear search in byte order, the exact inverse of cp437ToUtf16 as long as no character stands
// twice in the table; with a duplicate the lower byte would win. U+263A gives byte 1, while U+0001
// gives nothing, because slot 1 holds the glyph.
std::optional<unsigned char> utf16ToCp437(char16_t character) {
  for (std::size_t byte = 0; byte < utf16Characters.size(); ++byte) {
    if (utf16Characters[byte] == character) return static_cast<unsigned char>(byte);
  }
  return std::nullopt;
}

}  // namespace talliros
