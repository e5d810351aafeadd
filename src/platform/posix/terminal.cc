// The terminal on POSIX: its modes, the key waits, the output and the
// restore after a fatal signal (the stop, the continue and the background
// are in job_control.cc). This is the one file that knows the control
// sequences; every sequence it sends is one of these:
//
//   ESC [ row ; col H    CUP     move the cursor
//   ESC [ H ESC [ 2 J    CUP+ED  home, then blank the whole screen
//   ESC [ top ; bot r    DECSTBM set the scroll window (homes the cursor)
//   ESC [ r              DECSTBM the whole screen scrolls again
//   ESC D                IND     down one row; at the window's foot it scrolls
//   ESC [ 2 K            EL      blank the cursor's row (a window of one row
//                                scrolls so: a scroll region needs two rows)
//   ESC 7 / ESC 8        DECSC/DECRC save and restore the cursor
//   ESC [ ? 25 l / h     DECTCEM hide / show the cursor
//
// Autowrap is left as it is: the cursor is always placed explicitly, so the
// terminal's wrap at the last column never decides where text goes.
//
// Keys come in as bytes and are decoded whole here (vt_keys), with the wait
// for the rest of a sequence after its ESC.

#include "platform/posix/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "platform/posix/signals.h"
#include "platform/posix/terminal_state.h"

namespace talliros {
namespace posix {
SavedTerminal savedTerminal;
}  // namespace posix

namespace {

posix::SavedTerminal& saved = posix::savedTerminal;

constexpr std::string_view hideCursorSequence = "\x1b[?25l";
constexpr std::string_view showCursorSequence = "\x1b[?25h";
constexpr std::string_view clearAll = "\x1b[H\x1b[2J";
constexpr std::string_view downOrScroll =
    "\x1b"
    "D";
constexpr std::string_view blankRow = "\x1b[2K";
constexpr std::string_view bell = "\a";
// Save the cursor, give the whole screen back to scrolling (which homes the
// cursor), put the cursor back and show it.
constexpr std::string_view restoreScreen =
    "\x1b"
    "7"
    "\x1b[r"
    "\x1b"
    "8"
    "\x1b[?25h";

// ESC [ row ; 1 H, made without the library (safe in a signal handler).
std::size_t rowStartSequence(int row, char (&out)[16]) {
  char digits[10];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + row % 10);
    row /= 10;
  } while (row > 0 && count < sizeof digits);
  std::size_t length = 0;
  out[length++] = '\x1b';
  out[length++] = '[';
  while (count > 0) out[length++] = digits[--count];
  out[length++] = ';';
  out[length++] = '1';
  out[length++] = 'H';
  return length;
}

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

// Bytes typed but not yet read.
std::size_t bytesWaiting(int fd) {
  int count = 0;
  if (ioctl(fd, FIONREAD, &count) != 0 || count < 0) return 0;
  return static_cast<std::size_t>(count);
}

// While the keyboard is given away (a background job's) it is not read,
// which would stop the process. A shell brings a running job to the
// foreground without a signal (fg after bg), so the wait looks this often
// whether the program may drive the terminal again; when it may, it ends as
// after a continue.
constexpr long foregroundLookMs = 200;

// One byte of standard input within timeoutMs (< 0: as long as it takes).
// A break or a signal of the screen (a new size, a stop, a continue),
// pending or arriving while it waits, ends the wait as interrupted; after a
// request to stop, a wait that has no break to hand up ends at once. A
// keyboard given away times out after at most foregroundLookMs.
ByteRead waitForInputByte(bool keyboard, int timeoutMs) {
  // The signals stay blocked from the look at the flags until ppoll waits,
  // so that one arriving in between still ends the wait.
  sigset_t previous;
  posix::blockBreakSignals(&previous);
  const std::atomic<bool>* flag = posix::breakFlag();
  const bool lookFirst = (flag != nullptr && flag->load()) || posix::screenSignalled != 0;
  if (lookFirst || posix::stopRequested || (keyboard && terminalGone(STDIN_FILENO))) {
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return {lookFirst ? InputStatus::interrupted : InputStatus::ended, 0};
  }
  if (keyboard && saved.givenAway) {
    const long waitMs =
        timeoutMs < 0 ? foregroundLookMs : std::min<long>(timeoutMs, foregroundLookMs);
    timespec look{0, waitMs * 1000000L};
    const int woken = ppoll(nullptr, 0, &look, &previous);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (woken < 0 || !posix::mayDrive(saved.screenFd)) {
      return {woken < 0 ? InputStatus::interrupted : InputStatus::timedOut, 0};
    }
    // In front again: as after a continue.
    posix::continued = 1;
    posix::screenSignalled = 1;
    return {InputStatus::interrupted, 0};
  }
  pollfd input{STDIN_FILENO, POLLIN, 0};
  timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
  const int ready = ppoll(&input, 1, timeoutMs < 0 ? nullptr : &timeout, &previous);
  const int pollError = errno;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (ready < 0) {
    return {pollError == EINTR ? InputStatus::interrupted : InputStatus::ended, 0};
  }
  if (ready == 0) return {InputStatus::timedOut, 0};
  // A break that came while the byte was waiting is taken as the mask is
  // given back, above: it comes first, and the byte is one already typed.
  if (flag != nullptr && flag->load()) return {InputStatus::interrupted, 0};
  unsigned char byte = 0;
  const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
  if (got == 1) return {InputStatus::arrived, byte};
  if (got < 0 && errno == EINTR) return {InputStatus::interrupted, 0};
  if (got < 0 && errno == EAGAIN) return {InputStatus::timedOut, 0};
  return {InputStatus::ended, 0};  // end of input, or the terminal is gone
}

