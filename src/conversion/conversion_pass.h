#pragma once

#include "console/console.h"
#include "conversion/model_layout.h"
#include "datafile/byte_file.h"
#include "names/file_exists.h"
#include "platform/file_system.h"

namespace talliros {

// Converts the file that the existence test found in place: every entry of
// the layout is read, put through the channel rule and written back, one
// entry after the other in ascending order. Prints the processing line
// first, the notice about the unsupported channels at the first entry that
// holds one, and "Process Complete" at the end. The file is opened into
// `file`, the program's one data file, and closed again.
void runConversionPass(const ModelLayout& layout, const NamedEntry& named, Console& console,
                       FileSystem& files, ByteFile& file);

}  // namespace talliros
