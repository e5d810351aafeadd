#include "datafile/byte_file.h"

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
// does not meet it again; first puts back the low byte of an entry whose
// high byte could not be written, and puts what was written on the medium
// (as best it can: the disk is failing, and the failure raised is the one
// reported).
[[noreturn]] void closeAndRaise(ByteFile& file, int error, CallSite site) {
  if (file.restoreOnFailure.armed) {
    file.restoreOnFailure.armed = false;
    if (file.handle->seekTo(file.restoreOnFailure.position - 1) == FileFault::none) {
      file.handle->writeByte(file.restoreOnFailure.value);
    }
  }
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
    case EntryKind::other: break;
  }
  return {nullptr, FileFault::other};
}

// Moves the file pointer unless it already stands at the offset.
void seekFor(ByteFile& file, Position position, CallSite site) {
  if (position < 1) raiseRunTimeError(errors::badRecordNumber, site);
  const std::int32_t offset = position - 1;
  if (file.offsetKnown && file.trackedOffset == offset) return;
  if (file.handle->seekTo(offset) != FileFault::none) {
    raiseRunTimeError(errors::badRecordNumber, site);
  }
}

}  // namespace

void openByteFile(ByteFile& file, std::string_view name, FileSystem& files, CallSite site) {
  if (file.handle) raiseRunTimeError(errors::fileAlreadyOpen, site);
  if (name.empty()) raiseRunTimeError(errors::badFileNameOrNumber, site);
  FullPath path = resolveFullPath(name, files, site);
  if (isPattern(path.fileName)) raiseRunTimeError(errors::badFileName, site);
  ResolvedEntry entry = resolveEntry(path, files);
  openByteFile(file, NamedEntry{std::move(path), std::move(entry)}, files, site);
}

void openByteFile(ByteFile& file, const NamedEntry& named, FileSystem& files, CallSite site) {
  if (file.handle) raiseRunTimeError(errors::fileAlreadyOpen, site);
  if (isPattern(named.path.fileName)) raiseRunTimeError(errors::badFileName, site);
  // The one entry that every request below goes to, and that the creation
  // fills in when it is missing.
  ResolvedEntry entry = named.entry;

  FileAccess access = FileAccess::readWrite;
  bool created = false;
  for (;;) {
    OpenResult opened = openResolved(files, entry, access);
    const FileFault fault = opened.fault;
    if (fault == FileFault::none) {
      file.handle = std::move(opened.file);
      file.access = access;
      file.trackedOffset = 0;
      file.offsetKnown = false;
      file.restoreOnFailure = {};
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
    if (created) {
      // The file made a moment ago is refused.
      raiseRunTimeError(
          fault == FileFault::notFound ? errors::fileNotFound : errors::pathFileAccessError, site);
    }
    switch (fault) {
      case FileFault::pathNotFound: raiseRunTimeError(errors::pathNotFound, site);
      case FileFault::noFreeHandle: raiseRunTimeError(errors::tooManyFiles, site);
      case FileFault::notFound: {
        // Missing, or gone since it was resolved: made anew at that same
        // real path, never as another entry of the name.
        const FileFault creation = files.createFile(entry.systemPath);
        if (creation == FileFault::notFound || creation == FileFault::pathNotFound) {
          raiseRunTimeError(errors::pathNotFound, site);  // its directory is gone
        }
        if (creation == FileFault::diskFull || creation == FileFault::noFreeHandle) {
          raiseRunTimeError(errors::tooManyFiles, site);  // no directory entry to be had
        }
        if (creation != FileFault::none) {
          raiseRunTimeError(diskFailureError(creation, DiskRequest::writing)
                                .value_or(errors::pathFileAccessError),
                            site);
        }
        entry.kind = EntryKind::ordinaryFile;
        created = true;
        continue;
      }
      default: raiseRunTimeError(errors::pathFileAccessError, site);
    }
  }
}

std::uint8_t readByteAt(ByteFile& file, Position position, CallSite site) {
  seekFor(file, position, site);
  const ReadResult read = file.handle->readByte();
  if (read.fault != FileFault::none) {
    closeAndRaise(file, refusalError(read.fault, DiskRequest::other), site);
  }
  file.trackedOffset = position - 1 + read.count;
  file.offsetKnown = true;
  return read.count == 1 ? read.value : 0;
}

void writeByteAt(ByteFile& file, Position position, int value, CallSite site) {
  if (value < 0 || value > 255) raiseRunTimeError(errors::illegalFunctionCall, site);
  seekFor(file, position, site);
  const WriteResult written = file.handle->writeByte(static_cast<std::uint8_t>(value));
  if (written.fault != FileFault::none) closeAndRaise(file, writeFailureError(written.fault), site);
  if (written.count == 0) closeAndRaise(file, errors::diskFull, site);
  file.trackedOffset = position;
  file.offsetKnown = true;
  file.written = true;
}

void writeHighByteAt(ByteFile& file, Position position, int value, std::uint8_t previousLow,
                     CallSite site) {
  file.restoreOnFailure = {true, position - 1, previousLow};
  writeByteAt(file, position, value, site);
  file.restoreOnFailure.armed = false;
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
