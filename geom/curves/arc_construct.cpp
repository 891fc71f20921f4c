/*
 * Builds arcs in the plane from different sets of given data. Most constructions find a centre and
 * pass it to arc_from_centre, which works out the start angle and sweep; those given a sweep end
 * in arc_from_centre_angle. A positive sweep runs counter-clockwise and a negative one clockwise.
 * Failures set geo_error and answer 0, and out may be partly filled by then. The last routines
 * find circles, nearest points and crossings for objects given as three numbers: a line's
 * coefficients or a circle's centre and radius.
 */
#include "geom/curves/arc_construct.h"

#include <cmath>
#include <initializer_list>

#include "geom/curves/intersect.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/plane2.h"
#include "geom/kernel/vec.h"
#include "geom/kernel/xf2_stack.h"

namespace {

constexpr double kArcPi = 3.141592653589793;

int arc_fail(int text) {
  geo_error = text;
  return 0;
}

D_POINT arc_xy(double x, double y) { return {x, y, 0}; }

}  // namespace

// With radius_given the caller must have set out->radius beforehand; otherwise it is the distance
// from centre to start. The inputs are copied before out is written, so they may point into it.
int arc_from_centre(const D_POINT* start, const D_POINT* end, const D_POINT* centre, int end_exact, int radius_given,
                    int clockwise, ARC_DATA* out) {
  const D_POINT s = *start, c = *centre;
  D_POINT e = *end;
  if (!radius_given) {
    out->radius = pt2_distance(&c, &s);
    if (out->radius < geo_tolerance) return arc_fail(GEO_TXT_ARC_ON_CENTRE);
  }
  if (!end_exact) {
    const double d = pt2_distance(&c, &e);
    if (d < geo_tolerance) return arc_fail(GEO_TXT_POINTS_COINCIDE);
    const double k = out->radius / d;
    // The end slides along its ray from the centre onto the circle: with centre (0, 0) and radius
    // 5, (6, 8) has d = 10 and k = 0.5 and becomes (3, 4). With end_exact it is stored as given,
    // even off the circle.
    e = arc_xy(c.x + (e.x - c.x) * k, c.y + (e.y - c.y) * k);
  }
  out->centre = c;
  out->start = s;
  out->start_angle = angle_of_xy(s.x - c.x, s.y - c.y);
  // Equal ends mean a full circle, and its sweep is positive even when clockwise is set.
  if (vec3_equal_tol(&s, &e, geo_tolerance)) {
    out->end = s;
    out->sweep = GEO_TWO_PI;
    return 1;
  }
  out->end = e;
  double a = angle_of_xy(e.x - c.x, e.y - c.y);
  // From 270 to 90 degrees the end angle becomes 450 and the sweep 180; clockwise then makes it
  // 180 - 360 = -180.
  if (a < out->start_angle) a += GEO_TWO_PI;
  out->sweep = a - out->start_angle;
  if (clockwise) out->sweep -= GEO_TWO_PI;
  return 1;
}

int arc_from_centre_angle(const D_POINT* start, const D_POINT* centre, double sweep, ARC_DATA* out) {
  const D_POINT s = *start, c = *centre;
  const double r = pt2_distance(&c, &s);
  if (r < geo_tolerance) return arc_fail(GEO_TXT_ARC_ON_CENTRE);
  out->radius = r;
  out->centre = c;
  out->start = s;
  const double a = angle_of_xy(s.x - c.x, s.y - c.y);
  out->start_angle = a;
  // More than one turn in either direction is cut to exactly one.
  const double w = std::fmax(-GEO_TWO_PI, std::fmin(GEO_TWO_PI, sweep));
  out->sweep = w;
  out->end = arc_xy(c.x + r * std::cos(a + w), c.y + r * std::sin(a + w));
  // Only a small sweep can bring the end back onto the start: a full turn is a circle.
  if (std::fabs(w) < kArcPi / 10 && pt2_distance(&s, &out->end) < geo_tolerance)
    return arc_fail(GEO_TXT_ARC_ZERO_LENGTH);
  return 1;
}

