/*
 * Maps a FileFault to a run-time error number in one switch; lookups go through it too, once
 * isDiskFailure lets the fault pass.
 */
#include "termination/disk_failure.h"

#include "termination/run_time_error.h"

namespace talliros {

std::optional<int> diskFailureError(FileFault fault, DiskRequest request) {
  switch (fault) {
    case FileFault::sharingOrLock:
    case FileFault::writeProtected: return errors::permissionDenied;
    case FileFault::noDevice: return errors::deviceUnavailable;
    case FileFault::ioError:
      // The one fault where the request matters: 25 when writing, otherwise 57, which is what a
      // lookup gets.
      return request == DiskRequest::writing ? errors::deviceFault : errors::deviceIoError;
    case FileFault::noMedium: return errors::diskNotReady;
    case FileFault::wrongMedium: return errors::diskMediaError;
    default: return std::nullopt;
  }
}

std::optional<int> lookupFailureError(FileFault fault) {
  if (!isDiskFailure(fault)) return std::nullopt;
  return diskFailureError(fault, DiskRequest::other);
}

}  // namespace talliros
