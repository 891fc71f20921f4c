/*
 * Finds circles touching two or three lines and circles by trying each combination of tangency
 * signs, then cuts arcs between the tangent points. With sign s, the centre lies at signed
 * distance -s r from a line, and at distance |R + s r| from the centre of a circle of radius R.
 * The solvers propose candidates, at_offer checks and scores them, and tan_keep_best holds the
 * winner in a slot whose score starts at -1. Three-object problems with a circle run in a shifted
 * frame on the shared xf2 stack: at_enter_frame must precede the solving and tan_finish must
 * follow it.
 */
#include "geom/curves/arc_tangent.h"

#include <algorithm>
#include <cmath>

#include "geom/curves/arc_construct.h"
#include "geom/kernel/geo_errors.h"
#include "geom/kernel/lines.h"
#include "geom/kernel/xf2_stack.h"

namespace {

bool at_is_line(std::int32_t kind) { return kind == 2; }

int at_fail(int text) {
  geo_error = text;
  return 0;
}

// The tangent point on object k of the circle (P, r) with the object's sign;
// 0 when the centre falls on a circle's centre.
int at_tangent_point(std::int32_t kind, const double* o, double s, double px, double py, double r, D_POINT* out) {
  // A step of s r along the unit normal leads from the centre back to the line: for y = 0 with s =
  // -1 and r = 2, the centre (3, 2) gives (3, 0).
  if (at_is_line(kind)) {
    *out = {px + s * r * o[0], py + s * r * o[1], 0};
    return 1;
  }
  const double dx = o[0] - px, dy = o[1] - py;
  const double d = std::hypot(dx, dy);
  // With coinciding centres there is no direction to step in, and the division by d below would
  // break down.
  if (d < geo_tolerance) return 0;
  // A smaller circle inside the object touches it on the side away from the object's centre, hence
  // -1. With R = 5 about the origin, r = 2 and centre (3, 0), the point is (5, 0). In the other
  // cases, outside the object or enclosing it, the step goes towards the object's centre.
  const double side = d < o[2] && o[2] > r ? -1 : 1;
  *out = {px + side * r * dx / d, py + side * r * dy / d, 0};
  return 1;
}

// A candidate circle against the objects: its tangent points and score into
// the best slot. Dropped when a tangent point cannot be had.
void at_offer(const std::int32_t* kinds, const double* objects, const D_POINT* picks, const double* signs, int count,
              double x, double y, double r, D_POINT* tangents_out, D_POINT* centre_out, double* best) {
  // Tangent points are gathered locally, so a candidate dropped at a later object leaves the best
  // slot untouched.
  D_POINT t[3];
  double score = 0;
  // Nearly parallel conditions give far circles that rounding has moved off
  // the objects: such a circle touches nothing.
  const double slack = geo_tolerance * std::max({1.0, r, std::fabs(x), std::fabs(y)});
  for (int k = 0; k < count; ++k) {
    const double* o = &objects[3 * k];
    // The miss is how far the original object's tangency condition is from holding, as a length,
    // so it can be compared with the slack for lines and circles alike.
    const double miss = at_is_line(kinds[k]) ? std::fabs(o[0] * x + o[1] * y + o[2] + signs[k] * r)
                                             : std::fabs(std::hypot(x - o[0], y - o[1]) - std::fabs(o[2] + signs[k] * r));
    // Written as a negated comparison so that a NaN miss is dropped as well.
    if (!(miss <= slack)) return;
    if (!at_tangent_point(kinds[k], o, signs[k], x, y, r, &t[k])) return;
    score += std::hypot(picks[k].x - t[k].x, picks[k].y - t[k].y);
  }
  tan_keep_best(tangents_out, centre_out, best, score, x, y, r, t, count);
}

// Two offset lines that are one line (parallel lines the diameter apart):
// the centre on it nearest the middle of the picks; 1, else 0.
int at_same_line(const double lines[6], const D_POINT picks[2], D_POINT* out) {
  // With the lines y = 0 and y = 4 and radius 2, the signs -1 and +1 turn both into y = 2. They
  // have no single intersection, yet each point of y = 2 is a valid centre, so the picks have to
  // choose one.
  const double* l0 = &lines[0];
  const double* l1 = &lines[3];
  if (std::fabs(l0[0] * l1[1] - l0[1] * l1[0]) >= geo_angle_tolerance) return 0;
  const double mx = (picks[0].x + picks[1].x) / 2, my = (picks[0].y + picks[1].y) / 2;
  // The normal is a unit vector, so e is the signed distance of the middle point, and stepping
  // back by it gives the foot on the first line.
  const double e = l0[0] * mx + l0[1] * my + l0[2];
  const D_POINT foot = {mx - e * l0[0], my - e * l0[1], 0};
  // Parallel is not enough: the foot must also lie on the second line, otherwise no circle of this
  // radius touches both with these signs.
  if (std::fabs(l1[0] * foot.x + l1[1] * foot.y + l1[2]) > geo_tolerance) return 0;
  *out = foot;
  return 1;
}

// The 2D objects and picks of a problem moved into the working frame: a
// translation that brings the first circle's centre to the origin.
struct AtProblem {
  // Holds just the kinds 2 and 3, since at_enter_frame folds kind 4 into 3. The picks move along
  // with the objects, so distances between them, and with them the scores, are the same as in the
  // caller's frame.
  std::int32_t kinds[3];
  double objects[9];
  D_POINT picks[3];
};

void at_enter_frame(const std::int32_t kinds[3], const double objects[9], const D_POINT picks[3], int origin,
                    AtProblem* p) {
  // The stack must hold nothing but this translation, because tan_finish undoes everything on it.
  xf2_stack_clear();
  xf2_stack_push(XF2_TRANSLATE, -objects[3 * origin], -objects[3 * origin + 1]);
  for (int k = 0; k < 3; ++k) {
    p->kinds[k] = at_is_line(kinds[k]) ? 2 : 3;
    const double* o = &objects[3 * k];
    if (at_is_line(kinds[k])) {
      xf2_apply_top_line(o, &p->objects[3 * k]);
    } else {
      const D_POINT c = {o[0], o[1], 0};
      D_POINT m;
      xf2_apply_top_point(&c, &m);
      p->objects[3 * k] = m.x;
      p->objects[3 * k + 1] = m.y;
      // A translation leaves the radius alone; only the centre needs mapping.
      p->objects[3 * k + 2] = o[2];
    }
    xf2_apply_top_point(&picks[k], &p->picks[k]);
  }
}

// The tangency condition of object k as a linear row (x, y, r) = rhs: a line
// directly, a circle as its difference from the circle at the origin (index
// origin), which takes the squares away.
void at_row(const AtProblem& p, int k, int origin, const double signs[3], double row[3], double* rhs) {
  const double* o = &p.objects[3 * k];
  if (at_is_line(p.kinds[k])) {
    row[0] = o[0];
    row[1] = o[1];
    row[2] = signs[k];
    *rhs = -o[2];
    return;
  }
  // The circle at the origin satisfies x² + y² = (r0 + s0 r)², object k satisfies (x - a)² + (y -
  // b)² = (R + s r)². Subtracting cancels x² and y², and also r² because both signs square to 1,
  // which leaves the linear row below. This depends on the origin circle really being centred at
  // (0, 0).
  const double r0 = p.objects[3 * origin + 2];
  row[0] = -2 * o[0];
  row[1] = -2 * o[1];
  row[2] = -2 * (o[2] * signs[k] - r0 * signs[origin]);
  *rhs = o[2] * o[2] - r0 * r0 - o[0] * o[0] - o[1] * o[1];
}

// Two Newton steps on the three tangency conditions: the elimination loses
// digits where the conditions are nearly dependent (far circles between
// nearly parallel lines), which the steps win back. A singular step leaves
// the candidate as it is.
void at_polish(const AtProblem& p, const double signs[3], double* x, double* y, double* r) {
  for (int step = 0; step < 2; ++step) {
    // The Jacobian is stored by columns, one D_POINT each for x, y and r, with object k in
    // coordinate k. That is the layout the determinants of Cramer's rule below need.
    D_POINT col[3], f;
    double fv[3];
    for (int k = 0; k < 3; ++k) {
      const double* o = &p.objects[3 * k];
      double row[3];
      if (at_is_line(p.kinds[k])) {
        fv[k] = o[0] * *x + o[1] * *y + o[2] + signs[k] * *r;
        row[0] = o[0], row[1] = o[1], row[2] = signs[k];
      } else {
        const double dx = *x - o[0], dy = *y - o[1], e = o[2] + signs[k] * *r;
        // The squared form of the condition avoids a square root, and its derivatives stay defined
        // even where the two centres coincide.
        fv[k] = dx * dx + dy * dy - e * e;
        row[0] = 2 * dx, row[1] = 2 * dy, row[2] = -2 * signs[k] * e;
      }
      (k == 0 ? col[0].x : k == 1 ? col[0].y : col[0].z) = row[0];
      (k == 0 ? col[1].x : k == 1 ? col[1].y : col[1].z) = row[1];
      (k == 0 ? col[2].x : k == 1 ? col[2].y : col[2].z) = row[2];
    }
    f = {fv[0], fv[1], fv[2]};
    const double det = vec3_det3(&col[0], &col[1], &col[2]);
    // Returning here keeps the result of any earlier step, so the candidate is never overwritten
    // with infinities or NaN.
    if (!std::isfinite(det) || det == 0) return;
    // Cramer's rule: each unknown's correction replaces that unknown's column by the residuals f.
    const double dx = vec3_det3(&f, &col[1], &col[2]) / det;
    const double dy = vec3_det3(&col[0], &f, &col[2]) / det;
    const double dr = vec3_det3(&col[0], &col[1], &f) / det;
    if (!std::isfinite(dx) || !std::isfinite(dy) || !std::isfinite(dr)) return;
    *x -= dx;
    *y -= dy;
    *r -= dr;
  }
}

// Every sign combination of a problem with at least one circle (the one at
// origin sits at the frame's origin): the two linear conditions leave a line
// of solutions in (x, y, r), which the origin circle's condition cuts in at
// most two points.
void at_solve_with_circle(const AtProblem& p, int origin, D_POINT tangents[3], D_POINT* centre, double* best) {
  int others[2], n = 0;
  for (int k = 0; k < 3; ++k)
    if (k != origin) others[n++] = k;
  const double r0 = p.objects[3 * origin + 2];
  for (int s0 = -1; s0 <= 1; s0 += 2)
    for (int s1 = -1; s1 <= 1; s1 += 2)
      for (int s2 = -1; s2 <= 1; s2 += 2) {
        const double signs[3] = {static_cast<double>(s0), static_cast<double>(s1), static_cast<double>(s2)};
        // Each condition is a plane in (x, y, r) space. The cross product of the two normals gives
        // the direction d of their common line.
        double m1[3], m2[3], b1 = 0, b2 = 0;
        at_row(p, others[0], origin, signs, m1, &b1);
        at_row(p, others[1], origin, signs, m2, &b2);
        D_POINT a = {m1[0], m1[1], m1[2]}, b = {m2[0], m2[1], m2[2]}, d;
        vec3_cross(&a, &b, &d);
        const double dd = vec3_dot(&d, &d);
        const double scale = std::sqrt(vec3_dot(&a, &a) * vec3_dot(&b, &b));
        // The length of d over the product of the normals' lengths is the sine of the angle
        // between the planes, so the test does not depend on the size of the objects. Parallel
        // planes, as concentric circles can give, are skipped.
        if (!(dd > 0) || std::sqrt(dd) < geo_angle_tolerance * scale) continue;  // no single line of solutions
        D_POINT u, v;
        // Since a·(b × d) = dd and a·(d × a) = 0, and likewise for b, the combination x0 satisfies
        // both plane equations.
        vec3_cross(&b, &d, &u);
        vec3_cross(&d, &a, &v);
        const D_POINT x0 = {(b1 * u.x + b2 * v.x) / dd, (b1 * u.y + b2 * v.y) / dd, (b1 * u.z + b2 * v.z) / dd};
        // Normalized only now, because u, v and dd were built from the unscaled d.
        vec3_normalize(&d);
        const double s = signs[origin];
        const double k0 = r0 + s * x0.z;
        // Substituting x0 + t d into x² + y² = (r0 + s r)² gives this quadratic in t; s² = 1
        // removes the sign from the d.z² term.
        const double qa = d.x * d.x + d.y * d.y - d.z * d.z;
        const double qb = 2 * (x0.x * d.x + x0.y * d.y) - 2 * k0 * s * d.z;
        const double qc = x0.x * x0.x + x0.y * x0.y - k0 * k0;
        double roots[2];
        // Runs from the last root to the first. The order matters for ties, as a later candidate
        // replaces an earlier one of equal score.
        for (int i = num_solve_quadratic(qa, qb, qc, roots) - 1; i >= 0; --i) {
          double x = x0.x + roots[i] * d.x, y = x0.y + roots[i] * d.y, r = x0.z + roots[i] * d.z;
          // A negative radius loses nothing: the conditions contain r just as s r, so the same
          // circle comes up with a positive radius when all three signs are reversed.
          if (!(r >= geo_tolerance)) continue;
          at_polish(p, signs, &x, &y, &r);
          // Tested again because the Newton steps may have moved r below the tolerance.
          if (!(r >= geo_tolerance)) continue;
          at_offer(p.kinds, p.objects, p.picks, signs, 3, x, y, r, tangents, centre, best);
        }
      }
}

// A problem of three objects of which at least one is a circle, with the
// origin circle given.
int at_solve_3(const std::int32_t kinds[3], const double objects[9], const D_POINT picks[3], int origin,
               D_POINT tangents[3], D_POINT* centre) {
  AtProblem p;
  at_enter_frame(kinds, objects, picks, origin, &p);
  // A negative score marks the slot as empty; real scores are sums of distances and cannot be
  // negative.
  double best = -1;
  at_solve_with_circle(p, origin, tangents, centre, &best);
  return tan_finish(centre, best, tangents, 3);
}

}  // namespace

