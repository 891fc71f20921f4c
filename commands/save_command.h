// The save command and the save slot. save (19) asks which variant: all
// (17003) saves the scene under a name asked for, select (17568) saves the
// objects the user picks, auto (17117) saves under the scene's own name and
// asks for one only when it lacks a name or an extension. An existing file is
// replaced only after the overwrite question; its old bytes go to the backup
// name once the new file is whole, and a failed save leaves the old file as it
// was. Results: 3 saved, 0 not saved, else the result of the prompt that ended
// the command.
#pragma once

#include "commands/save_update.h"

#include <cstdint>
#include <string>

constexpr std::int32_t SAVE_ALL = 17003;
constexpr std::int32_t SAVE_SELECT = 17568;
constexpr std::int32_t SAVE_AUTO = 17117;

// Fills the save slot with save_slot_scene (the export slots keep what they
// have), makes scene_save_reported the core's reported save, fills the object pick of "save select", gives save its handler and lets the stored views' import read
// the start of scene bodies (the layer table fills its own skip).
void save_export_slots_install();
// The save slot: a temporary scene information record when none is given, a
// local count when none is asked for; then the scene writer. 1 or 0.
int save_slot_scene(const char* path, int selection_only, std::int32_t* count, void* info, void* to_ucs,
                    void* from_ucs);
int cmd_save();
// The core's reported save (saving before a scene is replaced or closed),
// made the save routine by save_export_slots_install. Writes the scene (whole,
// or the selection) to path: the new file is written
// whole first, then an existing file of that name moves to its backup name
// (an older backup goes) and the new one takes its place. A failure at any
// point leaves the old file at its name. Reports the path and the object
// count. 1 written, 0 failed.
int scene_save_reported(const char* path, int selection);
// The line a save reports: text 12571, the path, text 12574 and the object
// count, cut at 359 characters, as a plain message line.
// (the message line may show less of it).
std::string save_report_line(const char* path, std::int32_t count);
void save_report(const char* path, std::int32_t count);
// The dialogue of the three variants (pick_filter: for the object pick, or null).
int save_scene_to_file(std::int32_t variant, const void* pick_filter);

// The object pick, the proposed name and the user frame's matrices are in
// save_seams and save_state (save_update.h).
