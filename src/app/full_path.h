#pragma once
// The file-name rules: how a typed name becomes a full path such as
// C:\DATA\RADIO.B90, and which names are refused.

#include <string_view>

#include "platform/file_system.h"
#include "termination/call_site.h"

namespace talliros {

inline constexpr std::size_t maxFullPathLength = 129;

struct FullPathOutcome {
  int error;      // 0, or the run-time error the name raises
  FullPath path;  // when error is 0
};

// The rules as a pure function of the name and of the drives' answers.
FullPathOutcome buildFullPath(std::string_view name, FileSystem& drives);

// The full path of a name; raises "Bad file name" or "Device unavailable".
FullPath resolveFullPath(std::string_view name, FileSystem& drives,
                         CallSite site = CallSite::here());

}  // namespace talliros
