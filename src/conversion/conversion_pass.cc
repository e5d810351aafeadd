#include "conversion/conversion_pass.h"

#include "conversion/channel_entry.h"
#include "termination/ending.h"

namespace talliros {
namespace {
constexpr std::string_view unsupportedNotice =
    "In this version of software, FCC ch. 80-399 are not supported. ";
}  // namespace

void runConversionPass(const ModelLayout& layout, const NamedEntry& named, Console& console,
                       FileSystem& files, ByteFile& file) {
  BreakFlag& breaks = console.breakFlag();
  bool unsupportedNoticeShown = false;  // once per run, and the pass runs once
  checkBreak(breaks);
  console.printLine(layout.processingLine);
  checkBreak(breaks);
  openByteFile(file, named, files);
  for (int base = layout.firstBlock; base <= layout.lastBlock; base += layout.blockStride) {
    checkBreak(breaks);
    for (int i = 0; i < layout.entriesPerBlock; ++i) {
      checkBreak(breaks);
      const Position lowPosition = base + entryOffsetInBlock + 2 * i;
      checkBreak(breaks);
      const std::uint8_t low = readByteAt(file, lowPosition);
      checkBreak(breaks);
      const std::uint8_t high = readByteAt(file, lowPosition + 1);
      checkBreak(breaks);
      const ConvertedEntry converted = convertChannelEntry(high, low);
      if (converted.unsupportedChannel && !unsupportedNoticeShown) {
        console.printLine(unsupportedNotice);
        unsupportedNoticeShown = true;
      }
      checkBreak(breaks);
      writeByteAt(file, lowPosition, converted.entry.low);
      // No break between an entry's two bytes, and a failed high byte puts
      // the low one back: half of a moved entry names another valid
      // channel, which no later run could repair. A break pressed now takes
      // effect at the next check, after the high byte.
      writeHighByteAt(file, lowPosition + 1, converted.entry.high, low);
    }
  }
  checkBreak(breaks);
  closeByteFile(file);
  checkBreak(breaks);
  console.printLine("Process Complete");
}

}  // namespace talliros
