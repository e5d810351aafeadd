#pragma once
// Short (8.3) names as the program's disk model knows them, and how a name
// component is matched against the names a real directory holds: text work
// and the order in which the entries that stand for a component are taken.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "names/name_rules.h"
#include "platform/file_system.h"

namespace talliros {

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

// The order in which the names that stand for one component are taken: the
// name spelt as the user typed the component (after the 8.3 shortening,
// before the raising to capitals), then the name in capitals, then the
// others in byte order. A pattern names no entry: byte order alone.
class NameOrder {
 public:
  NameOrder(std::string_view typed, std::string_view capitals);
  // Whether `a` is taken before `b`.
  bool operator()(std::string_view a, std::string_view b) const;
  // Whether the name is one of those taken before every other: spelt as
  // typed or in capitals.
  bool isSpeltAsAsked(std::string_view name) const { return rank(name) < others; }

 private:
  static constexpr int others = 2;
  int rank(std::string_view name) const;

  std::string typed_;
  std::string capitals_;
  bool pattern_;
};

// The names by which the name rules reach an entry: its own when that,
// raised to capitals, is a valid short name, and the short name the system
// keeps for it beside its own (a name with a blank has both); none when it
// has neither.
std::vector<std::string> reachingNames(const EntryNames& entry);

}  // namespace talliros
