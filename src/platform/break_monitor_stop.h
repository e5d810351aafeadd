#pragma once
// For the tests alone, which start the break monitor in one process again
// and again: the program itself keeps it to its exit.

namespace talliros {

// Gives the system's break handling and every handler back as found, for
// a process that goes on without the monitor.
void stopBreakMonitor();

}  // namespace talliros
