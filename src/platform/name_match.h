#pragma once
// Short (8.3) names as the program's disk model knows them, and how a name
// component is matched against the names a real directory holds. Pure text
// work, shared by the name rules and by the real file system.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talliros {

// Raises a to z to A to Z; every other byte stays as it is.
std::string raiseToCapitals(std::string_view text);

// A component with "*" or "?" in it.
bool isPattern(std::string_view component);

// A name of 1 to 8 characters, optionally a dot and up to 3 more, none of
// them a control byte, a lower-case letter or one of  "*+,./:;<=>?[\]|
bool isValidShortName(std::string_view name);

// Matches a short name against a pattern, the name part and the extension
// part separately: "*" matches the rest of its part, "?" one character or
// nothing at the end of its part, anything else itself.
bool matchesShortPattern(std::string_view pattern, std::string_view name);

// Picks the real entry for a component: the name equal to it byte for byte,
// otherwise the first in byte order whose capitals equal it.
std::optional<std::string> chooseEntry(std::string_view component,
                                       const std::vector<std::string>& realNames);

}  // namespace talliros
