#include "termination/ending.h"

#include <cstdlib>
#include <new>
#include <utility>

#include "platform/process.h"
#include "termination/run_time_error.h"

namespace talliros {
namespace {

void printToStandardOutput(std::string_view text) { writeStandardOutput(text); }
void lineEndOnStandardOutput() { writeStandardOutput("\r\n"); }
void doNothing() {}
bool never() { return false; }

constexpr ConsoleLink noConsole = {printToStandardOutput,
                                   lineEndOnStandardOutput,
                                   doNothing,
                                   never,
                                   doNothing,
                                   doNothing,
                                   doNothing};

EndingState ending{0, EndReason::normal, false, nullptr, noConsole};

bool startedUp = false;

// Held from start-up and given back when memory runs out, so that the
// report and the ending sequence, which allocate, can still be carried out.
constexpr std::size_t memoryReserveBytes = std::size_t{64} * 1024;
void* memoryReserve = nullptr;

// Lack of memory anywhere is a run-time error; before the program has
// started it is the start-up refusal, which never ends with status 0.
void onOutOfMemory() {
  if (!startedUp) {
    writeStandardOutput("Out of memory");
    exitProcess(255);
  }
  std::free(std::exchange(memoryReserve, nullptr));
  std::set_new_handler(nullptr);  // a second failure while reporting aborts
  raiseRunTimeError(errors::outOfMemory);
}

[[noreturn]] void runEndingSequence() {
  if (auto closeDataFile = std::exchange(ending.closeDataFile, nullptr)) {
    closeDataFile();  // a failure here reports and comes back through this sequence
  }
  const ConsoleLink& console = ending.console;
  if (ending.endReason != EndReason::normal && console.bothStreamsAreConsole()) {
    console.lineEnd();
    console.printRaw("Hit any key to return to system");
    console.pauseBeforeKeyWait();
    // Everything typed so far is dropped, a break key pressed again during
    // the pause included: only a key pressed from here on ends the wait.
    console.discardTypedKeys();
    ending.breakRequested = false;
    console.waitForAnyKey();
    console.lineEnd();
  }
  console.restoreConsole();
  stopBreakMonitor();
  exitProcess(ending.exitStatus);
}

}  // namespace

void startUp() {
  keepStandardStreamsOpen();
  std::set_new_handler(onOutOfMemory);
  if (memoryReserve == nullptr) memoryReserve = std::malloc(memoryReserveBytes);
  if (memoryReserve == nullptr) onOutOfMemory();
  startBreakMonitor(&ending.breakRequested);
  startedUp = true;
}

void registerConsole(const ConsoleLink& console) { ending.console = console; }

void registerDataFileClose(void (*closeDataFile)()) { ending.closeDataFile = closeDataFile; }

void checkBreak() {
  // One load while nothing is pending; the exchange takes the break in one
  // step, so one that arrives meanwhile is seen at the next check.
  if (ending.breakRequested.load() && ending.breakRequested.exchange(false)) breakProgram();
}

bool breakIsRequested() { return ending.breakRequested.load(); }

void endProgram() {
  ending.endReason = EndReason::normal;
  runEndingSequence();
}

void breakProgram() {
  ending.console.discardTypedKeys();
  ending.endReason = EndReason::userBreak;
  ending.console.printRaw("*Break*");
  runEndingSequence();
}

void reportAndEnd(std::string_view reportLine) {
  ending.exitStatus = 255;
  ending.endReason = EndReason::report;
  ending.console.lineEnd();
  ending.console.printRaw(reportLine);
  ending.console.lineEnd();
  runEndingSequence();
}

}  // namespace talliros
