// The terminal on POSIX. This is the one file that knows termios and the
// control sequences; every sequence it sends is one of these:
//
//   ESC [ row ; col H    CUP     move the cursor
//   ESC [ H ESC [ 2 J    CUP+ED  home, then blank the whole screen
//   ESC [ top ; bot r    DECSTBM set the scroll window (homes the cursor)
//   ESC [ r              DECSTBM the whole screen scrolls again
//   ESC D                IND     down one row; at the window's foot it scrolls
//   ESC 7 / ESC 8        DECSC/DECRC save and restore the cursor
//   ESC [ ? 25 l / h     DECTCEM hide / show the cursor
//
// Autowrap is left as it is: the cursor is always placed explicitly, so the
// terminal's wrap at the last column never decides where text goes.

#include "platform/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/posix_signals.h"

namespace talliros {
namespace {

constexpr std::string_view hideCursor = "\x1b[?25l";
constexpr std::string_view showCursor = "\x1b[?25h";
constexpr std::string_view clearAll = "\x1b[H\x1b[2J";
constexpr std::string_view index =
    "\x1b"
    "D";
// Save the cursor, give the whole screen back to scrolling (which homes the
// cursor), put the cursor back and show it.
constexpr std::string_view restoreScreen =
    "\x1b"
    "7"
    "\x1b[r"
    "\x1b"
    "8"
    "\x1b[?25h";

// The terminal as the program found it; kept where a signal handler can
// reach it.
struct SavedTerminal {
  volatile std::sig_atomic_t active = 0;  // modes changed and not yet restored
  int modeFd = -1;                        // the terminal whose modes were changed
  bool modesSaved = false;
  termios modes{};
  int screenFd = -1;
};
SavedTerminal saved;

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written < 0 && errno == EIO) posix::terminalHungUp = 1;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Keys arrive one by one, unechoed, with 13 for Enter; Ctrl+C still raises the
// break signal, while Ctrl+Z and Ctrl+\ become plain keys.
termios programModes(termios modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  modes.c_lflag |= ISIG | NOFLSH;  // the break key must not drop output
  modes.c_cc[VSUSP] = _POSIX_VDISABLE;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

void appendNumber(std::string& out, int value) { out += std::to_string(value); }

// After SIGHUP, or a write that failed with EIO, the terminal may be gone; a
// hung-up terminal refuses tcgetattr, one that is still there (SIGHUP sent
// by hand) answers it and is used as before. Safe in a signal handler.
bool terminalGone(int fd) {
  if (!posix::terminalHungUp) return false;
  termios modes{};
  if (fd >= 0 && tcgetattr(fd, &modes) == 0) {
    posix::terminalHungUp = 0;
    return false;
  }
  return true;
}

}  // namespace

namespace posix {

void restoreTerminalFromSignal() {
  if (!saved.active) return;
  saved.active = 0;
  if (saved.screenFd >= 0 && !terminalGone(saved.screenFd)) {
    (void)::write(saved.screenFd, restoreScreen.data(), restoreScreen.size());
  }
  if (saved.modesSaved) tcsetattr(saved.modeFd, TCSANOW, &saved.modes);
}

}  // namespace posix

PosixTerminal::PosixTerminal()
    : outputRedirected_(isatty(STDOUT_FILENO) == 0), inputRedirected_(isatty(STDIN_FILENO) == 0) {
  if (!outputRedirected_) {
    screenFd_ = STDOUT_FILENO;
  } else {
    screenFd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    ownsScreenFd_ = screenFd_ >= 0;
  }
}

PosixTerminal::~PosixTerminal() {
  restore();
  if (ownsScreenFd_) ::close(screenFd_);
}

ScreenSize PosixTerminal::screenSize() const {
  ScreenSize result{80, 25};
  winsize size{};
  if (screenFd_ >= 0 && ioctl(screenFd_, TIOCGWINSZ, &size) == 0) {
    if (size.ws_col > 0) result.width = size.ws_col;
    if (size.ws_row > 0) result.height = size.ws_row;
  }
  return result;
}

void PosixTerminal::enterProgramMode(int windowBottom) {
  if (screenFd_ < 0 || saved.active) return;
  windowBottom_ = windowBottom;
  screenWidth_ = screenSize().width;
  saved.modeFd = inputRedirected_ ? screenFd_ : STDIN_FILENO;
  saved.screenFd = screenFd_;
  saved.modesSaved = tcgetattr(saved.modeFd, &saved.modes) == 0;
  saved.active = 1;
  if (saved.modesSaved) {
    const termios modes = programModes(saved.modes);
    tcsetattr(saved.modeFd, TCSADRAIN, &modes);
  }
  screenBuffer_ += hideCursor;
  if (windowBottom_ > 1) {
    screenBuffer_ += "\x1b[1;";
    appendNumber(screenBuffer_, windowBottom_);
    screenBuffer_ += 'r';
  }
  cursorKnown_ = true;
  cursorRow_ = 1;
  cursorColumn_ = 1;
  flush();
}

void PosixTerminal::restore() {
  if (!saved.active) return;
  flush();
  saved.active = 0;
  const bool gone = terminalGone(screenFd_);
  if (!gone) writeAll(screenFd_, restoreScreen);
  if (saved.modesSaved) tcsetattr(saved.modeFd, gone ? TCSANOW : TCSADRAIN, &saved.modes);
}

void PosixTerminal::clearScreen() {
  if (screenFd_ < 0) return;
  screenBuffer_ += clearAll;
  cursorKnown_ = true;
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

void PosixTerminal::moveCursor(int row, int column) {
  if (screenFd_ < 0) return;
  if (cursorKnown_ && row == cursorRow_ && column == cursorColumn_) return;
  screenBuffer_ += "\x1b[";
  appendNumber(screenBuffer_, row);
  screenBuffer_ += ';';
  appendNumber(screenBuffer_, column);
  screenBuffer_ += 'H';
  cursorKnown_ = true;
  cursorRow_ = row;
  cursorColumn_ = column;
}

void PosixTerminal::putGlyph(unsigned char byte) {
  if (screenFd_ < 0) return;
  const std::string_view glyph = cp437Glyph(byte);
  if (glyph.empty()) {
    screenBuffer_ += static_cast<char>(byte);
  } else {
    screenBuffer_ += glyph;
  }
  if (cursorColumn_ < screenWidth_) {
    ++cursorColumn_;
  } else {
    cursorKnown_ = false;  // the terminal holds a pending wrap
  }
}

void PosixTerminal::scrollWindowUp() {
  if (screenFd_ < 0) return;
  moveCursor(windowBottom_, 1);
  screenBuffer_ += index;
}

void PosixTerminal::setCursorVisible(bool visible) {
  if (screenFd_ < 0) return;
  screenBuffer_ += visible ? showCursor : hideCursor;
}

void PosixTerminal::writeOutput(std::string_view bytes) {
  (screenFd_ == STDOUT_FILENO ? screenBuffer_ : outputBuffer_) += bytes;
}

void PosixTerminal::flush() {
  if (!screenBuffer_.empty()) {
    if (!terminalGone(screenFd_)) writeAll(screenFd_, screenBuffer_);
    screenBuffer_.clear();
  }
  if (!outputBuffer_.empty()) {
    writeAll(STDOUT_FILENO, outputBuffer_);
    outputBuffer_.clear();
  }
}

KeyByte PosixTerminal::readKeyByte(int timeoutMs) {
  flush();
  // The break signals stay blocked from the look at the flag until ppoll
  // waits, so that a break arriving in between still ends the wait.
  sigset_t previous;
  posix::blockBreakSignals(&previous);
  volatile std::sig_atomic_t* flag = posix::breakFlag();
  const bool breakPending = flag != nullptr && *flag;
  if (breakPending || (!inputRedirected_ && terminalGone(STDIN_FILENO))) {
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return {breakPending ? KeyByteStatus::interrupted : KeyByteStatus::ended, 0};
  }
  pollfd input{STDIN_FILENO, POLLIN, 0};
  timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
  const int ready = ppoll(&input, 1, timeoutMs < 0 ? nullptr : &timeout, &previous);
  const int pollError = errno;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (ready < 0) {
    return {pollError == EINTR ? KeyByteStatus::interrupted : KeyByteStatus::ended, 0};
  }
  if (ready == 0) return {KeyByteStatus::timedOut, 0};
  unsigned char byte = 0;
  const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
  if (got == 1) return {KeyByteStatus::byte, byte};
  if (got < 0 && errno == EINTR) return {KeyByteStatus::interrupted, 0};
  if (got < 0 && errno == EAGAIN) return {KeyByteStatus::timedOut, 0};
  return {KeyByteStatus::ended, 0};  // end of input, or the terminal is gone
}

void PosixTerminal::discardTypedKeys() {
  if (!inputRedirected_) tcflush(STDIN_FILENO, TCIFLUSH);
}

void PosixTerminal::pause(int milliseconds) {
  flush();
  timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  nanosleep(&wait, nullptr);
}

}  // namespace talliros
