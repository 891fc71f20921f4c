/*
 * Finds the ends and end directions of curves and uses them to check that a Path's members join
 * up, marking smooth joints and closure in flags2. cntr_collect_from_tree clears the shared joint
 * state, feeds the members in order to path_joint_visit, then compares the last end with the first
 * start. path_check_contour runs that first and goes on to the plane and crossing tests. The
 * crossing tests sample curves into point chains and answer 0 for failure, 1 for no crossing and 2
 * for a crossing, so a 0 must not be read as "no crossing".
 */
#include "geom/model/path_joints.h"

#include <string>
#include <utility>

#include "core/containers/barr.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/curves/chain_cross.h"
#include "geom/curves/contour.h"
#include "geom/curves/seg2d.h"
#include "geom/curves/spline.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/lines.h"
#include "geom/model/curve_collect.h"
#include "geom/model/curve_ends.h"
#include "geom/model/curve_plane.h"
#include "platform/text/numfmt.h"

// Holds the member visited last and the first one between calls of path_joint_visit. Since there
// is one copy for the process, two checks cannot be interleaved.
static PATH_JOINT_STATE path_joint_state;

namespace {

constexpr int pj_kTextJointOpen = 5862;

// The unit tangent of an arc or circle at a point on it, along the sweep.
D_POINT pj_arc_tangent(const CIRCLE_DATA* c, const D_POINT& p, double sweep) {
  // Normal cross radius points the way a positive sweep runs: with normal (0,0,1), centre (0,0,0)
  // and p (1,0,0) it gives (0,1,0). A negative sweep turns that round.
  D_POINT n = c->normal, r, t;
  vec3_normalize(&n);
  vec3_sub(&p, &c->centre, &r);
  vec3_cross(&n, &r, &t);
  vec3_normalize(&t);
  if (sweep < 0) vec3_negate(&t, &t);
  return t;
}

// The point on the x axis of the circle's own frame, at distance radius, taken back to world
// coordinates.
D_POINT pj_circle_start(const CIRCLE_DATA* c) {
  MAT4 to_local, to_world;
  mat4_from_frame_record(c, &to_local, &to_world);
  const D_POINT local{c->radius, 0, 0};
  D_POINT p;
  mat4_xform_point(&to_world, &local, &p);
  return p;
}

// Ends and directions of a member in path order: a reversed member's own end
// first, its directions turned round.
int pj_ends_in_path_order(const ENT_HEADER* member, D_POINT dirs[2], D_POINT points[2]) {
  if (!path_elem_ends(member->type, ent_data(member), dirs, points)) return 0;
  // Both the order and the signs must change. A line from (0,0,0) to (1,0,0) walked in reverse
  // starts at (1,0,0), ends at (0,0,0) and has direction (-1,0,0) at both ends.
  if (member->flags2 & ENT2_REVERSED_PATH) {
    std::swap(points[0], points[1]);
    std::swap(dirs[0], dirs[1]);
    vec3_negate(&dirs[0], &dirs[0]);
    vec3_negate(&dirs[1], &dirs[1]);
  }
  return 1;
}

void pj_set_bit(ENT_HEADER* e, std::uint16_t bit, bool on) {
  if (on)
    e->flags2 = static_cast<std::uint16_t>(e->flags2 | bit);
  else
    e->flags2 = static_cast<std::uint16_t>(e->flags2 & ~bit);
}

// A PolyLine member's ends and end directions in model space: its first
// point and the start direction of its first piece, its last point and the
// end direction of its last piece. 0 for a region or an empty contour.
int pj_polyline_ends(const CONTOUR* c, D_POINT dirs[2], D_POINT points[2]) {
  D_POINT p[2]{}, d[2]{};
  if (!contour_first_dir(c, 0, &p[0], &d[0]) || !contour_last_dir(c, 0, &p[1], &d[1])) return 0;
  for (int end = 0; end < 2; ++end) {
    mat4_xform_point(&c->placement, &p[end], &points[end]);
    mat4_xform_vector(&c->placement, &d[end], &dirs[end]);
    // The placement may change a vector's length, so the direction is made unit again after the
    // transform; one of no length fails the whole call.
    if (!vec3_normalize(&dirs[end])) return 0;
  }
  return 1;
}

}  // namespace

