#pragma once
// The program's view of the disk. Paths handed in are full paths as the
// name rules build them ("C:\DATA\RADIO.B90"); the implementation maps them
// onto its own file system. PosixFileSystem is the real one; the unit tests
// use an in-memory fake.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace talliros {

// Why the system refused a request, in the terms the program reports.
enum class FileFault {
  none,
  notFound,        // the file does not exist
  pathNotFound,    // a directory of the path does not exist
  accessDenied,    // permissions, a read-only mark, a handle without that access
  sharingOrLock,   // another program's sharing mode or lock
  writeProtected,  // the medium cannot be written
  noFreeHandle,    // the process or the system has no handle left
  diskFull,        // no room for data or for a new directory entry
  ioError,         // the disk failed to read or write
  noDevice,        // no such unit
  noMedium,        // the drive is not ready
  wrongMedium,     // a medium the drive does not recognise
  other,
};

enum class FileAccess { readWrite, writeOnly, readOnly };

using FileHandle = int;

struct OpenResult {
  FileHandle handle;
  FileFault fault;  // none when the file is open
};

struct ReadResult {
  int count;  // 1 when a byte was delivered, 0 at or past the end
  std::uint8_t value;
  FileFault fault;
};

struct WriteResult {
  int count;  // bytes written: 1, or 0 when the medium took nothing
  FileFault fault;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Drive questions for the name rules.
  virtual bool driveExists(char letter) = 0;
  // The drive's current directory with "\" between components and no leading
  // one ("" for the root); nothing when it cannot be had.
  virtual std::optional<std::string> currentDirectory(char letter) = 0;

  // True when an ordinary file (not hidden, not a directory or device)
  // matches the path; its file-name part may be a pattern. Never fails.
  virtual bool ordinaryFileMatches(std::string_view fullPath) = 0;

  virtual OpenResult openFile(std::string_view fullPath, FileAccess access) = 0;
  // Creates the file empty and closes it again.
  virtual FileFault createFile(std::string_view fullPath) = 0;
  virtual FileFault seekTo(FileHandle handle, std::int64_t offset) = 0;
  virtual ReadResult readByte(FileHandle handle) = 0;
  virtual WriteResult writeByte(FileHandle handle, std::uint8_t value) = 0;
  virtual FileFault closeFile(FileHandle handle) = 0;
};

}  // namespace talliros
