/*
 * Feeds the curves of an object tree to a contour builder. The walk uses a private method row that
 * sends five curve types to CurveStepDispatch, which picks the handler; the handler finds the
 * build record in the walk's first user slot. Lines, circles, arcs and splines become primitives
 * with points mapped by cc_point and go through cc_add, while a PolyLine is passed whole with a
 * combined matrix. Each handler honours the reversed mark itself, so what the builder receives
 * runs in the direction of the path.
 */
#include "scene/drafting/contour_collect.h"

#include <cmath>
#include <vector>

#include "geom/curves/contour.h"
#include "geom/curves/spline.h"
#include "geom/curves/spline_restructure.h"
#include "geom/kernel/arc_frame.h"
#include "geom/model/o_entity.h"
#include "geom/model/region_clip.h"

namespace {

CURVE_BUILD_REC* cc_rec(const OMOD_WALK* walk) { return reinterpret_cast<CURVE_BUILD_REC*>(walk->user[0]); }

bool cc_reversed(const OMOD_WALK* walk) { return (walk->flag_word & ENT2_REVERSED_PATH) != 0; }

// The inherited placement, then the record's matrix; x and y kept.
D_POINT cc_point(const OMOD_WALK* walk, const D_POINT& p) {
  D_POINT q = p;
  if (walk->transform) mat4_xform_point(walk->transform, &q, &q);
  mat4_xform_point(&cc_rec(walk)->matrix, &q, &q);
  // z is dropped only after both matrices, since a rotation may turn z into x or y.
  return {q.x, q.y, 0};
}

// Frees the primitive whether or not the builder accepted it, so a handler must not free or use it
// after this call.
int cc_add(const OMOD_WALK* walk, CNT_PRIM* prim) {
  const int ok = cntb_add_primitive(cc_rec(walk)->builder, prim, geo_tolerance, 0);
  cntprim_free(prim);
  return ok ? 1 : 0;
}

// An arc travels as start, a point on it and end, so only points need mapping, no centre or sweep.
int cc_add_arc3(const OMOD_WALK* walk, const D_POINT& a, const D_POINT& m, const D_POINT& b) {
  CNT_PRIM p{};
  p.kind = CNTP_ARC;
  p.g.arc[0] = cc_point(walk, a);
  p.g.arc[1] = cc_point(walk, m);
  p.g.arc[2] = cc_point(walk, b);
  return cc_add(walk, &p);
}

int cc_add_line(const OMOD_WALK* walk, const D_POINT& a, const D_POINT& b) {
  CNT_PRIM p{};
  p.kind = CNTP_LINE;
  p.g.line.start = cc_point(walk, a);
  p.g.line.end = cc_point(walk, b);
  return cc_add(walk, &p);
}

// The type handlers, by object type.
struct cc_Row {
  int type;
  OmodWalkFn handler;
};
constexpr cc_Row cc_kRow[] = {{OT_LINE, &LineToBuilder},
                              {OT_CIRCLE, &CircleToBuilder},
                              {OT_ARC, &ArcToBuilder},
                              {OT_SPLINE, &SplineToBuilder},
                              {OT_POLYLINE, &PolyLineToBuilder}};

}  // namespace

int LineToBuilder(ENT_HEADER* object, OMOD_WALK* walk) {
  const LINE_DATA& l = *ent_data_as<LINE_DATA>(object);
  return cc_reversed(walk) ? cc_add_line(walk, l.end, l.start) : cc_add_line(walk, l.start, l.end);
}

int CircleToBuilder(ENT_HEADER* object, OMOD_WALK* walk) {
  const CIRCLE_DATA& c = *ent_data_as<CIRCLE_DATA>(object);
  // The circle is treated as an arc of a full turn that starts on the local x axis, so that points
  // can be taken by parameter.
  ARC_DATA a{};
  static_cast<CIRCLE_DATA&>(a) = c;
  MAT4 to_local, to_world;
  if (!mat4_from_frame_record(&c, &to_local, &to_world)) return 0;
  const D_POINT local{c.radius, 0, 0};
  mat4_xform_point(&to_world, &local, &a.start);
  a.end = a.start;
  a.sweep = GEO_TWO_PI;
  // Three points cannot describe a full circle whose start and end coincide, so it goes as two
  // halves: parameters 0, 0.25, 0.5 and then 0.5, 0.75, 1. Reversed they run 1, 0.75, 0.5 and 0.5,
  // 0.25, 0. The shared p[2] makes the halves meet exactly.
  D_POINT p[5];
  for (int k = 0; k < 5; ++k)
    if (!ClipCurvePointAt(&a, cc_reversed(walk) ? 1 - k * 0.25 : k * 0.25, &p[k])) return 0;
  return cc_add_arc3(walk, p[0], p[1], p[2]) && cc_add_arc3(walk, p[2], p[3], p[4]) ? 1 : 0;
}

