#pragma once
// The program's view of the disk. Paths handed in are full paths as the
// name rules build them ("C:\DATA\RADIO.B90"); each system maps them onto
// its own file system. A full path is resolved once, to one real entry, and
// the existence test, the open and the creation all work on that entry, so
// the file that was tested is the file that is converted.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// A full path as the name rules build it from a typed name.
struct FullPath {
  // "C:\DATA\RADIO.B90": the drive, each directory after the separator typed
  // before it, then the file-name part; at most 129 characters.
  std::string text;
  char drive = 'C';
  // The directories from the drive's root on. The first
  // `fromCurrentDirectory` of them are the drive's current directory's own,
  // as the system gave them: used as they are, never split and never read as
  // patterns. The others are as the copy rules made them (capitals, 8.3).
  std::vector<std::string> directories;
  std::size_t fromCurrentDirectory = 0;
  // Empty when the name named a directory; may be a pattern.
  std::string fileName;
};

// What a full path resolved to.
enum class EntryKind {
  missing,       // no entry that can serve the file name (its directory exists)
  noDirectory,   // a directory of the path does not resolve
  ordinaryFile,  // a regular file after following links, not hidden
  directory,
  other,
};

// One real entry of the file system, as resolve() found it. Only the file
// system that made it reads `systemPath`.
struct ResolvedEntry {
  EntryKind kind = EntryKind::missing;
  // The entry's own path in the system's terms. For a missing file: where
  // the file of that name would be created (its real directory and the name
  // as the rules produced it); empty for noDirectory.
  std::string systemPath;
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

// An open file of the system. It owns its handle and closes it once: by
// close(), or when it is destroyed without having been closed.
class OpenFile {
 public:
  virtual ~OpenFile() = default;
  // Sets the file pointer, counted from the start.
  virtual FileFault seekTo(std::int64_t offset) = 0;
  virtual ReadResult readByte() = 0;
  virtual WriteResult writeByte(std::uint8_t value) = 0;
  // Asks the system to put what was written to the file on the medium, and
  // waits until it is there: once this answers none, pulling the medium or
  // losing power keeps it. Its faults are those of a write.
  virtual FileFault flushToMedium() = 0;
  // The handle is given up whatever the system answers; a second call does
  // nothing and answers none.
  virtual FileFault close() = 0;
};

struct OpenResult {
  std::unique_ptr<OpenFile> file;  // null unless fault is none
  FileFault fault;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Drive questions for the name rules.
  // The drive of the process's current directory, a letter A to Z; any
  // other byte when that directory lies on no drive.
  virtual char currentDrive() = 0;
  virtual bool driveExists(char letter) = 0;
  // The components of the drive's current directory, outermost first, each
  // as the system gives it (none for the root); nothing when it cannot be
  // had.
  virtual std::optional<std::vector<std::string>> currentDirectory(char letter) = 0;

  // The one resolution of a full path. Each directory component resolves
  // among directories, the file name among ordinary files; of those, the one
  // whose real name equals the component byte for byte wins, otherwise the
  // first in byte order whose name matches it. The file name may be a
  // pattern (the existence test); a pattern in a directory matches nothing.
  // When no ordinary file serves the file name but another entry of that
  // name is there, the entry is that one (directory or other); an empty
  // file name resolves to the directory itself. Never fails: what cannot be
  // found is missing or noDirectory.
  virtual ResolvedEntry resolve(const FullPath& path) = 0;

  // Opens the resolved entry itself, never waiting; what is opened must be
  // an ordinary file, or the open is refused with `other`. A missing entry
  // gives notFound, a missing directory pathNotFound.
  virtual OpenResult openFile(const ResolvedEntry& entry, FileAccess access) = 0;
  // Creates a missing entry empty and closes it again; on success the entry
  // is the new ordinary file. Never follows a link and never takes an entry
  // that is there already (that is refused with `other`).
  virtual FileFault createFile(ResolvedEntry& entry) = 0;
};

}  // namespace talliros
