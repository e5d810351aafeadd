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
  bool unsupportedNoticeShown = false;  // once per run, and the pass runs once
  console.checkStep();
  console.printLine(layout.processingLine);
  console.checkStep();
  openByteFile(file, named, files);
  for (int base = layout.firstBlock; base <= layout.lastBlock; base += layout.blockStride) {
    console.checkStep();
    for (int i = 0; i < layout.entriesPerBlock; ++i) {
      console.checkStep();
      const Position lowPosition = base + entryOffsetInBlock + 2 * i;
      console.checkStep();
      const std::uint8_t low = readByteAt(file, lowPosition);
      console.checkStep();
      const std::uint8_t high = readByteAt(file, lowPosition + 1);
      console.checkStep();
      const ConvertedEntry converted = convertChannelEntry(high, low);
      if (converted.unsupportedChannel && !unsupportedNoticeShown) {
        console.printLine(unsupportedNotice);
        unsupportedNoticeShown = true;
      }
      console.checkStep();
      writeByteAt(file, lowPosition, converted.entry.low);
      // No break between an entry's two bytes, and a failed high byte puts
      // the low one back: half of a moved entry names another valid
      // channel, which no later run could repair. A break pressed now takes
      // effect at the next check, after the high byte.
      writeHighByteAt(file, lowPosition + 1, converted.entry.high, low);
    }
  }
  console.checkStep();
  closeByteFile(file);
  console.checkStep();
  console.printLine("Process Complete");
}

}  // namespace talliros
