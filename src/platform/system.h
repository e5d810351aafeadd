#pragma once
// The real console and disk of the system the program is built for; each
// system's platform files define these.

#include <memory>

#include "platform/file_system.h"
#include "platform/screen.h"
#include "platform/standard_streams.h"

namespace talliros {

// The standard streams and the screen, which share one terminal.
struct SystemTerminal {
  std::shared_ptr<StandardStreams> streams;
  std::shared_ptr<Screen> screen;  // null when the program has no screen
};

// Looks at the standard streams and finds the screen.
SystemTerminal makeSystemTerminal();
std::unique_ptr<FileSystem> makeSystemFileSystem();

}  // namespace talliros
