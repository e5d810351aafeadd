#pragma once
// What the terminal contract tests need of one system: a fresh terminal of
// 80 x 25 with the standard streams set up as asked, keys typed on its
// keyboard, a break, and afterwards what reached the screen and standard
// output. tests/unit/platform/terminal_contract_test.cc runs the same cases
// against every builder instantiated with INSTANTIATE_TEST_SUITE_P.
//
// A run's steps may run in a process of their own (a terminal must be the
// controlling one of its session), so they report what they saw only
// through the text they return.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/screen.h"
#include "platform/standard_streams.h"

namespace talliros::support {

struct TerminalSetUp {
  bool outputRedirected = false;
  bool inputRedirected = false;
  // A redirected standard input holds these bytes, then ends, or, when
  // inputEnds is false, stays open with nothing more to give.
  std::string input;
  bool inputEnds = true;
};

// What the steps of a run may do besides driving the terminal.
class TerminalHands {
 public:
  virtual ~TerminalHands() = default;
  // Keys typed on the keyboard now: printable bytes, 13 for Enter.
  virtual void typeKeys(std::string_view bytes) = 0;
  // The user's break key, as the system's keyboard monitor sees it.
  virtual void pressBreak() = 0;
  // The window takes a new size now, as when the user resizes it.
  virtual void resizeWindow(int width, int height) = 0;
};

using TerminalSteps = std::function<std::string(Screen&, StandardStreams&, TerminalHands&)>;

struct ScreenCursor {
  int row;
  int column;
  bool visible;
};

class TerminalFixture {
 public:
  virtual ~TerminalFixture() = default;

  // Makes the terminal (its break monitor started), runs the steps, and lets
  // the terminal go, which gives the console back. Returns what the steps
  // returned.
  virtual std::string run(const TerminalSetUp& setUp, const TerminalSteps& steps) = 0;

  // After the run. Row `row` (1-based) of the screen, its glyphs as the bytes
  // they stand for, without its trailing blanks.
  virtual std::string row(int row) = 0;
  virtual ScreenCursor cursor() = 0;
  // Every byte that reached a redirected standard output.
  virtual std::string output() = 0;
  // Bells sounded on the screen; nothing when the system cannot tell.
  virtual std::optional<int> bellsHeard() = 0;
  // The console's modes (keys, echo, scroll window) are as they were found.
  virtual bool modesAsFound() = 0;
};

struct TerminalFixtureMaker {
  std::string name;  // the test name's suffix: letters and digits
  std::function<std::unique_ptr<TerminalFixture>()> make;
};

inline void PrintTo(const TerminalFixtureMaker& maker, std::ostream* out) { *out << maker.name; }

class TerminalContract : public ::testing::TestWithParam<TerminalFixtureMaker> {
 protected:
  void SetUp() override { fixture = GetParam().make(); }
  std::unique_ptr<TerminalFixture> fixture;
};

inline std::string terminalFixtureName(const ::testing::TestParamInfo<TerminalFixtureMaker>& info) {
  return info.param.name;
}

}  // namespace talliros::support