void tan_keep_best(D_POINT* tangents_out, D_POINT* centre_out, double* best, double score, double x, double y,
                   double r, const D_POINT* tangents, int count) {
  // Equal scores fall through and overwrite, so the last of several tied candidates is kept.
  if (*best >= 0 && score > *best) return;
  *best = score;
  *centre_out = {x, y, r};
  for (int k = 0; k < count; ++k) tangents_out[k] = tangents[k];
}

int tan_finish(D_POINT* centre, double best, D_POINT* tangents, int count) {
  if (best < 0) {
    // Cleared on failure too, so no translation is left behind for the next user of the stack.
    xf2_stack_clear();
    return at_fail(GEO_TXT_NO_TANGENT_ARC);
  }
  // The z slot carries the radius, so it is taken out before the centre is mapped as a point and
  // put back afterwards.
  const double r = centre->z;
  D_POINT c = {centre->x, centre->y, 0};
  xf2_unapply_all_point(&c, &c);
  *centre = {c.x, c.y, r};
  for (int k = 0; k < count; ++k) {
    xf2_unapply_all_point(&tangents[k], &tangents[k]);
    tangents[k].z = 0;
  }
  xf2_stack_clear();
  return 1;
}

int circle_tangent_2_radius(const std::int32_t kinds[2], const double objects[6], double radius,
                            const D_POINT picks[2], D_POINT tangents[2], D_POINT* centre) {
  // The sign of the radius has no meaning for the circle itself; arc_fillet_2 reads it as the
  // direction of the arc.
  const double r = std::fabs(radius);
  if (!(r >= geo_tolerance)) return at_fail(GEO_TXT_ARC_ON_CENTRE);
  double best = -1;
  for (int s0 = -1; s0 <= 1; s0 += 2)
    for (int s1 = -1; s1 <= 1; s1 += 2) {
      // Centres at distance r from an object lie on an offset copy of it, and intersecting the two
      // copies gives the candidates. An object circle of radius 5 with r = 2 has the copies 7
      // (touching outside) and 3 (inside).
      const double signs[2] = {static_cast<double>(s0), static_cast<double>(s1)};
      double moved[6];
      for (int k = 0; k < 2; ++k) {
        const double* o = &objects[3 * k];
        moved[3 * k] = o[0];
        moved[3 * k + 1] = o[1];
        moved[3 * k + 2] = at_is_line(kinds[k]) ? o[2] + signs[k] * r : std::fabs(o[2] + signs[k] * r);
      }
      D_POINT cross[2];
      int n = geo2_object_intersect(kinds, moved, cross);
      // Only two lines can need this second attempt, when their offsets coincide instead of
      // crossing.
      if (n == 0 && at_is_line(kinds[0]) && at_is_line(kinds[1])) n = at_same_line(moved, picks, cross);
      // Scored against the original objects, not the moved ones, since the tangent points must lie
      // on the originals.
      for (int i = 0; i < n; ++i) at_offer(kinds, objects, picks, signs, 2, cross[i].x, cross[i].y, r, tangents, centre, &best);
    }
  if (best < 0) return at_fail(GEO_TXT_NO_TANGENT_ARC);
  return 1;
}

