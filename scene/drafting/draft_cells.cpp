// The drafting objects' cells of the method table.
#include <cstring>

#include "geom/model/o_extents.h"
#include "geom/model/o_model.h"
#include "scene/drafting/drafting.h"

namespace {

int ext_text(const void* data, OBJ_EXTENTS_WALK* e) {
  const auto* t = static_cast<const TEXT_REC*>(data);
  const MAT4 placement = t->placement;
  const D_POINT lo = t->box[0], hi = t->box[1];
  for (int k = 0; k < 8; ++k) {
    const D_POINT c{k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z};
    D_POINT p;
    mat4_xform_point(&placement, &c, &p);
    ext_point_inline(p, e);
  }
  return 1;
}

struct DimExtents {
  MAT4 frame;
  OBJ_EXTENTS_WALK* walk;
};
int dim_extents_segment(const D_POINT* a, const D_POINT* b, void* user) {
  auto* x = static_cast<DimExtents*>(user);
  D_POINT p;
  mat4_xform_point(&x->frame, a, &p);
  ext_point_inline(p, x->walk);
  mat4_xform_point(&x->frame, b, &p);
  ext_point_inline(p, x->walk);
  return 1;
}

// What the dimension draws; its points alone when it cannot be drawn.
int ext_dim(const void* data, OBJ_EXTENTS_WALK* e) {
  DIM_REC d;
  std::memcpy(&d, data, sizeof d);
  DimExtents x{d.frame, e};
  if (dim_rebuild_from_block(&d, &dim_extents_segment, &x)) return 1;
  std::memcpy(&d, data, sizeof d);
  const D_POINT pts[4] = {d.ends[0], d.ends[1], d.objects[0], d.objects[1]};
  dim_extents_segment(&pts[0], &pts[1], &x);
  dim_extents_segment(&pts[2], &pts[3], &x);
  return 1;
}

int transform_dim(void* data, const MAT4* m) { return dim_transform(static_cast<DIM_REC*>(data), m); }

int provide_drafting_cells() {
  return omod_set_cell(omod_op_extents, OT_TEXT, omod_cell(&ext_text)) &&
         omod_set_cell(omod_op_extents, OT_DIM, omod_cell(&ext_dim)) &&
         omod_set_cell(omod_op_transform, OT_DIM, omod_cell(&transform_dim));
}

}  // namespace

int drafting_install() { return omod_add_cell_provider(&provide_drafting_cells); }
