// The channel entry rule over every 16-bit value, and its answer about the
// channels that are left alone.

#include "conversion/channel_entry.h"

#include <gtest/gtest.h>

#include <vector>

namespace talliros {
namespace {

ConvertedEntry convertValue(unsigned value) {
  return convertChannelEntry(static_cast<std::uint8_t>(value >> 8),
                             static_cast<std::uint8_t>(value));
}

unsigned convert(unsigned value) {
  const ChannelEntry entry = convertValue(value).entry;
  return entry.high * 256u + entry.low;
}

TEST(ChannelEntryTest, EveryValueFollowsTheOutcomeTable) {
  std::vector<unsigned> wrong;
  for (unsigned value = 0; value <= 0xFFFF; ++value) {
    const ConvertedEntry converted = convertValue(value);
    const unsigned result = converted.entry.high * 256u + converted.entry.low;

    const bool moved = value >= 0x9800 && value <= 0x984F;
    const bool unsupported = value >= 0x9850 && value <= 0x998F;
    const unsigned expected = moved ? value + 0x01E0 : value;
    if (result != expected || converted.unsupportedChannel != unsupported) {
      wrong.push_back(value);
    }
  }
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " values wrong, the first 0x" << std::hex
                             << (wrong.empty() ? 0 : wrong.front());
}

TEST(ChannelEntryTest, MovesChannelsZeroToSeventyNineUpBy480) {
  const struct {
    unsigned value;
    unsigned result;
  } rows[] = {
      {0x9800, 0x99E0},                    // channel 0 becomes 480
      {0x981F, 0x99FF}, {0x9820, 0x9A00},  // the low byte carries into the high byte
      {0x984F, 0x9A2F},                    // channel 79 becomes 559
      {0x9850, 0x9850},                    // channel 80 stays
      {0x998F, 0x998F},                    // channel 399 stays
      {0x9990, 0x9990}, {0x97FF, 0x97FF}, {0x99E0, 0x99E0},  // what the rule makes is left alone
      {0x9A2F, 0x9A2F},
  };
  for (const auto& row : rows) EXPECT_EQ(convert(row.value), row.result) << std::hex << row.value;
}

TEST(ChannelEntryTest, TheRuleAnswersForEveryEntryAlikeWhateverCameBefore) {
  // It keeps nothing from one entry to the next: telling the user once is
  // the pass's business.
  for (unsigned value : {0x9850u, 0x9800u, 0x9850u, 0x9900u, 0x998Fu, 0x9850u}) {
    EXPECT_EQ(convertValue(value).unsupportedChannel, value != 0x9800u) << std::hex << value;
  }
  for (unsigned value : {0x9800u, 0x984Fu, 0x99E0u, 0x9A2Fu, 0x9990u, 0x97FFu, 0x0000u, 0xFFFFu}) {
    EXPECT_FALSE(convertValue(value).unsupportedChannel) << std::hex << value;
  }
}

}  // namespace
}  // namespace talliros