int arc_from_centre_chord(const D_POINT* start, const D_POINT* centre, double chord, int clockwise, ARC_DATA* out) {
  const bool negative = chord < 0;
  const double k = std::fabs(chord);
  const D_POINT s = *start, c = *centre;
  const double r = pt2_distance(&s, &c);
  if (r < geo_tolerance) return arc_fail(GEO_TXT_POINTS_COINCIDE);
  out->radius = r;
  // A zero chord brings the end back to the start, which arc_from_centre answers with the full
  // circle.
  if (k < geo_tolerance) return arc_from_centre(&s, &s, &c, 1, 1, clockwise, out);
  D_POINT cut[2];
  // The possible ends lie where a circle of the chord's length about the start cuts the arc's
  // circle. A chord longer than the diameter cuts nowhere.
  const int n = geo2d_circle_circle_intersect(c.x, c.y, r, s.x, s.y, k, cut);
  if (n <= 0) return arc_fail(GEO_TXT_CHORD_TOO_LONG);
  D_POINT e = cut[0];
  if (n == 2) {
    double la = 0, lb = 0, lc = 0;
    line2_from_points(&c, &s, &la, &lb, &lc);  // r above the tolerance: the points differ
    // Takes the cut on the positive side of the line from centre to start. With centre (0, 0),
    // start (5, 0) and chord 6 the cuts are (1.4, 4.8) and (1.4, -4.8). Clockwise and a negative
    // chord each switch to the other one, so both together cancel out.
    int index = la * cut[0].x + lb * cut[0].y + lc <= 0 ? 1 : 0;
    if (clockwise) index ^= 1;
    if (negative) index ^= 1;
    e = cut[index];
  }
  return arc_from_centre(&s, &e, &c, 1, 1, clockwise, out);
}

int arc_from_ends_radius(const D_POINT* start, const D_POINT* end, double radius, int clockwise, ARC_DATA* out) {
  const D_POINT s = *start, e = *end;
  const bool negative = radius < 0;
  double r = std::fabs(radius);
  const double h = pt2_distance(&s, &e) / 2;
  double f = 0;
  // A radius too short to span the ends is raised to half their distance, which puts the centre at
  // the midpoint. Otherwise f is the centre's distance from the chord: ends 6 apart with radius 5
  // give h = 3 and f = 4.
  if (r - h < 0)
    r = h;
  else
    f = std::sqrt(r * r - h * h);
  double la = 0, lb = 0, lc = 0;
  if (!line2_from_points(&s, &e, &la, &lb, &lc)) return arc_fail(GEO_TXT_POINTS_COINCIDE);
  D_POINT n = arc_xy(la * f, lb * f);
  // A negative radius puts the centre on the other side of the chord, so the same turning
  // direction takes the longer arc. Clockwise also changes the side, hence the comparison of the
  // two.
  if (negative != static_cast<bool>(clockwise)) n = arc_xy(-n.x, -n.y);
  const D_POINT centre = arc_xy((s.x + e.x) / 2 + n.x, (s.y + e.y) / 2 + n.y);
  out->radius = r;
  return arc_from_centre(&s, &e, &centre, 1, 1, clockwise, out);
}

