// Fitting, scaling and restoring the 2D windows of the four views.
//
// Each operation visits the views a selector gives (view_select: -1 each
// shown view, 4 the current one, 0..3 that view), pushes the view's state
// into its history before the change and takes the entry back when the
// window did not move. The skip flag leaves 2D drawing views out of a -1
// selector; the view records hold no such views yet, so it changes nothing.
#pragma once

#include "geom/kernel/vec.h"

// Fits each view to the extents of its display list (with the overlays
// unless plain); widened by the zoom margin unless no_margin; with
// drop_history the pushed state is taken back after a redraw.
void view_zoom_to(int selector, int skip, int plain, int no_margin, int drop_history);
// Fits each view to a 3D box; a fit that moves the eye rebuilds the view.
void view_zoom_box(int selector, const D_POINT* box_min, const D_POINT* box_max, int skip);
// Fits each view to the scene; nothing when the scene extents cannot be made.
void view_zoom_scene(int selector, int skip);
// Scales each view's picture by the factor about the window's centre: 2 halves
// the window's sides.
void view_zoom_factor(int selector, double factor, int skip);
// Sets each view's window to the rectangle (corners in any order); nothing
// when both sides are within the length tolerance.
void view_zoom_window(int selector, double x1, double y1, double x2, double y2, int skip);
// Each view back to its last saved state; message 12532 when none had one.
// 1 when some view stepped back.
int view_zoom_previous(int selector, int skip);
