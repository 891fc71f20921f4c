// The recent-scene command "mru" (2021): the n-th scene of the recent-file
// list opened, or the list cleared. The menu's recent-scene items run
// ";SaveUpdate ;mru n", so the scene is saved or dropped first.
// Results: 3 opened or answered; 0 not opened (no such entry, the file gone,
// or the file could not be read); else the result of the prompt that ended it.
#pragma once

// Gives mru its handler.
void recent_commands_set_handlers();
int cmd_mru();
// The n-th (1..9) scene of the list opened; a missing file leaves the list.
int recent_scene_open(int n);
