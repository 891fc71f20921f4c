#include "scene/drafting/outline.h"

#include <cmath>
#include <utility>
#include <vector>

#include "geom/curves/contour_path.h"
#include "geom/curves/contour_prim.h"
#include "geom/curves/spline.h"
#include "geom/curves/spline_restructure.h"
#include "geom/kernel/arc_frame.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/curve_ends.h"
#include "geom/model/curve_plane.h"
#include "geom/model/o_model.h"
#include "core/msg/msg.h"

namespace outline_impl {

constexpr double kPi = 3.14159265358979323846;

// Model space (through the walk's transform) into the builder's plane.
struct Mapping {
  const MAT4* transform;
  const MAT4* frame;
  D_POINT operator()(const D_POINT& p) const {
    D_POINT a = p, b;
    if (transform) mat4_xform_point(transform, &a, &b), a = b;
    if (frame) mat4_xform_point(frame, &a, &b), a = b;
    return {a.x, a.y, 0};
  }
};

// The primitive's points (a contour's plane points placed first) mapped.
void map_prim(CNT_PRIM* p, const MAT4* placement, const Mapping& map) {
  auto move = [&](D_POINT& q) {
    D_POINT r = q;
    if (placement) mat4_xform_point(placement, &q, &r);
    q = map(r);
  };
  switch (p->kind) {
    case CNTP_POINT: move(p->g.point); break;
    case CNTP_LINE:
      move(p->g.line.start);
      move(p->g.line.end);
      break;
    case CNTP_ARC:
      for (D_POINT& q : p->g.arc) move(q);
      break;
    case CNTP_SPLINE:
      for (std::int32_t i = 0; i < p->g.spline.pieces.count; ++i) {
        auto* piece = static_cast<BEZIER_PIECE*>(barr_at(&p->g.spline.pieces, i));
        for (int k = 0; k <= piece->degree; ++k) {
          D_POINT q = {piece->points[k].x, piece->points[k].y, piece->points[k].z};
          move(q);
          piece->points[k].x = q.x, piece->points[k].y = q.y, piece->points[k].z = 0;
        }
      }
      break;
    default: break;
  }
}

int add(CNT_BUILDER* b, CNT_PRIM* p) { return cntb_add_primitive(b, p, geo_tolerance, 0); }

int add_arc_points(CNT_BUILDER* b, const ARC_EVAL& eval, double t0, double t1, const Mapping& map) {
  CNT_PRIM p{};
  p.kind = CNTP_ARC;
  D_POINT q[3];
  arc_point_at(&eval, t0, &q[0]);
  arc_point_at(&eval, (t0 + t1) / 2, &q[1]);
  arc_point_at(&eval, t1, &q[2]);
  for (int k = 0; k < 3; ++k) p.g.arc[k] = map(q[k]);
  return add(b, &p);
}

int add_spline(CNT_BUILDER* b, const SPLINE_DATA* data, const Mapping& map, bool backwards) {
  SPLINE s{};
  BARR pieces{};
  int ok = spline_from_object_data(data, &s);
  if (ok && !(s.flags & SPL_RATIONAL)) {
    // The solved control points of the fit form read as the control-point form.
    ok = spline_rebuild(&s, 1);
    s.flags |= SPL_RATIONAL;
  }
  ok = ok && spline_to_bezier_list(&s, &pieces);
  spline_free(&s);
  if (!ok) {
    barr_free(&pieces);
    return 0;
  }
  CNT_PRIM p{};
  p.kind = CNTP_SPLINE;
  p.g.spline.degree = pieces.count ? static_cast<BEZIER_PIECE*>(barr_at(&pieces, 0))->degree : 0;
  p.g.spline.pieces = pieces;
  map_prim(&p, nullptr, map);
  ok = (!backwards || cntprim_reverse(&p)) && add(b, &p);
  cntprim_free(&p);
  return ok;
}

int add_contour(CNT_BUILDER* b, const CONTOUR* c, const Mapping& map) {
  for (std::int32_t i = 0; c->points && i < c->contour_count; ++i) {
    CNT_PRIM p{};
    std::int32_t cursor = 0;
    while (cursor >= 0) {
      if (!cnt_next_element_args(c, &p, i, &cursor)) {
        cntprim_free(&p);
        return 0;
      }
      map_prim(&p, &c->placement, map);
      if (p.kind != CNTP_POINT && !add(b, &p)) {
        cntprim_free(&p);
        return 0;
      }
    }
    cntprim_free(&p);
  }
  return 1;
}

int visit(ENT_HEADER* object, OMOD_WALK* walk) {
  auto* b = reinterpret_cast<CNT_BUILDER*>(walk->user[0]);
  const Mapping map{walk->transform, reinterpret_cast<const MAT4*>(walk->user[1])};
  // A member walked from its end (a reversed curve, or inside a reversed
  // path) must join the chain from that end too.
  const bool backwards = (walk->flag_word & ENT2_REVERSED_PATH) != 0;
  switch (object->type) {
    case OT_LINE: {
      const auto* d = ent_data_as<LINE_DATA>(object);
      CNT_PRIM p{};
      p.kind = CNTP_LINE;
      p.g.line = {map(d->start), map(d->end)};
      if (backwards) std::swap(p.g.line.start, p.g.line.end);
      return add(b, &p) ? 1 : 0;
    }
    case OT_CIRCLE:
    case OT_ARC: {
      ARC_EVAL eval;
      const bool arc = object->type == OT_ARC;
      if (arc_local_matrix(&eval, ent_data_as<CIRCLE_DATA>(object), arc ? 1 : 0, 1) < 0) return 0;
      const double t0 = backwards ? 1 : 0, t1 = 1 - t0, half = 0.5;
      if (arc) return add_arc_points(b, eval, t0, t1, map) ? 1 : 0;
      return add_arc_points(b, eval, t0, half, map) && add_arc_points(b, eval, half, t1, map) ? 1 : 0;
    }
    case OT_SPLINE: return add_spline(b, ent_data_as<SPLINE_DATA>(object), map, backwards) ? 1 : 0;
    case OT_POLYLINE: return add_contour(b, ent_data_as<CONTOUR>(object), map) ? 1 : 0;
    default: return 1;
  }
}

}  // namespace outline_impl

