// The rubber bands a waiting point prompt draws while the cursor moves (the
// request's draw callback) and the cursor shapes (its point callback). Each
// takes the cursor's screen position and answers whether drawing may go on.
#pragma once

#include "geom/kernel/vec.h"

// Draw callbacks.
int rubber_cb_default(int x, int y);          // a point marker at the cursor point
int rubber_cb_line(int x, int y);             // anchor 0 to the cursor point
int rubber_cb_line_relative(int x, int y);    // anchor 0 to anchor 0 + the cursor point
int rubber_cb_rect(int x, int y);             // view rectangle anchor 1 .. cursor, one figure
int rubber_cb_rect_sides(int x, int y);       // the same, side by side
int rubber_cb_nothing(int x, int y);

// Cursor shapes (colour 240, clipped to the current view's rectangle).
int cursor_shape_crosshair(int x, int y);
int cursor_shape_small_cross(int x, int y);
int cursor_shape_pick_box(int x, int y);
// The pick box of the current view's pick size in any colour.
int cursor_pick_box(int x, int y, int colour);
int cursor_shape_crosshair_box(int x, int y);

// The cursor of a rubber band in model coordinates, through the request's
// second converter when it has one.
void cursor_model_point(int x, int y, D_POINT* out);
