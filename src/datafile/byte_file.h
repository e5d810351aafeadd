#pragma once
// The radio data file, read and written one byte at a time at 1-based
// positions. Nothing is buffered: every read and write is one request to the
// system, and every failure ends the program with its run-time error.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "names/file_exists.h"
#include "platform/file_system.h"
#include "termination/call_site.h"
#include "termination/ending.h"

namespace talliros {

using Position = std::int32_t;  // 1 is the file's first byte

// The program's one data file, owned by main from start to end: the open
// fills it, the close empties it, and a file still open when the program
// ends is closed by the ending sequence (on any other way out, by its
// handle's own end).
struct ByteFile {
  ByteFile() = default;
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  std::unique_ptr<OpenFile> handle;           // null when no file is open
  FileAccess access = FileAccess::readWrite;  // what the system granted
  // The 0-based offset where the system's file pointer stands after the last
  // read or write; a request there needs no move of the pointer.
  std::int32_t trackedOffset = 0;
  bool offsetKnown = false;
  // While an entry's high byte is written: the entry's low byte as it was,
  // put back when that write fails, so that no entry is left half rewritten.
  struct {
    bool armed = false;
    Position position = 0;
    std::uint8_t value = 0;
  } restoreOnFailure;
  // Whether a byte was written since the open: then the file is put on the
  // medium before it is closed.
  bool written = false;
};

// Opens the entry that a name resolved to into `file` for byte update,
// creating it empty when it is missing (or gone since) at the real path it
// resolved to; falls back to writing only and then to reading only when the
// system refuses. A pattern is refused before any request. Every request of
// the open goes to that one entry. At most one file is open at a time:
// `file` must be closed.
void openByteFile(ByteFile& file, const NamedEntry& named, FileSystem& files,
                  CallSite site = CallSite::here());

// The same for a typed name, resolved here.
void openByteFile(ByteFile& file, std::string_view name, FileSystem& files,
                  CallSite site = CallSite::here());

// The byte at the position; 0 at or past the end of the file.
std::uint8_t readByteAt(ByteFile& file, Position position, CallSite site = CallSite::here());

// Writes the byte at the position, lengthening the file when it lies beyond
// the end. `value` outside 0 to 255 is refused.
void writeByteAt(ByteFile& file, Position position, int value, CallSite site = CallSite::here());

// Writes an entry's high byte right after its low byte was written at
// position - 1. When this write fails, the low byte gets `previousLow` back
// before the failure is raised, so that the entry is left as it was.
void writeHighByteAt(ByteFile& file, Position position, int value, std::uint8_t previousLow,
                     CallSite site = CallSite::here());

// Closes the file and releases its record; does nothing when it is not open.
// A file that was written to is first put on the medium, so that what was
// written is kept once the file is closed; a failure of that is a failure
// of a write, raised after the file is closed.
void closeByteFile(ByteFile& file, CallSite site = CallSite::here());

// The ending sequence's close, which comes after the end is decided: a
// failure comes back as the end it brings, its report, with the record
// already released, so that the ending does not meet the file again.
std::optional<ProgramEnd> closeAtEnd(ByteFile& file);

}  // namespace talliros
