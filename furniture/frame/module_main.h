// The furniture module's entry into the program.
#pragma once

// Fills the core hook table, starts the core, runs the program. Returns the
// process's exit code: 0 for a normal end, 2 when start-up failed.
int ModuleMain(void* instance, void* previous_instance, const char* command_line, int show_mode);

// Product information in place of the core's (hook slot 2): nonzero when answered.
int ProductInfo(int kind, char* out);

// Hook slot 5: the command words, keywords and built-ins, the text range,
// then the scrambled words and built-ins.
void ModuleRegisterTables();

// The handlers the module gives to the core's command words, in their order
// (the entries of furn_core_handlers that are set, the save and export
// routines, "preprint"), then the menu items leading to no handler or to the
// core's stand-in are disabled. Needs the command index and the menu tables:
// runs once when start-up is complete.
void furn_set_core_handlers();
