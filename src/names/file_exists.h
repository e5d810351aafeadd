#pragma once

#include <string_view>

#include "names/full_path.h"
#include "names/resolve.h"
#include "platform/file_system.h"
#include "termination/call_site.h"

namespace talliros {

// A typed name's full path and the one entry it resolved to: what the
// existence test found is what the conversion opens.
struct NamedEntry {
  FullPath path;
  ResolvedEntry entry;

  bool isOrdinaryFile() const { return entry.kind == EntryKind::ordinaryFile; }
};

// The walk of resolveEntry for a name the user typed: a failure of the disk
// met on the way is no missing file, and ends the program with its
// run-time error.
ResolvedEntry resolveTypedPath(const FullPath& path, FileSystem& files,
                               CallSite site = CallSite::here());

// The existence test: the name's full path, resolved once, and the entry it
// names, which the conversion opens. The disk holds an ordinary file that
// matches the name when isOrdinaryFile() says so. Its file-name part may be
// a pattern; an empty one asks for any ordinary file of the directory (the
// pattern "*.*"). A name that matches nothing resolves to no ordinary file,
// never to an error; the name rules can still refuse the name ("Bad file
// name", "Device unavailable"), and a failing disk ends the test with its
// error.
NamedEntry fileExists(std::string_view name, FileSystem& files, CallSite site = CallSite::here());

}  // namespace talliros
