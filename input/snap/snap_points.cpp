/*
 * Computes the points that snap modes offer for picked elements, such as centres, ends, middles,
 * normals and tangents. The candidate tests take whole pick hits and return 1 or 0, while the snap
 * functions for single elements take a kind and its data and return the output pointer or null.
 * Circle and arc work is mostly done in a local frame with the centre at the origin and the plane
 * at z 0, then mapped back to the world. Normals and tangents start from the last point in the
 * shared point state, and the cursor chooses among the results.
 */
#include "input/snap/snap_points.h"

#include <cmath>

#include "core/app/hooks.h"
#include "core/msg/msg.h"
#include "geom/curves/intersect.h"
#include "geom/curves/point_on.h"
#include "geom/curves/spline.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/lines.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "input/point_state.h"
#include "input/select/nearest.h"
#include "input/snap/osnap_surface.h"
#include "render/views/view_coords.h"
#include "scene/objops/objops.h"

namespace {

constexpr int kSnapNoPoint = 13111, kSnapNeedsPoint = 13148, kSnapGeneral = 13149, kSnapEmptySegment = 13150,
              kSnapNoRadius = 13151, kSnapOffPlane = 13156, kSnapNoTangent = 13157;
constexpr double kHeightTolerance = 1e-7;

// Returns 0 so that a candidate test can report and fail in one statement; osnap_find and
// osnap_search_current mute messages around their calls.
int snap_fail_shown(int id) {
  msg_show(id, nullptr, 0);
  return 0;
}

// The quiet counterpart for point functions: the code goes into geo_error and nothing is shown.
D_POINT* snap_fail(int id) {
  geo_error = id;
  return nullptr;
}

// The candidate nearest the cursor in the view plane (the first without one).
const D_POINT* nearest_candidate(const D_POINT* cursor, const D_POINT* points, int n) {
  if (n <= 0) return nullptr;
  return cursor ? &points[pts_nearest_index(cursor, points, n)] : &points[0];
}

// Circles and arcs of the snaps: a circle is an arc over the full turn.
bool circle_kind(int kind) { return kind == OT_CIRCLE || kind == OT_ARC; }

// For a circle only the base part is filled and the arc's own fields stay zero, so callers pass an
// is_arc flag along with the result to tell the two apart.
ARC_DATA as_arc(int kind, const void* element) {
  ARC_DATA a{};
  if (kind == OT_ARC) return *static_cast<const ARC_DATA*>(element);
  static_cast<CIRCLE_DATA&>(a) = *static_cast<const CIRCLE_DATA*>(element);
  return a;
}

// Keeps the local points that lie on the arc's sweep.
void keep_on_arc(const ARC_DATA& local, D_POINT* points, int* count) {
  // Compacts the array in place; kept never runs ahead of i, so no point is overwritten before it
  // has been tested.
  int kept = 0;
  for (int i = 0; i < *count; ++i)
    if (arc2_point_in_range(&points[i], &local)) points[kept++] = points[i];
  *count = kept;
}

// The end points of the curve under the pick (Line, Arc, Path, Spline,
// PolyLine), in world coordinates; false for any other curve.
bool curve_ends(ENT_HEADER* object, D_POINT ends[2], int depth) {
  // The depth limit ends the recursion for paths nested more than 32 levels deep, or nested in
  // themselves.
  if (!object || depth > 32) return false;
  switch (object->type) {
    case OT_LINE: {
      const auto* l = ent_data_as<LINE_DATA>(object);
      ends[0] = l->start;
      ends[1] = l->end;
      return true;
    }
    case OT_ARC: {
      const auto* a = ent_data_as<ARC_DATA>(object);
      ends[0] = a->start;
      ends[1] = a->end;
      return true;
    }
    case OT_SPLINE: {
      const auto* s = ent_data_as<SPLINE_DATA>(object);
      if (!s->points || s->point_count <= 0) return false;
      ends[0] = s->points[0];
      ends[1] = s->points[s->point_count - 1];
      return true;
    }
    case OT_PATH: {
      ENT_LIST* members = omod_member_list(object);
      if (!members || !members->first) return false;
      D_POINT first[2], last[2];
      // The start of the first member and the end of the last are the path's ends, which takes the
      // members to run in one direction.
      if (!curve_ends(members->first, first, depth + 1) || !curve_ends(members->last, last, depth + 1)) return false;
      ends[0] = first[0];
      ends[1] = last[1];
      return true;
    }
    case OT_POLYLINE: return elem_polyline_ends(ent_data_as<CONTOUR>(object), ends) != 0;
    default: return false;
  }
}

// The surface frame's centre of a body face (13111, 13148 shown on failure).
int face_centre(const PICK_HIT* pick, const D_POINT* point, D_POINT* out) {
  OSNAP_SURFACE surface{};
  MAT4 body;
  mat4_identity(&body);
  if (!osnap_surface_of || !osnap_surface_of(pick, &surface, &body)) return snap_fail_shown(kSnapNoPoint);
  // The matrices are applied from the inside out: surface frame, then body, then the pick's own
  // matrix. Another order would put the centre elsewhere as soon as one of them rotates.
  MAT4 frame = surface.matrix;
  mat4_premultiply(&frame, &body);
  if (pick->has_matrix) mat4_premultiply(&frame, &pick->matrix);
  D_POINT local{0, 0, 0};
  const int k = surface.kind;
  if (k == 1) {
    // The middle of the vector in the surface's frame: (10, 4, 0) gives (5, 2, 0).
    local = {surface.vector1.x / 2, surface.vector1.y / 2, surface.vector1.z / 2};
  } else if (k == 3 || k == 5 || k == 8) {
    local = {0, 0, 0};
  } else if (k == 2 || k == 4 || k == 6 || k == 7 || k == 9) {
    // These kinds have more than one possible centre along the local z axis, so a point is needed
    // to tell which end is meant.
    if (!point) return snap_fail_shown(kSnapNeedsPoint);
    D_POINT end;
    // If the picked edge has no ends, the test still succeeds with the frame's origin as the
    // centre.
    if (elem_nearest_end(pick->geometry.kind, pick->geometry.data, point, &end)) {
      MAT4 inverse;
      if (!mat4_invert(&frame, &inverse)) return snap_fail_shown(kSnapNoPoint);
      D_POINT e;
      mat4_xform_point(&inverse, &end, &e);
      // An end at height 0 keeps the origin. Otherwise the height comes from the parameters, not
      // from the measured e.z. Kind 9 must match one of two products: with parameters 2, 3 and 5,
      // an end at 6 or 10 gives that height, and an end at 7 leaves the origin.
      if (std::fabs(e.z) > kHeightTolerance) {
        const double* p = surface.params;
        if (k == 2 || k == 6)
          local.z = p[1];
        else if (k == 4 || k == 7)
          local.z = p[2];
        else if (std::fabs(e.z - p[0] * p[1]) <= kHeightTolerance)
          local.z = p[0] * p[1];
        else if (std::fabs(e.z - p[0] * p[2]) <= kHeightTolerance)
          local.z = p[0] * p[2];
      }
    }
  } else {
    return snap_fail_shown(kSnapNoPoint);
  }
  mat4_xform_point(&frame, &local, out);
  return 1;
}

// The centre of a path of four Lines that close a parallelogram: A the first
// line's start, B and C its neighbours, A + ((B - A) + (C - A)) / 2.
bool path_parallelogram_centre(ENT_HEADER* path, D_POINT* out) {
  ENT_LIST* members = omod_member_list(path);
  if (!members) return false;
  const LINE_DATA* sides[4];
  int n = 0;
  for (ENT_HEADER* e = members->first; e;) {
    // Checking n before the store keeps a fifth line from being written past the array.
    if (e->type != OT_LINE || n == 4) return false;
    sides[n++] = ent_data_as<LINE_DATA>(e);
    // Starts as null so that the loop ends if lst_next leaves it unset.
    ENT_HEADER* next = nullptr;
    lst_next(e, &next);
    e = next;
  }
  if (n != 4) return false;
  // Each line must end where the next one starts, and the last must return to the first; four
  // lines drawn in mixed directions are refused.
  for (int i = 0; i < 4; ++i)
    if (vec3_distance(&sides[i]->end, &sides[(i + 1) % 4]->start) > geo_tolerance) return false;
  // Going round the path the corners are a, b, d, c, so b and c are the neighbours of a, and d
  // lies opposite.
  const D_POINT a = sides[0]->start, b = sides[0]->end, c = sides[3]->start, d = sides[1]->end;
  // The opposite corner has to be at b + c - a. With a (0, 0), b (4, 0) and c (1, 2) that is (5,
  // 2), and the centre is (2.5, 1).
  const D_POINT far{b.x + c.x - a.x, b.y + c.y - a.y, b.z + c.z - a.z};
  if (vec3_distance(&far, &d) > geo_tolerance) return false;
  *out = {a.x + ((b.x - a.x) + (c.x - a.x)) / 2, a.y + ((b.y - a.y) + (c.y - a.y)) / 2,
          a.z + ((b.z - a.z) + (c.z - a.z)) / 2};
  return true;
}

}  // namespace