int circle_tangent_3_lines(const double objects[9], const D_POINT picks[3], D_POINT tangents[3], D_POINT* centre) {
  const std::int32_t kinds[3] = {2, 2, 2};
  // The conditions a x + b y + s r = -c are held by columns, with the sign of c already turned,
  // ready for Cramer's rule.
  const D_POINT a = {objects[0], objects[3], objects[6]}, b = {objects[1], objects[4], objects[7]};
  const D_POINT c = {-objects[2], -objects[5], -objects[8]};
  // The numerator of r does not contain the signs, so it is computed once for all eight
  // combinations.
  const double d0 = vec3_det3(&a, &b, &c);
  double best = -1;
  for (int s0 = -1; s0 <= 1; s0 += 2)
    for (int s1 = -1; s1 <= 1; s1 += 2)
      for (int s2 = -1; s2 <= 1; s2 += 2) {
        const D_POINT s = {static_cast<double>(s0), static_cast<double>(s1), static_cast<double>(s2)};
        // For x = 0, y = 0 and 0.8 x + 0.6 y - 2.4 = 0, d0 is 2.4. The signs (-1, -1, 1) give f =
        // 2.4, hence r = 1 and the centre (1, 1), the incircle of the 3-4-5 triangle.
        const double f = vec3_det3(&a, &b, &s);
        if (std::fabs(f) < geo_angle_tolerance) continue;
        const double r = d0 / f;
        // Reversing all signs reverses f and r, so of each such pair at most one passes, and no
        // circle is offered twice that way.
        if (!(r >= geo_tolerance)) continue;
        const double signs[3] = {s.x, s.y, s.z};
        at_offer(kinds, objects, picks, signs, 3, vec3_det3(&c, &b, &s) / f, vec3_det3(&a, &c, &s) / f, r, tangents,
                 centre, &best);
      }
  if (best < 0) return at_fail(GEO_TXT_NO_TANGENT_ARC);
  return 1;
}

