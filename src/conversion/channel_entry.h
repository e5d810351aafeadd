#pragma once
// The rule applied to every channel entry of a data file: channels 0 to 79
// move up by 480; channels 80 to 399 stay, and the rule says so, so that the
// user can be told once that they are not supported.
//
// An entry is a 16-bit little-endian word; one that names channel n holds
// 0x9800 + n.

#include <cstdint>

#include "datafile/byte_file.h"

namespace talliros {

struct ConvertedEntry {
  ChannelEntry entry;       // the bytes to write back
  bool unsupportedChannel;  // it held one of the channels 80 to 399, left as it was
};

ConvertedEntry convertChannelEntry(std::uint8_t high, std::uint8_t low);

}  // namespace talliros
