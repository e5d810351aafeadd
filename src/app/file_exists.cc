#include "app/file_exists.h"

#include "app/full_path.h"

namespace talliros {

bool fileExists(std::string_view name, FileSystem& files, CallSite site) {
  std::string path = resolveFullPath(name, files, site);
  if (fileNamePart(path).empty()) path += "*.*";
  return files.ordinaryFileMatches(path);
}

}  // namespace talliros
