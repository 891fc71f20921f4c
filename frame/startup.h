// Start-up and shutdown of the program around its main loop.
#pragma once

// Chooses the language, loads its library and sets up the core's state.
// 1 when the program may go on with app_run; 0 when start-up failed (the
// collected messages have been shown) and the process must end.
int app_core_init(void* instance, const char* command_line, int show_mode);

// The suite's libraries in their start-up order: the database library, then
// the compression library, then the XML library; 0 at the first that fails
// (it has said why). Unbinding releases them in the order of shutdown.
int app_bind_libraries();
void app_unbind_libraries();

// The file pass of the command line into the files below; 0 when the user
// chose to end start-up over a bad command line.
int app_read_command_line(const char* command_line);

// The files the command line named (configuration, macro, document), each
// empty when none was named.
struct CMDLINE_FILES;
const CMDLINE_FILES& app_command_line_files();

// Runs the program and shuts it down in order; the process's exit code (0 for a normal end).
int app_run();

// Shows the messages collected during start-up in one box and clears them.
void app_show_collected_messages();

// Tells of each folder of the application record whose name its Windows-1251
// fields cannot hold (app_unfit_folders): on standard error with the exact name,
// and in a warning box. The program's own files go to such a folder all the same.
void app_report_unfit_folders();
