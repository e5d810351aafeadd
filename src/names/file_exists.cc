/*
 * Builds the full path of a typed name, then walks the disk for the entry it names; a missing file
 * is returned as an entry kind, not raised.
 */
#include "names/file_exists.h"

#include <utility>

#include "names/resolve.h"
#include "termination/disk_failure.h"
#include "termination/run_time_error.h"

namespace talliros {

ResolvedEntry resolveTypedPath(const FullPath& path, FileSystem& files, CallSite site) {
  ResolvedEntry entry = resolveEntry(path, files);
  if (entry.kind == EntryKind::diskFailed) {
    raiseRunTimeError(lookupFailureError(entry.failure).value_or(errors::deviceIoError), site);
  }
  return entry;
}

NamedEntry fileExists(std::string_view name, FileSystem& files, CallSite site) {
  FullPath path = resolveFullPath(name, files, site);
  if (path.fileName.empty()) {
    // A name of a directory asks whether it holds any ordinary file at all.
    path.fileName = "*.*";
    // The path's text ends in its separator here, so "C:\DATA\" becomes "C:\DATA\*.*", in step
    // with fileName.
    path.text += path.fileName;
  }
  ResolvedEntry entry = resolveTypedPath(path, files, site);
  return {std::move(path), std::move(entry)};
}

}  // namespace talliros
