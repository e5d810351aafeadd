#pragma once
// Process services: the break monitor, the standard streams, the exit.

#include <atomic>
#include <string_view>

namespace talliros {

// The keyboard monitor and the other requests to stop that count as the
// break key: from start on, each of them only stores true in *breakFlag
// (from whatever thread or signal handler the system runs it on) and wakes
// a key wait. The system's own break handling is kept away while the
// program runs, and faults restore the console before the process dies.
// Called once, first thing; kept to the process's exit.
void startBreakMonitor(std::atomic<bool>* breakFlag);

// Gives any standard stream that the program was started without a null
// device, so that no file the program opens can take its place (a data file
// there would receive the program's messages).
void keepStandardStreamsOpen();

// Writes to standard output as it is, ignoring failures. For the few words
// said before the console exists.
void writeStandardOutput(std::string_view bytes);

// Ends the process with the status; whatever waits for the program to end
// (a console being closed) is let go.
[[noreturn]] void exitProcess(int status);

}  // namespace talliros