int path_elem_ends(int kind, const void* geometry, D_POINT dirs[2], D_POINT points[2]) {
  switch (kind) {
    case OT_LINE: {
      const auto* l = static_cast<const LINE_DATA*>(geometry);
      points[0] = l->start;
      points[1] = l->end;
      D_POINT d;
      vec3_sub(&l->end, &l->start, &d);
      vec3_normalize(&d);
      dirs[0] = dirs[1] = d;
      return 1;
    }
    case OT_ARC: {
      const auto* a = static_cast<const ARC_DATA*>(geometry);
      points[0] = a->start;
      points[1] = a->end;
      dirs[0] = pj_arc_tangent(a, a->start, a->sweep);
      dirs[1] = pj_arc_tangent(a, a->end, a->sweep);
      return 1;
    }
    case OT_CIRCLE: {
      const auto* c = static_cast<const CIRCLE_DATA*>(geometry);
      // A circle starts and ends at the same point with the same tangent, so on its own it counts
      // as closed with a smooth joint.
      points[0] = points[1] = pj_circle_start(c);
      dirs[0] = dirs[1] = pj_arc_tangent(c, points[0], 1.0);
      return 1;
    }
    case OT_SPLINE: {
      SPLINE s;
      if (!spline_from_object_data(static_cast<const SPLINE_DATA*>(geometry), &s)) return 0;
      double v[3];
      int ok = 1;
      // The loop index doubles as the curve parameter, 0 for the start and 1 for the end. v first
      // receives the point and is then overwritten with the derivative, so the point has to be
      // copied out in between. A failure ends the loop but still passes through spline_free.
      for (int end = 0; end < 2 && ok; ++end) {
        ok = curve_point_at(&s, end, v, 0);
        points[end] = {v[0], v[1], v[2]};
        ok = ok && curve_point_at(&s, end, v, 1);
        dirs[end] = {v[0], v[1], v[2]};
        vec3_normalize(&dirs[end]);
      }
      spline_free(&s);
      return ok;
    }
    case OT_POLYLINE:
      return pj_polyline_ends(static_cast<const CONTOUR*>(geometry), dirs, points);
    default:
      return 0;
  }
}

void path_elem_point(int kind, int end_flag, D_POINT* out, const void* geometry) {
  *out = D_POINT{0, 0, 0};
  if (kind != OT_LINE && kind != OT_ARC && kind != OT_SPLINE) {
    msg_show(13004, "S_CONTAC", 0);
    return;
  }
  D_POINT dirs[2], points[2];
  if (path_elem_ends(kind, geometry, dirs, points)) *out = points[end_flag ? 1 : 0];
}

void path_joint_mark(const D_POINT* dir, int reversed, PATH_JOINT_STATE* state, ENT_HEADER* current) {
  const bool smooth = vec3_direction_compare(&state->previous_dir, 1, dir, 1) == 1;
  // The bits name a member's own ends, not its path ends. An unreversed previous member meets the
  // joint with its own end (index 1, 0x0080), a reversed one with its own start (index 0, 0x0040).
  // For the current member it is the other way round, hence the plain reversed index below.
  pj_set_bit(state->previous, path_joint_bit(1 - state->previous_reversed), smooth);
  pj_set_bit(current, path_joint_bit(reversed), smooth);
}

int path_joint_visit(ENT_HEADER* member, OMOD_WALK*) {
  PATH_JOINT_STATE& s = path_joint_state;
  D_POINT dirs[2], points[2];
  if (!pj_ends_in_path_order(member, dirs, points)) {
    // An unknown type is reported here; a known type whose ends could not be worked out stops the
    // walk without a message.
    if (member->type != OT_LINE && member->type != OT_ARC && member->type != OT_CIRCLE &&
        member->type != OT_SPLINE && member->type != OT_POLYLINE)
      msg_show(13004, "S_CONTAC", 0);
    return 0;
  }
  const int reversed = (member->flags2 & ENT2_REVERSED_PATH) ? 1 : 0;
  // The first member has no joint yet. Its start and direction are kept so that the closing joint
  // can be judged once the last member is known.
  if (!s.previous) {
    s.first = member;
    s.first_reversed = reversed;
    s.first_start = points[0];
    s.first_dir = dirs[0];
  } else {
    const double t = geo_tolerance;
    if (!vec3_equal_tol(&points[0], &s.previous_end, t)) {
      const std::string text = plat::c_format(txt_load(pj_kTextJointOpen), s.previous_end.x, s.previous_end.y,
                                              s.previous_end.z, points[0].x, points[0].y, points[0].z);
      msg_show(13001, text.c_str(), 0);
      return 0;
    }
    path_joint_mark(&dirs[0], reversed, &s, member);
  }
  // The state moves on only after the joint is marked, because path_joint_mark still needs the
  // previous member's values.
  s.previous = member;
  s.previous_reversed = reversed;
  s.previous_kind = member->type;
  s.previous_end = points[1];
  s.previous_dir = dirs[1];
  ++s.members;
  return 1;
}

