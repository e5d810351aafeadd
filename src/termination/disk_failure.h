#pragma once
// Failures of a disk, and refusals the system blames on another program,
// become the same run-time errors whichever request met them: a request of
// the open file, or a lookup of the name rules.

#include <optional>

#include "platform/file_system.h"

namespace talliros {

enum class DiskRequest { writing, other };

// The error for a fault of that kind, or nothing when the fault is an
// ordinary refusal that the request's own rules turn into a message.
std::optional<int> diskFailureError(FileFault fault, DiskRequest request);

// The error for a failure of the disk met while a name is looked up, or
// nothing when the fault only tells that an entry is not there or may not
// be seen (which makes it a name not found).
std::optional<int> lookupFailureError(FileFault fault);

}  // namespace talliros
