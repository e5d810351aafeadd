#pragma once
// The console's own model of the screen: the cursor, the line end, the
// scroll window. Every byte shown on the screen goes through here.

#include <string_view>

#include "console/console.h"

namespace talliros {

ConsoleState& mutableConsoleState();

int windowBottom();
bool screenExists();
void screenLineEnd();
void screenPutByte(unsigned char byte);

// Output of items and line ends, to the screen or to a redirected output.
void emitText(std::string_view text);
void emitLineEnd();
int usedColumns();

}  // namespace talliros
