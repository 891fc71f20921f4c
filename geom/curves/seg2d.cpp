/*
 * Builds, measures and edits single plane primitives: points, lines, arcs and circles. An arc is
 * stored as three points (start, middle, end), so operations that need its circle recover centre,
 * radius, start angle and signed sweep through seg2d_arc_circle, work on those, and write three
 * points back. The direction rules are shared: dir 1 is counter-clockwise, side 1 is the left of
 * travel, and a positive offset goes to the right. Filleting chains these parts: turn side,
 * parallels, their intersection, tangent points, arc. The contour functions at the end read the
 * end point and direction of a one-contour CONTOUR. A refusal answers 0 or null.
 */
#include "geom/curves/seg2d.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geom/curves/curve_sample.h"
#include "geom/curves/g2_tangent.h"

namespace {

constexpr double kPi = GEO_PI;

double len2(double x, double y) { return std::sqrt(x * x + y * y); }
double dist2(const D_POINT& a, const D_POINT& b) { return len2(b.x - a.x, b.y - a.y); }
// Only x and y count, so two points that differ in z alone are the same here.
bool same2(const D_POINT& a, const D_POINT& b) { return dist2(a, b) <= geo_tolerance; }

// An angle brought into [0, 2 pi).
double wrap_angle(double a) {
  // fmod keeps the sign of its first argument, so a negative angle is still negative here and
  // needs one turn added: -pi/2 becomes 3 pi/2.
  a = std::fmod(a, 2 * kPi);
  if (a < 0) a += 2 * kPi;
  return a;
}

// The sweep from angle a to b in the direction (1 counter-clockwise): (0, 2 pi]
// in size, signed by the direction; a full turn for equal angles.
double sweep_between(double a, double b, int ccw) {
  // From 0 to pi/2 this gives pi/2 counter-clockwise; clockwise wrap_angle(-pi/2) gives 3 pi/2,
  // returned as -3 pi/2.
  double s = ccw ? wrap_angle(b - a) : wrap_angle(a - b);
  // Equal angles mean a full turn, so a caller for whom coinciding points mean no arc has to
  // refuse them before calling.
  if (s <= geo_angle_tolerance) s = 2 * kPi;
  return ccw ? s : -s;
}

D_POINT on_circle(const D_POINT& c, double r, double a) { return {c.x + r * std::cos(a), c.y + r * std::sin(a), 0}; }

// The z part of ab x bc: positive when the path a, b, c turns left, which for an arc's start,
// middle and end means counter-clockwise.
double sagitta_cross(const D_POINT& a, const D_POINT& b, const D_POINT& c) {
  return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}

// The circle through three plane points; false when they are collinear.
bool circle3(const D_POINT& a, const D_POINT& b, const D_POINT& c, D_POINT* centre, double* r) {
  // Working relative to a keeps the numbers small for geometry far from the origin. For (0,0),
  // (1,1), (2,0): d = -4, b2 = 2, c2 = 4, so ux = 1 and uy = 0, a centre at (1,0) with radius 1.
  const double bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
  const double d = 2 * (bx * cy - by * cx);
  const double scale = std::max(bx * bx + by * by, cx * cx + cy * cy);
  // The limit grows with the squared size of the triangle, so collinearity is judged by shape and
  // not by absolute length. The negated comparison also refuses a NaN.
  if (!(std::fabs(d) > 1e-12 * scale) || scale <= 0) return false;
  const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  const double ux = (cy * b2 - by * c2) / d, uy = (bx * c2 - cx * b2) / d;
  *centre = {a.x + ux, a.y + uy, 0};
  *r = len2(ux, uy);
  return *r > geo_tolerance;
}

// The three points of an arc on a circle from angle a0 over the sweep.
void arc_from_circle(CNT_PRIM* e, const D_POINT& c, double r, double a0, double sweep) {
  // Only the kind and the three points are written; link and attribute stay as they were, which
  // lets seg2d_extend_end and seg2d_parallel rebuild an arc in place.
  e->kind = CNTP_ARC;
  e->g.arc[0] = on_circle(c, r, a0);
  e->g.arc[1] = on_circle(c, r, a0 + sweep / 2);
  e->g.arc[2] = on_circle(c, r, a0 + sweep);
}

// The foot of p on the element's line or circle (the tangent point of a
// circle centred at p that touches it).
bool foot_on(const CNT_PRIM* e, const D_POINT& p, D_POINT* out) {
  // The line is taken as unbounded: t is not limited to 0..1, so the foot may lie beyond either
  // end.
  if (e->kind == CNTP_LINE) {
    const D_POINT& a = e->g.line.start;
    const D_POINT& b = e->g.line.end;
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    if (l2 <= geo_tolerance * geo_tolerance) return false;
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2;
    *out = {a.x + t * dx, a.y + t * dy, 0};
    return true;
  }
  if (e->kind == CNTP_ARC) {
    SEG2D_CIRCLE c;
    if (!seg2d_arc_circle(e, &c)) return false;
    const double d = dist2(c.centre, p);
    // From the centre each point of the circle is equally near, so there is no single foot, and
    // the division by d below would fail.
    if (d <= geo_tolerance) return false;
    *out = {c.centre.x + (p.x - c.centre.x) * c.radius / d, c.centre.y + (p.y - c.centre.y) * c.radius / d, 0};
    return true;
  }
  return false;
}

bool line_or_arc(const CNT_PRIM* e) { return e->kind == CNTP_LINE || e->kind == CNTP_ARC; }

}  // namespace

