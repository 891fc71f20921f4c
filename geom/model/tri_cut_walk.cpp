#include "geom/model/tri_cut_walk.h"

#include "geom/kernel/mat4.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/solid/cntr.h"
#include "geom/solid/tri_cut.h"

int tri_cut_visitor(ENT_HEADER*, OMOD_WALK* walk) {
  CNTR* r = solid_state.cntr_work;
  if (walk->type != OT_BREP || !r || !r->faces) return 1;
  auto* state = reinterpret_cast<TRI_CUT_WALK*>(walk->user[0]);
  if (!state) return 0;
  // The work record is reloaded for every piece; moving it in place is safe.
  if (walk->transform)
    for (int i = 1; i <= r->nv; ++i) mat4_xform_point(walk->transform, &r->verts[i], &r->verts[i]);
  if (!cntr_check(r)) return 0;
  const int ok = tri_cut_contour(r, state->counter, state->max_vertices);
  ++state->counter;
  return ok;
}
