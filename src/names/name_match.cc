/*
 * Decides which real names a path component stands for and in what order they are tried. Names and
 * patterns are split at the first dot and compared in blank-padded fields of 8 and 3 characters.
 * The comparison is case-sensitive, so real names are raised to capitals before it. Results depend
 * on the arguments alone; the disk is not asked.
 */
#include "names/name_match.h"

#include <algorithm>
#include <array>

namespace talliros {
namespace {

constexpr std::string_view shortNameForbidden = "\"*+,./:;<=>?[\\]|";

// Unsigned, so that bytes from 0x80 up pass the control-byte test instead of counting as negative.
bool isShortNameCharacter(unsigned char c) {
  return c >= 0x20 && !(c >= 'a' && c <= 'z') &&
         shortNameForbidden.find(static_cast<char>(c)) == std::string_view::npos;
}

struct NameParts {
  std::string_view name;
  std::string_view extension;
};

NameParts splitAtDot(std::string_view text) {
  const auto dot = text.find('.');
  if (dot == std::string_view::npos) return {text, {}};
  return {text.substr(0, dot), text.substr(dot + 1)};
}

// One part of a name laid out in a fixed-width field padded with blanks, with
// "*" spread into "?" up to the field's end: the way the disk system keeps
// patterns, which makes "?" match a blank of the padding.
template <std::size_t Width>
std::array<char, Width> field(std::string_view part) {
  std::array<char, Width> cells;
  cells.fill(' ');
  for (std::size_t i = 0; i < Width && i < part.size(); ++i) {
    if (part[i] == '*') {
      std::fill(cells.begin() + static_cast<std::ptrdiff_t>(i), cells.end(), '?');
      break;
    }
    cells[i] = part[i];
  }
  return cells;
}

template <std::size_t Width>
bool fieldMatches(std::string_view patternPart, std::string_view namePart) {
  const auto pattern = field<Width>(patternPart);
  const auto name = field<Width>(namePart);
  for (std::size_t i = 0; i < Width; ++i) {
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  }
  return true;
}

}  // namespace

bool isPattern(std::string_view component) {
  return component.find_first_of("*?") != std::string_view::npos;
}

bool isValidShortName(std::string_view name) {
  const auto [base, extension] = splitAtDot(name);
  const bool hasDot = base.size() != name.size();
  // An empty extension passes, so "RADIO." is valid, but ".B90" fails for its empty base.
  if (base.empty() || base.size() > maxNameLength || extension.size() > maxExtensionLength)
    return false;
  if (hasDot && extension.find('.') != std::string_view::npos) return false;
  return std::all_of(base.begin(), base.end(), [](char c) { return isShortNameCharacter(c); }) &&
         std::all_of(extension.begin(), extension.end(),
                     [](char c) { return isShortNameCharacter(c); });
}

// Without a dot the pattern's extension field is blank: "*" matches "RADIO" but not "RADIO.B90",
// while "*.*" matches both.
bool matchesShortPattern(std::string_view pattern, std::string_view name) {
  const auto patternParts = splitAtDot(pattern);
  const auto nameParts = splitAtDot(name);
  return fieldMatches<maxNameLength>(patternParts.name, nameParts.name) &&
         fieldMatches<maxExtensionLength>(patternParts.extension, nameParts.extension);
}

// The component must already be in capitals, as only the real name is raised.
bool standsFor(std::string_view component, std::string_view realName) {
  const std::string capitals = raiseToCapitals(realName);
  if (!isPattern(component)) return capitals == component;
  return isValidShortName(capitals) && matchesShortPattern(component, capitals);
}

NameOrder::NameOrder(std::string_view typed, std::string_view capitals)
    : typed_(typed), capitals_(capitals), pattern_(isPattern(capitals)) {}

// For a pattern all names rank equal, which leaves byte order to decide and makes isSpeltAsAsked
// false.
int NameOrder::rank(std::string_view name) const {
  if (pattern_) return others;
  if (name == typed_) return 0;
  if (name == capitals_) return 1;
  return others;
}

bool NameOrder::operator()(std::string_view a, std::string_view b) const {
  const int rankA = rank(a);
  const int rankB = rank(b);
  if (rankA != rankB) return rankA < rankB;
  return a < b;
}

std::vector<std::string> reachingNames(const EntryNames& entry) {
  std::vector<std::string> names;
  for (const std::string* candidate : {&entry.name, &entry.shortName}) {
    if (candidate->empty() || !isValidShortName(raiseToCapitals(*candidate))) continue;
    // The entry's own name comes first; an identical short name is not added twice.
    if (names.empty() || names.front() != *candidate) names.push_back(*candidate);
  }
  return names;
}

}  // namespace talliros
