#pragma once
// The standard streams as the console sees them: whether each is redirected,
// keys from a keyboard or bytes from a redirected input, bytes to standard
// output. Each system has its own; the unit tests put a fake in their place.

#include <string_view>

#include "platform/key.h"

namespace talliros {

enum class InputStatus {
  arrived,      // a key (or a byte) arrived
  timedOut,     // a wait ended with nothing to hand up: read again
  ended,        // the input is at its end, or the console is gone
  interrupted,  // a break may be pending: the caller looks at it, then reads again
  // The screen must be drawn again: the window took a new size, or the
  // terminal was taken back after a stop and a continue. Handed up by a
  // read as it would hand up a key.
  screenChanged,
};

// A key from the keyboard of the console.
struct KeyRead {
  InputStatus status;
  Key key;
};

// What the system asked of the program since the last read or look.
struct StepLook {
  // The screen must be drawn again, as a read's screenChanged says.
  bool screenChanged = false;
  // False when a wait for a key would end at once without one: the program
  // was asked to stop (a terminate or hang-up request), or the keyboard is
  // gone.
  bool mayWaitForKey = true;
};

// A byte from a redirected standard input.
struct ByteRead {
  InputStatus status;
  unsigned char value;
};

class StandardStreams {
 public:
  virtual ~StandardStreams() = default;

  // Decided once when the program starts: "redirected" means not the console.
  virtual bool outputRedirected() const = 0;
  virtual bool inputRedirected() const = 0;

  // The next key pressed on the console's keyboard, decoded whole by the
  // system (escape sequences, key events); waits as long as it takes. A
  // break ends the wait (interrupted).
  virtual KeyRead readKey() = 0;
  // The next byte of a redirected standard input; waits as long as it takes.
  // A break ends the wait (interrupted).
  virtual ByteRead readInputByte() = 0;
  // Between two steps of the program, where the console looks as a key wait
  // would: whatever the system asked of the program since the last read or
  // look is done (where shells stop and continue jobs, a stop asked for from
  // the terminal is made here or in a key wait, never in between), and a
  // break key waiting in a keyboard's input is taken out of it and made the
  // pending break; the keys typed besides it stay for the line input.
  virtual StepLook lookBetweenSteps() = 0;
  // Drops every key typed so far on a keyboard (a redirected input keeps its bytes).
  virtual void discardTypedKeys() = 0;
  // Writes to standard output as they are. Only the console decides what
  // goes there: the bytes, line ends and bells of a redirected output.
  virtual void writeOutput(std::string_view bytes) = 0;
  virtual void pause(int milliseconds) = 0;
};

}  // namespace talliros