// Recovers the circle from the three stored points; out is written only on success. For (1,0),
// (0,1), (-1,0) the path turns left, so dir is 1, start_angle 0 and sweep pi. Fails for another
// kind, for collinear points, and for a closed arc whose middle point falls on its start.
int seg2d_arc_circle(const CNT_PRIM* e, SEG2D_CIRCLE* out) {
  if (e->kind != CNTP_ARC) return 0;
  const D_POINT& s = e->g.arc[0];
  const D_POINT& m = e->g.arc[1];
  const D_POINT& t = e->g.arc[2];
  D_POINT c;
  double r;
  if (same2(s, t)) {
    // A full turn: the middle point lies opposite the start.
    if (same2(s, m)) return 0;
    c = {(s.x + m.x) / 2, (s.y + m.y) / 2, 0};
    r = dist2(s, m) / 2;
    // With start and end together the points no longer tell a direction, so a closed arc counts as
    // counter-clockwise.
    out->dir = 1;
  } else {
    if (!circle3(s, m, t, &c, &r)) return 0;
    out->dir = sagitta_cross(s, m, t) > 0 ? 1 : 0;
  }
  out->centre = c;
  out->radius = r;
  out->start_angle = wrap_angle(std::atan2(s.y - c.y, s.x - c.x));
  // Tested by distance again, because on a small circle two ends within the tolerance can differ
  // noticeably in angle, and sweep_between would then answer a tiny sweep instead of the full
  // turn.
  if (same2(s, t))
    out->sweep = 2 * kPi;
  else
    out->sweep = sweep_between(out->start_angle, std::atan2(t.y - c.y, t.x - c.x), out->dir);
  return 1;
}

CNT_PRIM* seg2d_set_point(CNT_PRIM* e, double x, double y) {
  cntprim_clear(e);
  e->kind = CNTP_POINT;
  e->g.point = {x, y, 0};
  return e;
}

// The angle is measured from the y axis towards x: a = 0 gives (0, r), while seg2d_point_polar
// measures from the x axis.
CNT_PRIM* seg2d_point_polar_origin(CNT_PRIM* e, double r, double a) {
  return seg2d_set_point(e, r * std::sin(a), r * std::cos(a));
}

CNT_PRIM* seg2d_point_polar(CNT_PRIM* e, double r, double a, const CNT_PRIM* from) {
  // Copied before e is cleared, so e and from may be the same primitive. The functions below that
  // build from points copy their inputs first for the same reason.
  const D_POINT p = from->g.point;
  return seg2d_set_point(e, p.x + r * std::cos(a), p.y + r * std::sin(a));
}

CNT_PRIM* seg2d_set_line(CNT_PRIM* e, double x1, double y1, double x2, double y2) {
  cntprim_clear(e);
  e->kind = CNTP_LINE;
  e->g.line = {{x1, y1, 0}, {x2, y2, 0}};
  return e;
}

// The arguments come as start, end, middle, but storage order is start, middle, end; swapping the
// last two changes the arc.
CNT_PRIM* seg2d_set_arc(CNT_PRIM* e, double sx, double sy, double ex, double ey, double mx, double my) {
  cntprim_clear(e);
  e->kind = CNTP_ARC;
  e->g.arc[0] = {sx, sy, 0};
  e->g.arc[1] = {mx, my, 0};
  e->g.arc[2] = {ex, ey, 0};
  return e;
}

