#pragma once
// The disk model on a POSIX file system: drive C is "/", the current
// directory is the working directory, and names are compared by the
// program's own rule. A name beginning with "." is hidden.

#include "platform/file_system.h"

namespace talliros {

class PosixFileSystem final : public FileSystem {
 public:
  char currentDrive() override;
  FileFault askDrive(char letter) override;
  std::optional<std::vector<std::string>> currentDirectory(char letter) override;
  std::optional<std::string> rootDirectory(char letter) override;
  std::string pathInside(const std::string& directory, std::string_view name) override;
  Lookup<DirectoryEntry> entryNamed(const std::string& directory, std::string_view name) override;
  Lookup<std::vector<EntryNames>> entriesOf(const std::string& directory) override;
  OpenResult openFile(const std::string& path, FileAccess access) override;
};

}  // namespace talliros
