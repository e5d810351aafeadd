#pragma once
// The disk model on a POSIX file system: drive C is "/", the current
// directory is the working directory, and every component of a full path is
// looked up case-insensitively in its real directory.

#include "platform/file_system.h"

namespace talliros {

class PosixFileSystem final : public FileSystem {
 public:
  bool driveExists(char letter) override;
  std::optional<std::string> currentDirectory(char letter) override;
  bool ordinaryFileMatches(std::string_view fullPath) override;
  OpenResult openFile(std::string_view fullPath, FileAccess access) override;
  FileFault createFile(std::string_view fullPath) override;
  FileFault seekTo(FileHandle handle, std::int64_t offset) override;
  ReadResult readByte(FileHandle handle) override;
  WriteResult writeByte(FileHandle handle, std::uint8_t value) override;
  FileFault closeFile(FileHandle handle) override;
};

// The system's reason for a refusal, in the program's terms.
FileFault faultFromErrno(int error);

}  // namespace talliros
