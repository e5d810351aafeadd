#pragma once
// The radio data file, read and written one channel entry at a time at
// 1-based positions. Nothing is buffered: every read and write is one
// request to the system for the entry's two bytes, so that no entry is ever
// left half written, whatever ends the run; every failure ends the program
// with its run-time error.

#include <cstdint>
#include <memory>
#include <optional>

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
  // The file's length as the system gave it at the open, and as the
  // program's own writes have grown it since.
  std::int64_t length = 0;
  // The length the process may make a file, read once at the open: an
  // entry that would reach past it is not written at all.
  std::int64_t lengthLimit = noLengthLimit;
  // Whether anything was written since the open: then the file is put on
  // the medium before it is closed.
  bool written = false;
};

// A channel entry: two bytes at consecutive positions of the file, the low
// one first (a little-endian word, high * 256 + low).
struct ChannelEntry {
  std::uint8_t low = 0;
  std::uint8_t high = 0;
  bool operator==(const ChannelEntry&) const = default;
};

// Opens the entry that a name resolved to into `file` for byte update;
// falls back to writing only and then to reading only when the system
// refuses. A pattern is refused before any request. Every request of the
// open goes to that one entry, and none makes a file: an entry gone since
// it was found is "File not found", one whose directory is gone "Path not
// found". At most one file is open at a time: `file` must be closed.
void openByteFile(ByteFile& file, const NamedEntry& named, FileSystem& files,
                  CallSite site = CallSite::here());

// The entry whose low byte is at the position, read in one request; a byte
// at or past the end of the file reads as 0. A read that stops after the
// low byte asks for the high byte on its own.
ChannelEntry readEntryAt(ByteFile& file, Position position, CallSite site = CallSite::here());

// Writes the entry at the position in one request, lengthening the file
// when it reaches past the end. An entry that would reach past the
// process's limit on a file's length is not written: "Disk full" before
// any request. `previous` is the entry as it was read: when the medium
// fills up after taking only the low byte, the entry is put back as it was
// (the file cut back to its old length where it grew) and the write fails
// as "Disk full".
void writeEntryAt(ByteFile& file, Position position, ChannelEntry entry, ChannelEntry previous,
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
