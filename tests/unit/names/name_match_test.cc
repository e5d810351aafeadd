// Short names, 8.3 pattern matching and the choice among real names that
// differ only in case.

#include "names/name_match.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace talliros {
namespace {

TEST(MatchesShortPattern, MatchesNameAndExtensionSeparately) {
  const struct {
    // A hex escape takes in every hex digit that follows it. The rows put "T", "*" or a dot after
    // \xe9, since a letter from A to F there would become part of the escape.
    std::string_view pattern;
    std::string_view name;
    bool matches;
  } rows[] = {
      {"*.*", "RADIO.B90", true},
      {"*.*", "README", true},
      {"*.*", "A", true},
      {"*.B90", "RADIO.B90", true},
      {"*.B90", "X.B90", true},
      {"*.B90", "RADIO.F90", false},
      {"*.B90", "RADIO.B9", false},
      {"*.B90", "RADIO", false},
      {"R?DIO.B90", "RADIO.B90", true},
      {"R?DIO.B90", "RXDIO.B90", true},
      {"R?DIO.B90", "RDIO.B90", false},
      {"R?DIO.B90", "RADIO.B91", false},
      {"RADIO.B90", "RADIO.B90", true},
      {"RADIO", "RADIO.B90", false},
      // "?" matches nothing at the end of its part, but one character inside it.
      {"RADIO?.B90", "RADIO.B90", true},
      {"RADI??.B90", "RADI.B90", true},
      {"RADIO.B9?", "RADIO.B9", true},
      {"RADIO.???", "RADIO", true},
      {"????????.???", "RADIO.B90", true},
      {"????????.???", "ABCDEFGH.IJK", true},
      {"???", "RADIO", false},
      {"?ADIO", "ADIO", false},
      // "*" alone matches only names without an extension.
      {"*", "README", true},
      {"*", "RADIO.B90", false},
      {"*.", "README", true},
      {"*.", "RADIO.B90", false},
      // Characters after "*" are ignored.
      {"R*X.B90", "RADIO.B90", true},
      {"R*X.B90", "QADIO.B90", false},
      {"*X", "RADIO", true},
      {"*.B*Z", "RADIO.B90", true},
      {"*.B*Z", "RADIO.F90", false},
      {"RADIO.*", "RADIO.B90", true},
      {"RADIO.*", "RADIO", true},
      {"RADIO.*", "RADIOS.B90", false},
      // Bytes from 128 up are characters like any other.
      {"\xe9*.B90", "\xe9T\xe9.B90", true},
      {"?T\xe9.B90", "\xe9T\xe9.B90", true},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(matchesShortPattern(row.pattern, row.name), row.matches)
        << "pattern \"" << row.pattern << "\", name \"" << row.name << "\"";
  }
}

TEST(IsValidShortName, AcceptsEightDotThreeNamesInCapitalsOnly) {
  const struct {
    std::string_view name;
    bool valid;
  } rows[] = {
      {"RADIO.B90", true},      {"README", true},      {"A", true},
      {"ABCDEFGH.IJK", true},   {"MY RADIO.B9", true}, {"\xe9T\xe9.\x80", true},
      {"A~1.$$$", true},        {"", false},           {"ABCDEFGHI", false},
      {"ABCDEFGHI.B90", false}, {"A.BCDE", false},     {".HIDDEN", false},
      {".B90", false},          {"A.B.C", false},      {"radio.b90", false},
      {"Radio.B90", false},     {"A+B", false},        {"A*", false},
      {"A?.B90", false},        {"A:B", false},        {"A\\B", false},
      {"A/B", false},           {"A\"B", false},       {"A|B", false},
      {"A[1]", false},          {"A\x01", false},      {"A\x1f.B90", false},
  };
  // Both limits are held from each side: ABCDEFGH.IJK passes with eight and three characters,
  // ABCDEFGHI fails with nine and A.BCDE with a four-character extension.
  for (const auto& row : rows) {
    EXPECT_EQ(isValidShortName(row.name), row.valid) << "name \"" << row.name << "\"";
  }
}

TEST(StandsFor, ARealNameStandsForAComponentByItsCapitals) {
  const struct {
    std::string_view component;
    std::string_view real;
    bool stands;
  } rows[] = {
      {"RADIO.B90", "radio.b90", true},
      {"RADIO.B90", "Radio.B90", true},
      {"RADIO.B90", "RADIO.B90", true},
      // The real name's capitals, never the component's.
      {"radio.b90", "RADIO.B90", false},
      {"RADIO.B90", "RADIO.B9", false},
      {"RADIO.B90", "RADIO.B900", false},
      {"RADIO.B90", "XRADIO.B90", false},
      // Bytes from 128 up are not changed by the raising.
      {"\xe9T\xe9", "\xe9t\xe9", true},
      {"\xc9T\xc9", "\xe9t\xe9", false},
      // A pattern stands for real names that are short names in capitals.
      {"*.B90", "radio.b90", true},
      {"*.B90", "radiofile.b90", false},
      {"R?DIO.*", "Radio", true},
  };
  // Callers must raise the component first, as the row with "radio.b90" shows. "radiofile.b90"
  // fails "*.B90" although the star would cover it: RADIOFILE has nine characters, so it is no
  // short name.
  for (const auto& row : rows) {
    EXPECT_EQ(standsFor(row.component, row.real), row.stands) << row.component << " " << row.real;
  }
}

TEST(NameOrder, TheTypedSpellingFirstThenCapitalsThenByteOrder) {
  const auto ordered = [](std::string_view typed, std::vector<std::string> names) {
    std::sort(names.begin(), names.end(), NameOrder(typed, raiseToCapitals(typed)));
    return names;
  };
  EXPECT_EQ(ordered("radio.b90", {"Radio.B90", "RADIO.B90", "radio.b90", "rAdio.b90"}),
            (std::vector<std::string>{"radio.b90", "RADIO.B90", "Radio.B90", "rAdio.b90"}));
  // No entry has the typed spelling here, so the capitals lead, and byte order puts R (0x52)
  // before r (0x72).
  EXPECT_EQ(ordered("rADIO.b90", {"radio.b90", "RADIO.B90", "Radio.B90"}),
            (std::vector<std::string>{"RADIO.B90", "Radio.B90", "radio.b90"}));
  EXPECT_EQ(ordered("RADIO.B90", {"radio.b90", "rAdio.b90", "Radio.B90"}),
            (std::vector<std::string>{"Radio.B90", "rAdio.b90", "radio.b90"}));
  // A pattern names no entry, even one spelt like it.
  EXPECT_EQ(ordered("*.b90", {"b.b90", "*.b90", "*.B90", "$.B90"}),
            (std::vector<std::string>{"$.B90", "*.B90", "*.b90", "b.b90"}));
  // "?.B90" is both the typed spelling and its capitals, yet gains nothing by it: 1 (0x31) sorts
  // before ? (0x3F).
  EXPECT_EQ(ordered("?.B90", {"?.B90", "1.B90"}), (std::vector<std::string>{"1.B90", "?.B90"}));
}

TEST(RaiseToCapitals, ChangesOnlyTheLettersAToZ) {
  // The backquote and the brace are the neighbours of a and z. A range one too wide would turn
  // them into @ and [.
  EXPECT_EQ(raiseToCapitals("azAZ09 .\\/\x7f\x80\xe9\xff{}`@"), "AZAZ09 .\\/\x7f\x80\xe9\xff{}`@");
}

}  // namespace
}  // namespace talliros
