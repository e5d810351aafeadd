#include "platform/win32/process.h"
#include "support/break_key.h"

namespace talliros::support {

// The system runs the handler on a thread of its own; the store it makes is
// seen by the next break check all the same.
void pressBreakKey() { win32::onConsoleControl(CTRL_C_EVENT); }

}  // namespace talliros::support
