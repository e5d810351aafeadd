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

// The source files that hold the program's failing steps, by base name,
// each given its own run of offsets so that no two steps can ever share an
// address. tests/source/check_statement_addresses.py holds this list to the
// files that do raise.
constexpr std::array<std::string_view, 7> stepFiles = {
    "flow.cc",        "conversion_pass.cc", "byte_file.cc", "ending.cc",
    "file_exists.cc", "full_path.cc",       "console.cc",
};

std::string_view baseName(std::string_view path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// 1 to 7 for the step files. Every file that takes a step is one of them
// (a source check holds the list to the files that raise), so 0 names none.
unsigned fileNumber(std::string_view path) {
  const std::string_view name = baseName(path);
  for (std::size_t i = 0; i < stepFiles.size(); ++i) {
    if (stepFiles[i] == name) return static_cast<unsigned>(i + 1);
  }
  return 0;
}

}  // namespace

std::string_view runTimeErrorMessage(int number) {
  for (const ErrorText& text : errorTexts) {
    if (text.number == number) return text.message;
  }
  return "Unprintable error";
}

StatementAddress statementAddress(CallSite site) {
  // The file's number in the top four bits, the line in the twelve below:
  // the program's files are far shorter than 4096 lines.
  const unsigned offset = (fileNumber(site.file) << 12) | (site.line & 0xFFF);
  return {codeSegment, static_cast<std::uint16_t>(offset)};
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

void raiseRunTimeError(int number, CallSite site) {
  throw ProgramEnd::report(reportLine(number, site));
}

}  // namespace talliros
