#include "scene/drafting/outline.h"

#include <algorithm>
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
  double* off = nullptr;  // when given: the largest distance from the plane met
  D_POINT operator()(const D_POINT& p) const {
    D_POINT a = p, b;
    if (transform) mat4_xform_point(transform, &a, &b), a = b;
    if (frame) mat4_xform_point(frame, &a, &b), a = b;
    if (off) *off = std::max(*off, std::fabs(a.z));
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

// The contour's pieces, loop after loop; backwards from the last piece of
// the last loop, each piece reversed.
int add_contour(CNT_BUILDER* b, const CONTOUR* c, const Mapping& map, bool backwards) {
  std::vector<CNT_PRIM> pieces;
  int ok = 1;
  for (std::int32_t i = 0; ok && c->points && i < c->contour_count; ++i) {
    std::int32_t cursor = 0;
    while (ok && cursor >= 0) {
      CNT_PRIM p{};
      ok = cnt_next_element_args(c, &p, i, &cursor);
      if (ok && p.kind != CNTP_POINT) {
        // The walk's transform holds the figure's own placement already.
        map_prim(&p, nullptr, map);
        pieces.push_back(p);
      } else {
        cntprim_free(&p);
      }
    }
  }
  if (backwards) std::reverse(pieces.begin(), pieces.end());
  for (CNT_PRIM& p : pieces) ok = ok && (!backwards || cntprim_reverse(&p)) && add(b, &p);
  for (CNT_PRIM& p : pieces) cntprim_free(&p);
  return ok;
}

int visit(ENT_HEADER* object, OMOD_WALK* walk) {
  auto* b = reinterpret_cast<CNT_BUILDER*>(walk->user[0]);
  const Mapping map{walk->transform, reinterpret_cast<const MAT4*>(walk->user[1]),
                    reinterpret_cast<double*>(walk->user[2])};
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
    case OT_POLYLINE: return add_contour(b, ent_data_as<CONTOUR>(object), map, backwards) ? 1 : 0;
    default: return 1;
  }
}

// obj_outline_collect that also keeps in *off (when given) how far the
// farthest point mapped lies from the plane.
int collect(CNT_BUILDER* builder, ENT_HEADER* object, const MAT4* frame, double* off) {
  OMOD_WALK walk;
  omod_walk_init(&walk);
  walk.user[0] = reinterpret_cast<std::intptr_t>(builder);
  walk.user[1] = reinterpret_cast<std::intptr_t>(frame);
  walk.user[2] = reinterpret_cast<std::intptr_t>(off);
  walk.element = &visit;
  return omod_walk_object(object, &walk) == 0 ? 0 : 1;
}

}  // namespace outline_impl

int obj_outline_collect(CNT_BUILDER* builder, ENT_HEADER* object, const MAT4* frame) {
  return outline_impl::collect(builder, object, frame, nullptr);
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
  return mat4_frame_along(D_POINT{line[0], line[1], line[2]}, D_POINT{line[3], line[4], line[5]});
}

// A frame with its origin at o, x along the direction flattened into the
// plane square to n, z along n. 0 when the direction stands square to it.
int frame_in_plane(const D_POINT& o, const D_POINT& dir, D_POINT n, MAT4* frame) {
  if (!vec3_normalize_tol(&n)) return 0;
  const double along = vec3_dot(&dir, &n);
  D_POINT x{dir.x - along * n.x, dir.y - along * n.y, dir.z - along * n.z}, y;
  if (!vec3_normalize_tol(&x)) return 0;
  vec3_cross(&n, &x, &y);
  *frame = MAT4{{x.x, y.x, n.x, o.x, x.y, y.y, n.y, o.y, x.z, y.z, n.z, o.z, 0, 0, 0, 1}};
  return 1;
}

// The plane of a chain whose first curve is straight (through o along dir),
// from the curves after it: the first of them that has a plane gives its
// normal, else the first end point off the line gives the plane through the
// line and it. 0 when the whole chain lies on the line.
int chain_normal(ENT_HEADER* first, int slot, const D_POINT& o, const D_POINT& dir, D_POINT* n) {
  for (ENT_HEADER* e = first->links[slot].next; e; e = e->links[slot].next) {
    if (e->type == OT_POLYLINE) {
      const MAT4& m = ent_data_as<CONTOUR>(e)->placement;
      *n = {m[2], m[6], m[10]};
      return 1;
    }
    if (!is_chain_curve(e->type)) return 0;
    double plane[4], line[6];
    if (obj_plane_get(e, plane, line) == 1) {
      *n = {plane[0], plane[1], plane[2]};
      return 1;
    }
    for (int which = 0; which < 2; ++which) {
      D_POINT p = o, d;
      geo_curve_end_point(e, &p, which);
      vec3_sub(&p, &o, &d);
      vec3_cross(&dir, &d, n);
      if (std::sqrt(vec3_dot(n, n)) > geo_tolerance) return 1;
    }
  }
  return 0;
}

