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
// The file is written as a temporary beside the target and takes its place
// only when the list of values ends with Enter; any other answer deletes the
// temporary and leaves an existing file as it was.
int cmd_writestr();

// Gives the statements above their handlers in the command registry.
void mac_statements_set_handlers();