// ---- candidate tests ----

int snap_centre_point(std::int32_t mode, const PICK_HIT* pick, int flag, const D_POINT* point, D_POINT* out) {
  // A nonzero answer from the hook is final; 0, or no hook, falls through to the built-in tests.
  if (auto centre = hook_get<OsnapHookCentreFn>(HOOK_OSNAP_CENTRE))
    if (const int r = centre(mode, pick, flag, point, out)) return r;
  const ENT_HEADER* drawn = pick->drawn ? pick->drawn : pick->top;
  // Bodies are handled before geometry_valid is checked, because their centre comes from the
  // surface record and not from the picked edge alone.
  if ((drawn && drawn->type == OT_BREP) || (pick->top && pick->top->type == OT_BREP))
    return face_centre(pick, point, out);
  if (!pick->geometry_valid) return snap_fail_shown(kSnapNoPoint);
  if (pick->geometry.kind != OT_LINE) {
    if (elem_circle_centre(pick->geometry.kind, pick->geometry.data, out)) return 1;
    return snap_fail_shown(geo_error);
  }
  // A line of a path: the centre of the parallelogram its path outlines.
  const ENT_HEADER* line = pick->drawn ? pick->drawn : pick->top;
  if (!line || !line->owner || line->owner->type != OT_PATH || !path_parallelogram_centre(line->owner, out))
    return snap_fail_shown(kSnapNoPoint);
  // The path's lines were read from the stored object, so the pick's matrix still has to be
  // applied; the circle centre above came from the hit's geometry, which is in world coordinates
  // already.
  if (pick->has_matrix) mat4_xform_point(&pick->matrix, out, out);
  return 1;
}

