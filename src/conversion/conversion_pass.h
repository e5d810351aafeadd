#pragma once

#include <string_view>

#include "console/console.h"
#include "conversion/model_layout.h"
#include "datafile/byte_file.h"
#include "platform/file_system.h"

namespace talliros {

// Converts the named file in place: every entry of the layout is read, put
// through the channel rule and written back, one entry after the other in
// ascending order. Prints the processing line first, the notice about the
// unsupported channels at the first entry that holds one, and "Process
// Complete" at the end. The file is opened into `file`, the program's one
// data file, and closed again.
void runConversionPass(const ModelLayout& layout, std::string_view fileName, Console& console,
                       FileSystem& files, ByteFile& file);

}  // namespace talliros
