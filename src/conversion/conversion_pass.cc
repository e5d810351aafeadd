#include "conversion/conversion_pass.h"

#include "console/console.h"
#include "conversion/channel_entry.h"
#include "datafile/byte_file.h"
#include "termination/ending.h"

namespace talliros {

void runConversionPass(const ModelLayout& layout, const NamedEntry& named, FileSystem& files) {
  checkBreak();
  printLine(layout.processingLine);
  checkBreak();
  ByteFile& file = openByteFile(named, files);
  for (int base = layout.firstBlock; base <= layout.lastBlock; base += layout.blockStride) {
    checkBreak();
    for (int i = 0; i < layout.entriesPerBlock; ++i) {
      checkBreak();
      const Position lowPosition = base + entryOffsetInBlock + 2 * i;
      checkBreak();
      const std::uint8_t low = readByteAt(file, lowPosition);
      checkBreak();
      const std::uint8_t high = readByteAt(file, lowPosition + 1);
      checkBreak();
      const ChannelEntry converted = convertChannelEntry(high, low);
      checkBreak();
      writeByteAt(file, lowPosition, converted.low);
      // No break between an entry's two bytes, and a failed high byte puts
      // the low one back: half of a moved entry names another valid
      // channel, which no later run could repair. A break pressed now takes
      // effect at the next check, after the high byte.
      writeHighByteAt(file, lowPosition + 1, converted.high, low);
    }
  }
  checkBreak();
  closeByteFile(file);
  checkBreak();
  printLine("Process Complete");
}

}  // namespace talliros
