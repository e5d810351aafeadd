// The console and the disk of a POSIX system.

#include "platform/system.h"

#include <memory>

#include "platform/posix/file_system.h"
#include "platform/posix/terminal.h"

namespace talliros {

std::unique_ptr<Terminal> makeSystemTerminal() { return std::make_unique<PosixTerminal>(); }

std::unique_ptr<FileSystem> makeSystemFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace talliros
