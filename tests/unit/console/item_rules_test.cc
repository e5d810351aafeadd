#include "console/item_rules.h"

#include <gtest/gtest.h>

namespace talliros {
namespace {

struct ItemCase {
  const char* line;
  bool wellFormed;
  const char* item;  // when well formed
};

TEST(ItemRulesTest, TakesTheOneItemOfATypedLine) {
  const ItemCase cases[] = {
      {"radio.b90", true, "radio.b90"},
      {"  radio.b90  ", true, "radio.b90"},
      {"\t\nradio.b90", true, "radio.b90"},  // tab and line feed are skipped before it
      {"radio file.b90", true, "radio file.b90"},
      {"\"radio .b90 \"", true, "radio .b90 "},  // quoted: exactly as typed
      {"  \"a,b.b90\"  ", true, "a,b.b90"},
      {"\"radio.b90", true, "radio.b90"},  // no closing quote: to the end
      {"\"radio.b90 ,x", true, "radio.b90 ,x"},
      {"x\"y\"", true, "x\"y\""},  // a quote inside an unquoted item is a byte like any other
      {"", true, ""},
      {"    ", true, ""},
      {"\"", true, ""},
      {"\"\"", true, ""},
      {"a,b", false, ""},
      {"radio.b90,", false, ""},
      {",", false, ""},
      {"\"radio\"x", false, ""},
      {"\"radio\" x", false, ""},
      {"\"radio\",", false, ""},
  };
  for (const ItemCase& c : cases) {
    const TakenItem taken = takeItem(c.line);
    EXPECT_EQ(taken.wellFormed, c.wellFormed) << "line [" << c.line << "]";
    if (c.wellFormed) {
      EXPECT_EQ(taken.item, c.item) << "line [" << c.line << "]";
    }
  }
}

}  // namespace
}  // namespace talliros
