// Fuzzes the taking of the text item out of a typed line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/item_rules.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

bool isSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const talliros::TakenItem taken = talliros::takeItem(line);
  const std::string_view item = taken.item;

  check(item.size() <= line.size());
  check(line.find(item) != std::string_view::npos);  // taken as typed, never changed

  std::size_t start = 0;
  while (start < line.size() && isSkipped(line[start])) ++start;
  const bool quoted = start < line.size() && line[start] == '"';
  if (quoted) {
    check(item.find('"') == std::string_view::npos);
    // The opening quote lies inside the line, so start + 1 is at most its size and substr cannot
    // throw.
    check(line.substr(start + 1, item.size()) == item);
    const std::size_t close = line.find('"', start + 1);
    if (close == std::string_view::npos) {
      // An unclosed quote takes everything to the line's end: "AB has size 3 and start 0, so the
      // item has 2 bytes.
      check(taken.wellFormed && item.size() == line.size() - start - 1);
    } else {
      std::size_t after = close + 1;
      while (after < line.size() && isSkipped(line[after])) ++after;
      // Only skipped bytes may follow the closing quote: in "A" x the scan stops at index 4 of 5,
      // so wellFormed must be false.
      check(taken.wellFormed == (after == line.size()));
    }
    return 0;
  }
  // On a blank line start equals the line's size and substr gives an empty view, so the item must
  // be empty.
  check(line.substr(start, item.size()) == item);
  check(taken.wellFormed == (line.find(',') == std::string_view::npos));
  if (taken.wellFormed) {
    check(item.find(',') == std::string_view::npos);
    check(item.empty() || item.back() != ' ');
    check(item.empty() || !isSkipped(item.front()));
  }
  return 0;
}
