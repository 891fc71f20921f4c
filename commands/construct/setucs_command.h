// The command setucs: the current user coordinate system built from points,
// the world, the view, a turn about an axis, a moved origin or an object's
// frame; stepped back through the last ten; kept, restored and deleted
// under names.
#pragma once

int cmd_setucs();
// The three name options: 3 done, else the request's result; *changed 1
// when the UCS was set.
int ucs_named_save();
int ucs_named_restore(int* changed);
int ucs_named_remove();

void setucs_set_handlers();
