#pragma once
// The terminal of a POSIX system, driven with ECMA-48 control sequences: the
// screen, and the standard streams whose keys and modes it shares.

#include <string>

#include "platform/screen.h"
#include "platform/standard_streams.h"
#include "platform/vt_keys.h"

namespace talliros {

class PosixTerminal final : public Screen, public StandardStreams {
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

  // A screen exists when standard output or the process's own terminal is
  // one that the program may use; without one the screen operations do
  // nothing.
  bool hasScreen() const { return screenFd_ >= 0; }

  bool outputRedirected() const override { return outputRedirected_; }
  bool inputRedirected() const override { return inputRedirected_; }
  KeyRead readKey() override;
  ByteRead readInputByte() override;
  StepLook lookBetweenSteps() override;
  void discardTypedKeys() override;
  void writeOutput(std::string_view bytes) override;
  void pause(int milliseconds) override;

  ScreenSize size() const override;
  void take(int windowBottom) override;
  void setScrollWindow(int windowBottom) override;
  void giveBack() override;
  void clear() override;
  void place(int row, int column) override;
  void put(unsigned char byte) override;
  void scrollUp() override;
  void showCursor(bool shown) override;
  void ringBell() override;
  void markEndOfOutput(int row, int column) override;
  bool flush() override;
  bool showHeld() override;

 private:
  enum class InFront {
    again,       // the terminal is the program's again
    never,       // the program was asked to stop meanwhile: it gives up
    asIfItWere,  // nothing stops the process: it writes as in the foreground
  };
  // Waits, stopped, until the terminal given away is the program's again.
  InFront waitForTheForeground();
  // What the signals of the screen asked for since the last look: a stop
  // asked for is made, and the terminal is taken back after a continue.
  // True when the screen must be drawn again; false while the terminal is
  // not the program's to drive (continued in the background).
  bool takeSignalledChanges();
  void makeStop();
  // After the process was continued, from its own stop or from one it never
  // saw coming: takes the terminal again (its modes read again when the
  // program had given them back, the program's modes set, the scroll window
  // and the cursor's visibility as they were) when the program may drive
  // it. False while it may not, continued in the background: screen
  // operations are dropped and key waits read nothing until the process is
  // continued in the foreground.
  bool takeTerminalBack();
  // One byte of standard input, or the news that the screen must be drawn again.
  ByteRead waitForByte(int timeoutMs);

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
  // What was flushed while the terminal was given away, not yet shown.
  std::string heldBuffer_;
  // In an orphaned process group nothing brings the program to the front,
  // and it writes to the terminal as in the foreground (no mode touched).
  bool writesWhileAway_ = false;
  // Keys are read under the user's settings until the program's modes are set.
  VtInput keys_{{}, VtInput::allTyped};
};

}  // namespace talliros
