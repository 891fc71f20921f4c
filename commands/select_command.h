// The command word select: fills the selection list through the selection
// prompt, from a command line or a macro.
#pragma once

// Gives command 228 its handler.
void select_command_set_handlers();
// 3 done (an empty selection included), 0 failed or cancelled.
int cmd_select();
