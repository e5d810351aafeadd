#pragma once
// The disk model on a POSIX file system: drive C is "/", the current
// directory is the working directory, and every component of a full path
// that the name rules made is looked up by its capitals in its real
// directory; the working directory's own components are taken as they are.

#include "platform/file_system.h"

namespace talliros {

class PosixFileSystem final : public FileSystem {
 public:
  char currentDrive() override;
  bool driveExists(char letter) override;
  std::optional<std::vector<std::string>> currentDirectory(char letter) override;
  ResolvedEntry resolve(const FullPath& path) override;
  OpenResult openFile(const ResolvedEntry& entry, FileAccess access) override;
  FileFault createFile(ResolvedEntry& entry) override;
};

}  // namespace talliros
