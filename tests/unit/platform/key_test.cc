/*
 * Runs namedByteKey over all 256 byte values: seven must give the key code listed for them, the
 * other 249 must give nothing.
 */
#include "platform/key.h"

#include <gtest/gtest.h>

namespace talliros {
namespace {

TEST(NamedByteKeyTest, TheBytesThatAreKeysOfTheirOwn) {
  struct Named {
    unsigned char byte;
    KeyCode code;
  };
  const Named named[] = {
      {3, KeyCode::breakKey},    {8, KeyCode::backspace}, {9, KeyCode::tab},
      {10, KeyCode::nothing},    {13, KeyCode::enter},    {27, KeyCode::escape},
      {127, KeyCode::backspace},
  };
  for (const Named& n : named) {
    const auto key = namedByteKey(n.byte);
    ASSERT_TRUE(key.has_value()) << int{n.byte};
    EXPECT_EQ(key->code, n.code) << int{n.byte};
  }
  // Every other byte, control bytes included, is no key of its own.
  for (int byte = 0; byte < 256; ++byte) {
    // The same seven bytes as in the table above: a byte added to one list has to be added to the
    // other.
    if (byte == 3 || byte == 8 || byte == 9 || byte == 10 || byte == 13 || byte == 27 ||
        byte == 127) {
      continue;
    }
    EXPECT_FALSE(namedByteKey(static_cast<unsigned char>(byte)).has_value()) << byte;
  }
}

}  // namespace
}  // namespace talliros
