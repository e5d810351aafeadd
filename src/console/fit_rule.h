#pragma once

#include <cstddef>

namespace talliros {

// An item of `length` bytes that does not fit in what is left of a line of
// `width` columns, `used` of them taken, starts on a new line. An item at
// the start of a line is written whole, however long; an empty item fits.
constexpr bool needsLineEndFirst(std::size_t length, int used, int width) {
  return used > 0 && static_cast<long long>(length) > width - used;
}

}  // namespace talliros
