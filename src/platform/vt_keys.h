#pragma once
// Keys from the bytes that a terminal sends: editing keys come as ECMA-48
// escape sequences (ESC [ ... and ESC O ...), Esc alone as a lone ESC byte,
// a key typed with Alt held as ESC and that key's byte.

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key.h"
#include "platform/standard_streams.h"

namespace talliros {

struct DecodedKey {
  Key key;
  std::size_t length;  // bytes of the input that made the key
};

// The first key in bytes read from a terminal. Cursor and editing keys come
// as ESC [ ... and ESC O ... sequences, decoded whole; an unknown sequence is
// one key without a function, and so is ESC with any other byte but ESC (Alt
// and a key). Gives nothing while `bytes` is the start of a
// sequence that may still go on (moreMayFollow), so the caller reads on.
std::optional<DecodedKey> decodeTerminalKey(std::string_view bytes, bool moreMayFollow);

// How long the rest of a key sequence may take to follow its ESC; a lone
// ESC that nothing follows within this time is the Esc key.
inline constexpr int escapeWaitMs = 50;

// What a terminal's key reader carries from one key to the next.
struct VtInput {
  std::string pending;  // the start of a key sequence read ahead
  // How many of the bytes still to come were typed under the user's own
  // terminal settings, where Enter arrives as byte 10 (allTyped: every one).
  std::size_t typedUnderUserSettings = 0;
  static constexpr std::size_t allTyped = std::numeric_limits<std::size_t>::max();
};

// Waits up to timeoutMs (< 0: as long as it takes) for one byte.
using ByteWait = std::function<ByteRead(int timeoutMs)>;

// The next whole key, from what is pending and the bytes that waitForByte
// delivers. The wait for a key's first byte is as long as waitForByte makes
// it; the rest of a sequence gets escapeWaitMs. A wait that ends without a
// byte otherwise is handed up as it is, keeping what is pending.
KeyRead readVtKey(VtInput& input, const ByteWait& waitForByte);

}  // namespace talliros
