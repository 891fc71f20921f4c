/*
 * Lays out the path of a bent run, a leg across, a leg down and a rounded corner, and turns it
 * into marker points or into the points a rail follows. BentPathBuild has feed hand lines and arcs
 * to an OutlineSteps builder and then takes the contour from it. BentPathRises walks such a
 * contour by length, while BentPathPoints walks it piece by piece and cuts its arcs into chords.
 * BentPathRises frees the contour it builds; BentPathPoints leaves the one it is given to its
 * caller.
 */
#include "furniture/elements/bent_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/containers/barr.h"
#include "furniture/room/wall_geometry.h"
#include "geom/curves/contour_prim.h"
#include "geom/kernel/plane2.h"
#include "geom/model/conv_walk.h"
#include "geom/surface/outline_steps.h"
#include "input/rubber.h"
#include "render/aux/aux_draw.h"

namespace bent_path_work {

// The middle of the arc of radius r between a and b whose centre lies right
// of the chord from a to b (the corner of a path turning clockwise there).
bool corner_mid(const D_POINT& a, const D_POINT& b, double r, D_POINT* out) {
  // The ends go in swapped, which puts the centre right of a to b: for a (90,0), b (100,-10) and r
  // 10 it is (90,-10).
  return arc_mid_point(&b, &a, r, out) != 0;
}

// The single crossing of the arc a -> m -> b with the segment p -> q.
bool single_crossing(const D_POINT& a, const D_POINT& m, const D_POINT& b, const D_POINT& p, const D_POINT& q,
                     D_POINT* out) {
  CNT_PRIM arc{}, line{};
  arc.kind = CNTP_ARC;
  arc.g.arc[0] = a, arc.g.arc[1] = m, arc.g.arc[2] = b;
  line.kind = CNTP_LINE;
  line.g.line = {p, q};
  D_POINT hits[2] = {};
  std::int16_t count = 0;
  cntprim_intersect(&arc, 1, &line, 1, hits, &count);
  // Two hits at one place count as one; no hit, or two apart, leaves no definite point to clip at.
  if (count == 2 && pt2_equal_tol(&hits[0], &hits[1], geo_tolerance)) count = 1;
  if (count != 1) return false;
  *out = {hits[0].x, hits[0].y, 0};
  return true;
}

// The path's pieces into the builder; false when a piece cannot be formed.
bool feed(OutlineSteps& o, double x, double y, double w, double h, double r) {
  const double t = geo_tolerance, W = std::fabs(w), R = std::fabs(r);
  double H = std::fabs(h);
  D_POINT m{};
  o.move(x, y);
  // The corner fits both legs. From the origin with w 100 and h 50, r -10 gives (0,-40), an arc to
  // (10,-50), then (100,-50); r 10 gives (90,0), an arc to (100,-10), then (100,-50).
  if (R <= W + t && R <= H + t) {
    if (r <= 0) {
      const D_POINT p1{x, y - h + R, 0}, p2{x + R, y - h, 0};
      if (!corner_mid(p2, p1, R, &m)) return false;
      o.line(p1.x, p1.y);
      o.arc(m.x, m.y, p2.x, p2.y);
      o.line(x + w, y - h);
    } else {
      const D_POINT p1{x + w - r, y, 0}, p2{x + w, y - r, 0};
      if (!corner_mid(p1, p2, r, &m)) return false;
      o.line(p1.x, p1.y);
      o.arc(m.x, m.y, p2.x, p2.y);
      o.line(x + w, y - h);
    }
    return o.ok;
  }
  // A radius longer than both legs drops the down leg, so the next branch draws one arc from start
  // to x + w at the start's height.
  if (R > W + t && R > H + t) h = 0, H = 0;
  if (H < 1) {
    const D_POINT a{x, y, 0}, b{x + w, y, 0};
    // With r <= 0 the centre lies above the chord and the arc sags; with r > 0 it lies below and
    // the arc rises.
    if (!(r <= 0 ? corner_mid(b, a, R, &m) : corner_mid(a, b, R, &m))) return false;
    o.arc(m.x, m.y, b.x, b.y);
    return o.ok;
  }
  D_POINT i1{}, i2{};
  if (r <= 0) {
    const D_POINT p1{x, y - h + R, 0}, p2{x + R, y - h, 0};
    if (!corner_mid(p2, p1, R, &m)) return false;
    // The arc starts above the box, so the path begins where it crosses the top. With w 100, h 20,
    // r -50 the centre is (50,30), i1 is (10,0) and i2, at half height, is (20,-10).
    if (H < W) {
      if (!single_crossing(p1, m, p2, {x, y, 0}, {x + w, y, 0}, &i1) ||
          !single_crossing(p1, m, p2, {x, y - h / 2, 0}, {x + w, y - h / 2, 0}, &i2))
        return false;
      o.move(i1.x, i1.y);
      o.arc(i2.x, i2.y, p2.x, p2.y);
      o.line(x + w, y - h);
    } else {
      // Here the arc overruns the width and ends on the far side: w 20, h 100, r -50 gives i1
      // (20,-90) and i2 (10,-80).
      if (!single_crossing(p1, m, p2, {x + w, y, 0}, {x + w, y - h, 0}, &i1) ||
          !single_crossing(p1, m, p2, {x + w / 2, y, 0}, {x + w / 2, y - h, 0}, &i2))
        return false;
      o.line(p1.x, p1.y);
      o.arc(i2.x, i2.y, i1.x, i1.y);
    }
    return o.ok;
  }
  const D_POINT p1{x + w - r, y, 0}, p2{x + w, y - r, 0};
  if (!corner_mid(p1, p2, r, &m)) return false;
  // The mirrored case, entered on the near side: w 20, h 100, r 50 gives i1 (0,-10) and i2
  // (10,-20).
  if (W <= H) {
    if (!single_crossing(p1, m, p2, {x, y, 0}, {x, y - h, 0}, &i1) ||
        !single_crossing(p1, m, p2, {x + w / 2, y, 0}, {x + w / 2, y - h, 0}, &i2))
      return false;
    o.move(i1.x, i1.y);
    o.arc(i2.x, i2.y, p2.x, p2.y);
    o.line(x + w, y - h);
  } else {
    // The arc leaves through the bottom: w 100, h 20, r 50 gives i1 (90,-20) and i2 (80,-10).
    if (!single_crossing(p1, m, p2, {x, y - h, 0}, {x + w, y - h, 0}, &i1) ||
        !single_crossing(p1, m, p2, {x, y - h / 2, 0}, {x + w, y - h / 2, 0}, &i2))
      return false;
    o.line(p1.x, p1.y);
    o.arc(i2.x, i2.y, i1.x, i1.y);
  }
  return o.ok;
}

}  // namespace bent_path_work

