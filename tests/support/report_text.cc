#include "support/report_text.h"

#include <algorithm>

namespace talliros::support {
namespace {

bool isAddressDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

bool isAddress(std::string_view text) {
  if (text.size() != anyAddress.size() || text[4] != ':') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != 4 && !isAddressDigit(text[i])) return false;
  }
  return true;
}

// `seen` begins with `expected`; an address stands in every hole.
bool startsWithExpected(std::string_view expected, std::string_view seen) {
  for (;;) {
    const std::size_t hole = expected.find(anyAddress);
    if (hole == std::string_view::npos) return seen.substr(0, expected.size()) == expected;
    if (seen.substr(0, hole) != expected.substr(0, hole)) return false;
    if (!isAddress(seen.substr(hole, anyAddress.size()))) return false;
    expected.remove_prefix(hole + anyAddress.size());
    seen.remove_prefix(std::min(seen.size(), hole + anyAddress.size()));
  }
}

}  // namespace

// Every address is as long as its hole, so the lengths agree too.
bool equalsWithAddresses(std::string_view expected, std::string_view seen) {
  return expected.size() == seen.size() && startsWithExpected(expected, seen);
}

}  // namespace talliros::support
