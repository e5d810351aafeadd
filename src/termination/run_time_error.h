#pragma once
// Run-time errors: a number with a fixed message, reported once on standard
// output before the program ends with exit status 255.

#include <cstdint>
#include <string>
#include <string_view>

#include "termination/call_site.h"

namespace talliros {

namespace errors {
inline constexpr int illegalFunctionCall = 5;
inline constexpr int outOfMemory = 7;
inline constexpr int outOfStringSpace = 14;
inline constexpr int stringFormulaTooComplex = 16;
inline constexpr int deviceFault = 25;
inline constexpr int badFileNameOrNumber = 52;
inline constexpr int fileNotFound = 53;
inline constexpr int fileAlreadyOpen = 55;
inline constexpr int deviceIoError = 57;
inline constexpr int diskFull = 61;
inline constexpr int inputPastEndOfFile = 62;
inline constexpr int badRecordNumber = 63;
inline constexpr int badFileName = 64;
inline constexpr int tooManyFiles = 67;
inline constexpr int deviceUnavailable = 68;
inline constexpr int permissionDenied = 70;
inline constexpr int diskNotReady = 71;
inline constexpr int diskMediaError = 72;
inline constexpr int pathFileAccessError = 75;
inline constexpr int pathNotFound = 76;
}  // namespace errors

// The message of an error number; "Unprintable error" for a number without one.
std::string_view runTimeErrorMessage(int number);

// The two groups after " at address ": the first is the same for every
// report of this build, the second tells the failing step's place apart.
struct StatementAddress {
  std::uint16_t segment;
  std::uint16_t offset;
};
StatementAddress statementAddress(CallSite site);

// The report's line, without the line ends around it:
// "<message> in line No line number in module TALLIROS at address XXXX:XXXX".
std::string reportLine(int number, CallSite site);

// Ends the program with the error's report; never returns.
[[noreturn]] void raiseRunTimeError(int number, CallSite site = CallSite::here());

}  // namespace talliros
