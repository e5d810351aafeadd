#include "app/file_exists.h"

#include "app/full_path.h"

namespace talliros {

bool fileExists(std::string_view name, FileSystem& files, CallSite site) {
  FullPath path = resolveFullPath(name, files, site);
  if (path.fileName.empty()) {
    // A name of a directory asks whether it holds any ordinary file at all.
    path.fileName = "*.*";
    path.text += path.fileName;
  }
  return files.resolve(path).kind == EntryKind::ordinaryFile;
}

}  // namespace talliros
