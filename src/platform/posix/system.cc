// The console and the disk of a POSIX system.

#include "platform/system.h"

#include <memory>

#include "platform/posix/file_system.h"
#include "platform/posix/terminal.h"

namespace talliros {

SystemTerminal makeSystemTerminal() {
  const auto terminal = std::make_shared<PosixTerminal>();
  return {terminal, terminal->hasScreen() ? terminal : nullptr};
}

std::unique_ptr<FileSystem> makeSystemFileSystem() { return std::make_unique<PosixFileSystem>(); }

}  // namespace talliros