CNT_PRIM* seg2d_set_circle(CNT_PRIM* e, double cx, double cy, double radius, int dir) {
  cntprim_clear(e);
  e->kind = CNTP_CIRCLE;
  e->g.circle.centre = {cx, cy, 0};
  e->g.circle.radius = radius;
  e->g.circle.dir = dir ? 1 : 0;
  return e;
}

CNT_PRIM* seg2d_join(CNT_PRIM* e, const CNT_PRIM* a, const CNT_PRIM* b) {
  const D_POINT p = a->g.point, q = b->g.point;
  return seg2d_set_line(e, p.x, p.y, q.x, q.y);
}

CNT_PRIM* seg2d_make_arc3(CNT_PRIM* e, const CNT_PRIM* a, const CNT_PRIM* b, const CNT_PRIM* m) {
  const D_POINT p = a->g.point, q = b->g.point, r = m->g.point;
  return seg2d_set_arc(e, p.x, p.y, q.x, q.y, r.x, r.y);
}

// The centre is put on the left of the chord and the middle point on the right, which gives the
// shorter arc, run counter-clockwise from a to b. For (0,0), (2,0) and r = 1: h = 0, the centre is
// (1,0) and the middle point (1,-1). The sign of r has no effect.
CNT_PRIM* seg2d_arc_by_radius(CNT_PRIM* e, const CNT_PRIM* a, const CNT_PRIM* b, double r) {
  const D_POINT p = a->g.point, q = b->g.point;
  const double l = dist2(p, q);
  r = std::fabs(r);
  if (l <= geo_tolerance || l > 2 * r + geo_tolerance) return nullptr;
  // The chord may exceed the diameter by the tolerance, which makes the difference slightly
  // negative; the max keeps the root real and the arc a half circle.
  const double h = std::sqrt(std::max(0.0, r * r - l * l / 4));
  const double nx = -(q.y - p.y) / l, ny = (q.x - p.x) / l;  // left of the chord
  const D_POINT mid = {(p.x + q.x) / 2, (p.y + q.y) / 2, 0};
  const D_POINT c = {mid.x + h * nx, mid.y + h * ny, 0};
  const D_POINT m = {c.x - r * nx, c.y - r * ny, 0};
  return seg2d_set_arc(e, p.x, p.y, q.x, q.y, m.x, m.y);
}

CNT_PRIM* seg2d_arc_by_tangent(CNT_PRIM* e, const CNT_PRIM* a, const CNT_PRIM* b, const D_POINT* dir) {
  const D_POINT p = a->g.point, q = b->g.point;
  const double tl = len2(dir->x, dir->y);
  if (tl <= geo_angle_tolerance || same2(p, q)) return nullptr;
  const double nx = -dir->y / tl, ny = dir->x / tl;
  const double wx = q.x - p.x, wy = q.y - p.y;
  // The part of the chord across the tangent. Near zero, b lies on the tangent line itself and no
  // finite radius joins the points.
  const double along_n = wx * nx + wy * ny;
  if (std::fabs(along_n) <= geo_tolerance) return nullptr;
  // The centre is on the normal at a, equally far from both points, which gives rho = |w|² / (2
  // w·n). From (0,0) to (1,1) with tangent (1,0): rho = 2 / 2 = 1, centre (0,1), sweep pi/2. A
  // negative rho puts the centre on the right and makes the arc clockwise.
  const double rho = (wx * wx + wy * wy) / (2 * along_n);
  const D_POINT c = {p.x + rho * nx, p.y + rho * ny, 0};
  const int ccw = rho > 0;
  const double r = std::fabs(rho);
  const double a0 = std::atan2(p.y - c.y, p.x - c.x);
  const double sweep = sweep_between(a0, std::atan2(q.y - c.y, q.x - c.x), ccw);
  const D_POINT m = on_circle(c, r, a0 + sweep / 2);
  return seg2d_set_arc(e, p.x, p.y, q.x, q.y, m.x, m.y);
}

int seg2d_reverse(CNT_PRIM* e) {
  switch (e->kind) {
    case CNTP_CIRCLE:
      // A circle has no end points to swap, so reversing it only flips its direction flag.
      e->g.circle.dir = e->g.circle.dir ? 0 : 1;
      return 1;
    case CNTP_LINE:
    case CNTP_ARC:
    case CNTP_SPLINE:
      cntprim_reverse(e);
      return 1;
    default:
      return 1;
  }
}