int ArcToBuilder(ENT_HEADER* object, OMOD_WALK* walk) {
  const ARC_DATA& a = *ent_data_as<ARC_DATA>(object);
  const bool rev = cc_reversed(walk);
  // An arc with almost no sweep has no usable middle point and goes as a line; the sweep may be
  // negative, hence fabs.
  if (std::fabs(a.sweep) <= geo_angle_tolerance)
    return rev ? cc_add_line(walk, a.end, a.start) : cc_add_line(walk, a.start, a.end);
  D_POINT mid;
  if (!ClipCurvePointAt(&a, 0.5, &mid)) return 0;
  // Parameter 0.5 is the middle from either end, so swapping the ends is enough to reverse.
  return rev ? cc_add_arc3(walk, a.end, mid, a.start) : cc_add_arc3(walk, a.start, mid, a.end);
}

int SplineToBuilder(ENT_HEADER* object, OMOD_WALK* walk) {
  SPLINE s;
  if (!spline_from_object_data(ent_data_as<SPLINE_DATA>(object), &s)) return 0;
  CNT_PRIM p{};
  p.kind = CNTP_SPLINE;
  p.g.spline.degree = s.degree;
  const int made = spline_to_bezier_list(&s, &p.g.spline.pieces);
  spline_free(&s);
  // The pieces are released here on failure because cc_add, which frees them otherwise, is not
  // reached.
  if (!made || p.g.spline.pieces.count == 0 || (cc_reversed(walk) && !cntprim_reverse(&p))) {
    cntprim_free(&p);
    return 0;
  }
  for (std::int32_t i = 0; i < p.g.spline.pieces.count; ++i) {
    auto* piece = static_cast<BEZIER_PIECE*>(barr_at(&p.g.spline.pieces, i));
    p.g.spline.degree = piece->degree;
    // A piece has one point more than its degree: degree 3 means points 0 to 3.
    for (int k = 0; k <= piece->degree; ++k) {
      HPOINT& h = piece->points[k];
      const D_POINT q = cc_point(walk, {h.x, h.y, h.z});
      h.x = q.x;
      h.y = q.y;
      h.z = 0;
    }
  }
  return cc_add(walk, &p);
}

int PolyLineToBuilder(ENT_HEADER* object, OMOD_WALK* walk) {
  const CONTOUR* c = ent_data_as<CONTOUR>(object);
  // The object's own contour must stay unchanged, so reversal works on a copy. Without reversal
  // this stays zeroed, and it is released at the end either way.
  CONTOUR reversed{};
  if (cc_reversed(walk)) {
    if (!cnt_copy(c, &reversed)) return 0;
    for (std::int32_t i = 0; i < reversed.contour_count; ++i)
      if (!cnt_reverse_contour(&reversed, i)) {
        cnt_free_points(&reversed);
        return 0;
      }
    c = &reversed;
  }
  // The same order as in cc_point, with the contour's own placement applied before the other two.
  MAT4 m = c->placement;
  if (walk->transform) mat4_premultiply(&m, walk->transform);
  mat4_premultiply(&m, &cc_rec(walk)->matrix);
  // The builder maps plane points by the matrix given; its own placement
  // would map them twice.
  CONTOUR flat = *c;
  mat4_identity(&flat.placement);
  const int ok = cntb_add_contour(cc_rec(walk)->builder, &flat, &m);
  // Only after the builder call, because flat is a plain copy of the structure and may still refer
  // to these points.
  cnt_free_points(&reversed);
  return ok ? 1 : 0;
}

int CurveStepDispatch(ENT_HEADER* object, OMOD_WALK* walk) {
  for (const cc_Row& r : cc_kRow)
    if (r.type == object->type) return r.handler(object, walk);
  return 1;
}

int contour_collect_curves(ENT_HEADER* object, CURVE_BUILD_REC* rec) {
  const OmodCell* walk_row = omod_method_row(omod_ops.omod_op_walk);
  if (!object || !rec || !rec->builder || !walk_row) return 0;
  // A copy of the walk row, so the shared method table is not altered; types other than the five
  // curves keep their usual walk handling. It must outlive the walk, which gets a bare pointer to
  // it.
  std::vector<OmodCell> row(walk_row, walk_row + omod_table.type_count);
  for (const cc_Row& r : cc_kRow)
    if (omod_type_valid(r.type)) row[static_cast<std::size_t>(r.type)] = omod_cell(&CurveStepDispatch);
  OMOD_WALK w;
  omod_walk_init(&w);
  w.row = row.data();
  w.user[0] = reinterpret_cast<std::intptr_t>(rec);
  // Only a walk result of 1 counts as success; curves added before a failure are not taken out of
  // the builder here.
  return omod_walk_object(object, &w) == 1 ? 1 : 0;
}
