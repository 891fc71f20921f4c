// The program's entry.
#pragma once

// Runs the program under the crash filter and ends the process with the
// program's exit code (0 for a normal end, non-zero for failures). The program
// names the module's main routine in `module_main` (core/app/seams.h) first;
// without one the process ends with code 2. Never returns.
[[noreturn]] void GuardedWinMain(void* instance, void* previous_instance, const char* command_line, int show_mode);