int obj_outline_collect(CNT_BUILDER* builder, ENT_HEADER* object, const MAT4* frame) {
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.user[0] = reinterpret_cast<std::intptr_t>(builder);
  walk.user[1] = reinterpret_cast<std::intptr_t>(frame);
  walk.element = &outline_impl::visit;
  return omod_walk_object(object, &walk) == 0 ? 0 : 1;
}

namespace outline_impl {

constexpr int kNoPlaneMessage = 12552;

bool is_chain_curve(int type) {
  return type == OT_LINE || type == OT_ARC || type == OT_CIRCLE || type == OT_SPLINE || type == OT_PATH ||
         type == OT_POLYLINE;
}

// The frame of a straight curve other than a Line: x along it from its
// first point, z across it, picked as a Line's own frame picks it.
MAT4 frame_along(const double line[6]) {
  const D_POINT o{line[0], line[1], line[2]}, x{line[3], line[4], line[5]};
  const double ax = std::fabs(x.x), ay = std::fabs(x.y), az = std::fabs(x.z);
  const D_POINT w = az <= ax && az <= ay ? D_POINT{0, 0, 1} : (ay <= ax ? D_POINT{0, 1, 0} : D_POINT{1, 0, 0});
  D_POINT y, z;
  vec3_cross(&w, &x, &y);
  vec3_normalize(&y);
  vec3_cross(&x, &y, &z);
  return MAT4{{x.x, y.x, z.x, o.x, x.y, y.y, z.y, o.y, x.z, y.z, z.z, o.z, 0, 0, 0, 1}};
}

// The frame (plane to model space) of the chain's first curve: a contour's
// own placement; else origin at the curve's start and z along its plane's
// normal; a straight curve its object's frame. 0 after message 12552.
int chain_frame(ENT_HEADER* object, MAT4* frame) {
  if (object->type == OT_POLYLINE) {
    *frame = ent_data_as<CONTOUR>(object)->placement;
    return 1;
  }
  double plane[4], line[6];
  const int kind = obj_plane_get(object, plane, line);
  if (kind == 1) {
    D_POINT start{0, 0, 0};
    geo_curve_end_point(object, &start, 0);
    // Onto the plane, whatever the start point gave: the outline drops the
    // distance from it.
    const D_POINT n{plane[0], plane[1], plane[2]};
    const double off = vec3_dot(&n, &start) + plane[3];
    start = {start.x - off * n.x, start.y - off * n.y, start.z - off * n.z};
    const D_POINT shift{-start.x, -start.y, -start.z};
    MAT4 to_plane;
    mat4_identity(&to_plane);
    mat4_translate(&to_plane, &shift);
    if (mat4_align_z_to_dir(&to_plane, &n, 1) && mat4_invert(&to_plane, frame)) return 1;
  } else if (kind == 2) {
    if (object->type == OT_LINE ? omod_object_frame(object, frame, nullptr) : (*frame = frame_along(line), 1)) return 1;
  }
  msg_show(kNoPlaneMessage, nullptr, 0);
  return 0;
}

// Whether the builder's open contour ends where it starts.
bool loop_meets(const CNT_BUILDER* b) {
  const std::int32_t first = b->current_start, last = b->points.count - 1;
  if (last - first < 2) return false;
  const auto* p = static_cast<const CNT_PT*>(barr_at(&b->points, first));
  const auto* q = static_cast<const CNT_PT*>(barr_at(&b->points, last));
  const D_POINT a{p->x, p->y, 0}, c{q->x, q->y, 0};
  return pt2_equal_tol(&a, &c, geo_tolerance) != 0;
}

// The curves of the list from the object on (link slot) as one contour in
// the first curve's plane. A closed first curve makes a region: each curve
// whose outline comes back to its start closes a contour (the outer one
// first, then the holes). An open one makes one open contour of the chain.
int prepare_chain(ENT_HEADER* object, CONTOUR* target, int slot) {
  std::uint16_t kind = 0;
  if (!geo_curve_endpoints(object, &kind)) return 0;
  const bool closed = (kind & CURVE_CLOSED) != 0;
  MAT4 frame, to_plane;
  if (!chain_frame(object, &frame) || !mat4_invert(&frame, &to_plane)) return 0;
  CNT_BUILDER b;
  cntb_init(&b, closed ? CNT_REGION : 0, &frame, closed ? 1 : 0);
  int ok = 1;
  for (ENT_HEADER* e = object; ok && e; e = e->links[slot].next) {
    ok = is_chain_curve(e->type) && obj_outline_collect(&b, e, &to_plane);
    if (ok && closed && loop_meets(&b)) ok = cntb_close(&b, 0, geo_tolerance, 0);
  }
  // A closed chain's last contour is closed by a line when its ends miss.
  if (ok && closed && b.points.count > b.current_start) ok = cntb_close(&b, 1, geo_tolerance, 0);
  return cntb_take(&b, target, ok) != nullptr ? 1 : 0;
}

}  // namespace outline_impl

