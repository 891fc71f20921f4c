// The view operations the standard-view builder uses: a view looking along a
// direction, fitted to the scene or not, and the same shown in the active view
// or handed to the outline export.
#pragma once

#include "geom/kernel/vec.h"

struct VIEW_REC;

// Sets the view to look along the direction (all three coordinates within the
// length tolerance: the active view's direction). With fit the eye and target
// come from the scene's box seen along the direction's horizontal part (a
// vertical direction: straight down or up); an empty scene leaves the view as
// it was and answers 1. 1, or 0 when the view could not be set up.
int ViewFromDirection(const D_POINT& direction, int fit, VIEW_REC* view);
// ViewFromDirection on the active view, redrawn; with outline the view is
// also handed to the outline export under the name (empty seam: the view
// only). 1 or 0.
int SetViewOrOutline(const D_POINT& direction, int fit, int outline, const char* name);
