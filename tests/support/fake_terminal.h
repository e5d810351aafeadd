#pragma once
// A terminal in memory for the console's tests: a grid of bytes for the
// screen, the cursor and its visibility, everything written to standard
// output, and a script of key bytes for standard input.
//
// It keeps the contract of the real terminal that the console relies on:
// screen operations and output bytes are gathered and sent by flush(), which
// every readKeyByte and pause does first; putGlyph shows the byte at the
// cursor and moves it one column on, without wrapping; scrollWindowUp moves
// rows 2 to windowBottom up by one and blanks windowBottom, leaving the rows
// below the window alone.

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/terminal.h"

namespace talliros {

class FakeTerminal final : public Terminal {
 public:
  explicit FakeTerminal(int width = 80, int height = 25);

  // --- What the program is told about the streams and the screen. ---
  void setOutputRedirected(bool redirected) { outputRedirected_ = redirected; }
  void setInputRedirected(bool redirected) { inputRedirected_ = redirected; }
  void setHasScreen(bool hasScreen) { hasScreen_ = hasScreen; }
  // Also resizes the grid and blanks it.
  void setSize(int width, int height);

  // --- The key script. readKeyByte pops one entry; an empty script ends. ---
  void typeBytes(std::string_view bytes);  // one byte entry per byte
  void queueTimeout();                     // nothing arrives within the time asked
  void queueEnd();
  void queueInterrupt();  // a break is pending; runs onInterrupt first
  // Runs when an interrupt entry is popped, before it is returned: lets a
  // test make the break pending that the entry stands for.
  void setOnInterrupt(std::function<void()> action) { onInterrupt_ = std::move(action); }
  std::size_t keysLeft() const { return script_.size(); }

  // --- Copies for death tests, whose child process only shows stderr. ---
  // Standard output bytes are copied to stderr as flush() sends them.
  void setCopyOutputToStderr(bool copy) { copyOutput_ = copy; }
  // restore() writes the screen to stderr as "<screen>\n", screenText(), "</screen>\n".
  void setDumpScreenOnRestore(bool dump) { dumpScreen_ = dump; }

  // --- What the program did. ---
  int width() const { return width_; }
  int height() const { return height_; }
  // Row `row` (1-based) as W bytes; rowTrimmed without its trailing blanks.
  std::string row(int row) const;
  std::string rowTrimmed(int row) const;
  // Every row, trimmed, joined by '\n', without the blank rows at the bottom.
  std::string screenText() const;
  bool screenBlank() const { return screenText().empty(); }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  bool cursorVisible() const { return cursorVisible_; }
  // Everything writeOutput was given, sent or not.
  const std::string& output() const { return output_; }
  // flush() calls (including those that reads and pauses make) that had
  // anything to send.
  int writesSent() const { return writesSent_; }
  // For each readKeyByte, in order: how things stood right after the flush
  // it made, that is while it waited.
  struct ReadMoment {
    int writesSent;
    bool cursorVisible;
    int cursorRow;
    int cursorColumn;
  };
  const std::vector<ReadMoment>& readMoments() const { return readMoments_; }
  // Glyphs put where no cell is (the cursor beyond the last column after a
  // full row, or off the grid); they are dropped. The console places the
  // cursor itself, so any count above 0 is its fault.
  int misplacedGlyphs() const { return misplacedGlyphs_; }
  // Between enterProgramMode and restore.
  bool inProgramMode() const { return programMode_; }
  int windowBottom() const { return windowBottom_; }

  // --- Terminal ---
  bool outputRedirected() const override { return outputRedirected_; }
  bool inputRedirected() const override { return inputRedirected_; }
  bool hasScreen() const override { return hasScreen_; }
  ScreenSize screenSize() const override { return {width_, height_}; }
  void enterProgramMode(int windowBottom) override;
  void restore() override;
  void clearScreen() override;
  void moveCursor(int row, int column) override;
  void putGlyph(unsigned char byte) override;
  void scrollWindowUp() override;
  void setCursorVisible(bool visible) override;
  void writeOutput(std::string_view bytes) override;
  void flush() override;
  KeyByte readKeyByte(int timeoutMs) override;
  void discardTypedKeys() override;
  void pause(int milliseconds) override;

 private:
  unsigned char& cell(int row, int column);

  bool outputRedirected_ = false;
  bool inputRedirected_ = false;
  bool hasScreen_ = true;
  int width_;
  int height_;
  std::vector<std::string> grid_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = true;
  bool programMode_ = false;
  int windowBottom_;

  std::string output_;
  std::size_t sentOutput_ = 0;  // bytes of output_ that flush() has sent
  bool pending_ = false;        // anything gathered since the last flush
  int writesSent_ = 0;
  std::vector<ReadMoment> readMoments_;
  int misplacedGlyphs_ = 0;

  std::deque<KeyByte> script_;
  std::function<void()> onInterrupt_;

  bool copyOutput_ = false;
  bool dumpScreen_ = false;
};

}  // namespace talliros
