#pragma once
// The terminal as the program found it, shared by the terminal's output and
// its job control (the stop, the continue, the background). Kept where a
// signal handler can reach it: everything here may be used from one.

#include <termios.h>

#include <csignal>

namespace talliros::posix {

struct SavedTerminal {
  volatile std::sig_atomic_t active = 0;  // modes changed and not yet restored
  // The terminal is not the program's to drive: given back for a stop, or
  // the process continued in the background. Nothing is sent to it then.
  volatile std::sig_atomic_t givenAway = 0;
  int modeFd = -1;  // the terminal whose modes were changed
  bool modesSaved = false;
  termios modes{};
  int screenFd = -1;
  // Where the program's output ends, and the screen's height: after a fatal
  // signal the cursor goes to the start of the row below the output.
  volatile std::sig_atomic_t markRow = 1;
  volatile std::sig_atomic_t markColumn = 1;
  volatile std::sig_atomic_t height = 25;
};
extern SavedTerminal savedTerminal;

// The program's modes, made from the ones found.
termios programModes(termios modes);

// A terminal that the program may drive: not the controlling terminal of
// its session, or one on which its process group is the foreground job. A
// background job that changed the modes (or, with tostop, wrote) would be
// stopped by the system.
bool mayDrive(int fd);

}  // namespace talliros::posix
