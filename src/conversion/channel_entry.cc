#include "conversion/channel_entry.h"

#include "console/console.h"

namespace talliros {

bool unsupportedNoticeShown = false;

namespace {

constexpr unsigned channelBankLow = 0x98;      // high byte of channels 0 to 255
constexpr unsigned channelBankHigh = 0x99;     // high byte of channels 256 to 399
constexpr unsigned movedChannels = 80;         // channels 0 to 79 move
constexpr unsigned lastUnsupportedLow = 0x8F;  // channel 399 is 0x998F

}  // namespace

ChannelEntry convertChannelEntry(std::uint8_t high, std::uint8_t low) {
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
  if ((h == channelBankLow && l >= movedChannels) ||
      (h == channelBankHigh && l <= lastUnsupportedLow)) {
    if (!unsupportedNoticeShown) {
      printLine("In this version of software, FCC ch. 80-399 are not supported. ");
    }
    unsupportedNoticeShown = true;
  }
  return {static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(l)};
}

}  // namespace talliros