int arc_from_ends_angle(const D_POINT* start, const D_POINT* end, double sweep, ARC_DATA* out) {
  const double w = std::fabs(sweep);
  // Near zero or a full turn the two ends no longer fix a centre, so such sweeps are refused.
  if (w < GEO_TWO_PI * geo_angle_tolerance || w > (1 - geo_angle_tolerance) * GEO_TWO_PI)
    return arc_fail(GEO_TXT_SWEEP_RANGE);
  const D_POINT s = *start, e = *end;
  double ba = 0, bb = 0, bc = 0;
  if (!line2_perp_bisector(&s, &e, &ba, &bb, &bc)) return arc_fail(GEO_TXT_POINTS_COINCIDE);
  // The half turn carries the sweep's sign: a sweep of 90 degrees turns the chord by (180 - 90) /
  // 2 = 45, one of -90 by -45, and one of 270 by -45, which puts the centre on the other side.
  const double half = sweep < 0 ? -kArcPi : kArcPi;
  // A point on the radius through the start: the chord turned by half the
  // angle the sweep leaves of a half turn.
  const double m = angle_of_xy(e.x - s.x, e.y - s.y) + (half - sweep) / 2;
  const double d = pt2_distance(&s, &e);
  const D_POINT p = arc_xy(s.x + d * std::cos(m), s.y + d * std::sin(m));
  double la = 0, lb = 0, lc = 0;
  if (!line2_from_points(&s, &p, &la, &lb, &lc)) return arc_fail(GEO_TXT_POINTS_COINCIDE);
  D_POINT centre;
  if (!line2_intersect(la, lb, lc, ba, bb, bc, &centre)) return arc_fail(GEO_TXT_SWEEP_RANGE);
  // The end is worked out again from the centre and sweep, so it can differ from the given one by
  // rounding.
  return arc_from_centre_angle(&s, &centre, sweep, out);
}

int arc_from_ends_radial(const D_POINT* start, const D_POINT* end, const D_POINT* third, int clockwise, ARC_DATA* out) {
  const D_POINT s = *start, e = *end, t = *third;
  double ba = 0, bb = 0, bc = 0;
  if (!line2_perp_bisector(&s, &e, &ba, &bb, &bc)) return arc_fail(GEO_TXT_POINTS_COINCIDE);
  // The third point gives the direction of the radius at the end nearer to it, the start on a tie.
  // The centre is where that line meets the bisector, as it must be equally far from both ends.
  const D_POINT nearer = pt2_distance(&s, &t) > pt2_distance(&e, &t) ? e : s;
  double la = 0, lb = 0, lc = 0;
  D_POINT centre;
  if (!line2_from_points(&nearer, &t, &la, &lb, &lc) || !line2_intersect(la, lb, lc, ba, bb, bc, &centre))
    return arc_fail(GEO_TXT_POINTS_COINCIDE);
  return arc_from_centre(&s, &e, &centre, 1, 0, clockwise, out);
}

// The direction is a second point on the tangent line through the start, not a vector.
int arc_from_ends_tangent(const D_POINT* start, const D_POINT* end, const D_POINT* direction, int flip, ARC_DATA* out) {
  const D_POINT s = *start, e = *end, dir = *direction;
  double ba = 0, bb = 0, bc = 0, la = 0, lb = 0, lc = 0;
  if (!line2_perp_bisector(&s, &e, &ba, &bb, &bc) || !line2_from_points(&s, &dir, &la, &lb, &lc))
    return arc_fail(GEO_TXT_POINTS_COINCIDE);
  // The radius at the start stands square on the start direction.
  D_POINT centre;
  // These coefficients are the tangent line turned square and passed through the start. There is
  // no crossing when the end lies on the tangent line itself, since the bisector is then parallel.
  if (!line2_intersect(lb, -la, s.y * la - s.x * lb, ba, bb, bc, &centre)) return arc_fail(GEO_TXT_POINTS_COINCIDE);
  if (!arc_from_centre(&s, &e, &centre, 1, 0, 0, out)) return 0;
  // An end on the negative side is reached clockwise. From (0, 0) towards (1, 0), the end (0, 2)
  // keeps its sweep of half a turn, while (0, -2) gets minus half a turn. Flip leaves the start
  // the opposite way.
  double side = la * e.x + lb * e.y + lc;
  if (flip) side = -side;
  if (side < 0) out->sweep -= GEO_TWO_PI;
  return 1;
}

