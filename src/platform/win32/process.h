#pragma once
// What the control handler, the console and the process share on Windows.

#include <windows.h>

namespace talliros::win32 {

// The console control handler that startBreakMonitor installs; the system
// runs it on a thread of its own. Ctrl+C and Ctrl+Break set the break flag
// and the break event and are swallowed (TRUE). Closing the console,
// logging off and shutting down do the same, then hold the system back,
// within its time limit, until the main flow has ended (mainFlowEnded), so
// that the data file is closed at a step boundary.
BOOL WINAPI onConsoleControl(DWORD controlType);

// A manual-reset event set with the break flag, for waits that a break must
// end; null before startBreakMonitor.
HANDLE breakEvent();
bool breakPending();
// The break, as the handler makes it: for a break key that the console
// handed over as a key record instead of a control event.
void requestBreak();

// A close, logoff or shutdown was signalled: the console is going away, and
// a key wait ends at once.
bool consoleClosing();

// The main flow is done: a close held in the handler is let go.
void mainFlowEnded();

// Gives the console its modes and cursor back; defined with the console and
// called when the process dies of a fault.
void restoreConsoleFromFault();

}  // namespace talliros::win32
