#pragma once
// Every way the program ends: the normal end, the user's break and the
// run-time error report. The step that decides throws a ProgramEnd, which
// never comes back to it; main's run (runToEnd), the one place that
// catches it, runs the ending sequence, and main leaves the process with the
// end's exit status.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace talliros {

enum class EndReason { normal, report, userBreak };

class ProgramEnd {
 public:
  static ProgramEnd normalEnd() { return {EndReason::normal, 0, {}}; }
  static ProgramEnd userBreak() { return {EndReason::userBreak, 0, {}}; }
  // `line` is the report's line, without the line ends around it.
  static ProgramEnd report(std::string line) { return {EndReason::report, 255, std::move(line)}; }

  EndReason reason() const { return reason_; }
  std::uint8_t exitStatus() const { return exitStatus_; }
  // Empty unless the end is a report.
  const std::string& reportLine() const { return reportLine_; }

 private:
  ProgramEnd(EndReason reason, std::uint8_t exitStatus, std::string reportLine)
      : reason_(reason), exitStatus_(exitStatus), reportLine_(std::move(reportLine)) {}

  EndReason reason_;
  std::uint8_t exitStatus_;
  std::string reportLine_;
};

// The user's break key, pending. main owns it and hands it to the keyboard
// monitor, which sets it at any moment from whatever thread or signal
// handler the system runs it on; checkBreak takes it.
using BreakFlag = std::atomic<bool>;

// Before every step: ends the program as a user break when one is pending.
void checkBreak(BreakFlag& breakRequested);

// Ends the program as a user break.
[[noreturn]] void breakProgram();

// Memory held from start-up and given back when memory runs out, so that
// the report and the ending sequence, which allocate, can still be made.
class MemoryReserve {
 public:
  MemoryReserve();
  // False when not even the reserve could be had: the start-up refusal.
  bool held() const { return bytes_ != nullptr; }
  void release() { bytes_.reset(); }

 private:
  std::unique_ptr<char[]> bytes_;
};

// The end that lack of memory anywhere comes to: its run-time error report.
ProgramEnd outOfMemoryEnd();

}  // namespace talliros
