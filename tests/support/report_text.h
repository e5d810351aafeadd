#pragma once
// Expected output that holds run-time error reports, whose address differs
// from build to build: "####:####" in an expected text stands for any
// address (four upper-case hexadecimal digits, a colon, four more). A plain
// comparison rather than a regular expression, so that it reads the same on
// every system's GoogleTest.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

namespace talliros::fakes {

inline constexpr std::string_view anyAddress = "####:####";

// A report as the program prints it, its line ends included.
inline std::string reportText(std::string_view message) {
  return "\r\n" + std::string(message) + " in line No line number in module TALLIROS at address " +
         std::string(anyAddress) + "\r\n";
}

// True when `seen` is `expected` with an address wherever it says
// anyAddress: the whole of it, or somewhere in it.
bool equalsWithAddresses(std::string_view expected, std::string_view seen);
bool containsWithAddresses(std::string_view expected, std::string_view seen);

class ReportTextMatcher {
 public:
  ReportTextMatcher(std::string expected, bool whole)
      : expected_(std::move(expected)), whole_(whole) {}
  bool MatchAndExplain(const std::string& seen, ::testing::MatchResultListener*) const {
    return whole_ ? equalsWithAddresses(expected_, seen) : containsWithAddresses(expected_, seen);
  }
  void DescribeTo(std::ostream* os) const {
    *os << (whole_ ? "equals \"" : "contains \"") << expected_ << "\"";
  }
  void DescribeNegationTo(std::ostream* os) const {
    *os << (whole_ ? "differs from \"" : "does not contain \"") << expected_ << "\"";
  }

 private:
  std::string expected_;
  bool whole_;
};

// For EXPECT_EXIT and EXPECT_THAT: the whole output is `expected`, or it
// holds `expected` somewhere.
inline auto isReportText(std::string expected) {
  return ::testing::MakePolymorphicMatcher(ReportTextMatcher(std::move(expected), true));
}
inline auto holdsReportText(std::string expected) {
  return ::testing::MakePolymorphicMatcher(ReportTextMatcher(std::move(expected), false));
}

}  // namespace talliros::fakes
