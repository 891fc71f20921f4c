// The open command (20): a scene file takes the current scene's place. The
// scene named on the command line comes through it too, as "open <path>".
// Results: 3 opened; 0 not opened; else the result of the prompt that ended
// the command.
#pragma once

// Gives open its handler, fills the scene's reading seams that this layer
// serves and the frame's new-scene slot when nothing fills it.
void open_command_install();
int cmd_open();
// Empties the scene through the frame's new-scene slot and loads the file
// (a plain path or a "library|member") in one undo step; the after-open hook
// must agree. 3, else the loader's result, or 0 when the scene could not be
// emptied. The undo step is the command's number (20 unless given).
int scene_open_file(const char* path, int step = 20);
