#pragma once
// main's run: everything between the start-up and the process's exit.

#include <functional>

#include "console/console.h"
#include "datafile/byte_file.h"
#include "termination/ending.h"

namespace talliros {

// Runs `dialogue` (the program's flow) and brings the end it comes to
// through the ending sequence: the normal end when it comes back, the
// ProgramEnd that a break or a failure anywhere throws, or, when memory
// runs out, the "Out of memory" report, made once `reserve` is given back.
// This is the one place that catches a ProgramEnd. Returns the end the run
// came to at last; the process ends with its exit status.
ProgramEnd runToEnd(const std::function<void()>& dialogue, Console& console, ByteFile& dataFile,
                    MemoryReserve& reserve);

}  // namespace talliros