int seg2d_end_points(const CNT_PRIM* e, D_POINT* start, D_POINT* end) {
  switch (e->kind) {
    case CNTP_POINT:
      *start = *end = e->g.point;
      return 1;
    case CNTP_LINE:
      *start = e->g.line.start;
      *end = e->g.line.end;
      return 1;
    case CNTP_ARC:
      *start = e->g.arc[0];
      *end = e->g.arc[2];
      return 1;
    // Circles and splines are refused; contour_end_dir relies on this 0 to turn to
    // cntprim_end_point.
    default:
      return 0;
  }
}

double seg2d_arc_length(const CNT_PRIM* e) {
  SEG2D_CIRCLE c;
  if (!seg2d_arc_circle(e, &c)) return 0;
  return c.radius * std::fabs(c.sweep);
}

double seg2d_length(const CNT_PRIM* e) {
  switch (e->kind) {
    case CNTP_LINE:
      return dist2(e->g.line.start, e->g.line.end);
    case CNTP_ARC:
      return seg2d_arc_length(e);
    // Sums the legs of each piece's control polygon, which is never shorter than the curve, so
    // this is an upper estimate and exact only where the polygon follows the curve.
    case CNTP_SPLINE: {
      double l = 0;
      const BARR* run = &e->g.spline.pieces;
      for (std::int32_t i = 0; i < run->count; ++i) {
        const auto* b = static_cast<const BEZIER_PIECE*>(barr_at(run, i));
        for (int j = 1; j <= b->degree; ++j)
          l += len2(b->points[j].x - b->points[j - 1].x, b->points[j].y - b->points[j - 1].y);
      }
      return l;
    }
    default:
      return 0;
  }
}

int seg2d_bbox(const CNT_PRIM* e, D_POINT* min, D_POINT* max) {
  switch (e->kind) {
    case CNTP_POINT:
      *min = *max = e->g.point;
      return 1;
    case CNTP_LINE: {
      const D_POINT& a = e->g.line.start;
      const D_POINT& b = e->g.line.end;
      *min = {std::min(a.x, b.x), std::min(a.y, b.y), 0};
      *max = {std::max(a.x, b.x), std::max(a.y, b.y), 0};
      return 1;
    }
    case CNTP_ARC:
    case CNTP_CIRCLE: {
      D_POINT c;
      double r;
      if (e->kind == CNTP_CIRCLE) {
        c = e->g.circle.centre;
        r = e->g.circle.radius;
      } else {
        // The box of an arc is that of its whole circle: a quarter arc of radius 1 still gets a 2
        // by 2 box. It encloses the arc but is not tight.
        SEG2D_CIRCLE k;
        if (!seg2d_arc_circle(e, &k)) return 0;
        c = k.centre;
        r = k.radius;
      }
      *min = {c.x - r, c.y - r, 0};
      *max = {c.x + r, c.y + r, 0};
      return 1;
    }
    default:
      return 0;
  }
}

// The position as a fraction of the element, 0 at the start and 1 at the end; outside that range
// the point lies beyond the ends. For a line p is not checked to lie on it. A 0 also answers a
// kind without a parameter, an arc without a circle and a point off the circle.
double seg2d_param_of_point(const CNT_PRIM* e, const D_POINT* p) {
  if (e->kind == CNTP_LINE) {
    const D_POINT& a = e->g.line.start;
    const D_POINT& b = e->g.line.end;
    const double dx = b.x - a.x, dy = b.y - a.y;
    if (std::fabs(dx) > geo_tolerance) return (p->x - a.x) / dx;
    // A segment shorter than the tolerance both ways has no parameter.
    if (std::fabs(dy) > geo_tolerance) return (p->y - a.y) / dy;
    return 0;
  }
  if (e->kind == CNTP_ARC) {
    SEG2D_CIRCLE c;
    if (!seg2d_arc_circle(e, &c)) return 0;
    if (std::fabs(dist2(c.centre, *p) - c.radius) > geo_tolerance) return 0;
    const double a = std::atan2(p->y - c.centre.y, p->x - c.centre.x);
    // Measured in the arc's own direction and wrapped, so it is not negative: on a quarter arc the
    // point opposite the start gives pi / (pi/2) = 2.
    const double from_start = c.dir ? wrap_angle(a - c.start_angle) : wrap_angle(c.start_angle - a);
    return from_start / std::fabs(c.sweep);
  }
  return 0;
}

