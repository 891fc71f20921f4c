// The furniture module's entry into the program.
#pragma once

// Fills the core hook table, starts the core, runs the program. Returns the
// process's exit code: 0 for a normal end, 2 when start-up failed.
int ModuleMain(void* instance, void* previous_instance, const char* command_line, int show_mode);

// Product information in place of the core's (hook slot 2): nonzero when answered.
int ProductInfo(int kind, char* out);

// The routines the module gives to the core's command words, once the command
// index exists: today "preprint" (the print preview).
void furn_set_core_handlers();
