#pragma once
// Data files as the tests build them and check them: where each model keeps
// its entries and what the channel rule makes of them, written out here
// apart from the program's own tables; random contents; and the
// differences between the bytes a run left and those expected.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "conversion/model_layout.h"

namespace talliros::support {

// The 0-based offsets of every entry's low byte, in the order of the pass.
std::vector<std::size_t> entryOffsets(const ModelLayout& layout);

// The entry at `offset`: low byte first.
unsigned word(const std::string& bytes, std::size_t offset);
void setWord(std::string& bytes, std::size_t offset, unsigned value);

// The file as a pass over its first `entries` entries (every one by default)
// leaves it: channels 0 to 79 move up by 480. A short file first grows to
// the end of the layout's last entry, with zeros.
std::string converted(const ModelLayout& layout, std::string bytes,
                      std::size_t entries = static_cast<std::size_t>(-1));

// `count` bytes from a generator seeded with `seed`: the same on every run.
std::string randomBytes(std::size_t count, unsigned seed);

// "" when the bytes are those expected, "no file" when there are none, else
// both lengths and the first offsets where they differ, with both values.
std::string differences(const std::optional<std::string>& actual, const std::string& expected);

}  // namespace talliros::support