// The point at distance d from the start, or back from the end with from_end: on a line of length
// 10, d = 3 gives fraction 0.3 or 0.7. d is not limited; seg2d_extend_end passes a negative one to
// step outside the element.
CNT_PRIM* seg2d_point_along(const CNT_PRIM* e, double d, int from_end, CNT_PRIM* out) {
  if (e->kind == CNTP_POINT) {
    *out = *e;
    return out;
  }
  D_POINT q;
  if (e->kind == CNTP_LINE) {
    const double l = seg2d_length(e);
    if (l <= geo_tolerance) return nullptr;
    double f = d / l;
    if (from_end) f = 1 - f;
    vec3_lerp(&e->g.line.start, &e->g.line.end, f, &q);
  } else if (e->kind == CNTP_ARC) {
    SEG2D_CIRCLE c;
    if (!seg2d_arc_circle(e, &c)) return nullptr;
    const double along = std::fabs(c.radius * c.sweep);
    if (along <= geo_tolerance || std::fabs(c.sweep) <= geo_angle_tolerance) return nullptr;
    double g = d / along;
    if (from_end) g = 1 - g;
    q = on_circle(c.centre, c.radius, c.start_angle + c.sweep * g);
  } else {
    return nullptr;
  }
  // Read before out is rewritten, so the point carries the source's link and attribute even when
  // out is e.
  const std::uint32_t tag = e->link;
  const std::uint8_t value = e->attribute;
  seg2d_set_point(out, q.x, q.y);
  out->link = tag;
  out->attribute = value;
  return out;
}

// Moves one end and keeps the other; e is unchanged when 0 is answered. A move onto the other end
// is refused, since a line would lose its length and an arc would read as a full turn.
int seg2d_set_end(CNT_PRIM* e, int end, const D_POINT* p) {
  const D_POINT q = {p->x, p->y, 0};
  if (e->kind == CNTP_LINE) {
    if (same2(q, end ? e->g.line.start : e->g.line.end)) return 0;
    (end ? e->g.line.end : e->g.line.start) = q;
    return 1;
  }
  if (e->kind == CNTP_ARC) {
    SEG2D_CIRCLE c;
    if (!seg2d_arc_circle(e, &c)) return 0;
    const D_POINT other = end ? e->g.arc[0] : e->g.arc[2];
    if (same2(q, other)) return 0;
    const double aq = std::atan2(q.y - c.centre.y, q.x - c.centre.x);
    const double ao = std::atan2(other.y - c.centre.y, other.x - c.centre.x);
    const double a0 = end ? ao : aq;
    const double sweep = end ? sweep_between(ao, aq, c.dir) : sweep_between(aq, ao, c.dir);
    (end ? e->g.arc[2] : e->g.arc[0]) = q;
    // The middle point must follow the moved end, or the three points would describe another arc.
    // It stays on the old circle, halfway along the new sweep, which keeps the direction.
    e->g.arc[1] = on_circle(c.centre, c.radius, a0 + sweep / 2);
    return 1;
  }
  return 0;
}

int seg2d_extend_end(CNT_PRIM* e, int end, double d) {
  if (e->kind != CNTP_LINE && e->kind != CNTP_ARC) return 0;
  D_POINT q;
  if (e->kind == CNTP_LINE) {
    CNT_PRIM p;
    // Distance -d from the chosen end lies outside the line, so a positive d lengthens it and a
    // negative one shortens it.
    if (!seg2d_point_along(e, -d, end, &p)) return 0;
    q = p.g.point;
    return seg2d_set_end(e, end, &q);
  }
  SEG2D_CIRCLE c;
  if (!seg2d_arc_circle(e, &c) || std::fabs(c.sweep) <= geo_angle_tolerance) return 0;
  // Along the circle by the angle of d, the other end kept.
  const double turn = d / c.radius * (c.sweep > 0 ? 1 : -1);
  // Extending the start turns it back against the travel, extending the end leaves it; in both
  // cases the sweep grows by turn. With radius 2 and d = 1 the turn is 0.5 radians.
  const double a0 = c.start_angle - (end ? 0 : turn);
  const double sweep = c.sweep + turn;
  // An arc can neither vanish nor pass a full turn; it is left as it was in these cases.
  if (std::fabs(sweep) <= geo_angle_tolerance || std::fabs(sweep) > 2 * kPi + geo_angle_tolerance) return 0;
  arc_from_circle(e, c.centre, c.radius, a0, sweep);
  return 1;
}

