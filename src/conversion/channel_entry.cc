#include "conversion/channel_entry.h"

namespace talliros {
namespace {

constexpr unsigned channelBankLow = 0x98;      // high byte of channels 0 to 255
constexpr unsigned channelBankHigh = 0x99;     // high byte of channels 256 to 399
constexpr unsigned movedChannels = 80;         // channels 0 to 79 move
constexpr unsigned lastUnsupportedLow = 0x8F;  // channel 399 is 0x998F

}  // namespace

ConvertedEntry convertChannelEntry(std::uint8_t high, std::uint8_t low) {
  unsigned h = high;
  unsigned l = low;
  // Channels 0 to 79 become 480 to 559: + 0x01E0, done on the two bytes.
  if (h == channelBankLow && l < movedChannels) {
    l += 224;
    if (l > 255) {
      l -= 256;
      h += 1;
    }
    h += 1;
  }
  // Tested on the bytes as the first step left them, so a moved entry
  // (0x99E0 to 0x9A2F) is never reported.
  const bool unsupported = (h == channelBankLow && l >= movedChannels) ||
                           (h == channelBankHigh && l <= lastUnsupportedLow);
  return {{.low = static_cast<std::uint8_t>(l), .high = static_cast<std::uint8_t>(h)}, unsupported};
}

}  // namespace talliros
