// Where each model keeps its channel entries.

#include "conversion/model_layout.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace talliros {
namespace {

// The 0-based offsets of every entry's low byte, in the order the pass meets them.
std::vector<int> entryOffsets(const ModelLayout& layout) {
  std::vector<int> offsets;
  for (int base = layout.firstBlock; base <= layout.lastBlock; base += layout.blockStride) {
    for (int i = 0; i < layout.entriesPerBlock; ++i) {
      offsets.push_back(base + entryOffsetInBlock + 2 * i - 1);
    }
  }
  return offsets;
}

std::vector<int> expectedOffsets(int first, int stride, int blocks, int entries) {
  std::vector<int> offsets;
  for (int k = 0; k < blocks; ++k) {
    for (int i = 0; i < entries; ++i) offsets.push_back(first + stride * k + 2 * i);
  }
  return offsets;
}

TEST(ModelLayout, EachModelsEntriesLieWhereItsFilesKeepThem) {
  struct Case {
    const ModelLayout& layout;
    std::string_view tag;
    std::string_view processingLine;
    std::vector<int> offsets;
    int lastBlockOffset;
    int minimumLength;
  };
  const Case cases[] = {
      {tk931Layout, "B90", "Processing data file for TK-931..", expectedOffsets(150, 64, 6, 4), 464,
       478},
      {tk931hdLayout, "F90", "Processing data file for TK-931HD..",
       expectedOffsets(560, 192, 10, 10), 2282, 2308},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    EXPECT_EQ(c.layout.tag, c.tag);
    EXPECT_EQ(c.layout.processingLine, c.processingLine);
    EXPECT_EQ(entryOffsets(c.layout), c.offsets);
    EXPECT_EQ(c.layout.lastBlock - 1, c.lastBlockOffset);
    // The smallest file that holds every entry ends with the last high byte.
    EXPECT_EQ(entryOffsets(c.layout).back() + 2, c.minimumLength);
  }
}

TEST(ModelLayout, TheDispatchSlotsHoldTheModelsInOrder) {
  ASSERT_EQ(modelLayouts.size(), 2u);
  EXPECT_EQ(modelLayouts[0], &tk931Layout);
  EXPECT_EQ(modelLayouts[1], &tk931hdLayout);
}

}  // namespace
}  // namespace talliros
