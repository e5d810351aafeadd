#pragma once
// The rule applied to every channel entry of a data file: channels 0 to 79
// move up by 480; channels 80 to 399 stay, and the user hears once that they
// are not supported.
//
// An entry is a 16-bit little-endian word; one that names channel n holds
// 0x9800 + n.

#include <cstdint>

namespace talliros {

struct ChannelEntry {
  std::uint8_t high;
  std::uint8_t low;
};

// False when the program starts; true once the notice has been printed.
extern bool unsupportedNoticeShown;

// The entry's bytes after the rule; may print the notice.
ChannelEntry convertChannelEntry(std::uint8_t high, std::uint8_t low);

}  // namespace talliros
