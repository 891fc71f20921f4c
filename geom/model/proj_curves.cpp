/*
 * Projects a curve object along a direction onto a plane and builds new objects from the result.
 * proj_object_to_plane walks the source with pj_pre and proj_geo_scan, which find the PROJ_REQUEST
 * through the walk's user slot and append what they make to its results list. Lines and splines
 * keep their kind, as do circles and arcs parallel to the plane; tilted circles and arcs become
 * chains of lines. A single result is handed over as it is, while several are moved into a new
 * Path that must pass path_check_contour. Until then the results list owns the new objects, and a
 * failed walk destroys them.
 */
#include "geom/model/proj_curves.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/containers/barr.h"
#include "core/msg/msg.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_builder.h"
#include "geom/curves/curve_eval.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/plane2.h"
#include "geom/curves/spline.h"
#include "geom/model/curve_collect.h"
#include "geom/model/curve_ends.h"
#include "geom/model/curve_plane.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/path_joints.h"

namespace {

bool pj_project(const PROJ_REQUEST* rq, const D_POINT* p, D_POINT* out) {
  // Anything but a single intersection counts as failure, such as a direction that runs parallel
  // to the plane.
  return line_plane_intersect(&rq->normal, rq->d, p, &rq->direction, out) == 1;
}

bool pj_parallel(const PROJ_REQUEST* rq, const D_POINT& n) {
  D_POINT m;
  vec3_negate(&rq->normal, &m);
  D_POINT u = n;
  vec3_normalize(&u);
  // Either sign will do, since a plane facing the other way is still parallel. n is made unit here
  // but the request's normal is not, so the caller must supply it with unit length.
  return vec3_equal_tol(&u, &rq->normal, geo_angle_tolerance) || vec3_equal_tol(&u, &m, geo_angle_tolerance);
}

int pj_add(PROJ_REQUEST* rq, int type, const void* data) {
  ENT_HEADER* e = ent_alloc_typed(type, data);
  if (!e) return 0;
  lst_append_in_slot(0, &rq->results, e);
  return 1;
}

// The curve as a chain of projected lines.
int pj_approximate(PROJ_REQUEST* rq, ENT_HEADER* object, const MAT4* m) {
  // Points are sampled from the untransformed object, so m is applied to each of them afterwards.
  BARR points{};
  if (!obj_collect_curves(&points, object, 0)) return 0;
  D_POINT prev{};
  bool have = false;
  int ok = 1;
  for (std::int32_t i = 0; i < points.count && ok; ++i) {
    D_POINT p = curve_pt_at(&points, i).p, q;
    if (m) mat4_xform_point(m, &p, &p);
    // A point that does not project is left out, and the next line bridges the gap.
    if (!pj_project(rq, &p, &q)) continue;
    if (have && vec3_distance(&q, &prev) > geo_tolerance) {
      const LINE_DATA l{prev, q};
      ok = pj_add(rq, OT_LINE, &l);
    }
    // prev moves on only when the step was long enough, so tiny steps add up instead of being
    // lost. With a tolerance of 0.01 and points at 0, 0.006 and 0.012, the second is passed over
    // and one line runs from 0 to 0.012.
    if (!have || vec3_distance(&q, &prev) > geo_tolerance) prev = q;
    have = true;
  }
  barr_free(&points);
  return ok;
}

int pj_refuse(int id, const char* text) {
  msg_show(id, text, 0);
  return 0;
}

// The frame of a projected PolyLine: its reference points projected, origin
// q0, x towards q1, the plane of the three. 0 when seen edge-on.
int pj_polyline_frame(PROJ_REQUEST* rq, const MAT4* place, MAT4* frame) {
  const D_POINT ref[3] = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}};
  D_POINT q[3];
  for (int i = 0; i < 3; ++i) {
    D_POINT w;
    mat4_xform_point(place, &ref[i], &w);
    if (!pj_project(rq, &w, &q[i])) return 0;
  }
  D_POINT x, y, z;
  vec3_sub(&q[1], &q[0], &x);
  vec3_sub(&q[2], &q[0], &y);
  vec3_cross(&x, &y, &z);
  // The cross product's length is lx * ly * sin(angle), so the test below bounds the sine of the
  // angle between the projected axes, whatever their lengths.
  const double lx = vec3_length(&x), ly = vec3_length(&y);
  // Seen edge-on the three points fall on one line (or one point).
  if (lx < geo_tolerance || ly < geo_tolerance || vec3_length(&z) < geo_angle_tolerance * lx * ly ||
      !vec3_normalize(&x) || !vec3_normalize(&z))
    return 0;
  // A slanted projection can leave the two projected axes at another angle than 90 degrees. y is
  // therefore rebuilt from z and x, which keeps the frame free of shear and its inverse a plain
  // change of coordinates.
  vec3_cross(&z, &x, &y);
  mat4_identity(frame);
  const D_POINT axes[3] = {x, y, z};
  // The axes fill the first three columns and the origin the fourth; the last row stays as
  // mat4_identity set it.
  for (int r = 0; r < 3; ++r) {
    frame->m[4 * r + 0] = vec3_coord(&axes[0], r);
    frame->m[4 * r + 1] = vec3_coord(&axes[1], r);
    frame->m[4 * r + 2] = vec3_coord(&axes[2], r);
    frame->m[4 * r + 3] = vec3_coord(&q[0], r);
  }
  return 1;
}

