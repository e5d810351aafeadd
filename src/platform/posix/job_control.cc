// Job control on POSIX: the stop asked for from the terminal, the continue
// (in the foreground or in the background), and what the program shows
// while its terminal is someone else's. A background job that touched its
// terminal would be stopped by the system; here the program decides when
// it waits for the terminal, and nothing it must show is lost meanwhile.

#include <signal.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "platform/posix/signals.h"
#include "platform/posix/terminal.h"
#include "platform/posix/terminal_state.h"

namespace talliros {

namespace posix {

bool mayDrive(int fd) {
  const pid_t foreground = tcgetpgrp(fd);
  return foreground < 0 || foreground == getpgrp();
}

}  // namespace posix

namespace {

posix::SavedTerminal& saved = posix::savedTerminal;

}  // namespace

bool PosixTerminal::takeSignalledChanges() {
  posix::screenSignalled = 0;
  const bool resized = posix::windowResized != 0;
  posix::windowResized = 0;
  if (posix::stopAsked) makeStop();
  const bool wasAway = posix::continued != 0 || saved.givenAway != 0;
  if (wasAway && !takeTerminalBack()) return false;
  return screenFd_ >= 0 && (resized || wasAway);
}

// The terminal goes back to the shell as at the end, with the cursor where
// the program's output ends, so that what the shell says starts there;
// then the process stops until it is continued.
void PosixTerminal::makeStop() {
  if (saved.active && !saved.givenAway) place(saved.markRow, saved.markColumn);
  giveBack();
  if (screenFd_ >= 0) saved.givenAway = 1;
  posix::stopThisProcess();
}

bool PosixTerminal::takeTerminalBack() {
  if (!posix::continued && !saved.givenAway) return true;
  posix::continued = 0;
  if (screenFd_ < 0) return true;
  // Continued in the background (bg, or a SIGCONT sent from outside while
  // the shell holds the terminal): any change of the modes, a flush of the
  // keys or (with tostop) a write would stop the process again. The
  // terminal is left alone until the process is continued in the foreground.
  if (!posix::mayDrive(screenFd_)) {
    saved.givenAway = 1;
    screenBuffer_.clear();
    return false;
  }
  saved.givenAway = 0;
  heldBuffer_.clear();  // the screen is drawn again whole: it shows what was held
  const bool cursorShown = cursorShown_;
  if (!saved.active) {
    // Given back for the stop: the shell may have changed the modes since,
    // and the program's are made from them, as at start.
    take(windowBottom_);
  } else {
    // Stopped without notice (SIGSTOP): the modes found at start are still
    // the ones to give back; the shell may have put its own in place of the
    // program's.
    if (saved.modesSaved) {
      const termios modes = posix::programModes(saved.modes);
      tcsetattr(saved.modeFd, TCSADRAIN, &modes);
    }
    showCursor(false);
    setScrollWindow(windowBottom_);
  }
  if (cursorShown) showCursor(true);
  return true;
}

// Only where the program would wait for its user, or end, does it wait for
// the terminal: the job stops for it as for any output in the background.
bool PosixTerminal::showHeld() {
  flush();
  if (heldBuffer_.empty() || !saved.givenAway) return true;
  switch (waitForTheForeground()) {
    case InFront::again:
      heldBuffer_.clear();
      takeTerminalBack();
      return false;
    case InFront::never: heldBuffer_.clear(); return true;
    case InFront::asIfItWere:
      // Nothing will ever bring the program to the front: what was held,
      // and all that follows, is written as in the foreground.
      writesWhileAway_ = true;
      screenBuffer_ = std::move(heldBuffer_) + screenBuffer_;
      heldBuffer_.clear();
      flush();
      return true;
  }
  return true;
}

PosixTerminal::InFront PosixTerminal::waitForTheForeground() {
  for (;;) {
    // Asked to stop (SIGTERM, or SIGHUP when the terminal was closed):
    // nothing waits for it, and a hung-up terminal is never written to.
    if (posix::stopRequested) return InFront::never;
    if (posix::mayDrive(screenFd_)) return InFront::again;
    // As the system stops a background job that writes to its terminal:
    // the whole job stops, and the shell says it is stopped for the
    // terminal's output. In an orphaned process group the system discards
    // the stop (no shell would continue it), and so it does when SIGTTOU
    // was set aside: then nothing continues the process either.
    posix::continued = 0;
    (void)::kill(0, SIGTTOU);
    if (!posix::continued) return InFront::asIfItWere;
  }
}

}  // namespace talliros