// Moves the element by d to the right of its travel, a negative d to the left. shifts, when given,
// are added to the two ends of a line and have no effect on other kinds. out starts as a copy of
// e, so it is written even when the answer is 0.
int seg2d_offset_side(const CNT_PRIM* e, double d, int reverse, const D_POINT shifts[2], CNT_PRIM* out) {
  *out = *e;
  if (std::fabs(d) <= geo_tolerance && !shifts) return 1;
  if (e->kind == CNTP_LINE) {
    D_POINT& a = out->g.line.start;
    D_POINT& b = out->g.line.end;
    const double l = dist2(a, b);
    if (l <= geo_tolerance) return 0;
    if (std::fabs(d) > geo_tolerance) {
      // The unit normal on the right of travel times d: the line (0,0) to (1,0) with d = 1 moves
      // to y = -1.
      const double nx = (b.y - a.y) / l * d, ny = -(b.x - a.x) / l * d;
      a.x += nx, a.y += ny, b.x += nx, b.y += ny;
    }
    if (shifts) {
      a.x += shifts[0].x, a.y += shifts[0].y;
      b.x += shifts[1].x, b.y += shifts[1].y;
    }
    return 1;
  }
  if (e->kind == CNTP_ARC) {
    SEG2D_CIRCLE c;
    if (!seg2d_arc_circle(e, &c)) return 0;
    // The right of a counter-clockwise arc is its outside, so the radius grows there and shrinks
    // for a clockwise one.
    const double r2 = c.dir ? c.radius + d : c.radius - d;
    // The offset has passed the centre. Without reverse the arc is replaced by its chord, and the
    // chord is offset instead; the call recurses once, as out is then a line.
    if (r2 < 0 && !reverse && std::fabs(r2) > geo_tolerance) {
      const D_POINT a = e->g.arc[0], b = e->g.arc[2];
      seg2d_set_line(out, a.x, a.y, b.x, b.y);
      out->link = e->link;
      out->attribute = e->attribute;
      return seg2d_offset_side(out, d, reverse, nullptr, out);
    }
    // Nothing is left of the radius: the answer is 0 and out holds the full circle the arc lies
    // on, with its original radius.
    if (std::fabs(r2) <= geo_tolerance) {
      out->kind = CNTP_CIRCLE;
      out->g.circle.centre = c.centre;
      out->g.circle.radius = c.radius;
      out->g.circle.dir = c.dir;
      return 0;
    }
    // Scales the points about the centre. With reverse k can be negative, which puts each point on
    // the far side: radius 1, counter-clockwise, d = -3 gives k = -2.
    const double k = r2 / c.radius;
    for (D_POINT& p : out->g.arc) p = {c.centre.x + (p.x - c.centre.x) * k, c.centre.y + (p.y - c.centre.y) * k, 0};
    return 1;
  }
  if (e->kind == CNTP_CIRCLE) {
    const double r2 = e->g.circle.dir ? e->g.circle.radius + d : e->g.circle.radius - d;
    if (r2 <= geo_tolerance) return 0;
    out->g.circle.radius = r2;
    return 1;
  }
  return 0;
}

int seg2d_parallel(const CNT_PRIM* e, double x, int side, CNT_PRIM* out) {
  *out = *e;
  if (e->kind == CNTP_LINE) {
    D_POINT& a = out->g.line.start;
    D_POINT& b = out->g.line.end;
    const double l = dist2(a, b);
    if (l <= geo_tolerance) return 0;
    const double s = side ? -x : x;
    const double nx = (b.y - a.y) / l * s, ny = -(b.x - a.x) / l * s;
    a.x += nx, a.y += ny, b.x += nx, b.y += ny;
    return 1;
  }
  if (e->kind == CNTP_ARC) {
    SEG2D_CIRCLE c;
    if (!seg2d_arc_circle(e, &c)) return 0;
    // Growing means moving outwards: to the right of a counter-clockwise arc or the left of a
    // clockwise one. Start angle and sweep are kept, so the ends slide along their radii.
    const bool grow = (c.dir != 0) == (side == 0);
    const double r2 = grow ? c.radius + x : c.radius - x;
    if (r2 < geo_tolerance) return 0;
    arc_from_circle(out, c.centre, r2, c.start_angle, c.sweep);
    return 1;
  }
  return 0;
}

