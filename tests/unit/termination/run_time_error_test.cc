/*
 * Checks the text and the addresses a run-time error report is built from. The message lookup is
 * tested over a whole range of numbers. The report line is then taken apart, and its trailing
 * address is parsed back into two numbers and compared with what statementAddress gives for the
 * same call site. The last test covers the address alone: what must change it and what must not.
 */
#include "termination/run_time_error.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace talliros {
namespace {

TEST(RunTimeErrorTest, EveryErrorTheProgramRaisesHasItsMessage) {
  struct Message {
    int number;
    const char* text;
  };
  const Message messages[] = {
      {5, "Illegal function call"},   {7, "Out of memory"},
      {14, "Out of string space"},    {16, "String formula too complex"},
      {25, "Device fault"},           {52, "Bad file name or number"},
      {53, "File not found"},         {55, "File already open"},
      {57, "Device I/O error"},       {61, "Disk full"},
      {62, "Input past end of file"}, {63, "Bad record number"},
      {64, "Bad file name"},          {67, "Too many files"},
      {68, "Device unavailable"},     {70, "Permission denied"},
      {71, "Disk not ready"},         {72, "Disk-media error"},
      {75, "Path/File access error"}, {76, "Path not found"},
  };
  // Collects the numbers checked above, so the sweep below skips exactly those and a new table row
  // needs no second edit.
  std::set<int> known;
  for (const Message& m : messages) {
    EXPECT_EQ(runTimeErrorMessage(m.number), m.text) << m.number;
    known.insert(m.number);
  }
  // The sweep goes one past each end of 0 to 255, so out-of-range numbers must get the fallback
  // text too.
  for (int number = -1; number <= 256; ++number) {
    if (known.count(number) == 0) {
      EXPECT_EQ(runTimeErrorMessage(number), "Unprintable error") << number;
    }
  }
}

// Four upper-case hexadecimal digits, ":", four more; the value of each group.
bool parseAddress(std::string_view text, unsigned& first, unsigned& second) {
  // The length is tested first, so text[4] is never read from a shorter string.
  if (text.size() != 9 || text[4] != ':') return false;
  unsigned groups[2] = {0, 0};
  for (std::size_t i = 0; i < 9; ++i) {
    if (i == 4) continue;
    const char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return false;
    }
    unsigned& group = groups[i < 4 ? 0 : 1];
    // Shifts the earlier digits up one hexadecimal place: "01AF" runs 0, 1, 26, 431.
    group = group * 16 + digit;
  }
  // The outputs are written only on success; a rejected text leaves them as they were.
  first = groups[0];
  second = groups[1];
  return true;
}

TEST(RunTimeErrorTest, TheReportLineNamesTheMessageTheModuleAndTheAddress) {
  const CallSite site{"/tree/src/app/flow.cc", 57};
  struct Case {
    int number;
    std::string message;
  };
  for (const Case& c :
       {Case{errors::badFileName, "Bad file name"}, Case{200, "Unprintable error"}}) {
    const std::string line = reportLine(c.number, site);
    const std::string prefix = c.message + " in line No line number in module TALLIROS at address ";
    // Must be an ASSERT: with a line shorter than the prefix, the substr at prefix.size() below
    // would throw.
    ASSERT_EQ(line.substr(0, prefix.size()), prefix);
    unsigned first = 0;
    unsigned second = 0;
    ASSERT_TRUE(parseAddress(std::string_view(line).substr(prefix.size()), first, second)) << line;
    const StatementAddress address = statementAddress(site);
    EXPECT_EQ(first, address.segment);
    EXPECT_EQ(second, address.offset);
  }
}

TEST(RunTimeErrorTest, TheAddressTellsStepsApartAndStaysTheSameForOneStep) {
  const StatementAddress first = statementAddress({"/tree/src/app/flow.cc", 57});
  // The same step, also when the tree lies elsewhere.
  for (const CallSite site : {CallSite{"/tree/src/app/flow.cc", 57}, CallSite{"flow.cc", 57},
                              CallSite{"/elsewhere/talliros/src/app/flow.cc", 57}}) {
    const StatementAddress again = statementAddress(site);
    EXPECT_EQ(again.segment, first.segment) << site.file;
    EXPECT_EQ(again.offset, first.offset) << site.file;
  }
  // Every line of a file is a step of its own.
  std::set<unsigned> offsets;
  for (unsigned line = 1; line <= 1000; ++line) {
    offsets.insert(statementAddress({"/tree/src/app/flow.cc", line}).offset);
  }
  // The set drops duplicates, so 1000 entries mean no two lines share an offset.
  EXPECT_EQ(offsets.size(), 1000u);
  // The same line in another file is another step; the first group never changes.
  const StatementAddress other = statementAddress({"/tree/src/conversion/conversion_pass.cc", 57});
  EXPECT_NE(other.offset, first.offset);
  EXPECT_EQ(other.segment, first.segment);
}

}  // namespace
}  // namespace talliros
