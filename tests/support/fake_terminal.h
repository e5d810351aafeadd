#pragma once
// A terminal in memory for the console's tests: the console's own model of a
// screen (its grid, cursor and scroll window), everything written to
// standard output, and a script of keys (the keyboard) or bytes (a
// redirected standard input).
//
// It keeps the contract of the real terminal that the console relies on:
// screen operations are gathered and sent by flush() (a read or a pause
// sends what is still gathered); a read while a break is pending ends at
// once (interrupted), as it does on the real terminals, which see the flag
// that the break monitor sets; put shows the byte at the cursor and moves
// it one column on, without wrapping; scrollUp moves rows 2 to windowBottom
// up by one and blanks windowBottom, leaving the rows below the window alone.

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/screen_model.h"
#include "platform/screen.h"
#include "platform/standard_streams.h"

namespace talliros {

class FakeTerminal final : public ScreenModel, public Screen, public StandardStreams {
 public:
  explicit FakeTerminal(int width = 80, int height = 25);

  // --- What the program is told about the streams and the screen. ---
  void setOutputRedirected(bool redirected) { outputRedirected_ = redirected; }
  void setInputRedirected(bool redirected) { inputRedirected_ = redirected; }
  void setHasScreen(bool hasScreen) { hasScreen_ = hasScreen; }
  // This terminal as the console's screen, or none.
  Screen* screen() { return hasScreen_ ? this : nullptr; }
  // Also resizes the grid and blanks it.
  void setSize(int width, int height);
  // The break flag whose pending break ends every read; none by default.
  void setBreakFlag(const std::atomic<bool>* flag) { breakFlag_ = flag; }

  // --- The input script. readKey and readInputByte pop one entry each; an
  // empty script ends. ---
  // One entry per byte: for readInputByte the byte, for readKey the key the
  // byte is on a keyboard (13 Enter, 27 Esc, 8 and 127 Backspace, 9 Tab,
  // 3 Ctrl+C, 10 a key that does nothing; every other byte types itself).
  void typeBytes(std::string_view bytes);
  void pressKey(KeyCode code);  // a key of the keyboard only, such as Left
  void queueTimeout();          // nothing arrives within the time asked
  void queueEnd();
  void queueInterrupt();  // a break is pending; runs onInterrupt first
  // The window takes a new size (its grid blanked, as a terminal may leave
  // it in any state) and the read ends as screenChanged.
  void queueResize(int width, int height);
  // The window takes a new size now, between reads: the next step check
  // (or read) says that the screen changed.
  void resizeBetweenSteps(int width, int height);
  // The user asks for a stop (the terminal's suspend key) at that read. The
  // terminal makes it as the real one does: the cursor to the end of the
  // output, the terminal given back (how it then stood is kept in stops()),
  // and the shell writes over the screen (the grid is filled with '$');
  // continued, the terminal is the program's again, and the read ends as
  // screenChanged.
  void queueStop();
  // The same stop asked for between reads: the next step check makes it.
  void requestStop();
  // Continued in the background after a stop: the shell writes over the
  // screen (the grid filled with '$'); what is flushed then is held, and
  // the program goes on. The next showHeld that finds anything held waits
  // until the program is in the foreground again and says that the screen
  // must be drawn again.
  void continueInTheBackground();
  // How many times showHeld waited for the foreground.
  int foregroundWaits() const { return foregroundWaits_; }
  // SIGTERM or SIGHUP came: a key wait would end at once without a key.
  void askToStop() { askedToStop_ = true; }
  // Runs when an interrupt entry is popped, before it is returned: lets a
  // test make the break pending that the entry stands for.
  void setOnInterrupt(std::function<void()> action) { onInterrupt_ = std::move(action); }
  std::size_t keysLeft() const { return script_.size(); }

  // --- What the program did. ---
  // Row `row` (1-based) without its trailing blanks.
  std::string rowTrimmed(int row) const;
  // Every row, trimmed, joined by '\n', without the blank rows at the bottom.
  std::string screenText() const;
  bool screenBlank() const { return screenText().empty(); }
  bool cursorVisible() const { return cursorShown(); }
  // Everything writeOutput was given, sent or not.
  const std::string& output() const { return output_; }
  // flush() calls (including those that reads and pauses make) that had
  // anything to send and sent it.
  int writesSent() const { return writesSent_; }
  int bellsRung() const { return bellsRung_; }  // the screen's bell
  // For each read, in order: how things stood right after the flush
  // it made, that is while it waited.
  struct ReadMoment {
    int writesSent;
    bool cursorVisible;
    int cursorRow;
    int cursorColumn;
    std::string screen;  // screenText()
  };
  const std::vector<ReadMoment>& readMoments() const { return readMoments_; }
  // Between take and restore.
  bool inProgramMode() const { return programMode_; }
  // How the terminal stood each time the program stopped.
  struct StopMoment {
    bool inProgramMode;
    bool cursorVisible;
    int cursorRow;
    int cursorColumn;
    std::string screen;  // screenText()
  };
  const std::vector<StopMoment>& stops() const { return stops_; }

  // --- StandardStreams ---
  bool outputRedirected() const override { return outputRedirected_; }
  bool inputRedirected() const override { return inputRedirected_; }
  KeyRead readKey() override;
  ByteRead readInputByte() override;
  StepLook lookBetweenSteps() override;
  void discardTypedKeys() override;
  void writeOutput(std::string_view bytes) override;
  void pause(int milliseconds) override;

  // --- Screen: the model's, with what the tests look at noted ---
  ScreenSize size() const override { return {width(), height()}; }
  void take(int windowBottom) override;
  void setScrollWindow(int windowBottom) override { setWindowBottom(windowBottom); }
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
  struct ScriptEntry {
    InputStatus status;
    Key key;
    unsigned char byte;
    bool keyOnly;      // pressKey's: no byte stands for it
    int newWidth = 0;  // a resize's
    int newHeight = 0;
    bool stop = false;  // queueStop's
  };

  // Records the moment and pops the next entry; a pending break comes first.
  // An empty script ends, or times out for a read that asked for a time.
  ScriptEntry nextEntry();
  void makeStop();
  void fill(unsigned char byte);  // every cell, as the shell's output would

  bool outputRedirected_ = false;
  bool inputRedirected_ = false;
  bool hasScreen_ = true;
  bool programMode_ = false;

  std::string output_;
  bool pending_ = false;  // anything gathered since the last flush
  int writesSent_ = 0;
  int bellsRung_ = 0;
  std::vector<ReadMoment> readMoments_;

  std::deque<ScriptEntry> script_;
  std::function<void()> onInterrupt_;
  const std::atomic<bool>* breakFlag_ = nullptr;

  bool changedBetweenSteps_ = false;
  bool stopRequested_ = false;
  bool inTheBackground_ = false;
  bool held_ = false;  // flushed in the background, not yet shown
  int foregroundWaits_ = 0;
  bool askedToStop_ = false;
  int markRow_ = 1;
  int markColumn_ = 1;
  std::vector<StopMoment> stops_;
};

}  // namespace talliros