// A byte of an input that is a regular file, which never makes a read
// wait: the break is looked at first, then the byte read, with none of the
// signal masking and polling that a wait needs.
ByteRead readFileByte() {
  const std::atomic<bool>* flag = posix::breakFlag();
  if (flag != nullptr && flag->load()) return {InputStatus::interrupted, 0};
  if (posix::stopRequested) return {InputStatus::ended, 0};
  unsigned char byte = 0;
  const ssize_t got = ::read(STDIN_FILENO, &byte, 1);
  if (got == 1) return {InputStatus::arrived, byte};
  if (got < 0 && errno == EINTR) return {InputStatus::interrupted, 0};
  return {InputStatus::ended, 0};
}

bool isRegularFile(int fd) {
  struct stat status {};
  return fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

namespace posix {

// Keys arrive one by one, unechoed, with 13 for Enter; Ctrl+C still raises the
// break signal and Ctrl+Z the stop (the terminal's suspend key, as the user
// has it), while Ctrl+\ becomes a plain key.
termios programModes(termios modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
  modes.c_lflag |= ISIG | NOFLSH;  // the break key must not drop output
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

void restoreTerminalFromSignal() {
  if (!saved.active || saved.givenAway) return;
  saved.active = 0;
  if (saved.screenFd >= 0 && !terminalGone(saved.screenFd)) {
    // The start of the row below the output, the line being edited
    // included, so that what the shell says of the signal comes there.
    int row = saved.markRow;
    if (saved.markColumn > 1 && row < saved.height) ++row;
    char place[16];
    (void)::write(saved.screenFd, place, rowStartSequence(row, place));
    (void)::write(saved.screenFd, restoreScreen.data(), restoreScreen.size());
  }
  if (saved.modesSaved) tcsetattr(saved.modeFd, TCSANOW, &saved.modes);
}

}  // namespace posix

PosixTerminal::PosixTerminal()
    : outputRedirected_(isatty(STDOUT_FILENO) == 0),
      inputRedirected_(isatty(STDIN_FILENO) == 0),
      inputIsFile_(inputRedirected_ && isRegularFile(STDIN_FILENO)) {
  if (!outputRedirected_) {
    if (posix::mayDrive(STDOUT_FILENO)) {
      screenFd_ = STDOUT_FILENO;
    } else {
      outputRedirected_ = true;  // a background job's terminal takes plain bytes
    }
    return;
  }
  screenFd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (screenFd_ >= 0 && !posix::mayDrive(screenFd_)) {
    ::close(screenFd_);
    screenFd_ = -1;
  }
  ownsScreenFd_ = screenFd_ >= 0;
}

PosixTerminal::~PosixTerminal() {
  giveBack();
  if (ownsScreenFd_) ::close(screenFd_);
}

ScreenSize PosixTerminal::size() const {
  ScreenSize result{80, 25};
  winsize size{};
  if (screenFd_ >= 0 && ioctl(screenFd_, TIOCGWINSZ, &size) == 0) {
    if (size.ws_col > 0) result.width = size.ws_col;
    if (size.ws_row > 0) result.height = size.ws_row;
  }
  return result;
}

void PosixTerminal::take(int windowBottom) {
  if (screenFd_ < 0 || saved.active) return;
  windowBottom_ = windowBottom;
  const ScreenSize now = size();
  screenWidth_ = now.width;
  saved.height = now.height;
  saved.modeFd = inputRedirected_ ? screenFd_ : STDIN_FILENO;
  saved.screenFd = screenFd_;
  saved.modesSaved = tcgetattr(saved.modeFd, &saved.modes) == 0;
  saved.active = 1;
  if (saved.modesSaved) {
    const termios modes = posix::programModes(saved.modes);
    modesOnInput_ = tcsetattr(saved.modeFd, TCSADRAIN, &modes) == 0 && !inputRedirected_;
  }
  if (!inputRedirected_) {
    // What was typed before this was typed under the user's settings (which
    // may turn Enter into a line feed); from here on keys come as the
    // program's modes deliver them.
    keys_.typedUnderUserSettings = modesOnInput_ ? bytesWaiting(STDIN_FILENO) : VtInput::allTyped;
  }
  screenBuffer_ += hideCursorSequence;
  cursorShown_ = false;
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

void PosixTerminal::setScrollWindow(int windowBottom) {
  if (screenFd_ < 0 || !saved.active) return;
  windowBottom_ = windowBottom;
  const ScreenSize now = size();
  screenWidth_ = now.width;
  saved.height = now.height;
  if (windowBottom_ > 1) {
    screenBuffer_ += "\x1b[1;";
    appendNumber(screenBuffer_, windowBottom_);
    screenBuffer_ += 'r';
  } else {
    screenBuffer_ += "\x1b[r";  // a one-row window is scrolled by blanking it
  }
  cursorKnown_ = false;  // setting the scroll window homes the cursor
}

void PosixTerminal::giveBack() {
  if (!saved.active) return;
  flush();
  saved.active = 0;
  modesOnInput_ = false;
  keys_.typedUnderUserSettings = VtInput::allTyped;
  if (saved.givenAway) return;  // the shell's now: it is left as it is
  const bool gone = terminalGone(screenFd_);
  if (!gone) writeAll(screenFd_, restoreScreen);
  if (saved.modesSaved) tcsetattr(saved.modeFd, gone ? TCSANOW : TCSADRAIN, &saved.modes);
}

// While the terminal is given away the look is made at every step, so that
// a job brought to the foreground without a signal (fg after bg) draws its
// screen again at once. A break typed on the terminal comes as a signal,
// never as a byte to take out of its input.
StepLook PosixTerminal::lookBetweenSteps() {
  const bool changed =
      (posix::screenSignalled != 0 || saved.givenAway != 0) && takeSignalledChanges();
  return {changed, !posix::stopRequested && !terminalGone(STDIN_FILENO)};
}

void PosixTerminal::markEndOfOutput(int row, int column) {
  saved.markRow = row;
  saved.markColumn = column;
}

void PosixTerminal::clear() {
  if (screenFd_ < 0) return;
  screenBuffer_ += clearAll;
  cursorKnown_ = true;
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

void PosixTerminal::place(int row, int column) {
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

void PosixTerminal::put(unsigned char byte) {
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

void PosixTerminal::scrollUp() {
  if (screenFd_ < 0) return;
  place(windowBottom_, 1);
  // IND at the foot of a one-row window would leave it for the row below.
  screenBuffer_ += windowBottom_ > 1 ? downOrScroll : blankRow;
}

void PosixTerminal::showCursor(bool visible) {
  if (screenFd_ < 0) return;
  cursorShown_ = visible;
  screenBuffer_ += visible ? showCursorSequence : hideCursorSequence;
}

void PosixTerminal::writeOutput(std::string_view bytes) { writeAll(STDOUT_FILENO, bytes); }

// Byte 7 to the terminal, which sounds it.
void PosixTerminal::ringBell() {
  if (screenFd_ >= 0) screenBuffer_ += bell;
}

// What the program must show while the terminal is given away (continued
// in the background) is held, and the program goes on: a pass in the
// background runs to its end instead of stopping half way for its
// terminal. Once the terminal is the program's again the screen is drawn
// again whole, which shows it.
bool PosixTerminal::flush() {
  if (screenBuffer_.empty()) return true;
  if (saved.givenAway && !writesWhileAway_) {
    heldBuffer_ += screenBuffer_;
    screenBuffer_.clear();
    return true;
  }
  if (!terminalGone(screenFd_)) writeAll(screenFd_, screenBuffer_);
  screenBuffer_.clear();
  return true;
}

KeyRead PosixTerminal::readKey() {
  return readVtKey(keys_, [this](int waitMs) { return waitForByte(waitMs); });
}

ByteRead PosixTerminal::readInputByte() {
  if (inputIsFile_) return readFileByte();
  for (;;) {
    const ByteRead got = waitForByte(-1);
    if (got.status != InputStatus::timedOut) return got;
  }
}

ByteRead PosixTerminal::waitForByte(int timeoutMs) {
  const ByteRead got = waitForInputByte(!inputRedirected_, timeoutMs);
  if (got.status == InputStatus::interrupted && takeSignalledChanges()) {
    return {InputStatus::screenChanged, 0};
  }
  return got;
}

void PosixTerminal::discardTypedKeys() {
  if (inputRedirected_) return;
  keys_.pending.clear();
  // Only a terminal the program has set up is flushed: on a background
  // job's terminal the flush would stop the program.
  if (modesOnInput_ && !saved.givenAway) {
    tcflush(STDIN_FILENO, TCIFLUSH);
    keys_.typedUnderUserSettings = 0;
  }
}

// The whole pause, whatever signal arrives meanwhile: a break pressed now is
// one of the keys typed before the wait that follows.
void PosixTerminal::pause(int milliseconds) {
  timespec until{};
  clock_gettime(CLOCK_MONOTONIC, &until);
  until.tv_sec += milliseconds / 1000;
  until.tv_nsec += (milliseconds % 1000) * 1000000L;
  if (until.tv_nsec >= 1000000000L) {
    until.tv_sec += 1;
    until.tv_nsec -= 1000000000L;
  }
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace talliros
