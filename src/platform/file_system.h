#pragma once
// The program's view of the disk: what only a system can answer about its
// drives and directories, and the opening of one file by its path. Which
// entry a full path names is the name rules' choice (names/resolve.h), made
// once from these answers; the existence test and the open both work on
// that entry's path, so the file that was tested is the file that is
// converted. No file is ever made: a data file the user never had would be
// converted from nothing.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// A failure of the disk itself, never an answer about an entry: a lookup
// that meets one must not be taken for a missing entry.
inline bool isDiskFailure(FileFault fault) {
  return fault == FileFault::ioError || fault == FileFault::noMedium ||
         fault == FileFault::wrongMedium || fault == FileFault::noDevice;
}

enum class FileAccess { readWrite, writeOnly, readOnly };

// What a directory entry is once links are followed.
enum class FileType {
  regular,  // a regular file on a disk
  directory,
  other,  // a device, a FIFO, a socket, a link that leads nowhere
};

// The names of one entry of a directory, as a listing gives them.
struct EntryNames {
  // In the program's bytes; empty when the system's name cannot be written
  // in them.
  std::string name;
  // The short name the system keeps for it beside its own; empty for none.
  std::string shortName;
};

// What tells one real file or directory from another, whatever names and
// links lead to it.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
  bool operator<(const FileIdentity& other) const {
    return volume != other.volume ? volume < other.volume : index < other.index;
  }
};

// One entry of a directory as the system keeps it.
struct DirectoryEntry {
  FileType type = FileType::other;
  bool hidden = false;  // marked hidden the system's way
  EntryNames names;
  // The real directory's (links followed), where the system can tell it.
  std::optional<FileIdentity> identity;
};

// What a lookup answers: the value asked for, or nothing and the system's
// reason. Without a value the fault tells an entry that is not there
// (notFound, pathNotFound) or may not be seen (accessDenied, ...) from a
// failure of the disk (ioError, noMedium, wrongMedium, noDevice).
template <typename T>
struct Lookup {
  std::optional<T> value;
  FileFault fault = FileFault::none;
};

// What one read or write moved: `count` bytes from the start of those
// asked for (fewer at the end of the file, or where the medium took less),
// or nothing and the fault that refused it.
struct TransferResult {
  int count;
  FileFault fault;
};

// An open file of the system. It owns its handle and closes it once: by
// close(), or when it is destroyed without having been closed. Every read
// and write is one request to the system at an offset from the file's
// start, made at once; nothing is buffered.
class OpenFile {
 public:
  virtual ~OpenFile() = default;
  // Reads into `bytes` what the file holds at the offset; nothing at or
  // past its end.
  virtual TransferResult readAt(std::int64_t offset, std::span<std::uint8_t> bytes) = 0;
  // Writes the bytes at the offset, lengthening the file when they reach
  // past its end (what lies between the old end and the offset is the
  // system's choice). A medium that fills up may take only the first ones.
  virtual TransferResult writeAt(std::int64_t offset, std::span<const std::uint8_t> bytes) = 0;
  // Cuts the file back to `length` bytes.
  virtual FileFault cutTo(std::int64_t length) = 0;
  // Asks the system to put what was written to the file on the medium, and
  // waits until it is there: once this answers none, pulling the medium or
  // losing power keeps it. Its faults are those of a write.
  virtual FileFault flushToMedium() = 0;
  // The handle is given up whatever the system answers; a second call does
  // nothing and answers none.
  virtual FileFault close() = 0;
};

// No limit on the length of a file the process writes.
constexpr std::int64_t noLengthLimit = std::numeric_limits<std::int64_t>::max();

struct OpenResult {
  std::unique_ptr<OpenFile> file;  // null unless fault is none
  FileFault fault;
  std::int64_t length = 0;  // the file's length when it was opened
  // The length the process may make a file, as the system held it at the
  // open: a write that reaches past it is cut there, or refused when it
  // starts there or past it.
  std::int64_t lengthLimit = noLengthLimit;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Drive questions for the name rules.
  // The drive of the process's current directory, a letter A to Z; any
  // other byte when that directory lies on no drive.
  virtual char currentDrive() = 0;
  // Whether the system knows the drive: none when it does and its disk
  // answers, noDevice when it does not know it, and the failure of the disk
  // when it has the drive but its disk fails.
  virtual FileFault askDrive(char letter) = 0;
  // The components of the drive's current directory, outermost first, each
  // as the system gives it (none for the root); nothing when it cannot be
  // had. They are the system's own names in the system's own form, which
  // need not be the program's bytes: only the calls below that say so take
  // them.
  virtual std::optional<std::vector<std::string>> currentDirectory(char letter) = 0;
  // How many characters a component of a current directory counts toward
  // the full path's length: the characters of the name as the system gives
  // it (here one a byte).
  virtual std::size_t lengthAsGiven(std::string_view component) { return component.size(); }

  // Where a path of the drive starts: its root directory in the system's
  // terms; nothing when the letter names no drive of the system.
  virtual std::optional<std::string> rootDirectory(char letter) = 0;
  // The path of the entry `name` inside `directory` (a path of the system).
  virtual std::string pathInside(const std::string& directory, std::string_view name) = 0;
  // The entry of `directory` that the system finds by that name, asked for
  // by the name alone, so that a directory that may be entered but not
  // listed answers too (notFound when there is none).
  virtual Lookup<DirectoryEntry> entryNamed(const std::string& directory,
                                            std::string_view name) = 0;
  // The directory that a component of a current directory, as
  // currentDirectory() gave it, names inside `directory`: its path
  // (notFound when there is no directory of that name). The name is taken
  // as it is, never compared nor converted.
  virtual Lookup<std::string> currentDirectoryInside(const std::string& directory,
                                                     std::string_view component) {
    const Lookup<DirectoryEntry> entry = entryNamed(directory, component);
    if (!entry.value) return {std::nullopt, entry.fault};
    if (entry.value->type != FileType::directory) return {std::nullopt, FileFault::notFound};
    return {pathInside(directory, component)};
  }
  // The names of every entry of the directory ("." and ".." aside), read
  // without asking about any of them.
  virtual Lookup<std::vector<EntryNames>> entriesOf(const std::string& directory) = 0;
  // Whether the system takes the real name `realName` for `wanted` (a name
  // in capitals, never a pattern) where it compares names in a way of its
  // own; nothing where it leaves that to the program's own rule.
  virtual std::optional<bool> comparesAsSame(std::string_view /*wanted*/,
                                             std::string_view /*realName*/) {
    return std::nullopt;
  }

  // Opens the file at `path` (a path of the system), never waiting. What is
  // opened must be a regular file on a disk (not marked hidden or system,
  // where a system marks files so), checked on the handle the open got, so
  // that nothing put in the file's place since it was looked up is opened:
  // else the open is refused with `other`. It never makes a file: nothing at
  // the path gives notFound when the path's directory is there, and
  // pathNotFound when it is not.
  virtual OpenResult openFile(const std::string& path, FileAccess access) = 0;
};

}  // namespace talliros
