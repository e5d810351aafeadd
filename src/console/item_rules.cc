/*
 * Cuts one item from a typed line, left to right, and tells whether the line properly ends after
 * it.
 */
#include "console/item_rules.h"

namespace talliros {
namespace {

bool isSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::size_t skipBlanks(std::string_view line, std::size_t at) {
  while (at < line.size() && isSkipped(line[at])) ++at;
  return at;
}

}  // namespace

TakenItem takeItem(std::string_view line) {
  std::size_t at = skipBlanks(line, 0);
  if (at < line.size() && line[at] == '"') {
    const std::size_t start = at + 1;
    const std::size_t close = line.find('"', start);
    // Without a closing quote the rest is the item, trailing blanks included.
    if (close == std::string_view::npos) return {true, std::string(line.substr(start))};
    const std::string item(line.substr(start, close - start));
    return {skipBlanks(line, close + 1) == line.size(), item};
  }
  const std::size_t comma = line.find(',', at);
  std::string_view item = line.substr(at, comma == std::string_view::npos ? line.npos : comma - at);
  while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
  // A comma alone makes the line malformed: "AB ,C" gives the item AB and false.
  return {comma == std::string_view::npos, std::string(item)};
}

}  // namespace talliros
