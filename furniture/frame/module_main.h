// The furniture module's entry into the program.
#pragma once

// Starts the core (the owners are installed before it, ordel/wiring): 1 when
// it has started, the command loop not yet run; 0 when start-up failed.
int ModuleStart(void* instance, void* previous_instance, const char* command_line, int show_mode);

// What the module's life calls at the start of work and at the module's end.
void furniture_work_started();
void furniture_release_elements();
