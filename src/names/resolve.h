#pragma once
// The one walk from a full path to the real entry it names.

#include <string>

#include "names/full_path.h"
#include "platform/file_system.h"

namespace talliros {

// What a full path resolved to.
enum class EntryKind {
  missing,       // no entry that can serve the file name (its directory exists)
  noDirectory,   // a directory of the path does not resolve
  ordinaryFile,  // a regular file after following links, not hidden
  directory,
  other,
  diskFailed,  // the disk failed while the path was looked up
};

// One real entry of the file system, as the name rules resolved it. Only the
// file system whose paths it holds reads `systemPath`.
struct ResolvedEntry {
  EntryKind kind = EntryKind::missing;
  // The entry's own path in the system's terms. For a missing file: where
  // a file of that name would lie (its real directory and the name as the
  // rules produced it); empty for noDirectory and diskFailed.
  std::string systemPath;
  // What the disk answered when it failed (diskFailed only).
  FileFault failure = FileFault::none;
};

// Resolves a full path to one real entry. The drive's current directory's
// own components are taken as they are and must be directories. Every
// other directory component resolves among directories, the file name
// among ordinary files (regular files, not hidden), each entry reached by
// its own name or by its short name, compared as the system compares names
// where it has a way of its own. Of those, the entry spelt as the user
// typed the component wins, then the one in capitals (both asked for by
// that name alone, so that a directory that may not be listed still
// answers), then the first in byte order. For a directory component the
// candidates are tried in that order, and the first through which the rest
// of the path reaches an ordinary file is taken; when none does, the first
// one's answer stands. Each real directory is tried at most once at each
// component, however many links lead to it. The file name may be a pattern
// (the existence test); a pattern in a directory matches nothing. When no
// ordinary file serves the file name but another entry of that name is
// there, the entry is that one (directory or other); an empty file name
// resolves to the directory itself. What cannot be found is missing (with
// the path where a file of the name the rules made would lie) or
// noDirectory; a failure of the disk in a lookup the walk needs ends it as
// diskFailed.
ResolvedEntry resolveEntry(const FullPath& path, FileSystem& files);

}  // namespace talliros
