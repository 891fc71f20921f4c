// Start-up and shutdown of the program around its main loop.
#pragma once

// Chooses the language, loads its library and sets up the core's state.
// 1 when the program may go on with app_run; 0 when start-up failed (the
// collected messages have been shown) and the process must end.
int app_core_init(void* instance, const char* command_line, int show_mode);

// Runs the program and shuts it down in order; the process's exit code (0 for a normal end).
int app_run();

// Shows the messages collected during start-up in one box and clears them.
void app_show_collected_messages();

// Tells of each folder of the application record whose name its Windows-1251
// fields cannot hold (app_unfit_folders): on standard error with the exact name,
// and in a warning box. The program's own files go to such a folder all the same.
void app_report_unfit_folders();
