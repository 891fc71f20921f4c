// The furniture module's entry into the program.
#pragma once

// Fills the core hook table, starts the core, runs the program. Returns the
// process's exit code: 0 for a normal end, 2 when start-up failed.
int ModuleMain(void* instance, void* previous_instance, const char* command_line, int show_mode);