// Here the direction is a vector, unlike in arc_from_ends_tangent. Of the arcs that touch the
// object, the one whose touching point is nearer to the pick is taken.
int arc_tangent_to_object(const D_POINT* start, std::int32_t kind, const double object[3], const D_POINT* pick,
                          const D_POINT* direction, int flip, ARC_DATA* out) {
  const double len = std::hypot(direction->x, direction->y);
  if (len < geo_tolerance) return arc_fail(GEO_TXT_POINTS_COINCIDE);
  const bool is_line = kind == 2;
  if (!is_line && kind != 3 && kind != 4) return arc_fail(GEO_TXT_NO_TANGENT_ARC);
  // A frame with the start at the origin and the direction along +x; the
  // start is moved there here, the turn is the frame stack's.
  const D_POINT s = *start;
  // The frame stack is shared, so it is emptied before use and again on both ways out below.
  xf2_stack_clear();
  xf2_stack_push(XF2_ROTATE, -direction->y / len, direction->x / len);
  const auto to_frame = [&](const D_POINT& p) {
    const D_POINT moved = arc_xy(p.x - s.x, p.y - s.y);
    D_POINT r;
    xf2_apply_top_point(&moved, &r);
    return r;
  };
  const auto from_frame = [&](const D_POINT& p) {
    D_POINT r;
    xf2_unapply_all_point(&p, &r);
    return arc_xy(r.x + s.x, r.y + s.y);
  };
  const D_POINT k_pick = to_frame(*pick);
  double o[3];
  if (is_line) {
    // Moving the origin to the start changes only the constant: x - 5 = 0 seen from (2, 0) becomes
    // x - 3 = 0.
    const double moved[3] = {object[0], object[1], object[2] + object[0] * s.x + object[1] * s.y};
    xf2_apply_top_line(moved, o);
  } else {
    const D_POINT c = to_frame(arc_xy(object[0], object[1]));
    o[0] = c.x;
    o[1] = c.y;
    o[2] = object[2];
  }
  // Every circle through the origin touching the x axis there has its centre
  // at (0, k) and the radius |k|.
  double ks[2];
  D_POINT touch[2];
  int found = 0;
  // The two signs stand for the two ways of touching: for a line, the centre on either side of it;
  // for a circle, radii added or subtracted.
  for (const double t : {-1.0, 1.0}) {
    double k = 0;
    D_POINT p;
    if (is_line) {
      const double a = o[0], b = o[1], c = o[2];
      // A line parallel to the start direction loses one solution to infinity. For y = 4 only t =
      // 1 is left, with k = 4 / 2 = 2 and the touching point (0, 4).
      if (std::fabs(b + t) < geo_angle_tolerance) continue;
      k = -c / (b + t);
      const double side = c + b * k > 0 ? -1.0 : 1.0;
      p = arc_xy(std::fabs(k) * side * a, std::fabs(k) * side * b + k);
    } else {
      const double f = o[0], g = o[1], r = o[2];
      // Follows from setting the distance between centres equal to the sum or difference of the
      // radii; k squared cancels out. A given circle at (5, 0) with radius 3 has q = 8 and k = 8/3
      // or -8/3.
      const double q = (f * f + g * g - r * r) / 2;
      if (std::fabs(g + t * r) < geo_tolerance) continue;
      k = q / (g + t * r);
      const double v = std::hypot(f, g - k);
      if (v < geo_tolerance) continue;  // concentric
      // A smaller circle inside the given one touches it on the side away from the given centre,
      // so the step from (0, k) is reversed.
      const double side = v < r && r > std::fabs(k) ? -1.0 : 1.0;  // inside the given circle
      p = arc_xy(std::fabs(k) * side * f / v, k + std::fabs(k) * side * (g - k) / v);
    }
    // A zero k means the start already lies on the object, which leaves no arc to draw.
    if (std::fabs(k) < geo_tolerance || found == 2) continue;
    ks[found] = k;
    touch[found] = p;
    ++found;
  }
  if (found == 0) {
    xf2_stack_clear();
    return arc_fail(GEO_TXT_NO_TANGENT_ARC);
  }
  int pick_index = found - 1;
  if (found == 2 && pt2_distance(&touch[0], &k_pick) < pt2_distance(&touch[1], &k_pick)) pick_index = 0;
  const double k = ks[pick_index];
  // Both points are taken back before the stack is emptied, because from_frame reads it.
  const D_POINT centre = from_frame(arc_xy(0, k));
  const D_POINT end = from_frame(touch[pick_index]);
  xf2_stack_clear();
  out->radius = std::fabs(k);
  if (!arc_from_centre(&s, &end, &centre, 1, 1, 0, out)) return 0;
  // A negative k puts the centre to the right of the start direction, so an arc leaving along it
  // runs clockwise.
  if ((k < 0) != static_cast<bool>(flip)) out->sweep -= GEO_TWO_PI;
  return 1;
}