// A PolyLine of one contour: its pieces projected into the frame of the
// projected reference points.
int pj_polyline(PROJ_REQUEST* rq, ENT_HEADER* object, const MAT4* m) {
  const auto* c = ent_data_as<CONTOUR>(object);
  MAT4 place = c->placement;
  // The contour's own placement acts first, then the transform of the walk.
  if (m) mat4_premultiply(&place, m);
  MAT4 frame, to_frame;
  if (!pj_polyline_frame(rq, &place, &frame) || !mat4_invert(&frame, &to_frame) || c->contour_count != 1)
    return pj_refuse(12732, nullptr);
  BARR prims{};
  if (!cnt_contour_prims(c, 0, &prims)) return pj_refuse(12732, nullptr);
  // Takes a point from contour coordinates to the world, onto the target plane and into the new
  // frame. Clearing z removes the rounding left over, so the builder gets flat input.
  const auto in_frame = [&](const D_POINT& p2, D_POINT* out) {
    D_POINT w, pr;
    mat4_xform_point(&place, &p2, &w);
    if (!pj_project(rq, &w, &pr)) return false;
    mat4_xform_point(&to_frame, &pr, out);
    out->z = 0;
    return true;
  };
  CNT_BUILDER b;
  cntb_init(&b, 0, &frame, 0);
  int ok = 1, pieces = 0;
  D_POINT first{}, last{};
  for (std::int32_t i = 0; i < prims.count && ok; ++i) {
    const auto* p = static_cast<const CNT_PRIM*>(barr_at(&prims, i));
    if (p->kind == CNTP_LINE) {
      D_POINT a, e;
      if (!in_frame(p->g.line.start, &a) || !in_frame(p->g.line.end, &e)) {
        ok = 0;
        break;
      }
      // A line seen end-on shrinks to a point and is dropped without counting as a piece, so first
      // and last stay on real geometry.
      if (vec3_distance(&a, &e) <= geo_tolerance) continue;
      CNT_PRIM seg{};
      seg.kind = CNTP_LINE;
      seg.g.line = {a, e};
      ok = cntb_add_primitive(&b, &seg, geo_tolerance, 0);
      if (!pieces) first = a;
      last = e;
      ++pieces;
    } else if (p->kind == CNTP_ARC) {
      // Three points place the arc whatever the placement mirrors.
      const CNT_PRIM arc = *p;
      D_POINT plane_z{0, 0, 1};
      // The contour's plane normal as placed in the world decides whether its arcs can stay arcs.
      mat4_xform_vector(&place, &plane_z, &plane_z);
      if (pj_parallel(rq, plane_z)) {
        // Parallel to the target: the arc through its three projected points.
        CNT_PRIM out{};
        out.kind = CNTP_ARC;
        for (int k = 0; k < 3 && ok; ++k)
          if (!in_frame(arc.g.arc[k], &out.g.arc[k])) ok = 0;
        if (!ok) break;
        ok = cntb_add_primitive(&b, &out, geo_tolerance, 0);
        if (!pieces) first = out.g.arc[0];
        last = out.g.arc[2];
        ++pieces;
        continue;
      }
      // Otherwise the chords between its projected points.
      D_POINT centre;
      double radius = 0, start = 0, sweep = 0;
      std::int32_t dir = 0;
      if (!g2_arc_3points(&arc.g.arc[0], &arc.g.arc[1], &arc.g.arc[2], &centre, &radius, &dir, &start, &sweep)) {
        ok = 0;
        break;
      }
      // Points are spaced so that a step along the source arc is at most 0.2. Radius 1 with a
      // quarter turn has length 1.571; 1.571 / 0.2 rounds up to 8, which gives 9 points and 8
      // chords. The minimum of 2 keeps the division by n - 1 below valid.
      const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) * radius / 0.2)) + 1);
      D_POINT prev{};
      for (int j = 0; j < n && ok; ++j) {
        const double t = start + sweep * j / (n - 1);
        const D_POINT at{centre.x + radius * std::cos(t), centre.y + radius * std::sin(t), 0};
        D_POINT pr;
        // The two end points are taken from the arc itself rather than from cosine and sine, so
        // the chords meet the neighbouring pieces without rounding error.
        if (!in_frame(j == 0 ? arc.g.arc[0] : j == n - 1 ? arc.g.arc[2] : at, &pr)) {
          ok = 0;
          break;
        }
        if (j > 0 && vec3_distance(&pr, &prev) > geo_tolerance) {
          CNT_PRIM seg{};
          seg.kind = CNTP_LINE;
          seg.g.line = {prev, pr};
          ok = cntb_add_primitive(&b, &seg, geo_tolerance, 0);
          if (!pieces) first = prev;
          last = pr;
          ++pieces;
        }
        // As in pj_approximate, a step that is too short leaves prev where it was.
        if (j == 0 || vec3_distance(&pr, &prev) > geo_tolerance) prev = pr;
      }
    } else {
      ok = 0;
    }
  }
  cnt_prim_list_free(&prims);
  // The result is closed by where its projected ends fall, not by a flag of the source.
  if (ok && pieces && vec3_distance(&first, &last) <= geo_tolerance) ok = cntb_close(&b, 1, geo_tolerance, 0);
  // When every piece shrank away there is nothing to build, and the projection is refused like a
  // failure.
  ENT_HEADER* made = ok && pieces ? obj_alloc(OT_POLYLINE) : nullptr;
  if (!made || !cntb_take(&b, ent_data_as<CONTOUR>(made), 1)) {
    if (made) obj_destroy(made, nullptr);
    cntb_take(&b, nullptr, 0);  // releases what was built
    return pj_refuse(12732, nullptr);
  }
  // The pieces were built in frame coordinates, so this placement is what puts them back in the
  // world.
  ent_data_as<CONTOUR>(made)->placement = frame;
  lst_append_in_slot(0, &rq->results, made);
  // The object is already on the results list, so when this check fails proj_object_to_plane
  // destroys it along with the rest.
  return polyline_check_contour(made) ? 1 : 0;
}