int circle_tangent_3_circles(const double objects[9], const D_POINT picks[3], D_POINT tangents[3], D_POINT* centre) {
  // Any of the three circles could be the origin of the frame; the first is taken.
  const std::int32_t kinds[3] = {3, 3, 3};
  return at_solve_3(kinds, objects, picks, 0, tangents, centre);
}

int circle_tangent_line_2_circles(int circle0, int circle1, int line, const double objects[9], const D_POINT picks[3],
                                  D_POINT tangents[3], D_POINT* centre) {
  // The three indices must be a permutation of 0, 1 and 2, otherwise an entry of kinds stays
  // unset. The same holds for circle_tangent_2_lines_circle.
  std::int32_t kinds[3];
  kinds[circle0] = kinds[circle1] = 3;
  kinds[line] = 2;
  return at_solve_3(kinds, objects, picks, circle0, tangents, centre);
}

int circle_tangent_2_lines_circle(int circle, int line0, int line1, const double objects[9], const D_POINT picks[3],
                                  D_POINT tangents[3], D_POINT* centre) {
  std::int32_t kinds[3];
  kinds[circle] = 3;
  kinds[line0] = kinds[line1] = 2;
  return at_solve_3(kinds, objects, picks, circle, tangents, centre);
}

int arc_fillet_2(int i, int j, double radius, const double* objects, const D_POINT* picks, const std::int32_t* kinds,
                 int clockwise, ARC_DATA* out) {
  if (!kinds) return arc_from_ends_radius(&picks[i], &picks[j], radius, clockwise, out);
  // Without objects the signed radius is passed on as it is; here the sign has to be turned into
  // the clockwise flag, because the circle solver takes the absolute value.
  const int cw = radius < 0 ? 1 : clockwise;
  const std::int32_t k2[2] = {kinds[i], kinds[j]};
  const double o2[6] = {objects[3 * i], objects[3 * i + 1], objects[3 * i + 2],
                        objects[3 * j], objects[3 * j + 1], objects[3 * j + 2]};
  const D_POINT p2[2] = {picks[i], picks[j]};
  D_POINT t[2], c;
  if (!circle_tangent_2_radius(k2, o2, std::fabs(radius), p2, t, &c)) return 0;
  // Must be set before arc_from_centre, which is told to use the radius already in out.
  out->radius = c.z;
  const D_POINT centre = {c.x, c.y, 0};
  return arc_from_centre(&t[0], &t[1], &centre, 1, 1, cw, out);
}

