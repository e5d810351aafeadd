#pragma once
// The terminal of a POSIX system, driven with ECMA-48 control sequences.

#include <string>

#include "platform/terminal.h"
#include "platform/vt_keys.h"

namespace talliros {

class PosixTerminal final : public Terminal {
 public:
  // Looks at the standard streams and finds the screen: standard output when
  // it is a terminal, otherwise the controlling terminal, otherwise none. A
  // terminal on which the program's process group is not the foreground job
  // (a run started in the background) is no screen: the system would stop
  // the program at its first change of the modes. Standard output on such a
  // terminal is written as a plain stream, as a redirected one is.
  PosixTerminal();
  ~PosixTerminal() override;
  PosixTerminal(const PosixTerminal&) = delete;
  PosixTerminal& operator=(const PosixTerminal&) = delete;

  bool outputRedirected() const override { return outputRedirected_; }
  bool inputRedirected() const override { return inputRedirected_; }
  bool hasScreen() const override { return screenFd_ >= 0; }
  ScreenSize screenSize() const override;

  void enterProgramMode(int windowBottom) override;
  void setScrollWindow(int windowBottom) override;
  void restore() override;
  bool stopRequested() const override;
  void stopProcess() override;
  bool takeTerminalBack() override;

  void clearScreen() override;
  void moveCursor(int row, int column) override;
  void putGlyph(unsigned char byte) override;
  void scrollWindowUp() override;
  void setCursorVisible(bool visible) override;

  void writeOutput(std::string_view bytes) override;
  void ringBell() override;
  void flush() override;

  KeyRead readKey(int timeoutMs) override;
  ByteRead readInputByte() override;
  void discardTypedKeys() override;
  void pause(int milliseconds) override;

 private:
  bool outputRedirected_;
  bool inputRedirected_;
  bool inputIsFile_;  // a redirected input that is a regular file
  int screenFd_ = -1;
  bool ownsScreenFd_ = false;
  bool modesOnInput_ = false;  // the program's modes are set on standard input
  int windowBottom_ = 1;
  int screenWidth_ = 80;
  // Where the terminal's own cursor stands, so that a move to the same place
  // costs nothing; unknown after the last column is written (pending wrap).
  bool cursorKnown_ = false;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorShown_ = false;  // as the program last set it
  std::string screenBuffer_;
  std::string outputBuffer_;  // for standard output
  // Keys are read under the user's settings until the program's modes are set.
  VtInput keys_{{}, VtInput::allTyped};
};

}  // namespace talliros
