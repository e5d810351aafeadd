#pragma once

#include <string_view>

#include "platform/file_system.h"
#include "termination/call_site.h"

namespace talliros {

// True when the disk holds an ordinary file that matches the name (whose
// file-name part may be a pattern; an empty one asks for any file at all).
// A name that matches nothing is false, never an error; the name rules can
// still refuse the name.
bool fileExists(std::string_view name, FileSystem& files, CallSite site = CallSite::here());

}  // namespace talliros
