#pragma once
// The ending sequence, which main runs with the end it caught, the console
// and the data file.

#include "console/console.h"
#include "datafile/byte_file.h"
#include "termination/ending.h"

namespace talliros {

// 1. What the end says: after a break, "*Break*" where the last output left
//    off (every key typed so far dropped first); after a report, its line
//    between two line ends; after the normal end, nothing. On standard
//    output when it is redirected, without any break check.
// 2. The data file closed if it is still open; a failure there is reported
//    the same way and becomes the end.
// 3. After a break or a report, when both standard streams are the console:
//    a line end, then "Hit any key to return to system", the wait for one
//    key and a line end; after a request to stop, which is never answered
//    by waiting, only the first line end.
// 4. The console given back. The break monitor's handlers are the
//    process's own and end with it: they stay to the exit, so that a break
//    key pressed in the last moment cannot end the process with another
//    status than the one the run came to.
// Returns the end the run came to at last, whose exit status the process
// ends with.
ProgramEnd runEndingSequence(ProgramEnd end, Console& console, ByteFile& dataFile);

}  // namespace talliros
