#include "support/posix_terminal_fixture.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/terminal.h"
#include "platform/process.h"
#include "support/break_key.h"
#include "support/posix_vt_screen.h"

namespace talliros::support {
namespace {

constexpr int width = VtScreen::width;
constexpr int height = VtScreen::height;
// What the child sends its terminal last, after every byte of the run.
constexpr std::string_view endMark = "\x1b_end of the run\x1b\\";

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag &&
         std::string_view(reinterpret_cast<const char*>(a.c_cc), sizeof a.c_cc) ==
             std::string_view(reinterpret_cast<const char*>(b.c_cc), sizeof b.c_cc);
}

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Everything a descriptor gives until it ends or, with a wait, until it
// has been quiet for that long.
std::string readAvailable(int fd, int quietMs) {
  std::string bytes;
  std::array<char, 4096> buffer{};
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, quietMs) <= 0) return bytes;
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return bytes;
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

void sleepMs(int milliseconds) {
  timespec pause{0, milliseconds * 1000000L};
  nanosleep(&pause, nullptr);
}

// The hands of the child: keys go in at the master side and are waited for
// until the terminal holds them, so that what the steps do next sees them.
class PtyHands final : public TerminalHands {
 public:
  explicit PtyHands(int master) : master_(master) {}
  void typeKeys(std::string_view bytes) override {
    int before = 0;
    ioctl(STDIN_FILENO, FIONREAD, &before);
    writeAll(master_, bytes);
    for (int tries = 0; tries < 5000; ++tries) {
      int now = 0;
      if (ioctl(STDIN_FILENO, FIONREAD, &now) != 0 ||
          now >= before + static_cast<int>(bytes.size())) {
        return;
      }
      sleepMs(1);
    }
  }
  void pressBreak() override { pressBreakKey(); }
  // The system tells the terminal's foreground job, this process, at once.
  void resizeWindow(int width, int height) override {
    winsize size{static_cast<unsigned short>(height), static_cast<unsigned short>(width), 0, 0};
    ioctl(master_, TIOCSWINSZ, &size);
  }

 private:
  int master_;
};

class PosixTerminalFixture final : public TerminalFixture {
 public:
  ~PosixTerminalFixture() override { closeAll(); }

  std::string run(const TerminalSetUp& setUp, const TerminalSteps& steps) override {
    closeAll();
    screen_ = VtScreen();
    output_.clear();
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
      ADD_FAILURE() << "no pseudo-terminal";
      return {};
    }
    const std::string slavePath = ptsname(master_);
    // Held open here, so that the terminal outlives the child's end.
    slave_ = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY);
    winsize size{height, width, 0, 0};
    ioctl(slave_, TIOCSWINSZ, &size);

    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    int results[2] = {-1, -1};
    if (setUp.inputRedirected && pipe(input) != 0) ADD_FAILURE() << "pipe";
    if (setUp.outputRedirected && pipe(output) != 0) ADD_FAILURE() << "pipe";
    if (pipe(results) != 0) ADD_FAILURE() << "pipe";
    if (setUp.inputRedirected) {
      writeAll(input[1], setUp.input);
      if (setUp.inputEnds) {
        ::close(input[1]);
        input[1] = -1;
      }
    }

    const pid_t child = fork();
    if (child == 0) {
      runChild(slavePath, setUp, input[0], output[1], results[1], steps);
    }
    for (const int fd : {input[0], output[1], results[1]}) {
      if (fd >= 0) ::close(fd);
    }
    // The terminal's output is taken as it comes, so that the child never
    // waits for room, up to the mark the child sends last.
    std::string sent;
    std::size_t end = std::string::npos;
    for (int quiet = 0; end == std::string::npos && quiet < 1000;) {
      const std::string more = readAvailable(master_, 10);
      quiet = more.empty() ? quiet + 1 : 0;
      sent += more;
      end = sent.find(endMark);
    }
    EXPECT_NE(end, std::string::npos) << "the child's output did not end";
    screen_.feed(std::string_view(sent).substr(0, end));
    int status = 0;
    waitpid(child, &status, 0);
    if (output[0] >= 0) output_ = readAvailable(output[0], -1);
    std::string reported = readAvailable(results[0], -1);
    for (const int fd : {input[1], output[0], results[0]}) {
      if (fd >= 0) ::close(fd);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed";
    // The child's first byte says whether the modes were given back.
    modesAsFound_ = !reported.empty() && reported[0] == '1';
    return reported.empty() ? std::string() : reported.substr(1);
  }

  std::string row(int row) override { return screen_.row(row); }
  ScreenCursor cursor() override {
    return {screen_.cursorRow(), screen_.cursorColumn(), screen_.cursorVisible()};
  }
  std::string output() override { return output_; }
  std::optional<int> bellsHeard() override { return screen_.bells(); }
  bool modesAsFound() override { return modesAsFound_ && screen_.wholeScreenScrolls(); }

 private:
  // A session of its own with the pseudo-terminal as its controlling
  // terminal, the standard streams as asked; the steps' text goes back
  // after a byte for the modes.
  [[noreturn]] void runChild(const std::string& slavePath, const TerminalSetUp& setUp, int inputFd,
                             int outputFd, int resultsFd, const TerminalSteps& steps) {
    setsid();
    const int terminalFd = ::open(slavePath.c_str(), O_RDWR);
    ioctl(terminalFd, TIOCSCTTY, 0);
    dup2(setUp.inputRedirected ? inputFd : terminalFd, STDIN_FILENO);
    dup2(setUp.outputRedirected ? outputFd : terminalFd, STDOUT_FILENO);
    termios found{};
    tcgetattr(terminalFd, &found);
    std::atomic<bool> breakFlag{false};
    startBreakMonitor(&breakFlag);
    PtyHands hands(master_);
    std::string seen;
    {
      PosixTerminal terminal;
      seen = steps(terminal, terminal, hands);
    }
    termios after{};
    tcgetattr(terminalFd, &after);
    writeAll(terminalFd, endMark);
    writeAll(resultsFd, (sameModes(found, after) ? "1" : "0") + seen);
    _exit(0);
  }

  void closeAll() {
    for (int* fd : {&master_, &slave_}) {
      if (*fd >= 0) ::close(*fd);
      *fd = -1;
    }
  }

  int master_ = -1;
  int slave_ = -1;
  VtScreen screen_;
  std::string output_;
  bool modesAsFound_ = false;
};

}  // namespace

std::unique_ptr<TerminalFixture> makePosixTerminalFixture() {
  return std::make_unique<PosixTerminalFixture>();
}

}  // namespace talliros::support
