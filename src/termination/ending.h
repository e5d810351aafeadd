#pragma once
// Every way the program ends: the normal end, the user's break and the
// run-time error report all run one ending sequence and leave the process
// with its exit status.

#include <atomic>
#include <cstdint>
#include <string_view>

namespace talliros {

enum class EndReason { normal, report, userBreak };

// What the console lends the ending sequence once it is set up. Until then
// the words go straight to standard output and nothing else is done.
struct ConsoleLink {
  void (*printRaw)(std::string_view text);  // on standard output, without the fit rule
  void (*lineEnd)();
  void (*discardTypedKeys)();
  bool (*bothStreamsAreConsole)();
  void (*pauseBeforeKeyWait)();  // lets a key still held at the end go by
  void (*waitForAnyKey)();       // one key, not shown; a break ends it too
  void (*restoreConsole)();      // the console's end action
};

// The ending state; one instance for the program's life.
struct EndingState {
  std::uint8_t exitStatus = 0;
  EndReason endReason = EndReason::normal;
  // Set at any moment by the keyboard monitor, from whatever thread or
  // signal handler the system runs it on; taken by checkBreak.
  std::atomic<bool> breakRequested = false;
  // The data file's end action: closes it if it is open. May raise.
  void (*closeDataFile)() = nullptr;
  ConsoleLink console;
};

// Installs the keyboard monitor and the other handlers; the first thing the
// program does.
void startUp();

void registerConsole(const ConsoleLink& console);
void registerDataFileClose(void (*closeDataFile)());

// Before every step: ends the program as a user break when one is pending.
void checkBreak();
// Whether a break is pending, without taking it (the line editor shows the
// rest of its line before it takes it).
bool breakIsRequested();

[[noreturn]] void endProgram();
[[noreturn]] void breakProgram();
// Prints a run-time error report around the line and ends; used by
// raiseRunTimeError.
[[noreturn]] void reportAndEnd(std::string_view reportLine);

}  // namespace talliros
