/*
 * Carries points between an element's frame, the model and the view, going through the model in
 * both directions. The frame comes from the current object and the view step from the hooks in
 * ref_view_seams; without an object or a hook that step leaves the point unchanged.
 */
#include "geom/kernel/ref_context.h"

#include <cstring>

#include "core/containers/htab.h"
#include "geom/kernel/mat4.h"

REF_VIEW_SEAMS ref_view_seams;

namespace {

// The point is copied before the transform, so out may be the same point as p.
void rc_map(const double* m, const D_POINT* p, D_POINT* out) {
  MAT4 t;
  std::memcpy(t.m, m, sizeof t.m);
  const D_POINT in = *p;
  mat4_xform_point(&t, &in, out);
}

}  // namespace

void elem_to_model(const D_POINT* p, D_POINT* out) {
  if (!htab_current_object) {
    *out = *p;
    return;
  }
  rc_map(htab_current_object->frame.to_model, p, out);
}

void elem_from_model(const D_POINT* p, D_POINT* out) {
  if (!htab_current_object) {
    *out = *p;
    return;
  }
  rc_map(htab_current_object->frame.from_model, p, out);
}

void elem_to_view(const D_POINT* p, D_POINT* out) {
  D_POINT m;
  elem_to_model(p, &m);
  if (ref_view_seams.world_to_view)
    ref_view_seams.world_to_view(&m, out);
  else
    *out = m;
}

void elem_from_view(const D_POINT* p, D_POINT* out) {
  D_POINT m = *p;
  if (ref_view_seams.view_to_world) ref_view_seams.view_to_world(p, &m);
  elem_from_model(&m, out);
}

double elem_step_1() { return htab_current_object ? htab_current_object->frame.step1 : 0; }
double elem_step_2() { return htab_current_object ? htab_current_object->frame.step2 : 0; }