// Splits e at p: e keeps the part up to p, out takes the rest. A line from 0 to 10 split at 4
// gives 0 to 4 and 4 to 10.
int seg2d_trim_to_point(CNT_PRIM* e, const D_POINT* p, CNT_PRIM* out) {
  *out = *e;
  if (e->kind != CNTP_LINE && e->kind != CNTP_ARC) return 0;
  const double t = seg2d_param_of_point(e, p);
  if (t > 1 + 1e-6 || t < -1e-6) return 0;
  const std::uint32_t tag = e->link;
  const std::uint8_t value = e->attribute;
  // seg2d_set_end refuses when p is the piece's other end; that piece then becomes a point at p
  // with the link and attribute of the source. out is handled first, though it already holds its
  // own copy of e.
  if (!seg2d_set_end(out, 0, p)) {
    seg2d_set_point(out, p->x, p->y);
    out->link = tag, out->attribute = value;
  }
  if (!seg2d_set_end(e, 1, p)) {
    seg2d_set_point(e, p->x, p->y);
    e->link = tag, e->attribute = value;
  }
  return 1;
}

// Maps in the plane: z is taken as 0 and dropped from the result. An arc's direction follows from
// its three mapped points; for a circle only the centre is mapped, while radius and dir keep their
// values.
int seg2d_transform(CNT_PRIM* e, const MAT4* m) {
  auto map = [m](D_POINT* p) {
    const D_POINT q = {p->x, p->y, 0};
    D_POINT r;
    mat4_xform_point(m, &q, &r);
    *p = {r.x, r.y, 0};
  };
  switch (e->kind) {
    case CNTP_POINT:
      map(&e->g.point);
      return 1;
    case CNTP_CIRCLE:
      map(&e->g.circle.centre);
      return 1;
    case CNTP_LINE:
      map(&e->g.line.start);
      map(&e->g.line.end);
      return 1;
    case CNTP_ARC:
      for (D_POINT& p : e->g.arc) map(&p);
      return 1;
    default:
      return 0;
  }
}

int seg2d_arc_tangent(const CNT_PRIM* e, int end, D_POINT* out) {
  SEG2D_CIRCLE c;
  if (!seg2d_arc_circle(e, &c)) return 0;
  const D_POINT& p = end ? e->g.arc[2] : e->g.arc[0];
  const double rx = (p.x - c.centre.x) / c.radius, ry = (p.y - c.centre.y) / c.radius;
  *out = c.dir ? D_POINT{-ry, rx, 0} : D_POINT{ry, -rx, 0};
  return 1;
}

int seg2d_turn_side(const CNT_PRIM* a, const CNT_PRIM* b, int* side) {
  D_POINT u, v;
  if (!seg2d_direction(a, 1, &u) || !seg2d_direction(b, 0, &v)) return 0;
  // The signed angle from u to v, from their cross and dot products: (1,0) followed by (0,1) gives
  // pi/2, a left turn, side 1. Directions that continue straight or double back have no side and
  // are refused.
  const double angle = std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
  if (std::fabs(angle) <= geo_angle_tolerance || std::fabs(std::fabs(angle) - kPi) <= geo_angle_tolerance) return 0;
  *side = angle > 0 ? 1 : 0;
  return 1;
}

