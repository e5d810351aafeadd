/*
 * Checks the key made from each of the 256 byte values of a redirected input: seven bytes have
 * keys of their own, and the rest must come through as characters with their value unchanged.
 */
#include "console/key_decoder.h"

#include <gtest/gtest.h>

namespace talliros {
namespace {

TEST(KeyDecoderTest, RedirectedBytesAreTheKeysTheyStandFor) {
  struct RedirectedCase {
    unsigned char byte;
    KeyCode code;
  };
  // As 13 is Enter and 10 is nothing, a line ended by 13, 10 is entered once.
  const RedirectedCase named[] = {
      {3, KeyCode::breakKey},    {8, KeyCode::backspace}, {9, KeyCode::tab},
      {10, KeyCode::nothing},    {13, KeyCode::enter},    {27, KeyCode::escape},
      {127, KeyCode::backspace},
  };
  for (const RedirectedCase& c : named) {
    EXPECT_EQ(keyForRedirectedByte(c.byte).code, c.code) << int{c.byte};
  }
  // Every other byte, control bytes included, is typed into the line.
  for (int byte = 0; byte < 256; ++byte) {
    if (byte == 3 || byte == 8 || byte == 9 || byte == 10 || byte == 13 || byte == 27 ||
        byte == 127) {
      continue;
    }
    const Key key = keyForRedirectedByte(static_cast<unsigned char>(byte));
    EXPECT_EQ(key.code, KeyCode::character) << byte;
    EXPECT_EQ(key.byte, byte) << byte;
  }
}

}  // namespace
}  // namespace talliros