int circle_through_3_points(const D_POINT points[3], D_POINT* out) {
  D_POINT centre = {0, 0, 0};
  double r = 0;
  if (!g2_arc_3points(&points[0], &points[1], &points[2], &centre, &r, nullptr, nullptr, nullptr))
    return arc_fail(GEO_TXT_POINTS_COINCIDE);
  *out = arc_xy(centre.x, centre.y);
  // The radius travels in z, so the result is not a point in space.
  out->z = r;
  if (r < geo_tolerance) return arc_fail(GEO_TXT_ARC_ON_CENTRE);
  return 1;
}

void geo2_nearest_on_object(const D_POINT* pick, const double object[3], const D_POINT* fallback, std::int32_t kind,
                            D_POINT* out) {
  const D_POINT p = *pick;
  out->z = 0;
  if (kind == 2) {
    const double e = object[0] * p.x + object[1] * p.y + object[2];
    // No division by the normal's length is made, so the line's first two coefficients must form a
    // unit vector.
    out->x = p.x - e * object[0];
    out->y = p.y - e * object[1];
  } else if (kind == 3 || kind == 4) {
    const double ux = p.x - object[0], uy = p.y - object[1];
    const double len = std::hypot(ux, uy);
    // A pick on the centre gives no direction, so the whole fallback is copied, z included.
    if (len < geo_tolerance) {
      *out = *fallback;
      return;
    }
    const double k = object[2] / len;
    const D_POINT near_side = arc_xy(object[0] + k * ux, object[1] + k * uy);
    const D_POINT far_side = arc_xy(object[0] - k * ux, object[1] - k * uy);
    // The line through pick and centre cuts the circle twice, and the fallback decides. With
    // radius 5 about (0, 0), pick (2, 0) and fallback (-9, 0), the far point (-5, 0) wins over (5,
    // 0).
    const bool far_wins = pt2_distance(&far_side, fallback) < pt2_distance(&near_side, fallback);
    out->x = far_wins ? far_side.x : near_side.x;
    out->y = far_wins ? far_side.y : near_side.y;
  }
}

// Answers the number of crossings written to out; two lines fill only out[0], and an unknown kind
// gives 0.
int geo2_object_intersect(const std::int32_t kinds[2], const double objects[6], D_POINT out[2]) {
  const auto circle = [](std::int32_t k) { return k == 3 || k == 4; };
  const double* a = objects;
  const double* b = objects + 3;
  if (kinds[0] == 2 && kinds[1] == 2) return line2_intersect(a[0], a[1], a[2], b[0], b[1], b[2], &out[0]);
  if (circle(kinds[0]) && circle(kinds[1])) return geo2d_circle_circle_intersect(a[0], a[1], a[2], b[0], b[1], b[2], out);
  if (kinds[0] == 2 && circle(kinds[1])) return geo2d_line_circle_intersect(a[0], a[1], a[2], b[0], b[1], b[2], out);
  // The line has to come first in the call, so the two objects change places.
  if (circle(kinds[0]) && kinds[1] == 2) return geo2d_line_circle_intersect(b[0], b[1], b[2], a[0], a[1], a[2], out);
  return 0;
}
