/*
 * Computes the file a pass should leave and reports how the actual bytes differ from it. converted
 * takes its offsets from entryOffsets and goes through word and setWord, which need both bytes of
 * an entry to exist, so it lengthens the bytes before touching any entry.
 */
#include "support/data_files.h"

#include <algorithm>
#include <random>
#include <sstream>

namespace talliros::support {

std::vector<std::size_t> entryOffsets(const ModelLayout& layout) {
  const bool tk931 = layout.tag == "B90";
  const std::size_t first = tk931 ? 150 : 560;
  const std::size_t stride = tk931 ? 64 : 192;
  const std::size_t blocks = tk931 ? 6 : 10;
  const std::size_t entries = tk931 ? 4 : 10;
  std::vector<std::size_t> offsets;
  // Blocks lie `stride` bytes apart and entries two bytes apart, so the last B90 entry is at 150 +
  // 64 * 5 + 2 * 3 = 476.
  for (std::size_t k = 0; k < blocks; ++k) {
    for (std::size_t i = 0; i < entries; ++i) offsets.push_back(first + stride * k + 2 * i);
  }
  return offsets;
}

unsigned word(const std::string& bytes, std::size_t offset) {
  return static_cast<unsigned char>(bytes[offset]) +
         256U * static_cast<unsigned char>(bytes[offset + 1]);
}

void setWord(std::string& bytes, std::size_t offset, unsigned value) {
  bytes[offset] = static_cast<char>(value & 0xFF);
  bytes[offset + 1] = static_cast<char>(value >> 8);
}

std::string converted(const ModelLayout& layout, std::string bytes, std::size_t entries) {
  const auto offsets = entryOffsets(layout);
  bytes.resize(std::max(bytes.size(), offsets.back() + 2), '\0');
  for (std::size_t e = 0; e < offsets.size() && e < entries; ++e) {
    const unsigned value = word(bytes, offsets[e]);
    // The range 0x9800 to 0x984F becomes 0x99E0 to 0x9A2F, outside itself, so a second pass
    // changes nothing more.
    if (value >= 0x9800 && value <= 0x984F) setWord(bytes, offsets[e], value + 0x01E0);
  }
  return bytes;
}

std::string randomBytes(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}

std::string differences(const std::optional<std::string>& actual, const std::string& expected) {
  if (!actual) return "no file";
  if (*actual == expected) return "";
  std::ostringstream out;
  out << "length " << actual->size() << ", expected " << expected.size() << "; differ at";
  int shown = 0;
  for (std::size_t i = 0; i < std::min(actual->size(), expected.size()) && shown < 8; ++i) {
    if ((*actual)[i] != expected[i]) {
      // The mask undoes sign extension where char is signed: 0xFF would otherwise print as
      // ffffffff. std::dec keeps the next offset decimal.
      out << " " << i << " (0x" << std::hex << (static_cast<unsigned>((*actual)[i]) & 0xFF)
          << " for 0x" << (static_cast<unsigned>(expected[i]) & 0xFF) << std::dec << ")";
      ++shown;
    }
  }
  return out.str();
}

}  // namespace talliros::support
