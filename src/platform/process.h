#pragma once
// Process services: signals, the raw standard output and the exit.

#include <csignal>
#include <string_view>

namespace talliros {

// Makes the break key (SIGINT), SIGTERM and SIGHUP set *breakFlag and nothing
// else; makes faults and the other signals that end a process restore the
// terminal before the process dies; makes writes to a closed pipe or past
// the file size limit fail instead of killing the process.
void installSignalHandlers(volatile std::sig_atomic_t* breakFlag);
// Gives every handler back as it was found.
void restoreSignalHandlers();

// Opens /dev/null on any of the three standard streams that the program was
// started without, so that no file the program opens can take their place
// (a data file on descriptor 1 would receive the program's messages).
void keepStandardStreamsOpen();

// Writes to standard output as it is, ignoring failures. For the few words
// said before the console exists.
void writeStandardOutput(std::string_view bytes);

[[noreturn]] void exitProcess(int status);

}  // namespace talliros