int snap_end_point(std::int32_t mode, const PICK_HIT* pick, int, const D_POINT* point, D_POINT* out) {
  // This mode reads the hit's own geometry, so no matrix is applied; the other end modes read the
  // stored object below and must apply it.
  if (mode == OSNAP_MESH_END) {
    const int kind = pick->geometry.kind;
    if (pick->geometry_valid && (kind == OT_LINE || kind == OT_ARC) &&
        elem_nearest_end(kind, pick->geometry.data, point, out))
      return 1;
    // A spline part: the node of its point list nearest the pick point.
    if (pick->geometry_valid && kind == OT_SPLINE) {
      const auto* s = reinterpret_cast<const SPLINE_DATA*>(pick->geometry.data);
      if (s->points && s->point_count > 0) {
        *out = *nearest_candidate(point, s->points, s->point_count);
        return 1;
      }
    }
    return snap_fail_shown(kSnapNoPoint);
  }
  D_POINT ends[2];
  ENT_HEADER* curve = pick->drawn ? pick->drawn : pick->top;
  if (!curve_ends(curve, ends, 0)) return snap_fail_shown(kSnapNoPoint);
  // Both ends are moved before the comparison, since the nearer one has to be judged where the
  // curve is seen.
  if (pick->has_matrix)
    for (D_POINT& e : ends) mat4_xform_point(&pick->matrix, &e, &e);
  *out = *nearest_candidate(point, ends, 2);
  return 1;
}

