#pragma once
// The program's whole dialogue, from the banner to the end.

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace talliros {

// The last three characters of the name (all of it when shorter) in capitals.
std::string modelTag(std::string_view fileName);

// "File <NAME> not found", as three items so that a long name pushes
// " not found" onto the next line.
void reportFileNotFound(std::string_view fileName);

// Clears the screen, shows the banner, asks for the file name, picks the
// model and runs its conversion or the not-found report, and ends.
[[noreturn]] void runProgramFlow(FileSystem& files);

}  // namespace talliros
