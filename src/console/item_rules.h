#pragma once
// How the text item is taken out of a typed line.

#include <string>
#include <string_view>

namespace talliros {

struct TakenItem {
  bool wellFormed;  // false when anything but the line's end follows the item
  std::string item;
};

// Leading blanks are skipped; a double quote opens an item that runs to the
// next double quote or to the end, taken exactly as typed; otherwise the
// item runs to the first comma or to the end, without its trailing blanks.
TakenItem takeItem(std::string_view line);

}  // namespace talliros
