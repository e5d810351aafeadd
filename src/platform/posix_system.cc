// The console and the disk of a POSIX system.

#include <memory>

#include "platform/posix_file_system.h"
#include "platform/posix_terminal.h"
#include "platform/system.h"

namespace talliros {

std::unique_ptr<Terminal> makeSystemTerminal() { return std::make_unique<PosixTerminal>(); }

std::unique_ptr<FileSystem> makeSystemFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace talliros
