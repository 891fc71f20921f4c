// The statements of the macro language that compute, ask and write: let,
// defarrays, getvar, alternative and writestr. Each is a command word whose
// handler reads its operands through the input request; results go to the
// interpreter's output variable. 3 on success, otherwise the result of the
// prompt that ended the statement (0 on failure).
#pragma once

int cmd_let();
int cmd_defarrays();
int cmd_getvar();
int cmd_alternative();
// The values are written only when their list ends with Enter; any other
// answer leaves the target as it was. A regular file (or a new name) is
// replaced by a new file renamed over it; a symbolic link is followed to its
// file; a device or FIFO is written in place, and a FIFO that nobody reads
// fails at once. A failed write shows the file error.
int cmd_writestr();

// Gives the statements above their handlers in the command registry.
void mac_statements_set_handlers();
