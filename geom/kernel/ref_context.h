// The frame of the element being evaluated, for the measuring routines that
// work in an element's own frame: the handle layer's current object while
// htab_evaluate runs its callback (core/containers/htab.h). Outside a
// callback the mappings copy the point and both steps are 0. The view
// conversions are the views' own, reached through ref_view_seams; while
// those are empty they are the identity.
#pragma once

#include "geom/kernel/vec.h"

// Filled by render/views when the views start (views_init).
struct REF_VIEW_SEAMS {
  void (*world_to_view)(const D_POINT* p, D_POINT* out) = nullptr;
  void (*view_to_world)(const D_POINT* p, D_POINT* out) = nullptr;
};
extern REF_VIEW_SEAMS ref_view_seams;

void elem_to_model(const D_POINT* p, D_POINT* out);
void elem_from_model(const D_POINT* p, D_POINT* out);
// elem_to_model, then into the current view.
void elem_to_view(const D_POINT* p, D_POINT* out);
// Out of the current view, then elem_from_model.
void elem_from_view(const D_POINT* p, D_POINT* out);
double elem_step_1();
double elem_step_2();