// Fails without a message, unlike the centre and end tests. The kind check relies on the numbers
// from OT_LINE to OT_ARC forming one range.
int snap_test_intersection(std::int32_t, const PICK_HIT* pair, int count, const D_POINT* point, D_POINT* out) {
  if (count < 2) return 0;
  for (int i = 0; i < 2; ++i)
    if (!pair[i].geometry_valid || pair[i].geometry.kind < OT_LINE || pair[i].geometry.kind > OT_ARC) return 0;
  return elem_pair_intersection_near(pair, point, out) ? 1 : 0;
}

void snap_type_sets_from_row(OMOD_TYPESET* a, OMOD_TYPESET* b, int operation) {
  *a = {};
  *b = {};
  for (int t = 0; t < omod_table.type_count; ++t) {
    // Bit 1 puts the type into b and bit 2 into a, so a cell of 3 puts it into both.
    const auto cell = static_cast<std::uint32_t>(omod_method(t, operation));
    if (cell & 1u) typeset_add(b, t);
    if (cell & 2u) typeset_add(a, t);
  }
}

// Returns the object itself when there is nothing to transform, or a new part or copy with
// temporary set to 1. The caller hands both values to snap_world_release; null means failure and
// leaves nothing to release.
ENT_HEADER* snap_world_part(ENT_HEADER* object, const PICK_HIT* pick, int* temporary) {
  *temporary = 0;
  if (!object) return nullptr;
  const int kind = pick ? pick->geometry.kind : 0;
  if (object->type == OT_BREP && pick && pick->geometry_valid && kind >= OT_POINT && kind <= OT_ARC) {
    // The hit's geometry is in world coordinates already.
    ENT_HEADER* part = ent_alloc_typed(kind, pick->geometry.data);
    if (!part) return nullptr;
    *temporary = 1;
    return part;
  }
  if (!pick || !pick->has_matrix) return object;
  auto module_copy = hook_get<OsnapHookCopyFn>(HOOK_OSNAP_COPY);
  // The hook's copy is preferred; obj_copy_tree is used when there is no hook or it returns null.
  ENT_HEADER* copy = module_copy ? module_copy(object) : nullptr;
  if (!copy && (!obj_copy_tree(object, &copy, 0, nullptr) || !copy)) return nullptr;
  // The matrix is applied to the copy, so the scene's object keeps its place; a copy that can't be
  // transformed is destroyed here.
  if (!obj_transform_tree(copy, &pick->matrix)) {
    obj_destroy(copy, nullptr);
    return nullptr;
  }
  *temporary = 1;
  return copy;
}

// With temporary 0 the object belongs to the scene and is left alone.
void snap_world_release(ENT_HEADER* object, int temporary) {
  if (temporary && object) obj_destroy(object, nullptr);
}

// ---- point snaps ----

int circle_radial_point(int check, const ARC_DATA* circle, int is_arc, const D_POINT* p, D_POINT* out) {
  ARC_DATA local;
  MAT4 to_local, to_world;
  arc_to_local(circle, is_arc, &local, &to_local, &to_world);
  D_POINT q;
  mat4_xform_point(&to_local, p, &q);
  const double len = std::hypot(q.x, q.y);
  // A point on the circle's axis has no radial direction, so it gets -1, distinct from the 0 for a
  // point off the arc's sweep.
  if (len < geo_tolerance) return -1;
  // Scales the direction to the radius and drops the height: (3, 4) on radius 10 becomes (6, 8).
  D_POINT r{q.x / len * circle->radius, q.y / len * circle->radius, 0};
  if (check && is_arc && !arc2_point_in_range(&r, &local)) return 0;
  mat4_xform_point(&to_world, &r, out);
  return 1;
}

int line_foot_of_point(const LINE_DATA* segment, const D_POINT* p, D_POINT* out) {
  geo_error = kSnapGeneral;
  D_POINT dir;
  vec3_sub(&segment->end, &segment->start, &dir);
  if (!vec3_normalize(&dir)) {
    geo_error = kSnapEmptySegment;
    return 0;
  }
  D_POINT d;
  vec3_sub(p, &segment->start, &d);
  // t is not limited to the segment, so the foot may lie beyond its ends: from (0, 0) to (4, 0),
  // the point (6, 3) gives (6, 0).
  const double t = vec3_dot(&d, &dir);
  *out = {segment->start.x + dir.x * t, segment->start.y + dir.y * t, segment->start.z + dir.z * t};
  return 1;
}

