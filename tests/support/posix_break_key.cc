/*
 * Stands in for Ctrl+C by raising SIGINT in the process itself.
 */
#include <csignal>

#include "support/break_key.h"

namespace talliros::support {

void pressBreakKey() { std::raise(SIGINT); }

}  // namespace talliros::support