namespace {

// The circle of radius r touching a and b on the side given (1: the left of
// their travel) and its tangent points; false when there is none.
bool fillet_centre(const CNT_PRIM* a, const CNT_PRIM* b, double r, int side, D_POINT* centre, D_POINT* ta,
                   D_POINT* tb) {
  CNT_PRIM pa, pb;
  // A centre at distance r from both elements lies where their parallels cross. Lines (0,0)-(10,0)
  // and (10,0)-(10,10) with r = 2 on the left give y = 2 and x = 8, so the centre is (8,2) and the
  // tangent points (8,0) and (10,2).
  if (!seg2d_parallel(a, r, side, &pa) || !seg2d_parallel(b, r, side, &pb)) return false;
  D_POINT found[2];
  std::int16_t n = 0;
  cntprim_intersect(&pa, 1, &pb, 1, found, &n);
  // With several crossings the choice would be ambiguous, so anything but exactly one is refused.
  if (n != 1) return false;
  *centre = found[0];
  return foot_on(a, *centre, ta) && foot_on(b, *centre, tb);
}

bool arc_through_circle(const D_POINT& c, double r, const D_POINT& t1, const D_POINT& t2, int ccw, CNT_PRIM* out) {
  // Coinciding tangent points would make sweep_between answer a full turn instead of no arc.
  if (same2(t1, t2)) return false;
  const double a1 = std::atan2(t1.y - c.y, t1.x - c.x);
  const double sweep = sweep_between(a1, std::atan2(t2.y - c.y, t2.x - c.x), ccw);
  const D_POINT m = on_circle(c, r, a1 + sweep / 2);
  seg2d_set_arc(out, t1.x, t1.y, t2.x, t2.y, m.x, m.y);
  return true;
}

}  // namespace

int seg2d_fillet_arc(const CNT_PRIM* a, const CNT_PRIM* b, double r, CNT_PRIM* out) {
  int side;
  if (!line_or_arc(a) || !line_or_arc(b) || !(r > geo_tolerance) || !seg2d_turn_side(a, b, &side)) return 0;
  D_POINT c, t1, t2;
  if (!fillet_centre(a, b, r, side, &c, &t1, &t2)) return 0;
  // side serves as the direction too: a fillet on the left of the travel runs counter-clockwise. a
  // and b are not trimmed to it.
  return arc_through_circle(c, r, t1, t2, side, out) ? 1 : 0;
}

CNT_PRIM* seg2d_connect(CNT_PRIM* out, const CNT_PRIM* a, const CNT_PRIM* b, double x, const D_POINT* ref) {
  int side;
  if (!line_or_arc(a) || !line_or_arc(b) || !(std::fabs(x) > geo_tolerance) || !seg2d_turn_side(a, b, &side))
    return nullptr;
  const double r = std::fabs(x);
  for (int attempt = 0; attempt < 2; ++attempt) {
    // The tangent circle on the inside of the turn (the other side on the
    // second attempt), as the arc from the touching point on a to that on b.
    const int s = attempt ? 1 - side : side;
    // Built in a local, so out stays untouched until a circle is accepted.
    CNT_PRIM arc;
    D_POINT touch[2];
    if (g2_tangent_circle(&arc, touch, a, b, s ? r : -r, G2T_FLIP_FIRST | G2T_FLIP_SECOND | G2T_ARC) &&
        (!ref || same2(touch[0], *ref))) {
      *out = arc;
      return out;
    }
    // Without a reference point only the inside of the turn is tried; the second side is for a
    // caller whose ref must match the touching point on a.
    if (!ref) break;
  }
  return nullptr;
}

// Keeps four bits and drops the others: 0x1007 becomes 0x1004.
std::uint16_t seg2d_flags_copy(std::uint16_t flags) { return flags & (4 | 0x1000 | 0x2000 | 0x4000); }

namespace {

int contour_end_dir(const CONTOUR* c, int last, int negate, D_POINT* point, D_POINT* dir) {
  if (!c || c->contour_count != 1) return 0;
  BARR prims;
  if (!cnt_contour_prims(c, 0, &prims) || prims.count < 1) {
    // The list is released on this path as well as at the end; the return above comes before it
    // exists.
    cnt_prim_list_free(&prims);
    return 0;
  }
  const auto* p = static_cast<const CNT_PRIM*>(barr_at(&prims, last ? prims.count - 1 : 0));
  // p points into the list, so point and dir must be filled before the list is freed.
  int ok = seg2d_direction(p, last, dir);
  if (ok) {
    D_POINT s, e;
    if (seg2d_end_points(p, &s, &e))
      *point = last ? e : s;
    else if (!cntprim_end_point(p, last, point))
      ok = 0;
    // Only the direction is turned round; the point stays the same.
    if (negate) *dir = {-dir->x, -dir->y, -dir->z};
  }
  cnt_prim_list_free(&prims);
  return ok;
}

}  // namespace

int contour_first_dir(const CONTOUR* c, int negate, D_POINT* point, D_POINT* dir) {
  return contour_end_dir(c, 0, negate, point, dir);
}

int contour_last_dir(const CONTOUR* c, int negate, D_POINT* point, D_POINT* dir) {
  return contour_end_dir(c, 1, negate, point, dir);
}
