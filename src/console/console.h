#pragma once
// The console: the program's only contact with the user. It clears the
// screen, prints items under the fit rule and reads one edited line, on the
// screen of a terminal or on redirected standard streams. main makes the
// one console of the program and lends it to every step.

#include <string>
#include <string_view>
#include <vector>

#include "console/presenter.h"
#include "console/screen_model.h"
#include "platform/screen.h"
#include "platform/standard_streams.h"
#include "termination/call_site.h"
#include "termination/ending.h"

namespace talliros {

struct ConsoleState {
  bool hasScreen = false;  // none: nothing is shown, and there is no echo
  // Bytes gathered for a redirected standard output; none while the console
  // lays its dialogue out again and nothing goes there.
  std::string* pendingOutput = nullptr;
  bool outputRedirected = false;
  bool inputRedirected = false;
  // What the screen shows, W x H cells; rows 1 to H - 1 scroll, row H stays
  // blank. It holds the cursor (cursorColumn W + 1: the row was just filled
  // and nothing has moved the cursor on yet) and whether it is shown.
  ScreenModel screen{80, 25, 24};
  int outputColumn = 1;  // next column of a redirected standard output
};

// One thing the console shows. Each is shown by one call, which also keeps
// it: what was shown since the last clear is laid out again when the screen
// is drawn again at another size.
struct Shown {
  enum class Kind {
    item,           // printText's or printLine's text, under the fit rule
    text,           // bytes written as they are (the prompt, the ending's words)
    lineEnd,        // a line end
    screenLineEnd,  // a line end on the screen only (redirected output)
    editedLine,     // a line the editor showed, left with its cursor at `cursor`
  };
  Kind kind;
  std::string text;
  std::size_t cursor = 0;
};

class LineView;
struct EditLine;

// The line the editor is editing, and where it stands on the screen.
struct LineInEditor {
  EditLine& line;
  LineView& view;
};

class Console {
 public:
  // Looks at the streams and takes the screen, when there is one. The line
  // input and the ending's key wait look at `breakRequested`, the flag of
  // the keyboard monitor.
  Console(StandardStreams& streams, Screen* screen, BreakFlag& breakRequested);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  const ConsoleState& state() const { return state_; }
  BreakFlag& breakRequested() { return breakRequested_; }

  // Before every step of the flow and the pass: sends what the last step
  // showed, in one request to each stream, draws the screen again when it
  // changed, then ends the program as a user break when one is pending.
  void betweenSteps();

  // What these show is sent with the rest of the step's output: at the next
  // step, before the next read of a key or a byte or a wait, and at the end.
  void clearScreen();
  void printText(std::string_view text);
  void printLine(std::string_view text);
  // Shows the prompt and "? ", reads one edited line and returns the single
  // item it holds; a line of more than one item says "Redo from start" and
  // asks again. Ends the program on a break or at the end of redirected input.
  std::string promptForLine(std::string_view prompt, CallSite site = CallSite::here());
  // The console's end action: the cursor where the last output left it, the
  // terminal given back.
  void restoreConsole();

  // What the ending sequence says and waits for.
  void printRaw(std::string_view text);  // without the fit rule
  void printLineEnd();
  void discardTypedKeys();
  bool bothStreamsAreConsole() const;
  // False after a request to stop (SIGTERM, SIGHUP) or when the keyboard is
  // gone: a key wait would end at once. Looks as a step does.
  bool mayWaitForKey();
  void pauseBeforeKeyWait();  // lets a key still held at the end go by
  void waitForAnyKey();       // one key, not shown; a break ends it too

 private:
  // Lays `piece` out and keeps it for the screen to be drawn again: the one
  // way that the print functions and the line input show anything. An
  // edited line comes with its view.
  void layOut(Shown piece, LineView* line = nullptr);
  std::string editLine(CallSite site);
  // The next key for the editor: a wait that ends without one waits again,
  // after drawing the screen again when it changed.
  enum class KeyEvent { key, breakPending, inputEnded };
  struct TypedKey {
    KeyEvent event;
    Key key;
  };
  TypedKey nextKey(LineInEditor& editing);
  // What the screen shows on the cursor's row before the cursor.
  std::string rowBeforeCursor() const;
  // Lays out again on the model what was shown since the last clear, at
  // the size the screen has now, with `editing`, the line being edited.
  void layOutAgain(LineInEditor* editing);
  // Reads W and H again and draws the screen again from the top as the
  // same dialogue, printed from its start at this size, would stand now:
  // what was shown since the last clear, laid out again under the fit rule
  // and the scroll window of this size (its last rows when there are more
  // than the window holds), and `editing`, the line being edited, with its
  // text and its cursor. Later output follows the new size. Without a
  // screen nothing is drawn.
  void drawAgain(LineInEditor* editing = nullptr);
  // Sends what was gathered: the bytes of a redirected output, then what
  // the model shows, with the end of the output (`editing`'s end while a
  // line is being edited) marked on it. When the screen could not show it
  // (it was someone else's until now), the screen is drawn again whole.
  void send(LineInEditor* editing = nullptr);
  // Before a wait for a key, and at the end: sends, and what the screen
  // held while it was someone else's is seen first. True when the screen
  // was drawn again whole for it.
  bool showHeld();

  StandardStreams& streams_;
  ConsoleState state_;
  Presenter presenter_;
  BreakFlag& breakRequested_;
  std::string pendingOutput_;  // for a redirected standard output, until the next send
  std::vector<Shown> shown_;   // since the last clear
};

}  // namespace talliros
