// The program's entry.
#pragma once

// Runs the program under the crash filter and ends the process with the
// program's exit code (0 for a normal end, non-zero for failures). Never returns.
[[noreturn]] void GuardedWinMain(void* instance, void* previous_instance, const char* command_line, int show_mode);
