#pragma once
// Keys from the bytes that a terminal or a redirected input delivers.

#include <cstddef>
#include <optional>
#include <string_view>

#include "console/line_editor.h"

namespace talliros {

struct DecodedKey {
  Key key;
  std::size_t length;  // bytes of the input that made the key
};

// The first key in bytes read from a terminal. Cursor and editing keys come
// as ESC [ ... and ESC O ... sequences, decoded whole; an unknown sequence is
// one key without a function. Gives nothing while `bytes` is the start of a
// sequence that may still go on (moreMayFollow), so the caller reads on.
std::optional<DecodedKey> decodeTerminalKey(std::string_view bytes, bool moreMayFollow);

// A byte of redirected input is the key it stands for; there are no sequences.
Key keyForRedirectedByte(unsigned char byte);

}  // namespace talliros
