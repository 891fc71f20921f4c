// Start-up and shutdown of the program around its main loop: the language,
// the core's state in its fixed order, the suite's libraries, the command
// line, the interface and the start-up steps; and the release of it all.
#pragma once

#include <cstdint>

// The show mode the program was started with.
int app_show_mode_value();

// Chooses the language, loads its library and sets up the core's state.
// 1 when the program may go on with app_run; 0 when start-up failed (the
// collected messages have been shown, everything made is released) and the
// process must end.
int app_core_init(void* instance, const char* command_line, int show_mode);
// The core's state in its order, the libraries bound, the module's
// initialiser; 1, or 0 at the first failure.
int app_init_subsystems();
// The interface record's defaults and the folders of the application record. 1.
int app_init_ui_record();
// Releases the subsystems in the order of shutdown.
void app_shutdown_subsystems();

// The application's automation class: nothing to register without an
// automation server; 0. Revoking happens once however often it is asked.
int app_com_init();
void app_com_uninit();
void app_com_revoke();
// Whether the application's class is registered now.
bool app_com_registered();

// The suite's libraries in their start-up order: the database library, then
// the compression library, then the XML library; 0 at the first that fails
// (it has said why). Unbinding releases them in the order of shutdown.
int app_bind_libraries();
void app_unbind_libraries();

// The file pass of the command line into the files below; 0 when the user
// chose to end start-up over a bad command line.
int app_read_command_line(const char* command_line);
struct CMDLINE_FILES;
const CMDLINE_FILES& app_command_line_files();

// The drafting data folders, the layer table and screen buffers, and the first
// scene: the one the command line names (opened through the command loop's
// start-up buffer), else a new one. 0 when the folders or buffers cannot be set up.
int app_open_workspace(const char* program_path, const char* program_name);

// Shows the messages collected so far in one box and clears them.
void app_show_collected_messages();

// Tells of each folder of the application record whose name its Windows-1251
// fields cannot hold (app_unfit_folders): on standard error with the exact name,
// and in a warning box. The program's own files go to such a folder all the same.
void app_report_unfit_folders();
