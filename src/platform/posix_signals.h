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

// The flag that SIGWINCH sets; null when nobody watches the size.
std::atomic<bool>* screenChangedFlag();

// The signals that act as the break key, and SIGWINCH, which ends a key
// wait too.
void blockBreakSignals(sigset_t* previous);

// Puts the terminal's modes and screen back from inside a signal handler.
void restoreTerminalFromSignal();

}  // namespace talliros::posix
