// The channel entry rule over every 16-bit value, and the notice about the
// channels that are left alone.

#include "conversion/channel_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "support/fake_terminal.h"

namespace talliros {
namespace {

const std::string notice = "In this version of software, FCC ch. 80-399 are not supported. \r\n";

class ChannelEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    terminal.setOutputRedirected(true);
    terminal.setInputRedirected(true);
    terminal.setHasScreen(false);
    initConsole(terminal);
    unsupportedNoticeShown = false;
  }

  unsigned convert(unsigned value) {
    const ChannelEntry entry = convertChannelEntry(static_cast<std::uint8_t>(value >> 8),
                                                   static_cast<std::uint8_t>(value));
    return entry.high * 256u + entry.low;
  }

  FakeTerminal terminal;
};

TEST_F(ChannelEntryTest, EveryValueFollowsTheOutcomeTable) {
  std::vector<unsigned> wrong;
  for (unsigned value = 0; value <= 0xFFFF; ++value) {
    unsupportedNoticeShown = false;
    const std::size_t before = terminal.output().size();
    const unsigned result = convert(value);
    const std::string printed = terminal.output().substr(before);

    const bool moved = value >= 0x9800 && value <= 0x984F;
    const bool unsupported = value >= 0x9850 && value <= 0x998F;
    const unsigned expected = moved ? value + 0x01E0 : value;
    if (result != expected || printed != (unsupported ? notice : "") ||
        unsupportedNoticeShown != unsupported) {
      wrong.push_back(value);
    }
  }
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " values wrong, the first 0x" << std::hex
                             << (wrong.empty() ? 0 : wrong.front());
}

TEST_F(ChannelEntryTest, MovesChannelsZeroToSeventyNineUpBy480) {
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

TEST_F(ChannelEntryTest, TheNoticeIsPrintedOncePerRun) {
  for (unsigned value : {0x9800u, 0x9850u, 0x9900u, 0x998Fu, 0x9850u, 0x9990u}) convert(value);
  EXPECT_EQ(terminal.output(), notice);
  EXPECT_TRUE(unsupportedNoticeShown);
}

TEST_F(ChannelEntryTest, MovedAndForeignValuesPrintNothing) {
  for (unsigned value : {0x9800u, 0x984Fu, 0x99E0u, 0x9A2Fu, 0x9990u, 0x97FFu, 0x0000u, 0xFFFFu}) {
    convert(value);
  }
  EXPECT_EQ(terminal.output(), "");
  EXPECT_FALSE(unsupportedNoticeShown);
}

}  // namespace
}  // namespace talliros
