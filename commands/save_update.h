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
extern SceneSaveRoutine scene_save_routine;

// The backup made by the last save over an existing file (empty: none).
extern char scene_last_backup[260];

// 1 to go on (saved, nothing to save, or the changes dropped), 0 when the user
// cancelled or the save failed.
int scene_ask_save();
// The routine of SaveUpdate: 3 when scene_ask_save gives 1, else 0.
int cmd_save_update();
// The routine of crdpar: the options dialog at its coordinate page; 3.
int cmd_crdpar();
// Gives SaveUpdate and crdpar their routines.
void save_update_install();
