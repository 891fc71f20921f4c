#include "commands/modelling/modelling.h"

#include "commands/modelling/mass_commands.h"
#include "commands/modelling/prim_commands.h"

void modelling_set_handlers() {
  mass_commands_set_handlers();
  prim_commands_set_handlers();
}
