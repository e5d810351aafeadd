// TALLIROS: moves the low channels of a TK-931 or TK-931HD radio data file
// up by 480, in place.
//
// Every end of the run comes back here: the flow returns at the normal end,
// and a break or a failure anywhere throws its ProgramEnd, caught below and
// nowhere else. main then runs the ending sequence with the console and the
// data file at hand, and is the one place that ends the process (beside
// the system's own end of a process that a fault kills).

#include <new>
#include <utility>

#include "app/ending_sequence.h"
#include "app/flow.h"
#include "console/console.h"
#include "datafile/byte_file.h"
#include "platform/process.h"
#include "platform/system.h"
#include "termination/ending.h"

int main() {
  using namespace talliros;
  keepStandardStreamsOpen();
  MemoryReserve reserve;
  if (!reserve.held()) {
    writeStandardOutput("Out of memory");  // the start-up refusal
    exitProcess(255);
  }
  BreakFlag breakRequested{false};
  ScreenChangedFlag screenChanged{false};
  startBreakMonitor(&breakRequested, &screenChanged);
  const auto terminal = makeSystemTerminal();
  const auto files = makeSystemFileSystem();
  Console console(*terminal, breakRequested, screenChanged);
  ByteFile dataFile;

  ProgramEnd end = ProgramEnd::normalEnd();
  try {
    runProgramFlow(console, *files, dataFile);
  } catch (ProgramEnd& raised) {
    end = std::move(raised);
  } catch (const std::bad_alloc&) {
    reserve.release();
    end = outOfMemoryEnd();
  }
  exitProcess(runEndingSequence(std::move(end), console, dataFile));
}
