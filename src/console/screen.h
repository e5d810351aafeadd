#pragma once
// The console's own model of the screen: the cursor, the line end, the
// scroll window. Every byte shown on the screen goes through here.

#include <string_view>

#include "console/console.h"

namespace talliros {

int windowBottom(const ConsoleState& console);
bool screenExists(const ConsoleState& console);
void screenLineEnd(ConsoleState& console);

// Output of items and line ends, to the screen or to a redirected output.
// This is the one place that decides where the console's bytes go.
void emitText(ConsoleState& console, std::string_view text);
void emitLineEnd(ConsoleState& console);
// An item under the fit rule: it starts a new line when it does not fit in
// what is left of this one.
void emitItem(ConsoleState& console, std::string_view text);
int usedColumns(const ConsoleState& console);
// The bell: byte 7 among the bytes of a redirected output, the screen's own
// bell otherwise.
void ringBell(ConsoleState& console);

}  // namespace talliros
