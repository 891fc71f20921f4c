/*
 * Hooks seven editing command modules up to their command words by calling each module's own
 * setter in turn; nothing is checked, so a failed registration would go unreported here.
 */
#include "commands/edit/edit_commands.h"

#include "commands/edit/bend_command.h"
#include "commands/edit/editpath_command.h"
#include "commands/edit/epath_command.h"
#include "commands/edit/fillet_command.h"
#include "commands/edit/ledit_command.h"
#include "commands/edit/pline_command.h"
#include "commands/edit/projection_command.h"

void edit_commands_set_handlers() {
  bend_set_handlers();
  editpath_set_handlers();
  epath_set_handlers();
  fillet_set_handlers();
  ledit_set_handlers();
  pline_set_handlers();
  projection_set_handlers();
}
