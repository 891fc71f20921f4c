// The command setucs: the current user coordinate system built from points,
// the world, the view, a turn about an axis, a moved origin or an object's
// frame; stepped back through the last ten; kept, restored and deleted
// under names.
#pragma once

#include <string>

#include "geom/kernel/mat4.h"

int cmd_setucs();
// The three name options: 3 done, else the request's result; *changed 1
// when the UCS was set.
int ucs_named_save();
int ucs_named_restore(int* changed);
int ucs_named_remove();
// The dialog "SEL_UCS_BY_NAME" over the named systems: mode 1 a name typed
// (or taken from the list), mode 0 one chosen; names deleted there go when OK
// is pressed. 3 with the name (empty when none was chosen), 2 cancelled
// (nothing deleted), 0 when the dialog cannot run.
int ucs_name_dialog(int mode, std::string* name);
// The objects tree for the by-object option: 3 when exactly one object is
// selected afterwards, else 2 (5367 while there is no tree).
int ucs_object_tree_pick();
// The by-object pick filter: one candidate passes when it has a frame, which
// is shown as unit axes; several pass.
int ucs_object_pick_filter(int x, int y, void* candidates, int count);

// The current UCS turned by angle (radians) about the z axis of the axis
// frame (world): A x Rz x A^-1 x UCS. 0 when the axis frame has no inverse.
int ucs_turned(const MAT4& axis, double angle, MAT4* out);
// The angle prompt's preview of rotate: the UCS it would give at the cursor,
// kept in frame_preview_state.frame and drawn as a tripod.
int ucs_rotate_preview(int x, int y);

void setucs_set_handlers();
