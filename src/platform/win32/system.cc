// The console and the disk of Windows.

#include "platform/system.h"

#include "platform/win32/file_system.h"
#include "platform/win32/terminal.h"

namespace talliros {

std::unique_ptr<Terminal> makeSystemTerminal() { return std::make_unique<Win32Terminal>(); }

std::unique_ptr<FileSystem> makeSystemFileSystem() { return std::make_unique<Win32FileSystem>(); }

}  // namespace talliros
