#pragma once
// Keys from the bytes of a redirected standard input.

#include "platform/key.h"

namespace talliros {

// A byte of redirected input is the key it stands for; there are no
// sequences: 3 Ctrl+C, 8 and 127 Backspace, 9 Tab, 13 Enter, 27 Esc, and 10
// does nothing. Every other byte, control bytes included, is typed.
Key keyForRedirectedByte(unsigned char byte);

}  // namespace talliros
