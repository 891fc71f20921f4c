#include "commands/edit/edit_commands.h"

#include "commands/edit/fillet_command.h"

void edit_commands_set_handlers() { fillet_set_handlers(); }
