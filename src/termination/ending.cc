#include "termination/ending.h"

#include <new>

#include "termination/run_time_error.h"

namespace talliros {
namespace {
constexpr std::size_t memoryReserveBytes = std::size_t{64} * 1024;
}  // namespace

void checkBreak(BreakFlag& breakRequested) {
  // One load while nothing is pending; the exchange takes the break in one
  // step, so one that arrives meanwhile is seen at the next check.
  if (breakRequested.load() && breakRequested.exchange(false)) breakProgram();
}

void breakProgram() { throw ProgramEnd::userBreak(); }

MemoryReserve::MemoryReserve() : bytes_(new (std::nothrow) char[memoryReserveBytes]) {}

ProgramEnd outOfMemoryEnd() {
  return ProgramEnd::report(reportLine(errors::outOfMemory, CallSite::here()));
}

}  // namespace talliros