// The frame (plane to model space) of the chain: a contour's own placement;
// else origin at the first curve's start and z along its plane's normal; for
// a straight first curve the plane the chain after it gives, or when it lies
// all on one line the curve's object frame. 0 after message 12552.
int chain_frame(ENT_HEADER* object, int slot, MAT4* frame) {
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
    D_POINT start{line[0], line[1], line[2]}, n;
    const D_POINT dir{line[3], line[4], line[5]};
    geo_curve_end_point(object, &start, 0);
    if (chain_normal(object, slot, start, dir, &n)) {
      if (frame_in_plane(start, dir, n, frame)) return 1;
    } else if (object->type == OT_LINE ? omod_object_frame(object, frame, nullptr) : (*frame = frame_along(line), 1)) {
      return 1;
    }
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

const CNT_PT& point_of(const CNT_BUILDER& b, std::int32_t i) {
  return *static_cast<const CNT_PT*>(barr_at(&b.points, i));
}

bool same_point(const CNT_PT& p, const CNT_PT& q) {
  const D_POINT a{p.x, p.y, 0}, c{q.x, q.y, 0};
  return pt2_equal_tol(&a, &c, geo_tolerance) != 0;
}

// Adds the curve's outline where the builder's open contour ends: from
// whichever of its ends meets that end (a new contour takes it as it is).
// The contour's first curve is turned round when only its start meets the
// new one. 0 for a gap, a curve off the plane (message 12552) or a failed
// piece; *curves counts the curves of the open contour.
int join_curve(CNT_BUILDER* b, ENT_HEADER* e, const MAT4* to_plane, int* curves) {
  CNT_BUILDER one;
  cntb_init(&one, 0, nullptr, 0);
  double off = 0;
  int ok = collect(&one, e, to_plane, &off);
  if (ok && off > geo_tolerance) {
    msg_show(kNoPlaneMessage, nullptr, 0);
    ok = 0;
  }
  const std::int32_t n = one.points.count;
  bool reverse = false;
  if (ok && n >= 2 && b->points.count > b->current_start) {
    const CNT_PT first = point_of(one, 0), last = point_of(one, n - 1);
    const CNT_PT end = point_of(*b, b->points.count - 1), start = point_of(*b, b->current_start);
    if (same_point(end, first)) {
      reverse = false;
    } else if (same_point(end, last)) {
      reverse = true;
    } else if (*curves == 1 && (same_point(start, first) || same_point(start, last))) {
      reverse = same_point(start, last);
      ok = cntb_reverse_contour(b->current_start, b);
    } else {
      ok = 0;
    }
  }
  if (ok && n >= 2 && reverse) ok = cntb_reverse_contour(0, &one);
  for (std::int32_t s = 0; ok && s < n - 1;) {
    CNT_PRIM p{};
    int last = 0, closed = 0;
    std::int32_t contour_start = 0;
    const std::int32_t k = cntb_read_piece(s, &one.points, &p, &last, &closed, &contour_start);
    ok = k > 0 && cntb_add_primitive(b, &p, geo_tolerance, 0);
    cntprim_free(&p);
    s += k;
  }
  cntb_take(&one, nullptr, 0);
  if (ok && n >= 2) ++*curves;
  return ok;
}

// The curves of the list from the object on (link slot) as one contour in
// the chain's plane, each joined end to end to the one before (turned round
// when drawn the other way). A closed first curve makes a region: each curve
// whose outline comes back to its contour's start closes it, and the next
// one starts a new contour (the outer one first, then the holes). An open
// one makes one open contour of the chain.
int prepare_chain(ENT_HEADER* object, CONTOUR* target, int slot) {
  std::uint16_t kind = 0;
  if (!geo_curve_endpoints(object, &kind)) return 0;
  const bool closed = (kind & CURVE_CLOSED) != 0;
  MAT4 frame, to_plane;
  if (!chain_frame(object, slot, &frame) || !mat4_invert(&frame, &to_plane)) return 0;
  CNT_BUILDER b;
  cntb_init(&b, closed ? CNT_REGION : 0, &frame, closed ? 1 : 0);
  int ok = 1, curves = 0;
  for (ENT_HEADER* e = object; ok && e; e = e->links[slot].next) {
    ok = is_chain_curve(e->type) && join_curve(&b, e, &to_plane, &curves);
    if (ok && closed && loop_meets(&b)) {
      ok = cntb_close(&b, 0, geo_tolerance, 0);
      curves = 0;
    }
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
