// The recent-scene and recent-macro commands "mru" (2021) and "mrm" (2034):
// the n-th entry of the recent-file list opened or run, or the list cleared.
// The menu's recent items run ";SaveUpdate ;mru n" and ";mrm n".
// Results: 3 opened, run or answered; 0 not opened (no such entry, the file
// gone, the file could not be read, or mrm read from a running macro);
// else the result of the prompt that ended it.
#pragma once

// Gives mru and mrm their handlers.
void recent_commands_set_handlers();
int cmd_mru();
int cmd_mrm();
// The n-th (1..9) scene of the list opened; a missing file leaves the list.
int recent_scene_open(int n);
// The n-th (1..9) macro of the list queued as ";macro "path" done"; a missing
// file leaves the list.
int recent_macro_run(int n);
