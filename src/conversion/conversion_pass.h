#pragma once

#include "conversion/model_layout.h"
#include "names/file_exists.h"
#include "platform/file_system.h"

namespace talliros {

// Converts the file that the existence test found in place: every entry of
// the layout is read, put through the channel rule and written back, one
// entry after the other in ascending order. Prints the processing line
// first and "Process Complete" at the end.
void runConversionPass(const ModelLayout& layout, const NamedEntry& file, FileSystem& files);

}  // namespace talliros
