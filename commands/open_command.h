// The open command (20) and new (39): a scene file, or an empty scene, takes
// the current scene's place. The
// scene named on the command line comes through it too, as "open <path>".
// Results: 3 opened; 0 not opened; else the result of the prompt that ended
// the command.
#pragma once

// Gives open its handler, fills the scene's reading seams that this layer
// serves and the frame's new-scene slot when nothing fills it.
void open_command_install();
int cmd_open();
// "new" (39): the scene emptied through the frame's new-scene slot, without a
// file name; 3, or 0 when it could not be emptied.
int cmd_new();
// Empties the scene through the frame's new-scene slot and loads the file
// (a plain path or a "library|member") in one undo step; the after-open hook
// must agree. 3, else the loader's result, or 0 when the scene could not be
// emptied. The undo step is the command's number (20 unless given).
int scene_open_file(const char* path, int step = 20);
