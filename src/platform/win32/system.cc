// The console and the disk of Windows.

#include "platform/system.h"

#include <memory>

#include "platform/win32/file_system.h"
#include "platform/win32/terminal.h"

namespace talliros {

SystemTerminal makeSystemTerminal() {
  const auto terminal = std::make_shared<Win32Terminal>();
  return {terminal, terminal->hasScreen() ? terminal : nullptr};
}

std::unique_ptr<FileSystem> makeSystemFileSystem() { return std::make_unique<Win32FileSystem>(); }

}  // namespace talliros
