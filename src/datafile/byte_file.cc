#include "datafile/byte_file.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "names/full_path.h"
#include "names/name_match.h"
#include "names/resolve.h"
#include "termination/disk_failure.h"
#include "termination/ending.h"
#include "termination/run_time_error.h"

namespace talliros {
namespace {

// A refusal of a read, write or close: disk failures and another program's
// lock by their own table, anything else is an access error.
int refusalError(FileFault fault, DiskRequest request) {
  return diskFailureError(fault, request).value_or(errors::pathFileAccessError);
}

// A write that failed, or the request that puts the written bytes on the
// medium: a full medium by its own message, the rest as any refusal.
int writeFailureError(FileFault fault) {
  return fault == FileFault::diskFull ? errors::diskFull
                                      : refusalError(fault, DiskRequest::writing);
}

// Closes the file before a failure is raised, so that the ending sequence
// does not meet it again; first puts what was written on the medium (as
// best it can: the disk is failing, and the failure raised is the one
// reported).
[[noreturn]] void closeAndRaise(ByteFile& file, int error, CallSite site) {
  if (file.written) file.handle->flushToMedium();
  file.handle->close();
  file.handle.reset();
  raiseRunTimeError(error, site);
}

// Puts what was written on the medium and closes the file; its record is
// released whatever the system answers. The error of the first refusal, or 0.
int closeAndRelease(ByteFile& file) {
  const FileFault flushed = file.written ? file.handle->flushToMedium() : FileFault::none;
  const FileFault closed = file.handle->close();
  file.handle.reset();
  if (flushed != FileFault::none) return writeFailureError(flushed);
  if (closed != FileFault::none) return refusalError(closed, DiskRequest::other);
  return 0;
}

bool isAccessRefusal(FileFault fault) {
  return fault == FileFault::accessDenied || fault == FileFault::sharingOrLock ||
         fault == FileFault::writeProtected;
}

// The system is asked to open only what resolved to an ordinary file; its
// own check of the handle refuses anything put in the file's place since.
OpenResult openResolved(FileSystem& files, const ResolvedEntry& entry, FileAccess access) {
  switch (entry.kind) {
    case EntryKind::ordinaryFile: return files.openFile(entry.systemPath, access);
    case EntryKind::missing: return {nullptr, FileFault::notFound};
    case EntryKind::noDirectory: return {nullptr, FileFault::pathNotFound};
    case EntryKind::directory:
    case EntryKind::other:
    case EntryKind::diskFailed: break;
  }
  return {nullptr, FileFault::other};
}

// The 0-based offset of a position; a position below 1 is refused.
std::int64_t offsetOf(Position position, CallSite site) {
  if (position < 1) raiseRunTimeError(errors::badRecordNumber, site);
  return std::int64_t{position} - 1;
}

}  // namespace

void openByteFile(ByteFile& file, const NamedEntry& named, FileSystem& files, CallSite site) {
  if (file.handle) raiseRunTimeError(errors::fileAlreadyOpen, site);
  if (isPattern(named.path.fileName)) raiseRunTimeError(errors::badFileName, site);
  FileAccess access = FileAccess::readWrite;
  for (;;) {
    OpenResult opened = openResolved(files, named.entry, access);
    const FileFault fault = opened.fault;
    if (fault == FileFault::none) {
      file.handle = std::move(opened.file);
      file.access = access;
      file.length = opened.length;
      file.lengthLimit = opened.lengthLimit;
      file.written = false;
      return;
    }
    if (isAccessRefusal(fault)) {
      // Ask again for less: writing only, then reading only.
      if (access == FileAccess::readWrite) {
        access = FileAccess::writeOnly;
        continue;
      }
      if (access == FileAccess::writeOnly) {
        access = FileAccess::readOnly;
        continue;
      }
      raiseRunTimeError(fault == FileFault::sharingOrLock ? errors::permissionDenied
                                                          : errors::pathFileAccessError,
                        site);
    }
    if (const auto failure = diskFailureError(fault, DiskRequest::other)) {
      raiseRunTimeError(*failure, site);
    }
    switch (fault) {
      // Gone since the existence test found it: never made anew, which
      // would be a data file the user never had, converted from nothing.
      case FileFault::notFound: raiseRunTimeError(errors::fileNotFound, site);
      case FileFault::pathNotFound: raiseRunTimeError(errors::pathNotFound, site);
      case FileFault::noFreeHandle: raiseRunTimeError(errors::tooManyFiles, site);
      default: raiseRunTimeError(errors::pathFileAccessError, site);
    }
  }
}

ChannelEntry readEntryAt(ByteFile& file, Position position, CallSite site) {
  const std::int64_t offset = offsetOf(position, site);
  std::array<std::uint8_t, 2> bytes{};
  for (std::size_t delivered = 0; delivered < bytes.size();) {
    const TransferResult read = file.handle->readAt(offset + static_cast<std::int64_t>(delivered),
                                                    std::span(bytes).subspan(delivered));
    if (read.fault != FileFault::none) {
      closeAndRaise(file, refusalError(read.fault, DiskRequest::other), site);
    }
    if (read.count == 0) break;  // the end of the file: the rest reads as 0
    delivered += static_cast<std::size_t>(read.count);
  }
  return {bytes[0], bytes[1]};
}

void writeEntryAt(ByteFile& file, Position position, ChannelEntry entry, ChannelEntry previous,
                  CallSite site) {
  const std::int64_t offset = offsetOf(position, site);
  const std::array<std::uint8_t, 2> bytes = {entry.low, entry.high};
  // The system would cut the entry at the limit and take its low byte
  // alone; not written at all, it needs no put-back that could fail too.
  if (offset + static_cast<std::int64_t>(bytes.size()) > file.lengthLimit) {
    closeAndRaise(file, errors::diskFull, site);
  }
  const TransferResult written = file.handle->writeAt(offset, bytes);
  if (written.fault != FileFault::none) closeAndRaise(file, writeFailureError(written.fault), site);
  if (written.count == 0) closeAndRaise(file, errors::diskFull, site);
  file.written = true;
  if (written.count == 1) {
    // Only the low byte was taken, as a file grows into a full medium: the
    // entry goes back to what it was, never left half written.
    if (offset < file.length) {
      file.handle->writeAt(offset, std::span(&previous.low, 1));
    } else {
      file.handle->cutTo(file.length);
    }
    closeAndRaise(file, errors::diskFull, site);
  }
  file.length = std::max(file.length, offset + 2);
}

void closeByteFile(ByteFile& file, CallSite site) {
  if (!file.handle) return;
  if (const int error = closeAndRelease(file)) raiseRunTimeError(error, site);
}

std::optional<ProgramEnd> closeAtEnd(ByteFile& file) {
  if (!file.handle) return std::nullopt;
  const int error = closeAndRelease(file);
  if (error == 0) return std::nullopt;
  return ProgramEnd::report(reportLine(error, CallSite::here()));
}

}  // namespace talliros
