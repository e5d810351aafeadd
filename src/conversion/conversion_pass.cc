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
  console.betweenSteps();
  console.printLine(layout.processingLine);
  console.betweenSteps();
  openByteFile(file, named, files);
  for (int base = layout.firstBlock; base <= layout.lastBlock; base += layout.blockStride) {
    console.betweenSteps();
    for (int i = 0; i < layout.entriesPerBlock; ++i) {
      console.betweenSteps();
      const Position position = base + entryOffsetInBlock + 2 * i;
      console.betweenSteps();
      const ChannelEntry entry = readEntryAt(file, position);
      console.betweenSteps();
      const ConvertedEntry converted = convertChannelEntry(entry.high, entry.low);
      if (converted.unsupportedChannel && !unsupportedNoticeShown) {
        console.printLine(unsupportedNotice);
        unsupportedNoticeShown = true;
      }
      console.betweenSteps();
      // Both bytes in one request: half of a moved entry names another
      // valid channel, which no later run could repair, so whatever ends the
      // run (a break, a kill, a crash, a pulled medium) must find each entry
      // either as it was or converted.
      writeEntryAt(file, position, converted.entry, entry);
    }
  }
  console.betweenSteps();
  closeByteFile(file);
  console.betweenSteps();
  console.printLine("Process Complete");
}

}  // namespace talliros
