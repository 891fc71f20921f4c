// Segments through bodies face by face, and the point-in-face tests.
#include "scene/outline/body_crossings.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/msg.h"
#include "geom/kernel/geo_progress.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/solid/cntr.h"

namespace {

// The two coordinates a face is projected onto.
struct FaceAxes {
  int u, v;
};
// Leaves out the axis along which the normal is longest, since projecting along a short component
// could flatten the face to a line. Normal (0, 0, 1) gives x and y, normal (1, 0, 0) gives y and
// z; a tie between x and y falls to the last line.
FaceAxes face_axes(const CNTR* r, int face) {
  const CNTR_PLANE& n = r->planes[face];
  if (std::fabs(n.c) >= std::max(std::fabs(n.a), std::fabs(n.b))) return {0, 1};
  if (std::fabs(n.a) > std::fabs(n.b)) return {1, 2};
  return {0, 2};
}
double coord(const D_POINT& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// Every use of every ring of the face, in ring order; false for a broken ring.
bool face_uses(const CNTR* r, int face, std::vector<int>* uses) {
  uses->clear();
  if (face < 1 || face > r->nf || !r->faces || !r->rings) return false;
  std::vector<int> ring_uses;
  // The guard ends the walk when damaged next links run in a circle; a next outside 1..nr ends it
  // as well.
  for (int k = r->faces[face].ring, guard = 0; k > 0 && k <= r->nr && guard <= r->nr; k = r->rings[k].next, ++guard) {
    if (!cntr_loop_uses(r, r->rings[k].edge, &ring_uses)) return false;
    uses->insert(uses->end(), ring_uses.begin(), ring_uses.end());
  }
  return true;
}

}  // namespace

// Casts a ray from the projected point towards greater u and counts the edges it meets; an odd
// count is inside. The vertex test compares in space, the edge tests in the projection, so the
// point is expected on the face's plane. A broken ring answers 1, outside.
int loop_point_classify(const CNTR* r, const D_POINT* p, int face, int* edge, int* vertex) {
  const double tol = geo_tolerance;
  const FaceAxes ax = face_axes(r, face);
  const double pu = coord(*p, ax.u), pv = coord(*p, ax.v);
  std::vector<int> uses;
  if (!face_uses(r, face, &uses)) return 1;
  int count = 0;
  for (int e : uses) {
    const int gi = cntr_use_start(r, e);
    const D_POINT& g = r->verts[gi];
    const D_POINT& h = r->verts[cntr_use_end(r, e)];
    if (vec3_equal_tol(&g, p, tol)) {
      *vertex = gi;
      return 2;
    }
    const double gu = coord(g, ax.u), gv = coord(g, ax.v), hu = coord(h, ax.u), hv = coord(h, ax.v);
    // An edge level with the point can hold it but has no single crossing with the ray, so it
    // leaves the count alone.
    if (std::fabs(gv - pv) < tol && std::fabs(hv - pv) < tol) {
      if ((gu < pu && pu < hu) || (hu < pu && pu < gu)) {
        *edge = std::abs(e);
        return 2;
      }
      continue;
    }
    // An end exactly at pv counts as not below, so a ring passing through a vertex there is
    // counted once and not twice. It also makes gv and hv differ, which keeps the division below
    // from a zero divisor.
    if ((gv < pv) != (hv < pv)) {
      const double t = gu + (hu - gu) * (gv - pv) / (gv - hv);
      if (std::fabs(t - pu) < tol) {
        *edge = std::abs(e);
        return 2;
      }
      if (pu < t) ++count;
    }
  }
  return count % 2 ? 0 : 1;
}

// The same parity count without the edge tests. The return values are the other way round from
// loop_point_classify: 1 is inside here, and a broken ring answers 0.
int loop_point_inside(const CNTR* r, const D_POINT* p, int face) {
  const FaceAxes ax = face_axes(r, face);
  const double pu = coord(*p, ax.u), pv = coord(*p, ax.v);
  std::vector<int> uses;
  if (!face_uses(r, face, &uses)) return 0;
  int count = 0;
  for (int e : uses) {
    const D_POINT& g = r->verts[cntr_use_start(r, e)];
    const D_POINT& h = r->verts[cntr_use_end(r, e)];
    if (vec3_equal_tol(&g, p, geo_tolerance)) return 1;
    const double gu = coord(g, ax.u), gv = coord(g, ax.v), hu = coord(h, ax.u), hv = coord(h, ax.v);
    const double lo = std::min(gv, hv), hi = std::max(gv, hv);
    // Half-open range: the upper end belongs to the edge, the lower one does not. A level edge has
    // lo equal to hi and drops out before the division.
    if (!(pv > lo && pv <= hi)) continue;
    const double t = gu + (hu - gu) * (gv - pv) / (gv - hv);
    if (t > pu) ++count;
  }
  return count % 2;
}

int body_segment_crossings(const CNTR* r, const D_POINT* a, const D_POINT* b, BARR* out) {
  const double tol = geo_tolerance;
  // A record without planes is no failure: nothing is appended and the caller goes on.
  if (!r->planes) return 1;
  for (int f = 1; f <= r->nf; ++f) {
    if (!r->faces || r->faces[f].ring == 0) continue;
    const CNTR_PLANE& pl = r->planes[f];
    const D_POINT n{pl.a, pl.b, pl.c};
    const double sa = vec3_dot(&n, a) + pl.d, sb = vec3_dot(&n, b) + pl.d;
    const int ka = num_sign_tol(sa, tol), kb = num_sign_tol(sb, tol);
    BODY_CROSSING c{};
    int edge = 0, vertex = 0;
    if (ka == 0) {
      // A segment lying in the face's plane has no single hit point and gives no crossing with
      // this face.
      if (kb == 0) continue;
      const int where = loop_point_classify(r, a, f, &edge, &vertex);
      if (where == 1) continue;
      c.x = *a;
      c.distance = 0;
      c.kind = where == 2 ? CROSS_END_BOUNDARY : CROSS_END_INSIDE;
    } else if (kb != 0) {
      if (ka == kb) continue;
      // The ends are on opposite sides here, so the two distances add up to the whole span. With
      // sa = 2 and sb = -6, k is 2 / 8 = 0.25, a quarter of the way from A.
      const double k = std::fabs(sa) / (std::fabs(sa) + std::fabs(sb));
      c.x = {a->x + k * (b->x - a->x), a->y + k * (b->y - a->y), a->z + k * (b->z - a->z)};
      const int where = loop_point_classify(r, &c.x, f, &edge, &vertex);
      if (where == 1) continue;
      c.distance = vec3_distance(a, &c.x);
      c.kind = where == 2 ? CROSS_BOUNDARY : CROSS_INSIDE;
    } else {
      const int where = loop_point_classify(r, b, f, &edge, &vertex);
      if (where == 1) continue;
      c.x = *b;
      c.distance = vec3_distance(a, b);
      c.kind = where == 2 ? CROSS_END_BOUNDARY : CROSS_END_INSIDE;
    }
    const int first = r->rings[r->faces[f].ring].edge;
    c.e = r->verts[cntr_use_start(r, first)];
    c.f = r->verts[cntr_use_end(r, first)];
    if (std::fabs(vec3_dot(&c.e, &c.f)) - tol > 1) {
      D_POINT d, x;
      vec3_sub(&c.e, &c.x, &d);
      vec3_cross(&d, &n, &x);
      c.f = {c.x.x + x.x, c.x.y + x.y, c.x.z + x.z};
    }
    if (!barr_append(out, &c)) return 0;
  }
  return 1;
}

namespace {

struct CrossingWalk {
  D_POINT a, b;
  D_POINT box[2];
  BARR* out;
};

// Called for a piece of the body during the walk; 1 goes on to the next piece, 0 ends the walk.
// The box test stands before cntr_check, so pieces away from the segment are not checked.
int body_face_visit(ENT_HEADER*, OMOD_WALK* walk) {
  auto* s = reinterpret_cast<CrossingWalk*>(walk->user[0]);
  if (geo_user_break()) {
    msg_show(13003, nullptr, 0);
    return 0;
  }
  CNTR* r = omod_walk_piece_record();
  if (!r || r->nv <= 0) return 1;
  r->type = CNTR_TYPE_FULL;
  D_POINT box[2];
  vec3_bbox(&r->verts[1], r->nv, &box[0], &box[1]);
  if (bbox_disjoint(box, s->box)) return 1;
  if (!cntr_check(r)) return 0;
  return body_segment_crossings(r, &s->a, &s->b, s->out);
}

}  // namespace

int body_segment_crossings_obj(const D_POINT* a, const D_POINT* b, ENT_HEADER* body, BARR* out) {
  if (!body || body->type != OT_BREP) {
    msg_show(13001, txt_load(5029), 0);
    return 0;
  }
  const auto* d = ent_data_as<BREP_DATA>(body);
  MAT4 back;
  // The segment is carried into the body's coordinates instead of carrying the faces out to the
  // world, so the placement must have an inverse.
  if (!mat4_invert(&d->xform, &back)) return 0;
  CrossingWalk s{};
  s.out = out;
  mat4_xform_point(&back, a, &s.a);
  mat4_xform_point(&back, b, &s.b);
  s.box[0] = s.box[1] = s.a;
  vec3_bbox_extend(&s.b, &s.box[0], &s.box[1]);
  GeoToleranceScope tolerance(geo_tolerance);
  D_POINT world[2];
  if (obj_extents(body, &world[0], &world[1])) geo_set_tolerance_by_extents(&world[0], &world[1]);
  // The array may already hold hits from earlier calls, which are in world coordinates; the loop
  // after the walk must leave those alone.
  const std::int32_t before = out->count;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.user[0] = reinterpret_cast<std::intptr_t>(&s);
  w.element = &body_face_visit;
  // The body's box in its own coordinates.
  D_POINT own[2];
  if (obj_extents_tr(body, &own[0], &own[1], &back) && bbox_disjoint(own, s.box)) return 1;
  const int r = omod_walk_object(body, &w);
  // Runs after a stopped walk too, so that hits appended before the stop are in world coordinates
  // as well.
  for (std::int32_t i = before; i < out->count; ++i) {
    auto* c = static_cast<BODY_CROSSING*>(barr_at(out, i));
    for (D_POINT* p : {&c->x, &c->e, &c->f}) mat4_xform_point(&d->xform, p, p);
  }
  return r == 1 ? 1 : 0;
}

double cntr_point_body_distance(const CNTR* r, const D_POINT* p, D_POINT* nearest) {
  double best = 1e35;
  if (!r->planes) return best;
  std::vector<int> uses;
  for (int f = 1; f <= r->nf; ++f) {
    if (!r->faces || r->faces[f].ring == 0) continue;
    const CNTR_PLANE& pl = r->planes[f];
    const double s = pl.a * p->x + pl.b * p->y + pl.c * p->z + pl.d;
    // The foot and the distance |s| both rely on a normal of length 1.
    const D_POINT foot{p->x - s * pl.a, p->y - s * pl.b, p->z - s * pl.c};
    if (std::fabs(s) < best && loop_point_inside(r, &foot, f)) {
      best = std::fabs(s);
      *nearest = foot;
      // The foot is the nearest point of the whole plane, so the face's own edges cannot come
      // closer and are passed over.
      continue;
    }
    if (!face_uses(r, f, &uses)) continue;
    for (int e : uses) {
      const LINE_DATA seg{r->verts[cntr_use_start(r, e)], r->verts[cntr_use_end(r, e)]};
      D_POINT q;
      const double d = seg3_closest_point(p, &seg, &q);
      if (d < best) {
        best = d;
        *nearest = q;
      }
    }
  }
  return best;
}
