// The break monitor (signal handlers), raw standard output and the exit on
// POSIX.

#include "platform/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>

#include "platform/break_monitor_stop.h"
#include "platform/posix/signals.h"

namespace talliros {
namespace posix {

volatile std::sig_atomic_t terminalHungUp = 0;
volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t stopAsked = 0;
volatile std::sig_atomic_t continued = 0;
volatile std::sig_atomic_t windowResized = 0;
volatile std::sig_atomic_t screenSignalled = 0;

namespace {

// The handlers store into the flag; only a lock-free atomic may be touched
// from a signal handler.
static_assert(std::atomic<bool>::is_always_lock_free);
std::atomic<bool>* theBreakFlag = nullptr;

// The break key, and the requests to stop that are handled like it so that
// the data file is closed at a step boundary and the terminal restored.
constexpr int breakSignals[] = {SIGINT, SIGTERM, SIGHUP};
// A write to a closed pipe, or past the file size limit, fails instead of
// killing the process.
constexpr int ignoredSignals[] = {SIGPIPE, SIGXFSZ};
// Signals after which the screen is drawn again: a new size, a stop (the
// terminal is given back first) and a continue (taken back first).
constexpr int screenSignals[] = {SIGWINCH, SIGTSTP, SIGCONT};
// Every other signal ends the process, and so is taken to give the terminal
// back first, except these: KILL and STOP cannot be taken, the default of
// CHLD and URG does nothing, and the system's stops for a background job's
// use of its terminal (TTIN, TTOU) are left to it. Faults, QUIT, the timers,
// the user's own signals and the real-time ones all end a run, so no list of
// them is kept: a signal the system adds is taken as well.
constexpr int untakenSignals[] = {SIGKILL, SIGSTOP, SIGCHLD, SIGURG, SIGTTIN, SIGTTOU};

template <std::size_t count>
bool among(int signal, const int (&signals)[count]) {
  return std::find(std::begin(signals), std::end(signals), signal) != std::end(signals);
}

bool isEndingSignal(int signal) {
  return !among(signal, untakenSignals) && !among(signal, breakSignals) &&
         !among(signal, ignoredSignals) && !among(signal, screenSignals);
}

struct SavedHandler {
  int signal;
  struct sigaction action;
};
// One for each signal number the system has.
SavedHandler savedHandlers[NSIG];
int savedCount = 0;

void onBreakSignal(int signal) {
  if (signal == SIGHUP) terminalHungUp = 1;
  if (signal != SIGINT) stopRequested = 1;
  if (theBreakFlag != nullptr) theBreakFlag->store(true);
}

void onWindowSizeSignal(int) {
  windowResized = 1;
  screenSignalled = 1;
}

// A stop asked for waits for the step boundary, like a break: the terminal is
// given back there, and no stop falls between the two bytes of one entry.
void onStopSignal(int) {
  stopAsked = 1;
  screenSignalled = 1;
}

void onContinueSignal(int) {
  continued = 1;
  screenSignalled = 1;
}

void onFatalSignal(int signal) {
  restoreTerminalFromSignal();
  // The handler was reset to the default on entry: the raise ends the process.
  (void)std::raise(signal);
}

// Whether a signal that is ignored when the program starts keeps being
// ignored. It does (nohup, a background job of a script, a trap that sets it
// aside): whoever started the program set it aside for the whole run, and
// the break key, a stop or an ending signal that comes is nothing. Ignoring
// a continue or a new size ends nothing, though, and the program must see
// them to take its terminal again and lay the screen out anew.
enum class WhenIgnored { staysIgnored, taken };

// One request a signal: the handler is put in place and the disposition it
// replaced read in the same call; one ignored at start is put back at once.
// startBreakMonitor blocks the signals meanwhile, and setting a blocked
// signal back to be ignored discards one that came in between, so that none
// of them ever reaches the handler. A number the system refuses is skipped.
void install(int signal, void (*handler)(int), int flags,
             WhenIgnored whenIgnored = WhenIgnored::staysIgnored) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  SavedHandler& saved = savedHandlers[savedCount];
  if (sigaction(signal, &action, &saved.action) != 0) return;
  if (saved.action.sa_handler == SIG_IGN && handler != SIG_IGN &&
      whenIgnored == WhenIgnored::staysIgnored) {
    sigaction(signal, &saved.action, nullptr);
    return;
  }
  saved.signal = signal;
  ++savedCount;
}

}  // namespace

std::atomic<bool>* breakFlag() { return theBreakFlag; }

void blockBreakSignals(sigset_t* previous) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : breakSignals) sigaddset(&set, signal);
  for (int signal : screenSignals) sigaddset(&set, signal);
  sigprocmask(SIG_BLOCK, &set, previous);
}

void stopThisProcess() {
  stopAsked = 0;
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  struct sigaction handled {};
  if (sigaction(SIGTSTP, &byDefault, &handled) != 0) return;
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigset_t previous;
  sigprocmask(SIG_UNBLOCK, &stop, &previous);
  // The stop takes place here, before raise returns. SIGTSTP, not SIGSTOP,
  // so that the shell reports the job as stopped from the terminal.
  (void)std::raise(SIGTSTP);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  sigaction(SIGTSTP, &handled, nullptr);
  continued = 1;  // also when the system did not stop the process
}

}  // namespace posix

void startBreakMonitor(std::atomic<bool>* breakFlag) {
  posix::theBreakFlag = breakFlag;
  if (posix::savedCount > 0) return;
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &previous);
  // No SA_RESTART: a wait for a key must end when the break key is pressed.
  for (int signal : posix::breakSignals) posix::install(signal, posix::onBreakSignal, 0);
  // SIGRTMAX is the highest number the system has; the numbers it keeps for
  // itself below SIGRTMIN are refused, and so skipped.
  for (int signal = 1; signal <= SIGRTMAX && signal < NSIG; ++signal) {
    if (!posix::isEndingSignal(signal)) continue;
    posix::install(signal, posix::onFatalSignal, SA_RESETHAND | SA_NODEFER);
  }
  for (int signal : posix::ignoredSignals) posix::install(signal, SIG_IGN, 0);
  // A new window size. The key wait (ppoll) ends on it whatever the flags;
  // SA_RESTART keeps every other call, such as a read of the data file on a
  // slow file system, from failing with EINTR because the window was resized.
  posix::install(SIGWINCH, posix::onWindowSizeSignal, SA_RESTART, posix::WhenIgnored::taken);
  // A stop asked for from the terminal, and a continue; as above, only a
  // key wait ends on them. SIGSTOP cannot be caught: the continue after it
  // is seen all the same.
  posix::install(SIGTSTP, posix::onStopSignal, SA_RESTART);
  posix::install(SIGCONT, posix::onContinueSignal, SA_RESTART, posix::WhenIgnored::taken);
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void stopBreakMonitor() {
  for (int i = posix::savedCount - 1; i >= 0; --i) {
    sigaction(posix::savedHandlers[i].signal, &posix::savedHandlers[i].action, nullptr);
  }
  posix::savedCount = 0;
}

void keepStandardStreamsOpen() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one.
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) ::close(opened);
  }
}

void writeStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void exitProcess(int status) { ::_exit(status); }

}  // namespace talliros