CONTOUR* BentPathBuild(const D_POINT* start, double w, double h, double r, CONTOUR* out) {
  OutlineSteps o(geo_tolerance, 0, 0);
  const bool fed = bent_path_work::feed(o, start->x, start->y, w, h, r);
  const int ok = fed && o.ok && cntb_close(&o.b, 0, geo_tolerance, 0);
  CONTOUR* c = cntb_take(&o.b, out, ok ? 1 : 0);
  // The height goes into the placement, so the contour's points stay plane.
  if (c && std::fabs(start->z) > 0) {
    const D_POINT up{0, 0, start->z};
    mat4_translate(&c->placement, &up);
  }
  return c;
}

int BentPathRises(const D_POINT* p0, const D_POINT* p1, const D_POINT* p2, double a, double r,
                  D_POINT foot[BENT_PATH_RISES], D_POINT top[BENT_PATH_RISES]) {
  const double h = std::hypot(p1->x - p0->x, p1->y - p0->y, p1->z - p0->z);
  const double w = std::hypot(p2->x - p1->x, p2->y - p1->y, p2->z - p1->z);
  MAT4 m;
  MatrixFromOriginAndDir(&m, p2, p1);
  const D_POINT origin{0, 0, 0};
  CONTOUR path{};
  if (!BentPathBuild(&origin, w, h, r, &path)) return 0;
  double length = 0;
  cnt_contour_length(&path, 1, &length);
  int ok = length >= 1 ? 1 : 0;
  // The steps start at 0 and stop a tenth short of the end: a path of 200 gets feet at 0, 20 and
  // so on up to 180.
  for (int i = 0; ok && i < BENT_PATH_RISES; ++i) {
    D_POINT q{};
    if (!cnt_point_at_length(&path, 1, i * length / BENT_PATH_RISES, &q)) {
      ok = 0;
      break;
    }
    const D_POINT lifted{q.x, q.y, q.z + a};
    mat4_xform_point(&m, &q, &foot[i]);
    mat4_xform_point(&m, &lifted, &top[i]);
  }
  cnt_free_points(&path);
  return ok;
}

int BentPathPreview(const D_POINT* p0, const D_POINT* p1, const D_POINT* p2, double a, double r, int mode) {
  D_POINT foot[BENT_PATH_RISES], top[BENT_PATH_RISES];
  if (!BentPathRises(p0, p1, p2, a, r, foot, top)) return 0;
  for (int i = 0; i < BENT_PATH_RISES; ++i) {
    if (mode == 1) inp_rubber_segment(BENT_PATH_PREVIEW_SLOT, &foot[i], &top[i]);
    else view_mark_segment_all(-1, &foot[i], &top[i], -1);
  }
  return 1;
}

int BentPathPoints(const CONTOUR* path, RailPath* out) {
  BARR prims{};
  if (!cnt_contour_prims(path, 0, &prims) || prims.count == 0) {
    cnt_prim_list_free(&prims);
    return 0;
  }
  out->points.clear();
  out->closed = false;
  for (std::int32_t i = 0; i < prims.count; ++i) {
    const auto* p = static_cast<const CNT_PRIM*>(barr_at(&prims, i));
    if (p->kind == CNTP_LINE) {
      // Just the first piece adds its start; later pieces add their ends alone, so joints are not
      // doubled.
      if (out->points.empty()) out->points.push_back(p->g.line.start);
      out->points.push_back(p->g.line.end);
      continue;
    }
    if (p->kind != CNTP_ARC) continue;
    ARC3_RECORD r{};
    const D_POINT three[3] = {p->g.arc[0], p->g.arc[1], p->g.arc[2]};
    if (out->points.empty()) out->points.push_back(three[0]);
    // Three points without a circle are replaced by the straight chord to the arc's end.
    if (!arc3_fit_circle(three, &r)) {
      out->points.push_back(three[2]);
      continue;
    }
    const D_POINT c = r.p[3];
    const double radius = std::hypot(three[0].x - c.x, three[0].y - c.y);
    double from = 0, sweep = 0;
    g2_arc_angles(&three[0], &three[2], &c, g2_turn_dir(&three[0], &three[1], &three[2]) == 1 ? 1 : 0, &from,
                  &sweep);
    // A quarter turn gives 16 chords. The loop adds the inner points and the stored end point
    // follows as it is, free of rounding from the angles.
    const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 32))));
    for (int k = 1; k < n; ++k) {
      const double at = from + sweep * k / n;
      out->points.push_back({c.x + radius * std::cos(at), c.y + radius * std::sin(at), 0});
    }
    out->points.push_back(three[2]);
  }
  cnt_prim_list_free(&prims);
  return out->points.size() >= 2 ? 1 : 0;
}
