#include "termination/run_time_error.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "termination/ending.h"

namespace talliros {
namespace {

struct ErrorText {
  int number;
  std::string_view message;
};

constexpr std::array<ErrorText, 20> errorTexts = {{
    {errors::illegalFunctionCall, "Illegal function call"},
    {errors::outOfMemory, "Out of memory"},
    {errors::outOfStringSpace, "Out of string space"},
    {errors::stringFormulaTooComplex, "String formula too complex"},
    {errors::deviceFault, "Device fault"},
    {errors::badFileNameOrNumber, "Bad file name or number"},
    {errors::fileNotFound, "File not found"},
    {errors::fileAlreadyOpen, "File already open"},
    {errors::deviceIoError, "Device I/O error"},
    {errors::diskFull, "Disk full"},
    {errors::inputPastEndOfFile, "Input past end of file"},
    {errors::badRecordNumber, "Bad record number"},
    {errors::badFileName, "Bad file name"},
    {errors::tooManyFiles, "Too many files"},
    {errors::deviceUnavailable, "Device unavailable"},
    {errors::permissionDenied, "Permission denied"},
    {errors::diskNotReady, "Disk not ready"},
    {errors::diskMediaError, "Disk-media error"},
    {errors::pathFileAccessError, "Path/File access error"},
    {errors::pathNotFound, "Path not found"},
}};

constexpr std::string_view moduleName = "TALLIROS";

// The program's code is one segment; its number is fixed for the build.
constexpr std::uint16_t codeSegment = 0x1F6B;

// FNV-1a over the file's own name (not its directory, which depends on where
// the tree was checked out).
std::uint32_t fileNameHash(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : path) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

std::string_view runTimeErrorMessage(int number) {
  for (const ErrorText& text : errorTexts) {
    if (text.number == number) return text.message;
  }
  return "Unprintable error";
}

StatementAddress statementAddress(CallSite site) {
  // The line lies in the low ten bits and the file in the six above, so two
  // steps of one file (its lines are far fewer than 1024) never share an offset.
  const auto file = static_cast<std::uint16_t>((fileNameHash(site.file) & 0x3F) << 10);
  return {codeSegment, static_cast<std::uint16_t>(file | (site.line & 0x3FF))};
}

std::string reportLine(int number, CallSite site) {
  const StatementAddress address = statementAddress(site);
  char digits[10];
  (void)std::snprintf(digits, sizeof digits, "%04X:%04X", address.segment, address.offset);
  std::string line(runTimeErrorMessage(number));
  line += " in ";
  line += "line ";
  line += "No line number in ";
  line += "module ";
  line += moduleName;
  line += " at address ";
  line += digits;
  return line;
}

void raiseRunTimeError(int number, CallSite site) { reportAndEnd(reportLine(number, site)); }

}  // namespace talliros
