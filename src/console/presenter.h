#pragma once
// The one painter of the screen: it keeps what it last sent to the screen
// and, given the console's model, sends only what differs (the window's
// scrolls, the cells, the cursor and its visibility, the bells). It is the
// only code that talks to the screen.

#include "console/screen_model.h"
#include "platform/screen.h"

namespace talliros {

class Presenter {
 public:
  // `screen` may be none: then nothing is ever sent.
  explicit Presenter(Screen* screen) : screen_(screen) {}

  bool hasScreen() const { return screen_ != nullptr; }
  // The screen's size now; 80 x 25 without a screen.
  ScreenSize size() const;
  // Takes the screen for the program, with the model's scroll window. What
  // the screen shows is taken to be blank, so that what the shell left
  // there stays until the program clears it or writes over it.
  void take(const ScreenModel& model);

  // Brings the screen up to date with `model` and sends it. False when the
  // screen could not show it (it was someone else's until now): what was
  // sent is then forgotten, and the model must be laid out and presented
  // again.
  bool present(ScreenModel& model);
  // Before a wait for a key and at the end: waits until what the screen
  // held while it was someone else's can be seen. False when it must be
  // drawn again whole for that: what was sent is then forgotten, and the
  // model must be presented again.
  bool showHeld();
  // What the screen shows is no longer what was sent (after a continue or
  // a new size): the next present sets the scroll window, clears and sends
  // every row.
  void forget() { forgotten_ = true; }
  // Gives the screen back as it was found, the cursor where it stands.
  void giveBack();

 private:
  void sendCells(const ScreenModel& model);

  Screen* screen_;
  ScreenModel sent_{1, 1, 1};
  bool forgotten_ = false;
};

}  // namespace talliros
