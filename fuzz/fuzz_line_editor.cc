// Fuzzes the key decoders and the line editor together: the input is a key
// stream, every key it yields is applied to one line.
//
// Input: byte 0 chooses the decoding (bit 0: redirected bytes; otherwise a
// terminal, bit 1: the bytes arrive one at a time as a reader sees them,
// bit 3: through the terminal's key reader, where byte 0 stands for a wait
// that times out and bit 4 makes the first bytes typed ahead under the
// user's settings; else the decoder sees all that is left, with
// moreMayFollow from bit 2); byte 1 is the column before the line's first
// byte (for Tab); the rest are the key bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/line_editor.h"
#include "platform/key.h"
#include "platform/vt_keys.h"

namespace {

using namespace talliros;

void check(bool condition) {
  if (!condition) std::abort();
}

// A byte of redirected input: the key it names, or typed.
Key keyForRedirectedByte(unsigned char byte) {
  return namedByteKey(byte).value_or(Key{KeyCode::character, byte});
}

bool sameKey(const Key& a, const Key& b) { return a.code == b.code && a.byte == b.byte; }

std::size_t growthAllowed(KeyCode code) {
  switch (code) {
    case KeyCode::character:
    case KeyCode::right: return 1;
    case KeyCode::tab: return 8;
    default: return 0;
  }
}

void apply(EditLine& line, const Key& key) {
  const std::size_t before = line.text.size();
  applyKey(line, key);
  check(line.text.size() <= maxLineLength);
  check(line.cursor <= line.text.size());
  check(line.text.size() <= before + growthAllowed(key.code));
}

// Decodes `bytes` and checks what the decoder promises about lengths.
std::optional<DecodedKey> decode(std::string_view bytes, bool moreMayFollow) {
  const std::optional<DecodedKey> decoded = decodeTerminalKey(bytes, moreMayFollow);
  if (decoded) check(decoded->length >= 1 && decoded->length <= bytes.size());
  if (!moreMayFollow && !bytes.empty()) check(decoded.has_value());
  if (bytes.empty()) check(!decoded.has_value());
  return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const unsigned char mode = data[0];
  EditLine line;
  line.tabOrigin = data[1];
  const std::string_view keys(reinterpret_cast<const char*>(data + 2), size - 2);

  if (mode & 1) {
    for (char byte : keys) apply(line, keyForRedirectedByte(static_cast<unsigned char>(byte)));
    return 0;
  }
  if (mode & 8) {
    VtInput input;
    if (mode & 16) input.typedUnderUserSettings = line.tabOrigin;
    std::size_t next = 0;
    const ByteWait waitForByte = [&](int) {
      if (next == keys.size()) return ByteRead{InputStatus::ended, 0};
      const auto byte = static_cast<unsigned char>(keys[next++]);
      return byte == 0 ? ByteRead{InputStatus::timedOut, 0} : ByteRead{InputStatus::arrived, byte};
    };
    for (;;) {
      const std::size_t before = next;
      const KeyRead got = readVtKey(input, waitForByte);
      if (got.status == InputStatus::ended) break;
      check(next > before || got.status == InputStatus::arrived);  // a read moves on
      if (got.status == InputStatus::arrived) apply(line, got.key);
    }
    return 0;
  }
  if (mode & 2) {
    // As the console's reader: one more byte at a time; at the end of the
    // bytes the wait for more times out.
    std::string pending;
    for (std::size_t next = 0; next < keys.size(); ++next) {
      pending += keys[next];
      while (const auto decoded = decode(pending, true)) {
        // A key decoded from a start stays the same whatever follows it.
        const std::string longer = pending + std::string(keys.substr(next + 1));
        const auto again = decode(longer, true);
        check(again && again->length == decoded->length && sameKey(again->key, decoded->key));
        pending.erase(0, decoded->length);
        apply(line, decoded->key);
      }
    }
    while (!pending.empty()) {
      const auto decoded = decode(pending, false);
      pending.erase(0, decoded->length);
      apply(line, decoded->key);
    }
    return 0;
  }
  const bool moreMayFollow = (mode & 4) != 0;
  std::string_view rest = keys;
  while (!rest.empty()) {
    auto decoded = decode(rest, moreMayFollow);
    if (!decoded) decoded = decode(rest, false);  // the start of a sequence, cut off
    rest.remove_prefix(decoded->length);
    apply(line, decoded->key);
  }
  return 0;
}
