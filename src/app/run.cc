/*
 * Turns a normal return, a thrown ProgramEnd or a failed allocation into one ProgramEnd value for
 * the ending sequence.
 */
#include "app/run.h"

#include <new>
#include <utility>

#include "app/ending_sequence.h"

namespace talliros {

ProgramEnd runToEnd(const std::function<void()>& dialogue, Console& console, ByteFile& dataFile,
                    MemoryReserve& reserve) {
  ProgramEnd end = ProgramEnd::normalEnd();
  try {
    dialogue();
  } catch (ProgramEnd& raised) {
    end = std::move(raised);
  } catch (const std::bad_alloc&) {
    // Given back first, so that making the report has memory.
    reserve.release();
    end = outOfMemoryEnd();
  }
  return runEndingSequence(std::move(end), console, dataFile);
}

}  // namespace talliros
