/*
 * Feeds a program scripted input while its screen calls change a grid in memory. Both read methods
 * go through nextEntry, which flushes, records how the screen stands, and then picks the result: a
 * resize not yet noticed, a pending break, the end of an empty script, or the front entry. Drawing
 * and output calls only set pending_; flush turns that into one counted write, or into held_ while
 * in the background. Scripted and requested stops meet in makeStop, which gives the terminal back,
 * records it and takes it again.
 */
#include "support/fake_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace talliros {
namespace {

// What a byte is when it is typed on a keyboard: what it is in a
// redirected input too.
Key keyboardKey(unsigned char byte) {
  return namedByteKey(byte).value_or(Key{KeyCode::character, byte});
}

}  // namespace

FakeTerminal::FakeTerminal(int width, int height)
    : ScreenModel(width, height, std::max(1, height - 1)) {
  setCursorShown(true);  // as a terminal shows it before the program takes it
}

void FakeTerminal::setSize(int width, int height) {
  // Height 25 gives a third argument of 24; height 1 gives 1 rather than 0.
  resize(width, height, std::max(1, height - 1));
}

void FakeTerminal::typeBytes(std::string_view bytes) {
  for (char c : bytes) {
    // Where char is signed, byte 200 arrives as -56; the cast restores 200.
    const auto byte = static_cast<unsigned char>(c);
    script_.push_back({InputStatus::arrived, keyboardKey(byte), byte, false});
  }
}

void FakeTerminal::pressKey(KeyCode code) {
  script_.push_back({InputStatus::arrived, {code}, 0, true});
}

void FakeTerminal::queueTimeout() { script_.push_back({InputStatus::timedOut, {}, 0, false}); }
void FakeTerminal::queueEnd() { script_.push_back({InputStatus::ended, {}, 0, false}); }
void FakeTerminal::queueResize(int width, int height) {
  script_.push_back({InputStatus::screenChanged, {}, 0, false, width, height});
}
void FakeTerminal::resizeBetweenSteps(int width, int height) {
  setSize(width, height);
  changedBetweenSteps_ = true;
}
void FakeTerminal::queueStop() {
  ScriptEntry entry{InputStatus::screenChanged, {}, 0, false};
  entry.stop = true;
  script_.push_back(entry);
}
void FakeTerminal::requestStop() { stopRequested_ = true; }
void FakeTerminal::continueInTheBackground() {
  inTheBackground_ = true;
  // fill writes to the model directly and leaves pending_ alone, so these characters never count
  // as sent by the program.
  fill('$');
}
void FakeTerminal::queueInterrupt() { script_.push_back({InputStatus::interrupted, {}, 0, false}); }

std::string FakeTerminal::rowTrimmed(int row) const {
  std::string text = this->row(row);
  // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string FakeTerminal::screenText() const {
  int last = height();
  while (last >= 1 && rowTrimmed(last).empty()) --last;
  std::string text;
  for (int r = 1; r <= last; ++r) {
    if (r > 1) text += '\n';
    text += rowTrimmed(r);
  }
  return text;
}

void FakeTerminal::take(int windowBottom) {
  programMode_ = true;
  setWindowBottom(windowBottom);
  setCursorShown(false);
  // Makes the flush below count a write even when nothing had been gathered before.
  pending_ = true;
  flush();  // as the real terminal does
}

void FakeTerminal::giveBack() {
  // Comes before the mode check, so gathered output goes out even when the terminal was never
  // taken.
  flush();
  if (!programMode_) return;
  programMode_ = false;
  setCursorShown(true);
}

void FakeTerminal::clear() {
  ScreenModel::clear();
  pending_ = true;
}

void FakeTerminal::place(int row, int column) {
  // Like the real terminal, a move to where the cursor stands sends nothing.
  if (row == cursorRow() && column == cursorColumn()) return;
  moveCursor(row, column);
  pending_ = true;
}

void FakeTerminal::put(unsigned char byte) {
  write(byte);
  pending_ = true;
}

