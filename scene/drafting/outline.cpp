#include "scene/drafting/outline.h"

#include <cmath>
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

int add_spline(CNT_BUILDER* b, const SPLINE_DATA* data, const Mapping& map) {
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
  ok = add(b, &p);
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
  switch (object->type) {
    case OT_LINE: {
      const auto* d = ent_data_as<LINE_DATA>(object);
      CNT_PRIM p{};
      p.kind = CNTP_LINE;
      p.g.line = {map(d->start), map(d->end)};
      return add(b, &p) ? 1 : 0;
    }
    case OT_CIRCLE:
    case OT_ARC: {
      ARC_EVAL eval;
      const bool arc = object->type == OT_ARC;
      if (arc_local_matrix(&eval, ent_data_as<CIRCLE_DATA>(object), arc ? 1 : 0, 1) < 0) return 0;
      if (arc) return add_arc_points(b, eval, 0, 1, map) ? 1 : 0;
      return add_arc_points(b, eval, 0, 0.5, map) && add_arc_points(b, eval, 0.5, 1, map) ? 1 : 0;
    }
    case OT_SPLINE: return add_spline(b, ent_data_as<SPLINE_DATA>(object), map) ? 1 : 0;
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

int contour_entity_prepare(const CONTOUR_ITEM* item, CONTOUR* target, int) {
  ENT_HEADER* object = item ? item->object : nullptr;
  if (!object || object->type != OT_POLYLINE) return 0;
  const auto* source = ent_data_as<CONTOUR>(object);
  if (!(source->flags & CNT_REGION) && item->mode != 1) return 0;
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
