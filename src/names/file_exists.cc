#include "names/file_exists.h"

#include <utility>

#include "names/resolve.h"

namespace talliros {

NamedEntry findFile(std::string_view name, FileSystem& files, CallSite site) {
  FullPath path = resolveFullPath(name, files, site);
  if (path.fileName.empty()) {
    // A name of a directory asks whether it holds any ordinary file at all.
    path.fileName = "*.*";
    path.text += path.fileName;
  }
  ResolvedEntry entry = resolveEntry(path, files);
  return {std::move(path), std::move(entry)};
}

bool fileExists(std::string_view name, FileSystem& files, CallSite site) {
  return findFile(name, files, site).isOrdinaryFile();
}

}  // namespace talliros
