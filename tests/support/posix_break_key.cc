#include <csignal>

#include "support/break_key.h"

namespace talliros::fakes {

void pressBreakKey() { std::raise(SIGINT); }

}  // namespace talliros::fakes
