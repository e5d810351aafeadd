#include "datafile/byte_file.h"

#include "app/full_path.h"
#include "platform/name_match.h"
#include "termination/disk_failure.h"
#include "termination/ending.h"
#include "termination/run_time_error.h"

namespace talliros {
namespace {

// The program's one data file.
ByteFile dataFile;

// A refusal of a read, write or close: disk failures and another program's
// lock by their own table, anything else is an access error.
int refusalError(FileFault fault, DiskRequest request) {
  return diskFailureError(fault, request).value_or(errors::pathFileAccessError);
}

void release(ByteFile& file) {
  file.open = false;
  file.handle = -1;
}

// Closes the file before a failure is raised, so that the ending sequence
// does not meet it again; first puts back the low byte of an entry whose
// high byte could not be written (as best it can: the disk is failing).
[[noreturn]] void closeAndRaise(ByteFile& file, int error, CallSite site) {
  if (file.restoreOnFailure.armed) {
    file.restoreOnFailure.armed = false;
    if (file.files->seekTo(file.handle, file.restoreOnFailure.position - 1) == FileFault::none) {
      file.files->writeByte(file.handle, file.restoreOnFailure.value);
    }
  }
  file.files->closeFile(file.handle);
  release(file);
  raiseRunTimeError(error, site);
}

void closeAtEnd() { closeByteFile(dataFile, CallSite::here()); }

bool isAccessRefusal(FileFault fault) {
  return fault == FileFault::accessDenied || fault == FileFault::sharingOrLock ||
         fault == FileFault::writeProtected;
}

// Moves the file pointer unless it already stands at the offset.
void seekFor(ByteFile& file, Position position, CallSite site) {
  if (position < 1) raiseRunTimeError(errors::badRecordNumber, site);
  const std::int32_t offset = position - 1;
  if (file.offsetKnown && file.trackedOffset == offset) return;
  if (file.files->seekTo(file.handle, offset) != FileFault::none) {
    raiseRunTimeError(errors::badRecordNumber, site);
  }
}

}  // namespace

ByteFile& openByteFile(std::string_view name, FileSystem& files, CallSite site) {
  if (dataFile.open) raiseRunTimeError(errors::fileAlreadyOpen, site);
  if (name.empty()) raiseRunTimeError(errors::badFileNameOrNumber, site);
  const std::string path = resolveFullPath(name, files, site);
  if (isPattern(fileNamePart(path))) raiseRunTimeError(errors::badFileName, site);

  FileAccess access = FileAccess::readWrite;
  bool created = false;
  for (;;) {
    const OpenResult opened = files.openFile(path, access);
    const FileFault fault = opened.fault;
    if (fault == FileFault::none) {
      dataFile = ByteFile{&files, opened.handle, access, 0, false, true, {}};
      registerDataFileClose(closeAtEnd);
      return dataFile;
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
        const FileFault creation = files.createFile(path);
        if (creation == FileFault::diskFull || creation == FileFault::noFreeHandle) {
          raiseRunTimeError(errors::tooManyFiles, site);  // no directory entry to be had
        }
        if (creation != FileFault::none) {
          raiseRunTimeError(diskFailureError(creation, DiskRequest::writing)
                                .value_or(errors::pathFileAccessError),
                            site);
        }
        created = true;
        continue;
      }
      default: raiseRunTimeError(errors::pathFileAccessError, site);
    }
  }
}

std::uint8_t readByteAt(ByteFile& file, Position position, CallSite site) {
  seekFor(file, position, site);
  const ReadResult read = file.files->readByte(file.handle);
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
  const WriteResult written = file.files->writeByte(file.handle, static_cast<std::uint8_t>(value));
  if (written.fault == FileFault::diskFull ||
      (written.fault == FileFault::none && written.count == 0)) {
    closeAndRaise(file, errors::diskFull, site);
  }
  if (written.fault != FileFault::none) {
    closeAndRaise(file, refusalError(written.fault, DiskRequest::writing), site);
  }
  file.trackedOffset = position;
  file.offsetKnown = true;
}

void writeHighByteAt(ByteFile& file, Position position, int value, std::uint8_t previousLow,
                     CallSite site) {
  file.restoreOnFailure = {true, position - 1, previousLow};
  writeByteAt(file, position, value, site);
  file.restoreOnFailure.armed = false;
}

void closeByteFile(ByteFile& file, CallSite site) {
  if (!file.open) return;
  const FileFault fault = file.files->closeFile(file.handle);
  release(file);
  if (fault != FileFault::none) raiseRunTimeError(refusalError(fault, DiskRequest::other), site);
}

}  // namespace talliros
