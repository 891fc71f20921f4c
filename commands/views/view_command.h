// What the views show: `view` (6) gives the current view a projection (a
// view point towards the origin, two points, another view's, a line drawn
// across the view, the direction dialog or a stored view); `epure` (85) makes
// the views beside a chosen one its orthographic neighbours; `viewpar` (84)
// opens the options dialog at its views page; the zoom window prompt.
#pragma once

#include "geom/kernel/viewdef.h"

constexpr int CMD_VIEW = 6, CMD_VIEWPAR = 84, CMD_EPURE = 85;

int cmd_view();
int cmd_epure();
int cmd_viewpar();
// The two corners of a zoom window in the current view's plane: 3 with
// rect = x1, y1, x2, y2; 6 with a keyword (inp_answer.chosen_id); other
// request results as they come. Corners within the length tolerance say
// 13146 and ask again (or end with 0 after the break check).
int zoom_window_prompt(double rect[4]);
// The `arrow` dialogue of `view`: a line drawn across the current view gives
// a target view (asked) the projection seen along it. 3, or 0 when the view
// refused it; other results as they come.
int view_from_drawn_line(VIEW_CAMERA* line);
// Turns the views next to view n into its neighbours of a drawing (epure's
// step after the question): 1 when some view was a neighbour; 0 for a view
// that cannot be used. *failed gets 1 when a view could not be rebuilt.
int views_epure(int n, int* failed);

// The stored-view branch of `view`: save 1 stores the current view under a
// typed name (an empty answer: a generated one); save 0 restores the stored
// view of a typed name into the current view (13420 and asked again for a
// name no stored view has; an empty answer opens the list of stored views).
int cmd_view_stored(int save);

void view_commands_set_handlers();
