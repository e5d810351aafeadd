#include "app/ending_sequence.h"

#include <optional>
#include <utility>

namespace talliros {
namespace {

void announceEnd(const ProgramEnd& end, Console& console) {
  switch (end.reason()) {
    case EndReason::normal: return;
    case EndReason::userBreak:
      console.discardTypedKeys();
      console.printRaw("*Break*");
      return;
    case EndReason::report:
      console.printLineEnd();
      console.printRaw(end.reportLine());
      console.printLineEnd();
      return;
  }
}

// Only when both standard streams are the console. A request to stop is
// never answered by waiting for a key, and the words that would promise the
// wait are left out too; the line end after what the end said stays.
void keyWait(Console& console) {
  console.printLineEnd();
  if (!console.mayWaitForKey()) return;
  console.printRaw("Hit any key to return to system");
  console.pauseBeforeKeyWait();
  // Everything typed so far is dropped, a break key pressed again during
  // the pause included: only a key pressed from here on ends the wait.
  console.discardTypedKeys();
  console.breakRequested().store(false);
  console.waitForAnyKey();
  console.printLineEnd();
}

}  // namespace

ProgramEnd runEndingSequence(ProgramEnd end, Console& console, ByteFile& dataFile) {
  announceEnd(end, console);
  if (std::optional<ProgramEnd> failed = closeAtEnd(dataFile)) {
    end = std::move(*failed);
    announceEnd(end, console);
  }
  if (end.reason() != EndReason::normal && console.bothStreamsAreConsole()) keyWait(console);
  console.restoreConsole();
  return end;
}

}  // namespace talliros
