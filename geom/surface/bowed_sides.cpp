#include "geom/surface/bowed_sides.h"

#include <cmath>

#include "geom/curves/contour_prim.h"
#include "geom/kernel/plane2.h"
#include "geom/model/conv_walk.h"
#include "geom/surface/outline_steps.h"

namespace bowed_sides_work {

// A side as a line (a, b) or the arc a -> m -> b.
struct Side {
  bool arc = false;
  D_POINT a{}, m{}, b{};
};

CNT_PRIM prim_of(const Side& s) {
  CNT_PRIM p{};
  if (s.arc) {
    p.kind = CNTP_ARC;
    p.g.arc[0] = s.a, p.g.arc[1] = s.m, p.g.arc[2] = s.b;
  } else {
    p.kind = CNTP_LINE;
    p.g.line = {s.a, s.b};
  }
  return p;
}

// The side's form from its value; a side too short to turn stays a line.
Side side_of(const D_POINT& a, const D_POINT& b, double v, double t) {
  const D_POINT mid{(a.x + b.x) / 2, (a.y + b.y) / 2, 0};
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  if (std::fabs(v) <= t || len <= t) return {false, a, mid, b};
  const D_POINT n{-dy / len, dx / len, 0};  // inward: left of a counter-clockwise side
  if (v > 0) return {true, {a.x + v * n.x, a.y + v * n.y, 0}, mid, {b.x + v * n.x, b.y + v * n.y, 0}};
  return {true, a, {mid.x - v * n.x, mid.y - v * n.y, 0}, b};
}

// The arc's middle after its ends moved along its own circle.
bool remake_middle(Side* s, const Side& old) {
  ARC3_RECORD r{};
  const D_POINT three[3] = {old.a, old.m, old.b};
  if (!arc3_fit_circle(three, &r)) return false;
  const D_POINT c = r.p[3];
  const double radius = std::hypot(old.a.x - c.x, old.a.y - c.y);
  const int ccw = g2_turn_dir(&old.a, &old.m, &old.b) == 1 ? 1 : 0;
  double start = 0, sweep = 0;
  g2_arc_angles(&s->a, &s->b, &c, ccw, &start, &sweep);
  const double mid = start + sweep / 2;
  s->m = {c.x + radius * std::cos(mid), c.y + radius * std::sin(mid), 0};
  return true;
}

}  // namespace bowed_sides_work

int outline_bowed_sides(const D_POINT corners[4], const double values[4], const std::uint32_t links[4],
                        const std::uint8_t attributes[4], CONTOUR* out, D_POINT final_corners[4]) {
  using namespace bowed_sides_work;
  const double t = geo_tolerance;
  Side original[4], sides[4];
  D_POINT at[4];
  for (int k = 0; k < 4; ++k) {
    at[k] = {corners[k].x, corners[k].y, 0};
    original[k] = sides[k] = side_of(corners[k], corners[(k + 1) % 4], values[k], t);
  }
  // Where a bowed side meets its neighbour the corner moves to their crossing.
  for (int k = 0; k < 4; ++k) {
    const int next = (k + 1) % 4;
    const bool bowed = (original[k].arc && values[k] > t) || (original[next].arc && values[next] > t);
    if (!bowed) continue;
    const CNT_PRIM p = prim_of(original[k]), q = prim_of(original[next]);
    D_POINT hits[2] = {};
    std::int16_t count = 0;
    cntprim_intersect(&p, 1, &q, 1, hits, &count);
    if (count == 2 && pt2_equal_tol(&hits[0], &hits[1], t)) count = 1;
    if (count != 1) return 0;
    at[next] = {hits[0].x, hits[0].y, 0};
    sides[k].b = sides[next].a = at[next];
  }
  OutlineSteps o(t, 0, 0);
  o.move(sides[0].a.x, sides[0].a.y);
  for (int k = 0; k < 4; ++k) {
    Side& side = sides[k];
    o.link = links[k];
    o.attribute = attributes[k];
    if (side.arc) {
      if (!remake_middle(&side, original[k])) return 0;
      o.arc(side.m.x, side.m.y, side.b.x, side.b.y);
    } else {
      o.line(side.b.x, side.b.y);
    }
  }
  if (!o.take(out)) return 0;
  for (int k = 0; k < 4; ++k) final_corners[k] = at[k];
  return 1;
}
