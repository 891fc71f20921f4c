// The plane prompt: the user gives a plane by one point (seen edge-on as a
// vertical or as a horizontal line in the current view), by two points
// (perpendicular to the work plane) or by three points, and, when the caller
// wants an oriented plane, reverses it, or gives a point on its positive side
// and answers whether to reverse it. The plane follows the cursor meanwhile.
//
// Results: 3 with the plane (unit normal, then d with n . p + d = 0), 6 with
// a caller's keyword (its id in inp_answer.chosen_id), 0 on a break, others
// as the point prompt gave them. Main thread only.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

// The mode the prompt keeps between calls (1..4; 1 at start) and the reverse
// switch of modes 1 and 2 (off at start).
std::int16_t inp_plane_mode_value();
void inp_plane_set_mode(std::int16_t mode);
void inp_plane_set_reverse(std::int16_t reverse);

// keywords and options: the caller's lists (ids ending 0x7fff; null none);
// plane: 4 doubles; first: null or the first point given; redraw_marker:
// the arrow marker of slot 1 drawn anew at the end; box: null or the extent
// (two corners) the preview draws the plane in.
int inp_plane_prompt(const std::int32_t* keywords, const std::int32_t* options, const char* prompt, double plane[4],
                     D_POINT* first, int redraw_marker, int oriented, const D_POINT* box);
// Modes 1 and 2: the plane through the point that holds the line of sight
// and the world z axis (1) or the horizontal across it (2); 0 when the line of
// sight is vertical. The reverse switch negates it.
int plane_from_points_by_mode(int mode, const D_POINT* point, double plane[4]);
// Draw callbacks of the point stages.
int inp_plane_draw_points(int x, int y);
int inp_plane_draw_preview(int x, int y);
