// The break monitor's signals on POSIX: which signal gets which handling,
// for every number the system has. Looked at in a child process, whose
// signal handling the test may change freely.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "platform/break_monitor_stop.h"
#include "platform/process.h"

namespace talliros {
namespace {

// What a signal's disposition is: "default", "ignored" or "taken".
std::string dispositionOf(int signal) {
  struct sigaction now {};
  if (sigaction(signal, nullptr, &now) != 0) return "refused";
  if (now.sa_handler == SIG_DFL) return "default";
  if (now.sa_handler == SIG_IGN) return "ignored";
  return "taken";
}

void setAside(int signal) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(signal, &ignore, nullptr);
}

// The rule: every signal that ends a process is taken (to give the terminal
// back first), the break and the stop and continue too; the rest keep their
// default, PIPE and XFSZ are ignored; a signal ignored at start stays so,
// except CONT and WINCH, whose ignoring ends nothing.
std::string expectedFor(int signal, bool ignoredAtStart) {
  switch (signal) {
    case SIGKILL:
    case SIGSTOP:
    case SIGCHLD:
    case SIGURG:
    case SIGTTIN:
    case SIGTTOU: return ignoredAtStart ? "ignored" : "default";
    case SIGPIPE:
    case SIGXFSZ: return "ignored";
    case SIGCONT:
    case SIGWINCH: return "taken";
    default: return ignoredAtStart ? "ignored" : "taken";
  }
}

bool ignoredAtStart(int signal) {
  return signal == SIGPROF || signal == SIGQUIT || signal == SIGRTMIN + 1 || signal == SIGCONT ||
         signal == SIGWINCH || signal == SIGCHLD || signal == SIGTSTP;
}

// Run in the child: every difference from the rule, one line each, and
// every disposition that the end of the monitor does not put back.
std::string differences() {
  std::string found;
  std::string before[NSIG];
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (ignoredAtStart(signal)) setAside(signal);
    before[signal] = dispositionOf(signal);
  }
  std::atomic<bool> flag{false};
  startBreakMonitor(&flag);
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    const std::string now = dispositionOf(signal);
    if (before[signal] == "refused") continue;  // kept by the system for itself
    const std::string expected = expectedFor(signal, ignoredAtStart(signal));
    if (now != expected) {
      found += "signal " + std::to_string(signal) + ": " + now + ", not " + expected + "\n";
    }
  }
  stopBreakMonitor();
  for (int signal = 1; signal <= SIGRTMAX; ++signal) {
    if (dispositionOf(signal) != before[signal]) {
      found += "signal " + std::to_string(signal) + " not given back\n";
    }
  }
  return found;
}

TEST(PosixSignals, EverySignalIsHandledByTheRule) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeEnds[0]);
    const std::string found = differences();
    const ssize_t written = write(pipeEnds[1], found.data(), found.size());
    _exit(written == static_cast<ssize_t>(found.size()) ? 0 : 1);
  }
  close(pipeEnds[1]);
  std::string found;
  char buffer[512];
  ssize_t got = 0;
  while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
    found.append(buffer, static_cast<std::size_t>(got));
  }
  close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(found, "");
}

}  // namespace
}  // namespace talliros
