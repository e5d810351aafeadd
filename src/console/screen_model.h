#pragma once
// A screen in memory: a grid of the bytes shown in each cell, with a scroll
// window, kept behind the Terminal interface so that the console's own
// output code can lay a dialogue out on it at any size. The console draws
// the screen again from one.

#include <string>
#include <vector>

#include "platform/terminal.h"

namespace talliros {

class ScreenModel final : public Terminal {
 public:
  ScreenModel(int width, int height, int windowBottom);

  // Row `row` (1-based) as W bytes, blanks where nothing is shown.
  const std::string& row(int row) const;

  bool outputRedirected() const override { return false; }
  bool inputRedirected() const override { return false; }
  bool hasScreen() const override { return true; }
  ScreenSize screenSize() const override { return {width_, height_}; }
  void enterProgramMode(int) override {}
  void restore() override {}
  bool screenChangedAtStep() override { return false; }
  void markEndOfOutput(int, int) override {}
  void setScrollWindow(int windowBottom) override { windowBottom_ = windowBottom; }
  void clearScreen() override;
  void moveCursor(int row, int column) override;
  void putGlyph(unsigned char byte) override;
  void scrollWindowUp() override;
  void setCursorVisible(bool) override {}
  void writeOutput(std::string_view) override {}  // a redirected output is not the screen
  void ringBell() override {}
  void flush() override {}
  KeyRead readKey(int) override { return {InputStatus::ended, {}}; }
  ByteRead readInputByte() override { return {InputStatus::ended, 0}; }
  void discardTypedKeys() override {}
  void pause(int) override {}

 private:
  int width_;
  int height_;
  int windowBottom_;
  std::vector<std::string> rows_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
};

}  // namespace talliros
