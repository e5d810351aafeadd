#include "console/fit_rule.h"

#include <gtest/gtest.h>

namespace talliros {
namespace {

struct FitCase {
  std::size_t length;
  int used;
  bool lineEndFirst;
};

TEST(FitRuleTest, AnItemThatDoesNotFitInTheRestOfTheLineStartsANewOne) {
  constexpr int width = 80;
  const FitCase cases[] = {
      {10, 0, false},   // the start of a line takes anything
      {200, 0, false},  // even an item longer than the line, written whole
      {75, 5, false},   // exactly the rest of the line
      {76, 5, true},    // one byte more
      {0, 79, false},   // an empty item always fits
      {0, 80, false},   // also on a full row
      {1, 80, true},    // a full row takes nothing more
      {1, 79, false},   // the last column
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(needsLineEndFirst(c.length, c.used, width), c.lineEndFirst)
        << "length " << c.length << ", used " << c.used;
  }
}

}  // namespace
}  // namespace talliros