int cntr_collect_from_tree(ENT_HEADER* path) {
  // Without this reset the first member would be compared with the end of the path checked before.
  path_joint_state = PATH_JOINT_STATE{};
  PATH_JOINT_STATE& s = path_joint_state;
  // Members in their stored order, each reversed by its own flag alone.
  for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(path)->members.first; m; m = m->links[0].next)
    if (!path_joint_visit(m, nullptr)) return 0;
  // An empty path passes the check and counts as open.
  if (!s.first) {
    pj_set_bit(path, ENT2_PATH_CLOSED, false);
    return 1;
  }
  const bool closed = vec3_equal_tol(&s.previous_end, &s.first_start, geo_tolerance);
  pj_set_bit(path, ENT2_PATH_CLOSED, closed);
  if (closed) {
    // At this point previous is the last member, so the closing joint is marked like any other
    // with the first member as the current one. For a path of a single circle both are the same
    // object, and it gets both joint bits.
    path_joint_mark(&s.first_dir, s.first_reversed, &s, s.first);
  } else {
    // An open path has no joint at its ends.
    pj_set_bit(s.first, path_joint_bit(s.first_reversed), false);
    pj_set_bit(s.previous, path_joint_bit(1 - s.previous_reversed), false);
  }
  return 1;
}

int path_check_contour(ENT_HEADER* path) {
  // The joints come first: a path with a gap is refused before its plane or crossings are looked
  // at.
  if (!cntr_collect_from_tree(path) || !obj_plane_get(path, nullptr, nullptr)) return 0;
  const int crossing = cntr_from_curves(path, nullptr);
  if (crossing == 0) return 0;
  pj_set_bit(path, CURVE_SIMPLE, crossing == 1);
  return 1;
}

int polyline_check_contour(ENT_HEADER* polyline) {
  const std::uint16_t contour_flags = ent_data_as<CONTOUR>(polyline)->flags;
  pj_set_bit(polyline, CURVE_FLAT, true);
  pj_set_bit(polyline, CURVE_CLOSED, (contour_flags & CNT_CLOSED) != 0);
  // A region, or a contour already checked, skips the costly test and keeps this 1, which sets the
  // simple bit below.
  int crossing = 1;
  if (!(contour_flags & (CNT_REGION | CNT_CHECKED))) crossing = cntr_from_curves(polyline, nullptr);
  pj_set_bit(polyline, CURVE_SIMPLE, crossing == 1);
  return crossing != 0 ? 1 : 0;
}

int curve_collect_points(ENT_HEADER* curve, BARR* chain, int* closed) {
  static_assert(sizeof(CURVE_PT) == sizeof(CHAIN_PT), "a collected point is read as a chain point");
  // A chain of fewer than two points has no segment to test and counts as a failure. The caller
  // frees the chain in either case.
  if (!obj_collect_curves(chain, curve, 0) || chain->count < 2) return 0;
  D_POINT a{}, b{};
  chain_point_at(chain, 0, &a);
  chain_point_at(chain, chain->count - 1, &b);
  *closed = vec3_equal_tol(&a, &b, geo_tolerance) ? 1 : 0;
  return 1;
}

int cntr_from_curves(ENT_HEADER* a, ENT_HEADER* b) {
  // Both start zeroed because both are freed at the end, even when b is null or a could not be
  // sampled.
  BARR ca{}, cb{};
  int closed_a = 0, closed_b = 0;
  int r = 0;
  if (curve_collect_points(a, &ca, &closed_a)) {
    if (!b)
      r = chain_self_crosses(&ca, closed_a);
    else if (curve_collect_points(b, &cb, &closed_b))
      r = chains_cross(&ca, &cb);
  }
  barr_free(&ca);
  barr_free(&cb);
  return r;
}

int bool_piece_ends(ENT_HEADER* piece, D_POINT* start, D_POINT* end) {
  D_POINT dirs[2], points[2];
  switch (piece->type) {
    case OT_LINE:
    case OT_ARC:
    case OT_CIRCLE:
      if (!path_elem_ends(piece->type, ent_data(piece), dirs, points)) return 0;
      // Just the points are swapped, as the directions are not handed back here.
      if (piece->flags2 & ENT2_REVERSED_PATH) std::swap(points[0], points[1]);
      break;
    case OT_PATH: {
      const ENT_LIST& m = ent_data_as<PATH_DATA>(piece)->members;
      D_POINT d2[2], p2[2];
      // An end member that is itself a Path gives 0, because path_elem_ends has no case for that
      // type.
      if (!m.first || !pj_ends_in_path_order(m.first, dirs, points) || !pj_ends_in_path_order(m.last, d2, p2)) return 0;
      points[1] = p2[1];
      break;
    }
    default:
      return 0;
  }
  *start = points[0];
  *end = points[1];
  return 1;
}