// A Spline: its control points projected with their weights kept; the new
// one in control-point form, closed and reversed as the source is walked.
int pj_spline(PROJ_REQUEST* rq, ENT_HEADER* object, const MAT4* m, bool reversed) {
  SPLINE s{};
  if (!spline_from_object_data(ent_data_as<SPLINE_DATA>(object), &s)) return 0;
  int ok = 1;
  // A parallel projection is an affine map, so moving the control points and keeping their weights
  // gives exactly the projected curve, with no sampling needed.
  for (int i = 0; i < s.ctrl_count && ok; ++i) {
    D_POINT p, q;
    double w = 1;
    hpoint_to_point(&s.ctrl[i], &p, &w);
    if (m) mat4_xform_point(m, &p, &p);
    ok = pj_project(rq, &p, &q);
    if (ok) hpoint_from_point(&s.ctrl[i], &q, w);
  }
  SPLINE_DATA made{};
  s.flags |= SPL_RATIONAL;
  if (ok) ok = spline_to_object_data(&s, &made);
  const bool closed = (s.flags & SPL_CLOSED) != 0;
  spline_free_cb(&s);
  if (!ok) return 0;
  ENT_HEADER* e = ent_alloc_typed(OT_SPLINE, &made);
  if (!e) {
    // No object took over the converted data, so it has to be released here.
    spline_data_free(&made);
    return 0;
  }
  if (closed) e->flags2 |= CURVE_CLOSED;
  // Unlike lines and arcs, whose ends are swapped, a spline keeps its control point order and
  // carries the direction as a flag.
  if (reversed) e->flags2 |= ENT2_REVERSED_PATH;
  obj_plane_get(e, nullptr, nullptr);
  const int crossing = cntr_from_curves(e, nullptr);
  if (crossing == 0) {
    // The spline is not on the results list yet, so it must be destroyed here.
    obj_destroy(e, nullptr);
    return 0;
  }
  if (crossing == 1) e->flags2 |= CURVE_SIMPLE;
  lst_append_in_slot(0, &rq->results, e);
  return 1;
}