int arc_tangent_3(int i, int j, int m, const double* objects, const D_POINT* picks, const std::int32_t* kinds,
                  int side, ARC_DATA* out, D_POINT* tangents) {
  D_POINT t[3], c;
  if (kinds) {
    // Sorts the object indices by kind, so the solvers can be given which object plays which part
    // while t stays in the caller's order.
    int lines[3], circles[3], nl = 0, nc = 0;
    for (int k = 0; k < 3; ++k) {
      if (at_is_line(kinds[k]))
        lines[nl++] = k;
      else
        circles[nc++] = k;
    }
    int ok = 0;
    if (nl == 0)
      ok = circle_tangent_3_circles(objects, picks, t, &c);
    else if (nl == 1)
      ok = circle_tangent_line_2_circles(circles[0], circles[1], lines[0], objects, picks, t, &c);
    else if (nl == 2)
      ok = circle_tangent_2_lines_circle(circles[0], lines[0], lines[1], objects, picks, t, &c);
    else
      ok = circle_tangent_3_lines(objects, picks, t, &c);
    if (!ok) return 0;
  } else {
    if (!circle_through_3_points(picks, &c)) return 0;
    for (int k = 0; k < 3; ++k) t[k] = {picks[k].x, picks[k].y, 0};
  }
  // Handed over before the arc is built, so the tangent points are filled in even when a later
  // step fails.
  if (tangents)
    for (int k = 0; k < 3; ++k) tangents[k] = t[k];
  out->radius = c.z;
  const D_POINT centre = {c.x, c.y, 0};
  // Built counter-clockwise first; the side test below may replace it by its complement.
  if (!arc_from_centre(&t[i], &t[j], &centre, 1, 1, 0, out)) return 0;
  double la = 0, lb = 0, lc = 0;
  if (line2_from_points(&t[i], &t[j], &la, &lb, &lc)) {
    const double s = la * t[m].x + lb * t[m].y + lc;
    // Taking off a full turn keeps both ends and runs the other way round: a sweep of π/2 becomes
    // -3π/2. A point m exactly on the line counts with the negative side.
    if ((s > 0 && !side) || (s <= 0 && side)) out->sweep -= GEO_TWO_PI;
  } else if (side) {
    // When points i and j give no line there is no side to choose. That is a failure if a side was
    // asked for, while side 0 keeps the arc as built.
    return at_fail(GEO_TXT_ARC_ZERO_LENGTH);
  }
  return 1;
}
