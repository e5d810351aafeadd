#include "platform/vt_keys.h"

#include <array>

namespace talliros {
namespace {

constexpr unsigned char escapeByte = 27;

bool isControlByte(unsigned char byte) { return byte < 32; }

struct CsiParameters {
  int first = 0;
  int modifier = 1;  // xterm's 1 + (shift 1, alt 2, ctrl 4)
};

CsiParameters parseParameters(std::string_view parameters) {
  CsiParameters result;
  std::array<int, 2> values{0, 1};
  std::size_t index = 0;
  int value = 0;
  bool any = false;
  for (char c : parameters) {
    if (c >= '0' && c <= '9') {
      if (value < 10000) value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      if (index < values.size() && any) values[index] = value;
      ++index;
      value = 0;
      any = false;
    }
  }
  if (index < values.size() && any) values[index] = value;
  result.first = values[0];
  result.modifier = values[1];
  return result;
}

bool withCtrl(const CsiParameters& parameters) {
  return parameters.modifier >= 2 && ((parameters.modifier - 1) & 4) != 0;
}

// ESC [ parameters final: xterm, VT220 and rxvt forms of the editing keys.
Key csiKey(std::string_view parameterBytes, char final) {
  const CsiParameters parameters = parseParameters(parameterBytes);
  const bool ctrl = withCtrl(parameters);
  switch (final) {
    case 'C': return {ctrl ? KeyCode::wordRight : KeyCode::right};
    case 'D': return {ctrl ? KeyCode::wordLeft : KeyCode::left};
    case 'H': return {KeyCode::home};
    case 'F': return {ctrl ? KeyCode::deleteToEnd : KeyCode::end};
    case '~':
      switch (parameters.first) {
        case 1:
        case 7: return {KeyCode::home};
        case 2: return {KeyCode::insert};
        case 3: return {KeyCode::deleteKey};
        case 4:
        case 8: return {ctrl ? KeyCode::deleteToEnd : KeyCode::end};
        default: return {KeyCode::noFunction};
      }
    case '^':  // rxvt's Ctrl forms
      return {parameters.first == 4 || parameters.first == 8 ? KeyCode::deleteToEnd
                                                             : KeyCode::noFunction};
    default: return {KeyCode::noFunction};
  }
}

// ESC O final: the cursor keys in application mode, and rxvt's Ctrl arrows.
Key ss3Key(char final) {
  switch (final) {
    case 'C': return {KeyCode::right};
    case 'D': return {KeyCode::left};
    case 'H': return {KeyCode::home};
    case 'F': return {KeyCode::end};
    case 'c': return {KeyCode::wordRight};
    case 'd': return {KeyCode::wordLeft};
    case 'M': return {KeyCode::enter};
    default: return {KeyCode::noFunction};
  }
}

std::optional<DecodedKey> decodeCsi(std::string_view bytes, bool moreMayFollow) {
  // Parameter bytes 0x30-0x3F, intermediate bytes 0x20-0x2F, one final byte 0x40-0x7E.
  std::size_t i = 2;
  while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) ++i;
  const std::size_t parametersEnd = i;
  while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
  if (i == bytes.size()) {
    if (moreMayFollow) return std::nullopt;
    return DecodedKey{{KeyCode::noFunction}, bytes.size()};
  }
  const char final = bytes[i];
  if (final < 0x40 || final > 0x7E) {
    // Not a sequence after all: what came so far is one key without a function.
    return DecodedKey{{KeyCode::noFunction}, i};
  }
  if (parametersEnd != i) return DecodedKey{{KeyCode::noFunction}, i + 1};
  return DecodedKey{csiKey(bytes.substr(2, parametersEnd - 2), final), i + 1};
}

}  // namespace

std::optional<DecodedKey> decodeTerminalKey(std::string_view bytes, bool moreMayFollow) {
  if (bytes.empty()) return std::nullopt;
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first != escapeByte) {
    if (auto named = namedByteKey(first)) return DecodedKey{*named, 1};
    if (isControlByte(first)) return DecodedKey{{KeyCode::noFunction}, 1};
    return DecodedKey{{KeyCode::character, first}, 1};
  }
  if (bytes.size() == 1) {
    if (moreMayFollow) return std::nullopt;
    return DecodedKey{{KeyCode::escape}, 1};
  }
  // Only ESC [ and ESC O begin a sequence.
  if (bytes[1] == '[') return decodeCsi(bytes, moreMayFollow);
  if (bytes[1] == 'O') {
    if (bytes.size() == 2) {
      if (moreMayFollow) return std::nullopt;
      return DecodedKey{{KeyCode::noFunction}, 2};
    }
    return DecodedKey{ss3Key(bytes[2]), 3};
  }
  // A second ESC starts a key of its own: the first is Esc alone.
  if (static_cast<unsigned char>(bytes[1]) == escapeByte) return DecodedKey{{KeyCode::escape}, 1};
  // Any other byte that came with the ESC is a key typed with Alt held, which
  // terminals send as ESC and the key's byte: one key, without a function.
  return DecodedKey{{KeyCode::noFunction}, 2};
}

KeyRead readVtKey(VtInput& input, const ByteWait& waitForByte) {
  for (;;) {
    if (auto decoded = decodeTerminalKey(input.pending, true)) {
      input.pending.erase(0, decoded->length);
      return {InputStatus::arrived, decoded->key};
    }
    const ByteRead got = waitForByte(input.pending.empty() ? -1 : escapeWaitMs);
    switch (got.status) {
      case InputStatus::arrived: {
        unsigned char byte = got.value;
        if (input.typedUnderUserSettings > 0) {
          if (byte == 10) byte = 13;  // the user's settings made Enter a line feed
          if (input.typedUnderUserSettings != VtInput::allTyped) --input.typedUnderUserSettings;
        }
        input.pending += static_cast<char>(byte);
        break;
      }
      case InputStatus::timedOut:
        if (input.pending.empty()) return {InputStatus::timedOut, {}};
        if (auto decoded = decodeTerminalKey(input.pending, false)) {
          input.pending.erase(0, decoded->length);
          return {InputStatus::arrived, decoded->key};
        }
        break;
      case InputStatus::ended:
      case InputStatus::interrupted:
      case InputStatus::screenChanged: return {got.status, {}};
    }
  }
}

}  // namespace talliros
