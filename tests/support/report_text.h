#pragma once
// Expected output that holds run-time error reports, whose address differs
// from build to build: "####:####" in an expected text stands for any
// address (four upper-case hexadecimal digits, a colon, four more). A plain
// comparison rather than a regular expression, so that it reads the same on
// every system's GoogleTest.

#include <string>
#include <string_view>

namespace talliros::support {

inline constexpr std::string_view anyAddress = "####:####";

// A report as the program prints it, its line ends included.
inline std::string reportText(std::string_view message) {
  return "\r\n" + std::string(message) + " in line No line number in module TALLIROS at address " +
         std::string(anyAddress) + "\r\n";
}

// True when `seen` is `expected` with an address wherever it says anyAddress.
bool equalsWithAddresses(std::string_view expected, std::string_view seen);

}  // namespace talliros::support