int circle_normal_points(const ARC_DATA* circle, int is_arc, const D_POINT* p, const D_POINT* cursor, D_POINT out[2],
                         int* count, int* nearer_second) {
  *count = 0;
  *nearer_second = 0;
  ARC_DATA local;
  MAT4 to_local, to_world;
  arc_to_local(circle, is_arc, &local, &to_local, &to_world);
  D_POINT q;
  mat4_xform_point(&to_local, p, &q);
  const double len = std::hypot(q.x, q.y);
  // From the centre every direction is normal to the circle, so the cursor has to choose, and
  // there is just one result.
  if (len < geo_tolerance) {
    if (!cursor) {
      geo_error = kSnapNeedsPoint;
      return 0;
    }
    if (!elem_arc_nearest_point(circle, is_arc, cursor, &out[0])) return 0;
    *count = 1;
    return 1;
  }
  // Coefficients of the line a*x + b*y = 0 through the centre and q: for q (3, 4) they are -0.8
  // and 0.6. It meets the circle on the near and the far side.
  const double a = -q.y / len, b = q.x / len;
  D_POINT local_points[2];
  int n = geo2d_line_circle_intersect(a, b, 0, 0, 0, circle->radius, local_points);
  if (is_arc) keep_on_arc(local, local_points, &n);
  for (int i = 0; i < n; ++i) mat4_xform_point(&to_world, &local_points[i], &out[i]);
  *count = n;
  // Compares real distances to p, not distances in the view, and only when both points are still
  // there after the arc filter.
  if (n == 2) *nearer_second = vec3_distance(&out[1], p) < vec3_distance(&out[0], p) ? 1 : 0;
  return 1;
}

int snap_normal_points(int kind, const void* element, const D_POINT* p, const D_POINT* cursor, D_POINT out[2],
                       int* count, int* nearer_second) {
  if (kind == OT_LINE) {
    *count = 0;
    *nearer_second = 0;
    if (!line_foot_of_point(static_cast<const LINE_DATA*>(element), p, &out[0])) return 0;
    *count = 1;
    return 1;
  }
  if (circle_kind(kind)) {
    const ARC_DATA arc = as_arc(kind, element);
    return circle_normal_points(&arc, kind == OT_ARC, p, cursor, out, count, nearer_second);
  }
  geo_error = kSnapNoPoint;
  return 0;
}

int circle_quadrant_points(const CIRCLE_DATA* circle, D_POINT out[4]) {
  geo_error = kSnapGeneral;
  if (circle->radius < geo_tolerance) {
    geo_error = kSnapNoRadius;
    return 0;
  }
  ARC_DATA local;
  MAT4 to_local, to_world;
  // The flag 0 treats an arc as its full circle, so four points come back; snap_quadrant removes
  // those off the arc.
  arc_to_local(circle, 0, &local, &to_local, &to_world);
  const double r = circle->radius;
  const D_POINT q[4] = {{r, 0, 0}, {0, r, 0}, {-r, 0, 0}, {0, -r, 0}};
  for (int i = 0; i < 4; ++i) mat4_xform_point(&to_world, &q[i], &out[i]);
  return 1;
}

int circle_tangent_points(const ARC_DATA* circle, int is_arc, const D_POINT* p, int* count, D_POINT out[2]) {
  *count = 0;
  ARC_DATA local;
  MAT4 to_local, to_world;
  arc_to_local(circle, is_arc, &local, &to_local, &to_world);
  D_POINT q;
  mat4_xform_point(&to_local, p, &q);
  // A tangent needs p in the circle's own plane; a point above or below it is refused.
  if (std::fabs(q.z) >= geo_tolerance) {
    geo_error = kSnapOffPlane;
    return 0;
  }
  // The circle with the line from centre to p as its diameter crosses the given circle at the
  // tangent points. For q (10, 0) and radius 6 it has centre (5, 0) and radius 5, and they meet at
  // (3.6, 4.8) and (3.6, -4.8). A point inside the circle gives no crossing.
  const double cx = q.x / 2, cy = q.y / 2;
  D_POINT local_points[2];
  int n = geo2d_circle_circle_intersect(0, 0, circle->radius, cx, cy, std::hypot(cx, cy), local_points);
  if (n > 0 && is_arc) keep_on_arc(local, local_points, &n);
  if (n <= 0) {
    geo_error = kSnapNoTangent;
    return 0;
  }
  for (int i = 0; i < n; ++i) mat4_xform_point(&to_world, &local_points[i], &out[i]);
  *count = n;
  return 1;
}

