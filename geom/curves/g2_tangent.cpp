/*
 * Builds circles, arcs and segments that touch two planar contour elements. Each element is first
 * reduced to a canonical record with an orientation of 1 or -1, which flags and a negative radius
 * can reverse. For a circle, both records are offset by the radius and intersected to find the
 * centre, and the touching points are worked out from that centre. The tangent segment is left to
 * a function in g2_tangent_seams, which must be filled before g2_tangent_line can answer. The
 * output element is written last, so a failed construction leaves it untouched.
 */
#include "geom/curves/g2_tangent.h"

#include <cmath>

#include "geom/curves/arc_construct.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/plane2.h"

G2_TANGENT_SEAMS g2_tangent_seams;

namespace {

// The element records made here (the plane-element unit builds on these
// constructions, so its setters are not used).
CNT_PRIM* gt_arc(CNT_PRIM* e, const D_POINT& s, const D_POINT& m, const D_POINT& t) {
  cntprim_clear(e);
  e->kind = CNTP_ARC;
  e->g.arc[0] = {s.x, s.y, 0};
  e->g.arc[1] = {m.x, m.y, 0};
  e->g.arc[2] = {t.x, t.y, 0};
  return e;
}

CNT_PRIM* gt_circle(CNT_PRIM* e, const D_POINT& c, double r, int dir) {
  cntprim_clear(e);
  e->kind = CNTP_CIRCLE;
  e->g.circle.centre = {c.x, c.y, 0};
  e->g.circle.radius = r;
  e->g.circle.dir = dir ? 1 : 0;
  return e;
}

CNT_PRIM* gt_line(CNT_PRIM* e, const D_POINT& a, const D_POINT& b) {
  cntprim_clear(e);
  e->kind = CNTP_LINE;
  e->g.line.start = {a.x, a.y, 0};
  e->g.line.end = {b.x, b.y, 0};
  return e;
}

}  // namespace

// The result doubles as the orientation, so callers must test it for 0 before using count or out:
// an unknown kind leaves both unwritten, while a segment of no length has already set *count to 2.
int g2_elem_canonical(const CNT_PRIM* elem, int* count, double out[3]) {
  switch (elem->kind) {
    case CNTP_POINT:
      *count = 1;
      out[0] = elem->g.point.x;
      out[1] = elem->g.point.y;
      out[2] = 0;
      return 1;
    case CNTP_LINE:
      *count = 2;
      return line2_from_points(&elem->g.line.start, &elem->g.line.end, &out[0], &out[1], &out[2]);
    case CNTP_ARC: {
      D_POINT centre;
      double radius = 0;
      std::int32_t dir = 0;
      if (!g2_arc_3points(&elem->g.arc[0], &elem->g.arc[1], &elem->g.arc[2], &centre, &radius, &dir, nullptr,
                          nullptr))
        return 0;
      *count = 3;
      out[0] = centre.x, out[1] = centre.y, out[2] = radius;
      return dir ? 1 : -1;
    }
    case CNTP_CIRCLE:
      *count = 3;
      out[0] = elem->g.circle.centre.x, out[1] = elem->g.circle.centre.y, out[2] = elem->g.circle.radius;
      return elem->g.circle.dir ? 1 : -1;
    default:
      return 0;
  }
}

namespace {

// A canonical element together with its orientation after the flips. The meaning of v depends on
// count, as g2_elem_canonical filled it; only v[0] and v[1] matter for a point.
struct GtElem {
  int count;
  double v[3];
  int orient;
};

// The element moved by r to the side of its orientation: a line's constant,
// a circle's radius; a point becomes a circle of radius r. Kind 2 or 3 of
// geo2_object_intersect.
std::int32_t gt_offset(const GtElem& e, double r, double out[3]) {
  if (e.count == 2) {
    // Adding to the constant moves the line against its normal. For y = 0 running towards +x, r =
    // 2 and orientation 1 give y + 2 = 0, the line y = -2 on its right.
    out[0] = e.v[0], out[1] = e.v[1], out[2] = e.v[2] + r * e.orient;
    return 2;
  }
  out[0] = e.v[0], out[1] = e.v[1];
  // Orientation 1 gives the centres of circles touching from inside, -1 from outside: for an
  // element of radius 5 and r = 2 the results are 3 and 7. The absolute value covers an r larger
  // than the element's radius.
  out[2] = e.count == 1 ? r : std::fabs(e.v[2] - r * e.orient);
  return 3;
}

// Where the circle about c touches the unchanged element.
bool gt_touch(const GtElem& e, const D_POINT& c, double r, D_POINT* out) {
  if (e.count == 2) {
    *out = {c.x + r * e.orient * e.v[0], c.y + r * e.orient * e.v[1], 0};
    return true;
  }
  const double radius = e.count == 1 ? 0 : e.v[2];
  const double dx = e.v[0] - c.x, dy = e.v[1] - c.y, u = std::hypot(dx, dy);
  if (u < geo_tolerance) return false;
  // The touching point normally lies towards the element's centre. When the new circle sits inside
  // a larger element it lies on the far side: with radius 5, r = 2 and centres 3 apart, stepping 2
  // away from the element's centre ends 5 from it.
  const double k = (u < radius && radius > r ? -r : r) / u;
  *out = {c.x + dx * k, c.y + dy * k, 0};
  return true;
}

}  // namespace

