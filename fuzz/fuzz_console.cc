// Fuzzes the console's screen model and the prompted line input on screens
// of every size, tiny ones included, through a fake screen that checks
// where the console puts its cursor and fake standard streams.
//
// Input: byte 0 and byte 1 choose the screen's width and height (0 means
// the terminal does not say); byte 2 holds flags (bit 0: standard output
// redirected, bit 1: standard input redirected, bit 2: no screen at all,
// bits 3-4: the prompt, bit 5: the screen is cleared first); byte 3 sets how
// much is printed before the prompt (low 7 bits: its length, bit 7: with a
// line end); the rest are the key bytes typed (decoded as a terminal's keys,
// or read as redirected bytes), then Enter for as long as the console asks.
// Byte 3 (the break key) never reaches the console: where it stands the wait
// for a byte times out, or is interrupted without a break. Byte 4 and the two
// bytes after it give the window a new size (chosen as bytes 0 and 1 choose
// it), which ends the wait as a changed screen; the console draws the screen
// again.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/line_editor.h"
#include "platform/screen.h"
#include "platform/standard_streams.h"
#include "platform/vt_keys.h"
#include "termination/ending.h"

namespace {

using namespace talliros;

void check(bool condition) {
  if (!condition) std::abort();
}

int chooseSide(unsigned char byte) {
  if (byte == 0) return 0;
  if (byte < 0xC0) return 1 + byte % 8;
  return 9 + byte % 90;
}

// A screen that checks every place the console puts the cursor at.
class FakeScreen : public Screen {
 public:
  explicit FakeScreen(ScreenSize size) { resize(size); }

  // As the seam promises: a side the fuzzed system does not say is 80 x 25's.
  ScreenSize size() const override { return {width_, height_}; }
  void take(int windowBottom) override { check(windowBottom == lastWindowRow()); }
  void setScrollWindow(int windowBottom) override { check(windowBottom == lastWindowRow()); }
  void giveBack() override {}

  void clear() override {
    row_ = 1;
    column_ = 1;
  }
  void place(int row, int column) override {
    check(row >= 1 && row <= lastWindowRow());  // the bottom row stays blank
    check(column >= 1 && column <= width_);
    row_ = row;
    column_ = column;
  }
  void put(unsigned char) override {
    // Never at an unknown place, and never trusting the terminal's own wrap.
    check(row_ >= 1 && row_ <= lastWindowRow());
    check(column_ >= 1 && column_ <= width_);
    ++column_;
  }
  void scrollUp() override {}
  void showCursor(bool) override {}
  void ringBell() override {}
  void markEndOfOutput(int row, int column) override {
    check(row >= 1 && row <= height_);
    check(column >= 1 && column <= width_);
  }
  bool flush() override { return true; }
  bool showHeld() override { return true; }

  void resize(ScreenSize size) {
    width_ = size.width > 0 ? size.width : 80;
    height_ = size.height > 0 ? size.height : 25;
    row_ = 0;  // unknown until the console places the cursor again
    column_ = 0;
  }

 private:
  int lastWindowRow() const { return std::max(1, height_ - 1); }

  int width_ = 80;
  int height_ = 25;
  int row_ = 0;  // unknown until the console places the cursor
  int column_ = 0;
};

// The typed bytes as a keyboard's keys or a redirected input's bytes.
class FakeStreams : public StandardStreams {
 public:
  FakeStreams(bool outputRedirected, bool inputRedirected, std::string_view keys,
              FakeScreen* screen)
      : outputRedirected_(outputRedirected),
        inputRedirected_(inputRedirected),
        keys_(keys),
        screen_(screen) {}

  bool outputRedirected() const override { return outputRedirected_; }
  bool inputRedirected() const override { return inputRedirected_; }
  KeyRead readKey() override {
    check(!inputRedirected_);
    return readVtKey(input_, [this](int waitMs) { return nextByte(waitMs); });
  }
  ByteRead readInputByte() override {
    check(inputRedirected_);
    return nextByte(-1);
  }
  StepLook lookBetweenSteps() override { return {}; }
  void discardTypedKeys() override {}
  void writeOutput(std::string_view) override {
    // The screen's text goes through the screen's operations.
    check(outputRedirected_);
  }
  void pause(int) override {}

 private:
  ByteRead nextByte(int timeoutMs) {
    while (next_ < keys_.size()) {
      const auto byte = static_cast<unsigned char>(keys_[next_++]);
      if (byte == 4 && next_ + 2 <= keys_.size()) {
        const ScreenSize size{chooseSide(static_cast<unsigned char>(keys_[next_])),
                              chooseSide(static_cast<unsigned char>(keys_[next_ + 1]))};
        next_ += 2;
        if (screen_ == nullptr) continue;
        screen_->resize(size);
        return {InputStatus::screenChanged, 0};
      }
      if (byte != 3) return {InputStatus::arrived, byte};
      return {timeoutMs >= 0 ? InputStatus::timedOut : InputStatus::interrupted, 0};
    }
    return {InputStatus::arrived, 13};
  }

  bool outputRedirected_;
  bool inputRedirected_;
  std::string_view keys_;
  FakeScreen* screen_;
  std::size_t next_ = 0;
  VtInput input_;
};

constexpr std::string_view prompts[] = {
    "",
    "Enter the full file name saved by the KW radio prg [name.ext]",
    "x",
    "A prompt that is longer than most of the screens it is shown on, and then some more",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const ScreenSize screenSize{chooseSide(data[0]), chooseSide(data[1])};
  const unsigned char flags = data[2];
  const unsigned char before = data[3];
  const std::string_view keys(reinterpret_cast<const char*>(data + 4), size - 4);

  BreakFlag breakRequested{false};
  FakeScreen screen(screenSize);
  const bool hasScreen = (flags & 4) == 0;
  FakeStreams streams(flags & 1, flags & 2, keys, hasScreen ? &screen : nullptr);
  Console console(streams, hasScreen ? &screen : nullptr, breakRequested);
  if (flags & 32) console.clearScreen();
  const std::string printed(before & 0x7F, 'P');
  if (before & 0x80) {
    console.printLine(printed);
  } else {
    console.printText(printed);
  }
  const std::string item = console.promptForLine(prompts[(flags >> 3) & 3]);
  check(item.size() <= maxLineLength);

  const ConsoleState& state = console.state();
  const ScreenModel& model = state.screen;
  check(model.cursorRow() >= 1 && model.cursorRow() <= std::max(1, model.height() - 1));
  check(model.cursorColumn() >= 1 && model.cursorColumn() <= model.width() + 1);
  console.restoreConsole();
  return 0;
}
