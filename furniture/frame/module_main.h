// The furniture module's entry into the program.
#pragma once

// Fills the core hook table, starts the core, runs the program. Returns the
// process's exit code: 0 for a normal end, 2 when start-up failed.
int ModuleMain(void* instance, void* previous_instance, const char* command_line, int show_mode);

// ModuleMain's start alone (the owners are installed before it): 1 when the
// core has started, the command loop not yet run.
int ModuleStart(void* instance, void* previous_instance, const char* command_line, int show_mode);

// What the module's life calls at the start of work and at the module's end.
void furniture_work_started();
void furniture_release_elements();
