#pragma once
// What the signal handlers and the terminal share. Everything here may be
// used from a signal handler.

#include <atomic>
#include <csignal>

namespace talliros::posix {

// Set when SIGHUP arrives: the terminal is gone, and nothing more is written to it.
extern volatile std::sig_atomic_t terminalHungUp;

// Set by SIGTERM and SIGHUP, and never cleared: the process is asked to
// stop, so a wait for a key no longer waits once the break is taken.
extern volatile std::sig_atomic_t stopRequested;

// The break flag that the handlers set; the terminal's waits look at it
// too, so that a break that arrives just before a wait is not slept through.
std::atomic<bool>* breakFlag();

// Set by SIGTSTP (the terminal's suspend key): the user asks the program to
// stop. Only noted there; the terminal makes the stop (stopThisProcess) at a
// step boundary or in a key wait, which clears it.
extern volatile std::sig_atomic_t stopAsked;

// Set by SIGCONT: the process has been continued, after its own stop or one
// that it never saw coming (SIGSTOP), and must take the terminal again.
extern volatile std::sig_atomic_t continued;

// Set by SIGWINCH: the window took a new size.
extern volatile std::sig_atomic_t windowResized;

// Set by each of SIGWINCH, SIGTSTP and SIGCONT, so that a step boundary
// needs one look to know whether any of them came.
extern volatile std::sig_atomic_t screenSignalled;

// The signals that act as the break key, and those that end a key wait to
// have the screen drawn again (SIGWINCH, SIGTSTP, SIGCONT).
void blockBreakSignals(sigset_t* previous);

// Stops the process as SIGTSTP's default action does, the stop that was
// asked for (stopAsked cleared); returns once it is continued, or at once
// where the system does not stop it (an orphaned process group).
void stopThisProcess();

// Puts the terminal's modes and screen back from inside a signal handler.
void restoreTerminalFromSignal();

}  // namespace talliros::posix
