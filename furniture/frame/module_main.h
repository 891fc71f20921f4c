// The furniture module's entry into the program.
#pragma once

// Installs the module's slots and the layers' tables, as the program does
// before the core starts; for a host that starts the core itself.
void ModuleInstall();
// Fills the core hook table, starts the core, runs the program. Returns the
// process's exit code: 0 for a normal end, 2 when start-up failed.
int ModuleMain(void* instance, void* previous_instance, const char* command_line, int show_mode);
