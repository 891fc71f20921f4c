// The nearest point of an object: a walk over its pieces, each measured on
// the outline it puts into the current contour record.
#include "scene/outline/obj_nearest.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/app/break_check.h"
#include "core/app/seams.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/solid/cntr.h"
#include "scene/outline/body_crossings.h"
#include "scene/outline/obj_outline.h"

namespace {

// Starting best for both the edge loop and the walk. If it comes back unchanged, nothing was
// measured, and nearest_seam turns it into a failure.
constexpr double kNearestNone = 1e35;

// One query's state, shared by all visits of a walk. point and nearest are in the coordinates of
// the caller's point, not of a piece; nearest stays at the origin until a candidate is taken.
struct NearestWalk {
  double best = kNearestNone;
  D_POINT point{};
  D_POINT nearest{};
};

NearestWalk* nearest_state(OMOD_WALK* walk) { return reinterpret_cast<NearestWalk*>(walk->user[0]); }

// The query point in the piece's coordinates; false for a singular placement.
bool nearest_local_point(const OMOD_WALK* walk, const D_POINT* p, D_POINT* out) {
  *out = *p;
  if (!walk->transform) return true;
  MAT4 back;
  if (!mat4_invert(walk->transform, &back)) return false;
  mat4_xform_point(&back, p, out);
  return true;
}

// A candidate below the best becomes it: 2 when it touches the point.
int nearest_take(NearestWalk* s, const OMOD_WALK* walk, double d, const D_POINT* local_nearest) {
  // The strict comparison keeps the earlier piece on a tie.
  if (!(d < s->best)) return 1;
  s->best = d;
  if (d < geo_tolerance) {
    s->nearest = s->point;
    return 2;
  }
  s->nearest = *local_nearest;
  if (walk->transform) mat4_xform_point(walk->transform, local_nearest, &s->nearest);
  return 1;
}

int nearest_point_on_curve_piece(OMOD_WALK* walk) {
  NearestWalk* s = nearest_state(walk);
  D_POINT p, q{};
  if (!nearest_local_point(walk, &s->point, &p)) return 0;
  const double d = contour_nearest_edge_point(cntr_current(), &q, &p);
  return nearest_take(s, walk, d, &q);
}

int nearest_point_on_body_piece(OMOD_WALK* walk) {
  NearestWalk* s = nearest_state(walk);
  CNTR* r = cntr_current();
  D_POINT p;
  if (!nearest_local_point(walk, &s->point, &p)) return 0;
  if (r->nv <= 0) return 1;
  D_POINT lo, hi;
  // Vertices are numbered from 1, so the array handed over starts at verts[1].
  vec3_bbox(&r->verts[1], r->nv, &lo, &hi);
  // The gap to the vertex box is a lower bound for the distance to the polygons inside it. With a
  // best of 5 and a gap of 7 the body cannot win, so the check and the face measurement are
  // skipped.
  if (!(box_distance(&lo, &hi, &p) < s->best)) return 1;
  if (!cntr_check(r)) return 0;
  D_POINT q = p;
  const double d = cntr_point_body_distance(r, &p, &q);
  return nearest_take(s, walk, d, &q);
}

}  // namespace

// Edges and their vertices count from 1. Without edges the result is kNearestNone and *nearest is
// not written. The first edge within tolerance ends the search with exactly 0 and the query point
// itself.
double contour_nearest_edge_point(const CNTR* r, D_POINT* nearest, const D_POINT* p) {
  double best = kNearestNone;
  for (int e = 1; e <= r->ne; ++e) {
    const LINE_DATA seg{r->verts[r->edges[e].vstart], r->verts[r->edges[e].vend]};
    D_POINT q;
    const double d = seg3_closest_point(p, &seg, &q);
    if (d < geo_tolerance) {
      *nearest = *p;
      return 0;
    }
    if (d < best) {
      best = d;
      *nearest = q;
    }
  }
  return best;
}

// On each axis at most one difference is positive, and none when p lies between the bounds, so a
// point inside gives 0. For a box from 0 to 10 on each axis and p = (13, -4, 5), the parts are 3,
// 4 and 0, and the distance is 5.
double box_distance(const D_POINT* min, const D_POINT* max, const D_POINT* p) {
  const double dx = std::max({min->x - p->x, 0.0, p->x - max->x});
  const double dy = std::max({min->y - p->y, 0.0, p->y - max->y});
  const double dz = std::max({min->z - p->z, 0.0, p->z - max->z});
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int nearest_point_piece(OMOD_WALK* walk, std::int16_t*) {
  int r = 1;
  switch (walk->type) {
    case OT_LINE:
    case OT_CIRCLE:
    case OT_ARC:
    case OT_SPLINE:
    case OT_FRAME: r = nearest_point_on_curve_piece(walk); break;
    case OT_BREP: r = nearest_point_on_body_piece(walk); break;
    default: break;
  }
  // The reset runs for unmeasured types too, so one piece's outline is not measured again with the
  // next.
  cntr_reset_current();
  return r;
}

int nearest_point_visit(ENT_HEADER* object, OMOD_WALK* walk) {
  if (user_break_check()) return 1;
  if (object->flags & ENT_HIDDEN) return 3;
  if (walk->type == OT_POINT) return 1;
  return objtype_contour_op(object, walk, &nearest_point_piece);
}

// Returns -1 with *nearest untouched when there is no object, no extents or the walk returns 0. A
// walk that measures nothing still succeeds: it returns kNearestNone and writes the origin.
long double obj_nearest_point(const D_POINT* point, ENT_HEADER* object, D_POINT* nearest) {
  D_POINT box[2];
  if (!object || !obj_extents(object, &box[0], &box[1])) return -1;
  // The query point joins the box first, so the tolerance is set from extents that also span the
  // gap to a distant point.
  box_extend(point, box);
  GeoToleranceScope tolerance(geo_tolerance);
  geo_set_tolerance_by_extents(&box[0], &box[1]);
  objtype_bind_contour_ops();
  NearestWalk s;
  s.point = *point;
  OMOD_WALK w;
  omod_walk_init(&w);
  // The walk carries only the address of s, which is valid until this function returns.
  w.user[0] = reinterpret_cast<std::intptr_t>(&s);
  w.element = &nearest_point_visit;
  if (omod_walk_object(object, &w) == 0) return -1;
  *nearest = s.nearest;
  return s.best;
}

namespace {

// Folds both the negative result and kNearestNone into 0, leaving the outputs unwritten.
int nearest_seam(const double point[3], void* object, double nearest[3], double* distance) {
  const D_POINT p{point[0], point[1], point[2]};
  D_POINT q{};
  const long double d = obj_nearest_point(&p, static_cast<ENT_HEADER*>(object), &q);
  if (d < 0 || d >= kNearestNone) return 0;
  nearest[0] = q.x;
  nearest[1] = q.y;
  nearest[2] = q.z;
  *distance = static_cast<double>(d);
  return 1;
}

}  // namespace

void nearest_install() { app_seams.point_obj_distance = &nearest_seam; }
