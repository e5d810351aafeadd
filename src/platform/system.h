#pragma once
// The real console and disk of the system the program is built for; each
// system's platform files define these.

#include <memory>

#include "platform/file_system.h"
#include "platform/terminal.h"

namespace talliros {

// Looks at the standard streams and finds the screen.
std::unique_ptr<Terminal> makeSystemTerminal();
std::unique_ptr<FileSystem> makeSystemFileSystem();

}  // namespace talliros
