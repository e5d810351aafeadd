// The code page 437 table as UTF-16: one character per byte, and back.

#include <gtest/gtest.h>

#include <set>

#include "platform/cp437.h"

namespace talliros {
namespace {

// Checks the code page 437 table in both directions, then samples its glyphs and some characters
// outside it. The set proves the 256 characters distinct, and the way back must return the byte it
// started from.
TEST(Cp437Utf16, EveryByteHasItsOwnCharacterAndComesBack) {
  std::set<char16_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    const char16_t character = cp437ToUtf16(static_cast<unsigned char>(byte));
    EXPECT_TRUE(seen.insert(character).second) << "byte " << byte << " shares its character";
    EXPECT_EQ(utf16ToCp437(character), byte) << "byte " << byte;
  }
}

TEST(Cp437Utf16, TheGlyphsAreThePcOnes) {
  struct Case {
    unsigned char byte;
    char16_t character;
  };
  for (const Case c :
       {Case{0, u'\0'}, Case{1, u'\u263a'}, Case{7, u'\u2022'}, Case{13, u'\u266a'},
        Case{27, u'\u2190'}, Case{31, u'\u25bc'}, Case{' ', u' '}, Case{'~', u'~'},
        Case{127, u'\u2302'}, Case{128, u'\u00c7'}, Case{130, u'\u00e9'}, Case{158, u'\u20a7'},
        Case{201, u'\u2554'}, Case{224, u'\u03b1'}, Case{254, u'\u25a0'}, Case{255, u'\u00a0'}}) {
    EXPECT_EQ(cp437ToUtf16(c.byte), c.character) << "byte " << int{c.byte};
  }
}

TEST(Cp437Utf16, CharactersTheCodePageLacksHaveNoByte) {
  for (const char16_t character : {u'\u0001', u'\u001b', u'\u007f', u'\u0436', u'\u20ac',
                                   static_cast<char16_t>(0xD83D), u'\u00c0'}) {
    EXPECT_EQ(utf16ToCp437(character), std::nullopt) << static_cast<int>(character);
  }
}

}  // namespace
}  // namespace talliros
