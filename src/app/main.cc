// TALLIROS: moves the low channels of a TK-931 or TK-931HD radio data file
// up by 480, in place.
//
// main makes what the run needs (the console, the disk, the data file) and
// hands the dialogue to runToEnd, which catches every end the run comes to
// and runs the ending sequence. main is the one place that ends the process
// (beside the system's own end of a process that a fault kills).

#include "app/flow.h"
#include "app/run.h"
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
  startBreakMonitor(&breakRequested);
  const SystemTerminal terminal = makeSystemTerminal();
  const auto files = makeSystemFileSystem();
  Console console(*terminal.streams, terminal.screen.get(), breakRequested);
  ByteFile dataFile;
  const ProgramEnd end =
      runToEnd([&] { runProgramFlow(console, *files, dataFile); }, console, dataFile, reserve);
  exitProcess(end.exitStatus());
}
