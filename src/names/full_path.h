#pragma once
// The file-name rules: how a typed name becomes a full path such as
// C:\DATA\RADIO.B90, and which names are refused.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "termination/call_site.h"

namespace talliros {

inline constexpr std::size_t maxFullPathLength = 129;

// A full path as the name rules build it from a typed name.
struct FullPath {
  // "C:\DATA\RADIO.B90": the drive, each directory after the separator typed
  // before it, then the file-name part; at most 129 characters.
  std::string text;
  char drive = 'C';
  // The directories from the drive's root on. The first
  // `fromCurrentDirectory` of them are the drive's current directory's own,
  // as the system gave them, in its own form: used as they are, never
  // split, converted or read as patterns, and counted toward the length as
  // the system counts their characters. The others are as the copy rules
  // made them (capitals, 8.3).
  std::vector<std::string> directories;
  std::size_t fromCurrentDirectory = 0;
  // Empty when the name named a directory; may be a pattern.
  std::string fileName;
  // The same components as the user spelt them: shortened as the copy
  // rules shorten them, but no letter raised ("Radio.b90" for RADIO.B90),
  // so that among real names that differ only in case the one typed can
  // be told. The current directory's own stand as they are. Empty when the
  // path was not made from a typed name: then every component was typed as
  // it stands.
  std::vector<std::string> typedDirectories;
  std::string typedFileName;
};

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
