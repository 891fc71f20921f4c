// The scratch built-ins (codes 450..464, "initscratch" to "namevarscr") and
// the command "calcvarscr": one handler that reads the macro arguments and
// calls the store (scratch.h); results are numbers. Wrong argument kinds and
// counts end the call without a result and set the interpreter's error.
#pragma once

#include <cstdint>

int scratch_builtin(int code, int count, void* arguments);
// "calcvarscr": a set id and a group name asked on the command line; the
// group's variables become macro variables, 1 or 0 into the output value.
int cmd_calcvarscr();

// Sets the handler on the fifteen rows of the built-in table.
void mac_scratch_builtins_install();
// The command's routine (once the command registry holds the vocabulary).
void mac_scratch_set_handlers();
