#pragma once
// Where the channel entries lie in each radio model's data file: a run of
// equal blocks, each holding consecutive entries six bytes after its base.

#include <array>
#include <string_view>

namespace talliros {

struct ModelLayout {
  std::string_view tag;  // the file name's last three characters, in capitals
  std::string_view processingLine;
  int firstBlock;   // 1-based position of the first block's base
  int blockStride;  // bytes from one block's base to the next
  int lastBlock;    // 1-based position of the last block's base
  int entriesPerBlock;
};

// Entry i of the block at base B: low byte at B + 6 + 2i, high byte after it.
inline constexpr int entryOffsetInBlock = 6;

inline constexpr ModelLayout tk931Layout = {
    .tag = "B90",
    .processingLine = "Processing data file for TK-931..",
    .firstBlock = 145,
    .blockStride = 64,
    .lastBlock = 465,
    .entriesPerBlock = 4,
};

inline constexpr ModelLayout tk931hdLayout = {
    .tag = "F90",
    .processingLine = "Processing data file for TK-931HD..",
    .firstBlock = 555,
    .blockStride = 192,
    .lastBlock = 2283,
    .entriesPerBlock = 10,
};

// The models whose passes fill the flow's first two dispatch slots, in order.
inline constexpr std::array<const ModelLayout*, 2> modelLayouts = {&tk931Layout, &tk931hdLayout};

}  // namespace talliros
