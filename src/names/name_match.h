#pragma once
// Short (8.3) names as the program's disk model knows them, and how a name
// component is matched against the names a real directory holds: text work
// and the one choice among a directory's entries.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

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

// Whether a real name can stand for a component: its capitals equal the
// component, or, when the component is a pattern, its capitals are a valid
// short name that the pattern matches.
bool standsFor(std::string_view component, std::string_view realName);

// Picks the real entry for a component among the names that can serve it:
// the name equal to it byte for byte (never for a pattern), otherwise the
// first in byte order that stands for it, as `standsForIt` tells (by
// default the program's own rule, standsFor).
std::optional<std::string> chooseEntry(
    std::string_view component, const std::vector<std::string>& servingNames,
    const std::function<bool(std::string_view realName)>& standsForIt);
std::optional<std::string> chooseEntry(std::string_view component,
                                       const std::vector<std::string>& servingNames);

// The names by which the name rules reach an entry: its own when that,
// raised to capitals, is a valid short name, and the short name the system
// keeps for it beside its own (a name with a blank has both); none when it
// has neither.
std::vector<std::string> reachingNames(const DirectoryEntry& entry);

}  // namespace talliros
