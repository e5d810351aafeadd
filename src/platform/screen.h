#pragma once
// The screen: a grid of cells that the console fills one glyph at a time at
// the places it names, rows 1 to a window's foot scrolling as one. Each
// system has its own; the console's model of a screen (console/screen_model.h)
// stands in for one where the console lays its dialogue out again, and in
// the unit tests.

namespace talliros {

struct ScreenSize {
  int width;
  int height;
};

class Screen {
 public:
  virtual ~Screen() = default;

  // The window's size now; 80 x 25 where the system does not say.
  virtual ScreenSize size() const = 0;
  // Takes the screen for the program: keys come one by one and unechoed,
  // the break key goes to the break monitor, rows 1 to windowBottom are the
  // scroll window and the cursor is hidden.
  virtual void take(int windowBottom) = 0;
  // After the screen took a new size: rows 1 to windowBottom are the scroll
  // window from now on, and the operations below follow the new width.
  virtual void setScrollWindow(int windowBottom) = 0;
  // Gives the screen back as it was found, the cursor where it stands.
  // Harmless when called again.
  virtual void giveBack() = 0;

  // These may be gathered until flush() sends them at once.
  virtual void clear() = 0;                     // blanks everywhere, the cursor at 1,1
  virtual void place(int row, int column) = 0;  // the cursor, 1-based
  virtual void put(unsigned char byte) = 0;     // the byte's glyph at the cursor, one column on
  virtual void scrollUp() = 0;                  // the window up a row; its last row is blank
  virtual void showCursor(bool shown) = 0;
  virtual void ringBell() = 0;
  // Where what the program shows ends now, the line being edited included
  // (a row from 1 to the height, a column from 1 to the width). A stop gives
  // the screen back with the cursor there; the end after a fatal signal
  // leaves it at the start of the row below.
  virtual void markEndOfOutput(int row, int column) = 0;
  // Sends what was gathered. While the screen is someone else's (a job
  // continued in the background) it is held instead, and the program goes
  // on: no wait for the screen ever holds up the work. False when none of
  // it could be shown, the screen having been someone else's until now: it
  // must then be drawn again whole.
  virtual bool flush() = 0;
  // Before the program waits for a key or ends: what was held must be seen
  // first, so this waits until the screen is the program's again (a job
  // stops itself for its terminal, as for any output in the background).
  // False when the screen must then be drawn again whole, which shows what
  // was held; true when nothing was held, or nothing will ever show it (the
  // program was asked to stop, or the screen is gone).
  virtual bool showHeld() = 0;
};

}  // namespace talliros
