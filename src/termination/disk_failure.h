#pragma once
// Failures of a disk, and refusals the system blames on another program,
// become the same run-time errors whichever request met them.

#include <optional>

#include "platform/file_system.h"

namespace talliros {

enum class DiskRequest { writing, other };

// The error for a fault of that kind, or nothing when the fault is an
// ordinary refusal that the request's own rules turn into a message.
std::optional<int> diskFailureError(FileFault fault, DiskRequest request);

}  // namespace talliros
