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

#include "platform/cp437.h"
#include "platform/posix_terminal.h"
#include "platform/process.h"
#include "support/break_key.h"

namespace talliros::fakes {
namespace {

constexpr int width = 80;
constexpr int height = 25;
// What the child sends its terminal last, after every byte of the run.
constexpr std::string_view endMark = "\x1b_end of the run\x1b\\";

// The screen as a terminal shows what it is sent: the sequences the POSIX
// terminal uses, UTF-8 glyphs, and autowrap at the last column. Anything
// else fails the test.
class ScreenModel {
 public:
  ScreenModel() : grid_(height, std::string(width, ' ')) {}

  void feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) i = step(bytes, i);
  }

  std::string row(int row) const {
    std::string text = grid_[static_cast<std::size_t>(row - 1)];
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  bool cursorVisible() const { return visible_; }
  int bells() const { return bells_; }
  bool wholeScreenScrolls() const { return top_ == 1 && bottom_ == height; }

 private:
  std::size_t step(std::string_view bytes, std::size_t i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0x1b && i + 1 < bytes.size()) return escape(bytes, i + 1);
    if (byte == 7) {
      ++bells_;
      return i + 1;
    }
    if (byte < 32 || byte == 127) {
      ADD_FAILURE() << "control byte " << int{byte} << " sent to the terminal";
      return i + 1;
    }
    std::size_t length = 1;
    char32_t character = byte;
    if (byte >= 0xf0) {
      length = 4;
      character = byte & 0x07U;
    } else if (byte >= 0xe0) {
      length = 3;
      character = byte & 0x0fU;
    } else if (byte >= 0xc0) {
      length = 2;
      character = byte & 0x1fU;
    }
    for (std::size_t k = 1; k < length && i + k < bytes.size(); ++k) {
      character = (character << 6U) | (static_cast<unsigned char>(bytes[i + k]) & 0x3fU);
    }
    put(character);
    return i + length;
  }

  void put(char32_t character) {
    if (wrapPending_) {
      column_ = 1;
      lineFeed();
    }
    unsigned char shown = '?';
    if (character >= 32 && character < 127) {
      shown = static_cast<unsigned char>(character);
    } else if (const auto byte = utf16ToCp437(static_cast<char16_t>(character))) {
      shown = *byte;
    }
    grid_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] =
        static_cast<char>(shown);
    if (column_ < width) {
      ++column_;
    } else {
      wrapPending_ = true;
    }
  }

  void lineFeed() {
    wrapPending_ = false;
    if (row_ != bottom_) {
      if (row_ < height) ++row_;
      return;
    }
    for (int r = top_; r < bottom_; ++r) {
      grid_[static_cast<std::size_t>(r - 1)] = grid_[static_cast<std::size_t>(r)];
    }
    grid_[static_cast<std::size_t>(bottom_ - 1)] = std::string(width, ' ');
  }

  std::size_t escape(std::string_view bytes, std::size_t i) {
    const char kind = bytes[i];
    if (kind == 'D') {
      lineFeed();
    } else if (kind == '7') {
      savedRow_ = row_;
      savedColumn_ = column_;
    } else if (kind == '8') {
      row_ = savedRow_;
      column_ = savedColumn_;
      wrapPending_ = false;
    } else if (kind == '[') {
      return controlSequence(bytes, i + 1);
    } else {
      ADD_FAILURE() << "unknown escape " << kind;
    }
    return i + 1;
  }

  std::size_t controlSequence(std::string_view bytes, std::size_t i) {
    const bool isPrivate = i < bytes.size() && bytes[i] == '?';
    if (isPrivate) ++i;
    std::vector<int> numbers;
    std::string digits;
    for (; i < bytes.size() && (bytes[i] == ';' || (bytes[i] >= '0' && bytes[i] <= '9')); ++i) {
      if (bytes[i] == ';') {
        numbers.push_back(digits.empty() ? 0 : std::atoi(digits.c_str()));
        digits.clear();
      } else {
        digits += bytes[i];
      }
    }
    if (!digits.empty() || !numbers.empty()) numbers.push_back(std::atoi(digits.c_str()));
    const char final = i < bytes.size() ? bytes[i] : '\0';
    const auto number = [&](std::size_t k) {
      return k < numbers.size() && numbers[k] > 0 ? numbers[k] : 1;
    };
    const std::string sequence(1, final);
    if (isPrivate && numbers == std::vector<int>{25} && (final == 'h' || final == 'l')) {
      visible_ = final == 'h';
    } else if (!isPrivate && final == 'H') {
      row_ = number(0);
      column_ = number(1);
      wrapPending_ = false;
    } else if (!isPrivate && final == 'J' && numbers == std::vector<int>{2}) {
      for (std::string& line : grid_) line.assign(width, ' ');
    } else if (!isPrivate && final == 'K' && numbers == std::vector<int>{2}) {
      grid_[static_cast<std::size_t>(row_ - 1)].assign(width, ' ');
    } else if (!isPrivate && final == 'r') {
      top_ = numbers.empty() ? 1 : number(0);
      bottom_ = numbers.size() < 2 ? height : number(1);
      row_ = 1;
      column_ = 1;
      wrapPending_ = false;
    } else {
      ADD_FAILURE() << "unknown control sequence ending in " << sequence;
    }
    return i + 1;
  }

  std::vector<std::string> grid_;
  int row_ = 1;
  int column_ = 1;
  bool wrapPending_ = false;
  int savedRow_ = 1;
  int savedColumn_ = 1;
  int top_ = 1;
  int bottom_ = height;
  bool visible_ = true;
  int bells_ = 0;
};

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

 private:
  int master_;
};

class PosixTerminalFixture final : public TerminalFixture {
 public:
  ~PosixTerminalFixture() override { closeAll(); }

  std::string run(const TerminalSetUp& setUp, const TerminalSteps& steps) override {
    closeAll();
    screen_ = ScreenModel();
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
      seen = steps(terminal, hands);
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
  ScreenModel screen_;
  std::string output_;
  bool modesAsFound_ = false;
};

}  // namespace

std::unique_ptr<TerminalFixture> makePosixTerminalFixture() {
  return std::make_unique<PosixTerminalFixture>();
}

}  // namespace talliros::fakes
