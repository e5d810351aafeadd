#pragma once
// The program's whole dialogue, from the banner to the end.

#include "console/console.h"
#include "datafile/byte_file.h"
#include "platform/file_system.h"

namespace talliros {

// Clears the screen, shows the banner, asks for the file name, picks the
// model and runs its conversion (on `dataFile`, the program's one data
// file) or the not-found report. Returns at the normal end; every other end
// is thrown.
void runProgramFlow(Console& console, FileSystem& files, ByteFile& dataFile);

}  // namespace talliros