// A PolyLine is projected whole: the walk is not let into its pieces.
int pj_pre(ENT_HEADER* object, OMOD_WALK* walk) {
  if (object->type != OT_POLYLINE) return 1;
  return proj_geo_scan(object, walk) ? 3 : 0;
}

}  // namespace

int proj_geo_scan(ENT_HEADER* object, OMOD_WALK* walk) {
  auto* rq = reinterpret_cast<PROJ_REQUEST*>(walk->user[0]);
  const MAT4* m = walk->transform;
  const bool reversed = (walk->flag_word & ENT2_REVERSED_PATH) != 0;
  switch (object->type) {
    case OT_LINE: {
      LINE_DATA l = *ent_data_as<LINE_DATA>(object);
      if (m) {
        mat4_xform_point(m, &l.start, &l.start);
        mat4_xform_point(m, &l.end, &l.end);
      }
      if (reversed) std::swap(l.start, l.end);
      LINE_DATA p;
      // A line that cannot be projected, or that shrinks to a point, is left out and the walk goes
      // on; it is not an error.
      if (!pj_project(rq, &l.start, &p.start) || !pj_project(rq, &l.end, &p.end)) return 1;
      if (vec3_distance(&p.start, &p.end) <= geo_tolerance) return 1;
      return pj_add(rq, OT_LINE, &p);
    }
    case OT_CIRCLE: {
      CIRCLE_DATA c = *ent_data_as<CIRCLE_DATA>(object);
      if (m && !arc_record_transform(&c, m, 0)) return 0;
      // The test uses the transformed normal, but pj_approximate gets the source object together
      // with m because it applies the transform itself.
      if (!pj_parallel(rq, c.normal)) return pj_approximate(rq, object, m);
      // Between parallel planes the projection is a pure shift, so moving the centre is enough and
      // the radius stays.
      if (!pj_project(rq, &c.centre, &c.centre)) return 1;
      return pj_add(rq, OT_CIRCLE, &c);
    }
    case OT_ARC: {
      ARC_DATA a = *ent_data_as<ARC_DATA>(object);
      if (m && !arc_record_transform(&a, m, 1)) return 0;
      if (reversed) {
        std::swap(a.start, a.end);
        // Swapping the ends alone would describe the rest of the circle; the sweep must change
        // sign with them.
        a.sweep = -a.sweep;
        arc_update_angle(&a);
      }
      if (!pj_parallel(rq, a.normal)) {
        // The chain runs the way the arc is walked.
        const std::int32_t before = rq->results.count;
        if (!pj_approximate(rq, object, m)) return 0;
        if (reversed && rq->results.count > before) {
          // Taking lines from the end and swapping the ends of each turns AB, BC, CD into DC, CB,
          // BA. Results made before this arc stay untouched, and the casts hold because
          // pj_approximate adds nothing but lines.
          ENT_LIST tail{};
          while (rq->results.count > before) {
            ENT_HEADER* e = rq->results.last;
            lst_remove_in_slot(0, &rq->results, e);
            std::swap(ent_data_as<LINE_DATA>(e)->start, ent_data_as<LINE_DATA>(e)->end);
            lst_append_in_slot(0, &tail, e);
          }
          while (ENT_HEADER* e = tail.first) {
            lst_remove_in_slot(0, &tail, e);
            lst_append_in_slot(0, &rq->results, e);
          }
        }
        return 1;
      }
      // The three points shift by the same vector, so normal, radius and sweep remain valid.
      if (!pj_project(rq, &a.start, &a.start) || !pj_project(rq, &a.end, &a.end) ||
          !pj_project(rq, &a.centre, &a.centre))
        return 1;
      return pj_add(rq, OT_ARC, &a);
    }
    case OT_POLYLINE:
      return pj_polyline(rq, object, m);
    case OT_SPLINE:
      return pj_spline(rq, object, m, reversed);
    default:
      msg_show(5242, "proj_geo_scan", 0);
      return 0;
  }
}

