// Answers that windows hand to the command waiting for input: a command text
// taken as if typed, or an integer that ends the wait with result 23. Windows
// never call the interpreter; the command-line reader picks these up.
#pragma once

// Posts a command text (at most 256 characters; longer is cut). An empty text
// is ignored unless force is set, which posts the empty command; a null text
// empties the buffer and marks it pending.
void txtparam_set_string(const char* text, int force);
// Posts an integer answer (posted-answer kind 2).
void txtparam_set_value(int value);
// Takes a posted integer: 1 and the value when one waited (it is then gone).
int txtparam_take_value(int* value);

constexpr int POSTED_KIND_INTEGER = 2;