int contour_entity_prepare(const CONTOUR_ITEM* item, CONTOUR* target, int slot) {
  ENT_HEADER* object = item ? item->object : nullptr;
  if (!object || !target || slot < 0 || slot > 2) return 0;
  if (object->type != OT_POLYLINE || (!(ent_data_as<CONTOUR>(object)->flags & CNT_REGION) && item->mode != 1))
    return outline_impl::is_chain_curve(object->type) ? outline_impl::prepare_chain(object, target, slot) : 0;
  const auto* source = ent_data_as<CONTOUR>(object);
  if (!cnt_copy(source, target)) return 0;
  if ((target->flags & CNT_CLOSED) && !(target->flags & CNT_REGION)) {
    target->flags |= CNT_REGION;
    BARR chain{};
    const int listed = path_collect_segments(target, 0, &chain, 0);
    double area2 = 0;
    const bool clockwise = listed && cnt_chain_area2(&chain, &area2) && area2 < 0;
    barr_free(&chain);
    if (clockwise && !cnt_reverse_contour(target, 0)) {
      cnt_free_points(target);
      return 0;
    }
  }
  if (object->flags2 & 0x20) {
    for (std::int32_t i = 0; i < target->point_count; ++i) target->points[i].y = -target->points[i].y;
    // The placement turned about its own X axis: placement · R.
    MAT4 turned;
    mat4_identity(&turned);
    mat4_rotate_axis(&turned, -1, outline_impl::kPi);
    mat4_premultiply(&turned, &target->placement);
    target->placement = turned;
  }
  return 1;
}
