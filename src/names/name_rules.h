#pragma once
// The rules every name of the disk system follows, written once for the
// copy of a typed name and for the match against real names: the lengths
// of an 8.3 name and the raising of letters to capitals.

#include <cstddef>
#include <string>
#include <string_view>

namespace talliros {

inline constexpr std::size_t maxNameLength = 8;       // before the dot
inline constexpr std::size_t maxExtensionLength = 3;  // after it

// a to z raised to A to Z; every other byte stays as it is.
constexpr char toCapital(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string raiseToCapitals(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = toCapital(c);
  return result;
}

}  // namespace talliros
