// The extents of a view's display list: the box of everything in it, in the
// view's 2D drawing units, widened by what the overlays show.
#pragma once

#include "geom/kernel/vec.h"

struct VIEW_REC;

// The overlays that widen a view's extents; each empty slot widens nothing.
// The preview layers come from the preview slots (drawq_init); the layout
// overlays from the construction tools' view layouts, not built.
struct DL_EXTENTS_SEAMS {
  void (*preview_layers)(int view, D_POINT* minimum, D_POINT* maximum) = nullptr;
  void (*layout_overlays)(int view, D_POINT* minimum, D_POINT* maximum) = nullptr;
};
extern DL_EXTENTS_SEAMS dl_extents_seams;

// Walks the view's display list and stores its box in the view record
// (box_2d); with_overlays lets the preview layers, the layout overlays and
// the view-extents hook widen it. A record it cannot read shows error 200
// and ends the walk with the box gathered so far.
void view_displist_extents(VIEW_REC* view, int with_overlays);
