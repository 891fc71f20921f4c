// Services of later subsystems that the core already calls. Each stays empty (or
// at its neutral value) until its subsystem fills it at start-up.
#pragma once

#include <cstdint>

// The scene writer registered at start-up: writes the scene to a path; nonzero on success.
using SceneWriterFn = int (*)(const char* path);
extern SceneWriterFn scene_writer;
inline int scene_writer_registered() { return scene_writer != nullptr; }

// The scene-changed flag of the views.
extern std::int32_t scene_changed;
inline int scene_is_changed() { return scene_changed; }

// Releases the display streams of the four views (frees memory on the fatal path).
extern void (*views_release_streams)();

// Puts a path at the top of a recent-file list (0 scenes, 1 macros).
extern void (*recent_files_push)(const char* path, int list);

// The macro interpreter's state as the message service sees it.
extern std::int32_t mac_running_unpaused;  // a macro runs and is not paused or stepped
extern std::int32_t mac_run_flag;          // set while a macro runs its commands: only errors reach the message line
inline int mac_is_running_unpaused() { return mac_running_unpaused; }

// The palette: RGB (0x00BBGGRR) of a colour index; 0..15 are the 16 base colours.
extern std::uint32_t (*pal_index_to_rgb)(int index);

// Developer diagnostics: some routines show details when set.
extern std::int32_t diag_mode;

// The furniture module's main routine, named by the program before its entry
// runs: it fills the hook table, starts the core, runs the program and shuts
// it down; the process's exit code.
using ModuleMainFn = int (*)(void* instance, void* previous_instance, const char* command_line, int show_mode);
extern ModuleMainFn module_main;
