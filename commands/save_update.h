// The question before the current scene is replaced or closed, the routine it
// saves with (the save command fills it with scene_save_reported), and the
// small command routines beside them: SaveUpdate (234), crdpar (44).
//
// SaveUpdate asks only when the scene has unsaved changes, holds objects or
// block definitions and the save command has a routine. "No" drops the changes
// (the changed mark is cleared); "yes" saves through the save routine under a
// name the save dialog confirms; any other way out, and a save that failed,
// stops the command text that follows (";SaveUpdate ;New").
#pragma once

#include <cstdint>

// The routine the question saves with: path, selection flag; 1 written.
using SceneSaveRoutine = int (*)(const char* path, int selection);

// The names the save commands keep.
struct SAVE_STATE {
  // The backup made by the last save over an existing file (empty: none).
  char scene_last_backup[260] = "";
  // The name proposed when a selection is saved next.
  char save_last_selection_file[260] = "";
};
extern SAVE_STATE save_state;

// The save routines filled by the save command's install; each empty slot as
// its line says.
struct SAVE_SEAMS {
  // The routine the update question saves with. Empty: nothing is saved (0).
  SceneSaveRoutine scene_save_routine = nullptr;
  // The object pick of "save select" (prompt 15573 through the selection list;
  // the install fills it with the selection prompt); 3 when objects were
  // chosen. Empty: the variant says it is not available (5367).
  int (*save_pick_objects)(const char* prompt, const void* pick_filter) = nullptr;
  // The matrices of the user frame when the scene is saved in its coordinates
  // (world to frame, frame to world); 0 for world coordinates. The save
  // command's install fills it from the "saveucs" switch. Empty: world.
  int (*save_ucs_matrices)(const void** to_ucs, const void** from_ucs) = nullptr;
};
extern SAVE_SEAMS save_seams;

// 1 to go on (saved, nothing to save, or the changes dropped), 0 when the user
// cancelled or the save failed.
int scene_ask_save();
// The routine of SaveUpdate: 3 when scene_ask_save gives 1, else 0.
int cmd_save_update();
// The routine of crdpar: the options dialog at its coordinate page; 3.
int cmd_crdpar();
// Gives SaveUpdate and crdpar their routines.
void save_update_install();