CNT_PRIM* g2_tangent_circle(CNT_PRIM* out, D_POINT tangent[2], const CNT_PRIM* elem1, const CNT_PRIM* elem2,
                            double radius, int flags) {
  const double r = std::fabs(radius);
  if (!std::isfinite(r) || r < geo_tolerance) return nullptr;
  GtElem e[2];
  const CNT_PRIM* src[2] = {elem1, elem2};
  for (int i = 0; i < 2; ++i) {
    e[i].orient = g2_elem_canonical(src[i], &e[i].count, e[i].v);
    if (!e[i].orient) return nullptr;
    // The reversals combine: a negative radius together with G2T_FLIP_FIRST leaves the first
    // orientation as it was and reverses only the second.
    if (radius < 0) e[i].orient = -e[i].orient;
    if (flags & (i == 0 ? G2T_FLIP_FIRST : G2T_FLIP_SECOND)) e[i].orient = -e[i].orient;
  }
  std::int32_t kinds[2];
  double offsets[6];
  kinds[0] = gt_offset(e[0], r, offsets);
  kinds[1] = gt_offset(e[1], r, offsets + 3);
  D_POINT found[2];
  const int n = geo2_object_intersect(kinds, offsets, found);
  if (n < 1) return nullptr;
  D_POINT centre = found[0];
  if (n > 1) {
    const int line = e[0].count == 2 ? 0 : e[1].count == 2 ? 1 : -1;
    if (line < 0) {
      const D_POINT c1{e[0].v[0], e[0].v[1], 0}, c2{e[1].v[0], e[1].v[1], 0};
      // The two candidates mirror each other across the line through the element centres, so the
      // side of the first settles the choice, and negating it picks the other one.
      int t = g2_point_side(&c1, &c2, &found[0]);
      if (flags & G2T_OTHER) t = -t;
      if (t > 0) centre = found[1];
    } else {
      D_POINT d{src[line]->g.line.end.x - src[line]->g.line.start.x,
                src[line]->g.line.end.y - src[line]->g.line.start.y, 0};
      if (!g2_normalize(&d)) return nullptr;
      D_POINT v{found[1].x - found[0].x, found[1].y - found[0].y, 0};
      if (g2_normalize(&v)) {
        const double cross = d.x * v.y - d.y * v.x;
        int t = cross > 0 ? 1 : cross < 0 ? -1 : 0;
        if (flags & G2T_OTHER) t = -t;
        if (t <= 0) centre = found[1];
      }
    }
  }
  centre.z = 0;
  D_POINT touch[2];
  if (tangent || (flags & G2T_ARC)) {
    if (!gt_touch(e[0], centre, r, &touch[0]) || !gt_touch(e[1], centre, r, &touch[1])) return nullptr;
    // These are stored before the arc is built, so they may be filled even when the arc then fails
    // and the result is null.
    if (tangent) tangent[0] = touch[0], tangent[1] = touch[1];
  }
  const int dir = radius > 0 ? 1 : 0;
  if (flags & G2T_ARC) {
    ARC_DATA arc{};
    arc.normal = {0, 0, 1};
    if (!arc_from_centre(&touch[0], &touch[1], &centre, 0, 0, dir ? 0 : 1, &arc)) return nullptr;
    // A contour arc is kept as three points, so its middle point is what records which way round
    // it runs; half the sweep from the start angle finds it.
    const double mid = arc.start_angle + arc.sweep / 2;
    const D_POINT m{centre.x + r * std::cos(mid), centre.y + r * std::sin(mid), 0};
    return gt_arc(out, arc.start, m, arc.end);
  }
  return gt_circle(out, centre, r, dir);
}

CNT_PRIM* g2_tangent_line(CNT_PRIM* out, const CNT_PRIM* elem1, const CNT_PRIM* elem2, int flags) {
  GtElem e[2];
  const CNT_PRIM* src[2] = {elem1, elem2};
  double circles[2][3];
  for (int i = 0; i < 2; ++i) {
    e[i].orient = g2_elem_canonical(src[i], &e[i].count, e[i].v);
    if (!e[i].orient || e[i].count == 2) return nullptr;
    if (flags & (i == 0 ? G2T_FLIP_FIRST : G2T_FLIP_SECOND)) e[i].orient = -e[i].orient;
    // A point takes part as a circle of radius 0, so the seam function needs no separate case for
    // it.
    circles[i][0] = e[i].v[0], circles[i][1] = e[i].v[1], circles[i][2] = e[i].count == 1 ? 0 : e[i].v[2];
  }
  if (!g2_tangent_seams.dim_build_geometry) return nullptr;
  D_POINT a, b;
  if (!g2_tangent_seams.dim_build_geometry(circles[0], e[0].orient, circles[1], e[1].orient, &a, &b)) return nullptr;
  return gt_line(out, a, b);
}