void FakeTerminal::scrollUp() {
  scrollWindow();
  pending_ = true;
}

void FakeTerminal::showCursor(bool shown) {
  setCursorShown(shown);
  pending_ = true;
}

void FakeTerminal::writeOutput(std::string_view bytes) {
  if (bytes.empty()) return;
  output_ += bytes;
  pending_ = true;
}

void FakeTerminal::ringBell() {
  ++bellsRung_;
  pending_ = true;
}

bool FakeTerminal::flush() {
  if (!pending_) return true;
  pending_ = false;
  if (inTheBackground_) {
    held_ = true;
    return true;
  }
  ++writesSent_;
  return true;
}

bool FakeTerminal::showHeld() {
  // Moves anything still gathered into held_ first. With nothing held, the program stays in the
  // background and the answer is true.
  flush();
  if (!held_) return true;
  held_ = false;
  inTheBackground_ = false;  // brought to the foreground: nothing was shown
  ++foregroundWaits_;
  return false;
}

void FakeTerminal::fill(unsigned char byte) {
  for (int row = 1; row <= height(); ++row) {
    moveCursor(row, 1);
    for (int column = 1; column <= width(); ++column) write(byte);
  }
}

FakeTerminal::ScriptEntry FakeTerminal::nextEntry() {
  flush();
  // Recorded before the result is chosen, so interrupted and ended reads leave a moment too, and a
  // stop or resize made by this read does not show in it.
  readMoments_.push_back({writesSent_, cursorVisible(), cursorRow(), cursorColumn(), screenText()});
  // A change between steps that no step check took ends this read.
  if (std::exchange(changedBetweenSteps_, false)) return {InputStatus::screenChanged, {}, 0, false};
  // The flag is only read, so reads keep ending this way until it is cleared elsewhere; the script
  // stays untouched meanwhile.
  if (breakFlag_ != nullptr && breakFlag_->load()) return {InputStatus::interrupted, {}, 0, false};
  if (script_.empty()) return {InputStatus::ended, {}, 0, false};
  const ScriptEntry next = script_.front();
  script_.pop_front();
  if (next.newWidth > 0) setSize(next.newWidth, next.newHeight);
  if (next.stop) makeStop();
  if (next.status == InputStatus::interrupted && onInterrupt_) onInterrupt_();
  return next;
}

StepLook FakeTerminal::lookBetweenSteps() {
  const bool stopped = stopRequested_;
  if (stopped) makeStop();
  // The exchange stands first so that the flag is cleared even when a stop already decides the
  // answer.
  return {std::exchange(changedBetweenSteps_, false) || stopped, !askedToStop_};
}

void FakeTerminal::markEndOfOutput(int row, int column) {
  markRow_ = row;
  markColumn_ = column;
}

void FakeTerminal::makeStop() {
  stopRequested_ = false;
  // Read before giveBack, which may show the cursor, so the program gets back the state it had.
  const bool shownAtStop = cursorVisible();
  place(markRow_, markColumn_);
  giveBack();
  // Taken after giveBack and before fill, so it holds the program's last screen and not the '$'
  // characters.
  stops_.push_back({programMode_, cursorVisible(), cursorRow(), cursorColumn(), screenText()});
  fill('$');
  // Continued in front: the terminal is the program's again.
  programMode_ = true;
  setCursorShown(shownAtStop);
  pending_ = true;
}

KeyRead FakeTerminal::readKey() {
  const ScriptEntry next = nextEntry();
  return {next.status, next.key};
}

ByteRead FakeTerminal::readInputByte() {
  const ScriptEntry next = nextEntry();
  EXPECT_FALSE(next.keyOnly) << "a key pressed where a redirected input was read";
  return {next.status, next.byte};
}

// Keys typed on a keyboard are dropped; a redirected input keeps its bytes.
void FakeTerminal::discardTypedKeys() {
  // Queued resizes, stops and ends go as well, not just keys.
  if (!inputRedirected_) script_.clear();
}

void FakeTerminal::pause(int) { flush(); }

}  // namespace talliros
