#pragma once
// The console's layout: what each thing shown does, on the console's model
// of its screen (its cursor, the line end, the scroll window) or among the
// bytes gathered for a redirected standard output, which take them as they
// are. The edited line is laid out by its view (console/line_view.h), and
// the presenter alone brings the real screen up to date from the model.

#include "console/console.h"

namespace talliros {

class LineView;

int windowBottom(const ConsoleState& console);
// A line end on the screen; at the window's foot the window scrolls.
void screenLineEnd(ConsoleState& console);

// Lays `piece` out from where the console's cursor stands. An edited line
// is left by `line`, the view that laid it out while it was edited, with
// the console's cursor where editing ended; nothing else needs a view.
void applyShown(ConsoleState& console, const Shown& piece, LineView* line = nullptr);

// The line editor's beep: byte 7 among the bytes of a redirected output,
// the screen's own bell otherwise.
void beep(ConsoleState& console);

}  // namespace talliros
