#pragma once
// The console's output: where each byte goes (to a redirected standard
// output as it is, or to the screen under the console's own model of its
// cursor, the line end and the scroll window) and what each thing shown
// does there. This is the one place that decides where the console's bytes
// and its bell go.

#include "console/console.h"

namespace talliros {

class LineView;

int windowBottom(const ConsoleState& console);
bool screenExists(const ConsoleState& console);
// A line end on the screen; at the window's foot the window scrolls.
void screenLineEnd(ConsoleState& console);

// Shows `piece` from where the console's cursor stands. An edited line is
// left by `line`, the view that showed it while it was edited, with the
// console's cursor where editing ended; nothing else needs a view.
void applyShown(ConsoleState& console, const Shown& piece, LineView* line = nullptr);

// The bell: byte 7 among the bytes of a redirected output, the screen's own
// bell otherwise.
void ringBell(ConsoleState& console);

}  // namespace talliros
