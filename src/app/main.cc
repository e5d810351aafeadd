// TALLIROS: moves the low channels of a TK-931 or TK-931HD radio data file
// up by 480, in place.

#include "app/flow.h"
#include "console/console.h"
#include "platform/posix_file_system.h"
#include "platform/posix_terminal.h"
#include "termination/ending.h"

int main() {
  talliros::startUp();
  talliros::PosixTerminal terminal;
  talliros::PosixFileSystem files;
  talliros::initConsole(terminal);
  talliros::runProgramFlow(files);
}
