// The module's own dialogs behind the panel items 28481 (the furniture
// options) and 28489 (the catalogue configuration sets), routed through
// furn_neighbours.module_dialog.
#pragma once

#include <cstdint>

// The dialog of a command: 1 when it ended with OK; 0 otherwise and for
// other commands.
int RunModuleDialog(std::int32_t command);
void module_dialogs_install();
void module_dialogs_uninstall();
