#include "platform/vt_keys.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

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
TEST(VtKeyDecoderTest, DecodesWhatTerminalsSendForEachKey) {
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

// Alt with a key: the terminal sends ESC and the key's byte together. It is
// one key, and it has no function; neither Esc nor the key is taken from it.
TEST(VtKeyDecoderTest, AltWithAKeyIsOneKeyWithoutAFunction) {
  for (char typed : {'a', 'Z', '1', ' ', '\r', '\x7f', '\t', '\x01', '\x82'}) {
    const std::string bytes = std::string("\x1b") + typed;
    for (bool moreMayFollow : {false, true}) {
      const auto decoded = decodeTerminalKey(bytes + "b", moreMayFollow);
      ASSERT_TRUE(decoded.has_value()) << printable(bytes);
      EXPECT_EQ(decoded->key.code, KeyCode::noFunction) << printable(bytes);
      EXPECT_EQ(decoded->length, 2u) << printable(bytes);
    }
  }
}

TEST(VtKeyDecoderTest, TypedBytesKeepTheirValue) {
  for (int byte : {int{'a'}, int{' '}, int{'"'}, int{'~'}, 128, 255}) {
    const auto decoded = decodeTerminalKey(std::string(1, static_cast<char>(byte)), true);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->key.code, KeyCode::character);
    EXPECT_EQ(decoded->key.byte, byte);
  }
}

TEST(VtKeyDecoderTest, WaitsForTheRestOfASequenceThatMayStillGoOn) {
  for (std::string bytes : {"", "\x1b", "\x1b[", "\x1bO", "\x1b[1", "\x1b[1;", "\x1b[1;5"}) {
    EXPECT_FALSE(decodeTerminalKey(bytes, true).has_value()) << printable(bytes);
  }
  // Once the sequence is whole, what follows it does not matter.
  const auto decoded = decodeTerminalKey("\x1b[3~x", true);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->key.code, KeyCode::deleteKey);
  EXPECT_EQ(decoded->length, 4u);
}

// A terminal's bytes as a script: each entry is what one wait gives; the
// waits asked for are noted.
struct ScriptedBytes {
  std::deque<ByteRead> script;
  std::vector<int> timeoutsAsked;

  void type(std::string_view bytes) {
    for (unsigned char c : bytes) script.push_back({InputStatus::arrived, c});
  }
  void then(InputStatus status) { script.push_back({status, 0}); }

  ByteWait waiter() {
    return [this](int timeoutMs) {
      timeoutsAsked.push_back(timeoutMs);
      if (script.empty()) return ByteRead{InputStatus::ended, 0};
      const ByteRead next = script.front();
      script.pop_front();
      return next;
    };
  }
};

// The name of a key for the expected texts below, in the order of KeyCode.
std::string code(KeyCode c) {
  constexpr const char* names[] = {
      "nothing", "character", "enter",  "backspace", "delete",     "left",
      "right",   "home",      "end",    "wordLeft",  "wordRight",  "deleteToEnd",
      "escape",  "tab",       "insert", "break",     "noFunction",
  };
  return "<" + std::string(names[static_cast<int>(c)]) + ">";
}

// Reads keys until the script is used up; each is written as its name, a
// character as itself.
std::string keysOf(VtInput& input, ScriptedBytes& bytes) {
  std::string keys;
  for (;;) {
    const KeyRead got = readVtKey(input, bytes.waiter());
    if (got.status == InputStatus::ended) return keys;
    if (!keys.empty()) keys += ' ';
    if (got.status != InputStatus::arrived) {
      keys += got.status == InputStatus::timedOut ? "timedOut" : "interrupted";
    } else if (got.key.code == KeyCode::character) {
      keys += static_cast<char>(got.key.byte);
    } else {
      keys += code(got.key.code);
    }
  }
}

TEST(VtKeyReaderTest, ALoneEscIsEscOnceNothingFollowsInTime) {
  ScriptedBytes bytes;
  bytes.type("ab\x1b");
  bytes.then(InputStatus::timedOut);
  bytes.type("x\x1b[1");  // a sequence cut short for good is one key
  bytes.then(InputStatus::timedOut);
  bytes.type("y");
  VtInput input;
  EXPECT_EQ(keysOf(input, bytes),
            "a b " + code(KeyCode::escape) + " x " + code(KeyCode::noFunction) + " y");
  // The first byte of a key is waited for as long as asked; the rest of a
  // sequence only for the short time.
  EXPECT_EQ(bytes.timeoutsAsked, (std::vector<int>{-1, -1, -1, escapeWaitMs, -1, -1, escapeWaitMs,
                                                   escapeWaitMs, escapeWaitMs, -1, -1}));
}

TEST(VtKeyReaderTest, ASequenceIsOneKeyWhateverTheBytesArriveIn) {
  ScriptedBytes bytes;
  bytes.type("\x1b[1;5D\x1b");
  bytes.type("OH\x1b\x1b[3~\x1b");
  bytes.type("qr");  // Alt+Q, then r
  VtInput input;
  EXPECT_EQ(keysOf(input, bytes), code(KeyCode::wordLeft) + " " + code(KeyCode::home) + " " +
                                      code(KeyCode::escape) + " " + code(KeyCode::deleteKey) + " " +
                                      code(KeyCode::noFunction) + " r");
}

TEST(VtKeyReaderTest, ABreakOrATimeoutIsHandedUpAndTheStartOfAKeyKept) {
  ScriptedBytes bytes;
  bytes.type("\x1b[");
  bytes.then(InputStatus::interrupted);
  bytes.type("D");
  bytes.then(InputStatus::timedOut);  // nothing pending: the caller's wait is over
  bytes.type("z");
  VtInput input;
  EXPECT_EQ(keysOf(input, bytes), "interrupted " + code(KeyCode::left) + " timedOut z");
}

TEST(VtKeyReaderTest, ALineFeedTypedUnderTheUsersSettingsIsEnter) {
  const std::string enter = code(KeyCode::enter);
  const std::string nothing = code(KeyCode::nothing);
  struct Case {
    std::size_t typedUnderUserSettings;
    std::string expected;
  };
  const Case cases[] = {
      {0, "a " + nothing + " " + nothing},
      {2, "a " + enter + " " + nothing},  // typed ahead: the first two bytes
      {VtInput::allTyped, "a " + enter + " " + enter},
  };
  for (const Case& c : cases) {
    ScriptedBytes bytes;
    bytes.type("a\n\n");
    VtInput input;
    input.typedUnderUserSettings = c.typedUnderUserSettings;
    EXPECT_EQ(keysOf(input, bytes), c.expected) << c.typedUnderUserSettings;
  }
}

}  // namespace
}  // namespace talliros
