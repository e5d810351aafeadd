// Where each model keeps its channel entries.

#include "conversion/model_layout.h"

#include <gtest/gtest.h>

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

TEST(ModelLayout, TK931HasTwentyFourEntriesInSixBlocks) {
  EXPECT_EQ(tk931Layout.tag, "B90");
  EXPECT_EQ(tk931Layout.selector, 1);
  EXPECT_EQ(tk931Layout.processingLine, "Processing data file for TK-931..");
  EXPECT_EQ(entryOffsets(tk931Layout), expectedOffsets(150, 64, 6, 4));
  EXPECT_EQ(tk931Layout.lastBlock - 1, 464);
  EXPECT_EQ(minimumFileLength(tk931Layout), 478);
}

TEST(ModelLayout, TK931HDHasAHundredEntriesInTenBlocks) {
  EXPECT_EQ(tk931hdLayout.tag, "F90");
  EXPECT_EQ(tk931hdLayout.selector, 2);
  EXPECT_EQ(tk931hdLayout.processingLine, "Processing data file for TK-931HD..");
  EXPECT_EQ(entryOffsets(tk931hdLayout), expectedOffsets(560, 192, 10, 10));
  EXPECT_EQ(tk931hdLayout.lastBlock - 1, 2282);
  EXPECT_EQ(minimumFileLength(tk931hdLayout), 2308);
}

TEST(ModelLayout, TheDispatchSlotsHoldTheModelsInOrder) {
  ASSERT_EQ(modelLayouts.size(), 2u);
  EXPECT_EQ(modelLayouts[0], &tk931Layout);
  EXPECT_EQ(modelLayouts[1], &tk931hdLayout);
}

}  // namespace
}  // namespace talliros
