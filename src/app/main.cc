// TALLIROS: moves the low channels of a TK-931 or TK-931HD radio data file
// up by 480, in place.

#include "app/flow.h"
#include "console/console.h"
#include "platform/system.h"
#include "termination/ending.h"

int main() {
  talliros::startUp();
  const auto terminal = talliros::makeSystemTerminal();
  const auto files = talliros::makeSystemFileSystem();
  talliros::initConsole(*terminal);
  talliros::runProgramFlow(*files);
}