int proj_object_to_plane(ENT_HEADER* object, ENT_HEADER** out, PROJ_REQUEST* request) {
  *out = nullptr;
  // The list is started afresh, so the caller must not leave objects on it that are still needed.
  lst_init(&request->results);
  OMOD_WALK w;
  omod_walk_init(&w);
  w.user[0] = reinterpret_cast<std::intptr_t>(request);
  w.pre = &pj_pre;
  w.element = &proj_geo_scan;
  const int r = omod_walk_object(object, &w);
  // 3 comes back when the object itself is a PolyLine, which pj_pre has then projected in full.
  if (r != 1 && r != 3) {
    obj_destroy_list(&request->results);
    return 0;
  }
  // Everything shrank away or missed the plane, so there is no object to give.
  if (request->results.count == 0) return 0;
  if (request->results.count == 1) {
    *out = request->results.first;
    // Emptying the list hands the object to the caller, leaving no second owner.
    lst_init(&request->results);
    return 1;
  }
  ENT_HEADER* path = obj_alloc(OT_PATH);
  if (!path) {
    obj_destroy_list(&request->results);
    return 0;
  }
  auto* pd = ent_data_as<PATH_DATA>(path);
  // The members are already in world coordinates, so the Path must not move them again.
  mat4_identity(&pd->placement);
  // The box starts inside out so that the first extents replace both corners.
  D_POINT box[2] = {{1e300, 1e300, 1e300}, {-1e300, -1e300, -1e300}};
  while (ENT_HEADER* e = request->results.first) {
    // Both lists link through slot 0, so a member has to leave the one before it joins the other.
    lst_remove_in_slot(0, &request->results, e);
    e->owner = path;
    lst_append_in_slot(0, &pd->members, e);
    D_POINT lo, hi;
    if (obj_extents(e, &lo, &hi)) {
      box_extend(&lo, box);
      box_extend(&hi, box);
    }
  }
  pd->box[0] = box[0];
  pd->box[1] = box[1];
  // The pieces must follow one another end to start: a gap between two of them means no result,
  // and the new Path is destroyed.
  if (!path_check_contour(path)) {
    obj_destroy(path, nullptr);
    return 0;
  }
  *out = path;
  return 1;
}
