#pragma once
// The user's break key, pressed from a test: the way the system's own
// keyboard monitor sees it (the interrupt signal on POSIX, the console's
// control handler on Windows). The break monitor must be started.

namespace talliros::support {

void pressBreakKey();

}  // namespace talliros::support
