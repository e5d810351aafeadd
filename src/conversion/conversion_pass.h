#pragma once

#include <string_view>

#include "conversion/model_layout.h"
#include "platform/file_system.h"

namespace talliros {

// Converts the named file in place: every entry of the layout is read, put
// through the channel rule and written back, one entry after the other in
// ascending order. Prints the processing line first and "Process Complete"
// at the end.
void runConversionPass(const ModelLayout& layout, std::string_view fileName, FileSystem& files);

}  // namespace talliros