D_POINT* snap_middle(int kind, const void* element, const D_POINT*, D_POINT* out) {
  if (kind == OT_POINT) {
    *out = *static_cast<const D_POINT*>(element);
    return out;
  }
  if (kind == OT_LINE) {
    const auto* l = static_cast<const LINE_DATA*>(element);
    if (vec3_distance(&l->start, &l->end) < geo_tolerance) return snap_fail(kSnapEmptySegment);
    vec3_lerp(&l->start, &l->end, 0.5, out);
    return out;
  }
  if (circle_kind(kind)) {
    const ARC_DATA arc = as_arc(kind, element);
    ARC_DATA local;
    MAT4 to_local, to_world;
    arc_to_local(&arc, kind == OT_ARC, &local, &to_local, &to_world);
    // Half the sweep past the start angle: a start of 0 and a sweep of a quarter turn give 45
    // degrees.
    const double a = local.start_angle + local.sweep / 2;
    const D_POINT q{arc.radius * std::cos(a), arc.radius * std::sin(a), 0};
    mat4_xform_point(&to_world, &q, out);
    return out;
  }
  return snap_fail(kSnapNoPoint);
}

D_POINT* snap_normal(int kind, const void* element, const D_POINT* cursor, D_POINT* out) {
  if (kind == OT_POINT) {
    *out = *static_cast<const D_POINT*>(element);
    return out;
  }
  D_POINT points[2];
  int n = 0, second = 0;
  if (!snap_normal_points(kind, element, &inp_point_state.last_point, cursor, points, &n, &second)) return nullptr;
  // On an arc the call can succeed with no points, when both crossings lie off its sweep.
  if (n <= 0) return snap_fail(kSnapNoPoint);
  *out = cursor ? *nearest_candidate(cursor, points, n) : points[n == 2 && second ? 1 : 0];
  return out;
}

D_POINT* snap_tangent(int kind, const void* element, const D_POINT* cursor, D_POINT* out) {
  if (!circle_kind(kind)) return snap_fail(kSnapNoPoint);
  const ARC_DATA arc = as_arc(kind, element);
  D_POINT points[2];
  int n = 0;
  if (!circle_tangent_points(&arc, kind == OT_ARC, &inp_point_state.last_point, &n, points)) return nullptr;
  *out = *nearest_candidate(cursor, points, n);
  return out;
}

D_POINT* snap_quadrant(int kind, const void* element, const D_POINT* cursor, D_POINT* out) {
  if (!circle_kind(kind)) return snap_fail(kSnapNoPoint);
  const ARC_DATA arc = as_arc(kind, element);
  D_POINT points[4];
  if (!circle_quadrant_points(&arc, points)) return nullptr;
  int n = 4;
  // Filters in place, so an arc keeps only the quadrants on its sweep: one from 10 to 100 degrees
  // keeps just the one at 90, and a short arc may keep none.
  if (kind == OT_ARC) {
    int kept = 0;
    for (int i = 0; i < 4; ++i)
      if (arc_point_on(0, &points[i], &arc, 1)) points[kept++] = points[i];
    n = kept;
  }
  if (n == 0) return snap_fail(kSnapNoPoint);
  *out = *nearest_candidate(cursor, points, n);
  return out;
}

D_POINT* snap_nearest(int kind, const void* element, const D_POINT* cursor, D_POINT* out) {
  // There is no list of candidates to take a first one from, so a missing cursor fails, with the
  // same code as kSnapNeedsPoint.
  if (!cursor) return snap_fail(13148);
  return elem_nearest_point(kind, element, cursor, out) ? out : nullptr;
}
