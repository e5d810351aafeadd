#include "console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace talliros {
namespace {

std::string printable(std::string_view bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c == 27) {
      text += "ESC";
    } else if (c < 32 || c >= 127) {
      text += "<" + std::to_string(c) + ">";
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

struct TerminalCase {
  std::string bytes;
  KeyCode code;
  std::size_t length;
};

// The whole input is there: nothing more may follow it.
TEST(KeyDecoderTest, DecodesWhatTerminalsSendForEachKey) {
  const TerminalCase cases[] = {
      {"\x1b[1~", KeyCode::home, 4},
      {"\x1b[H", KeyCode::home, 3},
      {"\x1b[7~", KeyCode::home, 4},
      {"\x1bOH", KeyCode::home, 3},
      {"\x1b[4~", KeyCode::end, 4},
      {"\x1b[F", KeyCode::end, 3},
      {"\x1b[8~", KeyCode::end, 4},
      {"\x1bOF", KeyCode::end, 3},
      {"\x1b[D", KeyCode::left, 3},
      {"\x1b[C", KeyCode::right, 3},
      {"\x1bOD", KeyCode::left, 3},
      {"\x1bOC", KeyCode::right, 3},
      {"\x1b[1;2D", KeyCode::left, 6},  // Shift and Alt leave an arrow an arrow
      {"\x1b[1;3C", KeyCode::right, 6},
      {"\x1b[1;5D", KeyCode::wordLeft, 6},
      {"\x1b[1;5C", KeyCode::wordRight, 6},
      {"\x1bOd", KeyCode::wordLeft, 3},
      {"\x1bOc", KeyCode::wordRight, 3},
      {"\x1b[1;5F", KeyCode::deleteToEnd, 6},
      {"\x1b[4;5~", KeyCode::deleteToEnd, 6},
      {"\x1b[8^", KeyCode::deleteToEnd, 4},
      {"\x1b[2~", KeyCode::insert, 4},
      {"\x1b[3~", KeyCode::deleteKey, 4},
      {"\x7f", KeyCode::backspace, 1},
      {"\x08", KeyCode::backspace, 1},
      {"\r", KeyCode::enter, 1},
      {"\t", KeyCode::tab, 1},
      {"\n", KeyCode::nothing, 1},
      {"\x03", KeyCode::breakKey, 1},
      {"\x1b", KeyCode::escape, 1},
      {"\x1b"
       "a",
       KeyCode::escape, 1},                // Esc, then the letter on its own
      {"\x1b\x1b[D", KeyCode::escape, 1},  // Esc, then Left
      {"\x1b[A", KeyCode::noFunction, 3},  // Up
      {"\x1b[24~", KeyCode::noFunction, 5},
      {"\x1b[1;5P", KeyCode::noFunction, 6},
      {"\x1b[200~radio", KeyCode::noFunction, 6},
      {"\x1bOP", KeyCode::noFunction, 3},
      {"\x1b[1", KeyCode::noFunction, 3},  // cut short for good: one key, all of it
      {"\x1bO", KeyCode::noFunction, 2},
      {"\x1a", KeyCode::noFunction, 1},  // Ctrl+Z, a plain key without a function
      {"\x1c", KeyCode::noFunction, 1},  // Ctrl+\ too
      {"ab", KeyCode::character, 1},
  };
  for (const TerminalCase& c : cases) {
    const auto decoded = decodeTerminalKey(c.bytes, false);
    ASSERT_TRUE(decoded.has_value()) << printable(c.bytes);
    EXPECT_EQ(decoded->key.code, c.code) << printable(c.bytes);
    EXPECT_EQ(decoded->length, c.length) << printable(c.bytes);
  }
}

TEST(KeyDecoderTest, TypedBytesKeepTheirValue) {
  for (int byte : {int{'a'}, int{' '}, int{'"'}, int{'~'}, 128, 255}) {
    const auto decoded = decodeTerminalKey(std::string(1, static_cast<char>(byte)), true);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->key.code, KeyCode::character);
    EXPECT_EQ(decoded->key.byte, byte);
  }
}

TEST(KeyDecoderTest, WaitsForTheRestOfASequenceThatMayStillGoOn) {
  for (std::string bytes : {"", "\x1b", "\x1b[", "\x1bO", "\x1b[1", "\x1b[1;", "\x1b[1;5"}) {
    EXPECT_FALSE(decodeTerminalKey(bytes, true).has_value()) << printable(bytes);
  }
  // Once the sequence is whole, what follows it does not matter.
  const auto decoded = decodeTerminalKey("\x1b[3~x", true);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->key.code, KeyCode::deleteKey);
  EXPECT_EQ(decoded->length, 4u);
}

TEST(KeyDecoderTest, RedirectedBytesAreTheKeysTheyStandFor) {
  struct RedirectedCase {
    unsigned char byte;
    KeyCode code;
  };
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
