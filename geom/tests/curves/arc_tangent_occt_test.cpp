// The tangent-circle solvers against Open CASCADE's analytic solutions
// (a test oracle only) on seeded random problems.
#include <GccAna_Circ2d2TanRad.hxx>
#include <GccAna_Circ2d3Tan.hxx>
#include <GccEnt.hxx>
#include <GccEnt_QualifiedCirc.hxx>
#include <GccEnt_QualifiedLin.hxx>
#include <gp_Circ2d.hxx>
#include <gp_Lin2d.hxx>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <random>
#include <vector>

#include "geom/curves/arc_tangent.h"
#include "geom/kernel/xf2_stack.h"
#include "geom/tests/geo_test.h"

namespace {

// Adds nothing to the common fixture; it only gives the comparisons a suite of their own.
class ArcTangentOcctTest : public geo_test::GeoTest {};

// A line (kind 2) holds a, b, c of ax + by + c = 0 with (a, b) of unit length; a circle (kind 3)
// holds centre x, y and radius. The kind numbers go to the solvers unchanged.
struct Obj {
  std::int32_t kind;
  double v[3];
};

struct Circle2 {
  double x, y, r;
};

Obj random_object(std::mt19937& rng, bool line) {
  std::uniform_real_distribution<double> pos(-10, 10), rad(0.5, 5), ang(0, 2 * M_PI);
  if (line) {
    const double t = ang(rng), px = pos(rng), py = pos(rng);
    // The normal has unit length by construction, which miss and off_object rely on when they read
    // ax + by + c as a distance. An angle of 0 through a point with x = 3 gives (1, 0, -3), the
    // line x = 3.
    const double a = std::cos(t), b = std::sin(t);
    return {2, {a, b, -(a * px + b * py)}};
  }
  // A braced list is evaluated from left to right, so the draws come in a fixed order and a seed
  // repeats its problems with the same standard library.
  return {3, {pos(rng), pos(rng), rad(rng)}};
}

// Gives a point on the object itself, up to rounding, so the pick names one definite place of
// contact.
D_POINT random_pick(std::mt19937& rng, const Obj& o) {
  std::uniform_real_distribution<double> u(-5, 5), ang(0, 2 * M_PI);
  if (o.kind == 2) {
    const double s = u(rng), e = -o.v[2];
    // Starts at the foot of the perpendicular from the origin, e times the normal, and moves s
    // along the line. For (1, 0, -3) and s = 2 the point is (3, 2).
    return {e * o.v[0] - s * o.v[1], e * o.v[1] + s * o.v[0], 0};
  }
  const double t = ang(rng);
  return {o.v[0] + o.v[2] * std::cos(t), o.v[1] + o.v[2] * std::sin(t), 0};
}

gp_Lin2d occt_line(const Obj& o) {
  return gp_Lin2d(o.v[0], o.v[1], o.v[2]);
}
gp_Circ2d occt_circle(const Obj& o) {
  return gp_Circ2d(gp_Ax2d(gp_Pnt2d(o.v[0], o.v[1]), gp_Dir2d(1, 0)), o.v[2]);
}

// Open CASCADE's solutions of the problem (circles first, then lines, as its
// constructors take them).
template <class Solver>
std::vector<Circle2> solutions(const Solver& s) {
  std::vector<Circle2> out;
  // An oracle that did not finish looks the same as one with no solutions: the list is empty.
  if (!s.IsDone()) return out;
  // Open CASCADE counts its solutions from 1.
  for (int i = 1; i <= s.NbSolutions(); ++i) {
    const gp_Circ2d c = s.ThisSolution(i);
    out.push_back({c.Location().X(), c.Location().Y(), c.Radius()});
  }
  return out;
}

std::vector<Circle2> occt_3(const Obj* o) {
  std::vector<const Obj*> circles, lines;
  // Splits the objects by kind and keeps their order within each kind. The pointers refer to the
  // caller's array, which outlives them.
  for (int k = 0; k < 3; ++k) (o[k].kind == 2 ? lines : circles).push_back(&o[k]);
  const double tol = 1e-7;
  if (lines.empty())
    return solutions(GccAna_Circ2d3Tan(GccEnt::Unqualified(occt_circle(*circles[0])),
                                       GccEnt::Unqualified(occt_circle(*circles[1])),
                                       GccEnt::Unqualified(occt_circle(*circles[2])), tol));
  if (lines.size() == 1)
    return solutions(GccAna_Circ2d3Tan(GccEnt::Unqualified(occt_circle(*circles[0])),
                                       GccEnt::Unqualified(occt_circle(*circles[1])),
                                       GccEnt::Unqualified(occt_line(*lines[0])), tol));
  if (lines.size() == 2)
    return solutions(GccAna_Circ2d3Tan(GccEnt::Unqualified(occt_circle(*circles[0])),
                                       GccEnt::Unqualified(occt_line(*lines[0])),
                                       GccEnt::Unqualified(occt_line(*lines[1])), tol));
  return solutions(GccAna_Circ2d3Tan(GccEnt::Unqualified(occt_line(*lines[0])),
                                     GccEnt::Unqualified(occt_line(*lines[1])),
                                     GccEnt::Unqualified(occt_line(*lines[2])), tol));
}

std::vector<Circle2> occt_2(const Obj* o, double r) {
  const double tol = 1e-7;
  if (o[0].kind == 3 && o[1].kind == 3)
    return solutions(GccAna_Circ2d2TanRad(GccEnt::Unqualified(occt_circle(o[0])),
                                          GccEnt::Unqualified(occt_circle(o[1])), r, tol));
  // The mixed case has to be put circle first, whichever way round the caller gave the two.
  if (o[0].kind == 3 || o[1].kind == 3) {
    const Obj& c = o[0].kind == 3 ? o[0] : o[1];
    const Obj& l = o[0].kind == 3 ? o[1] : o[0];
    return solutions(GccAna_Circ2d2TanRad(GccEnt::Unqualified(occt_circle(c)), GccEnt::Unqualified(occt_line(l)), r, tol));
  }
  return solutions(GccAna_Circ2d2TanRad(GccEnt::Unqualified(occt_line(o[0])), GccEnt::Unqualified(occt_line(o[1])),
                                        r, tol));
}

// The solvers' circle c carries its radius in z. The tolerance grows with the largest of its
// numbers: a centre 1000 away may differ by 1e-4, while near the origin the bar stays at 1e-7.
bool listed(const std::vector<Circle2>& all, const D_POINT& c) {
  const double scale = std::max({1.0, std::fabs(c.x), std::fabs(c.y), c.z});
  return std::any_of(all.begin(), all.end(), [&](const Circle2& s) {
    return std::fabs(s.x - c.x) <= 1e-7 * scale && std::fabs(s.y - c.y) <= 1e-7 * scale &&
           std::fabs(s.r - c.z) <= 1e-7 * scale;
  });
}

// How far the circle is from touching the object (either branch of a circle).
double miss(const Obj& o, double x, double y, double r) {
  // A circle touches a line when the distance of its centre from the line equals its radius.
  if (o.kind == 2) return std::fabs(std::fabs(o.v[0] * x + o.v[1] * y + o.v[2]) - r);
  const double d = std::hypot(x - o.v[0], y - o.v[1]);
  // Two circles touch from outside when the centre distance is the sum of the radii, and one
  // within the other when it is the difference. Radii 1 and 2.5 with centres 1.5 apart meet the
  // second condition exactly.
  return std::min(std::fabs(d - o.v[2] - r), std::fabs(d - std::fabs(o.v[2] - r)));
}

// The floor of 1 keeps the bar from shrinking to nothing for small circles near the origin.
double scale_of(double x, double y, double r) { return std::max({1.0, std::fabs(x), std::fabs(y), r}); }

// Whether a circle touches all the objects within the relative bar.
bool touches_all(const Obj* o, int count, double x, double y, double r, double bar) {
  for (int k = 0; k < count; ++k)
    if (miss(o[k], x, y, r) > bar * scale_of(x, y, r)) return false;
  return true;
}

// A problem we call unsolvable while the oracle lists circles: allowed only
// when none of them touches every object within the length tolerance, the
// test our solvers apply to every candidate.
bool oracle_circles_fail_our_test(const Obj* o, int count, const std::vector<Circle2>& oracle) {
  // Circles with a radius under 1e-7 are passed over as mere points. An empty list satisfies the
  // condition, so a problem that neither side solves is accepted.
  return std::none_of(oracle.begin(), oracle.end(),
                      [&](const Circle2& c) { return c.r >= 1e-7 && touches_all(o, count, c.x, c.y, c.r, 1e-7); });
}

// Distance of a point from the curve of the object, used to check that a reported contact lies on
// it.
double off_object(const Obj& o, const D_POINT& p) {
  if (o.kind == 2) return std::fabs(o.v[0] * p.x + o.v[1] * p.y + o.v[2]);
  return std::fabs(std::hypot(p.x - o.v[0], p.y - o.v[1]) - o.v[2]);
}

// Packs the objects three numbers apiece and calls the solver for their mix of kinds. The answer
// is the solver's own, with 0 for no circle.
int solve_3(const Obj* o, const D_POINT* picks, D_POINT* t, D_POINT* c) {
  double objects[9];
  std::int32_t kinds[3];
  for (int k = 0; k < 3; ++k) {
    kinds[k] = o[k].kind;
    std::copy(o[k].v, o[k].v + 3, &objects[3 * k]);
  }
  int lines[3], circles[3], nl = 0, nc = 0;
  // Stores positions, not objects: the mixed solvers take indices into the flat arrays, so picks
  // and contacts keep the caller's order and t[k] belongs to o[k].
  for (int k = 0; k < 3; ++k) (kinds[k] == 2 ? lines[nl++] : circles[nc++]) = k;
  if (nl == 0) return circle_tangent_3_circles(objects, picks, t, c);
  if (nl == 1) return circle_tangent_line_2_circles(circles[0], circles[1], lines[0], objects, picks, t, c);
  if (nl == 2) return circle_tangent_2_lines_circle(circles[0], lines[0], lines[1], objects, picks, t, c);
  return circle_tangent_3_lines(objects, picks, t, c);
}

// Expected divergences, counted per kind and reported:
// - the oracle omits a circle we keep that touches every object (its
//   analytic cases leave out some enclosing solutions): ours is checked
//   against the objects directly instead;
// - we find none while the oracle lists circles that miss an object by more
//   than the length tolerance (nearly parallel lines, far circles).
TEST_F(ArcTangentOcctTest, ChosenCirclesAreAmongTheOraclesSolutions) {
  // Kinds by the number of lines: 3 circles, 2 circles and a line, a circle and 2 lines, 3 lines.
  for (int line_count = 0; line_count <= 3; ++line_count) {
    // Each mix has its own seed, so changing the draws of one does not shift the problems of
    // another.
    std::mt19937 rng(1000 + line_count);
    int solved = 0, listed_count = 0;
    for (int n = 0; n < 2000; ++n) {
      Obj o[3];
      // Lines take the last places: with one line only k = 2 is a line, with three all are.
      for (int k = 0; k < 3; ++k) o[k] = random_object(rng, k >= 3 - line_count);
      D_POINT picks[3];
      for (int k = 0; k < 3; ++k) picks[k] = random_pick(rng, o[k]);
      const std::vector<Circle2> oracle = occt_3(o);
      D_POINT t[3], c;
      if (!solve_3(o, picks, t, &c)) {
        EXPECT_TRUE(oracle_circles_fail_our_test(o, 3, oracle)) << line_count << " lines, problem " << n ;
        continue;
      }
      ++solved;
      if (listed(oracle, c)) ++listed_count;
      // Checked against the objects whether or not the oracle lists the circle, so a circle the
      // oracle omits still has to prove itself.
      EXPECT_TRUE(touches_all(o, 3, c.x, c.y, c.z, 1e-7)) << line_count << " lines, problem " << n << ": " << c;
      for (int k = 0; k < 3; ++k)
        EXPECT_LT(off_object(o[k], t[k]), 1e-7 * scale_of(c.x, c.y, c.z)) << line_count << " lines, problem " << n;
    }
    // Without a floor on the solved problems, a solver that always gave up could pass wherever the
    // oracle lists nothing usable.
    EXPECT_GT(solved, 1000) << line_count << " lines";
    // At least nine in ten of the kept circles must be listed, which leaves room for the enclosing
    // solutions the oracle omits.
    EXPECT_GT(listed_count, solved * 9 / 10) << line_count << " lines";
    std::printf("%d lines: %d solved, %d of them listed by the oracle\n", line_count, solved, listed_count);
  }
  // The solvers have to leave the transform stack empty, on the problems they refuse as well.
  EXPECT_EQ(xf2_stack_count(), 0);
}

TEST_F(ArcTangentOcctTest, FilletCirclesAreAmongTheOraclesSolutions) {
  std::mt19937 rng(77);
  std::uniform_real_distribution<double> rad(0.5, 8);
  int solved = 0, listed_count = 0;
  for (int n = 0; n < 2000; ++n) {
    // The remainder of n picks the mix: 0 gives two lines, 1 a circle and then a line, 2 two
    // circles.
    Obj o[2] = {random_object(rng, n % 3 == 0), random_object(rng, n % 3 != 2)};
    const double r = rad(rng);
    const D_POINT picks[2] = {random_pick(rng, o[0]), random_pick(rng, o[1])};
    const std::int32_t kinds[2] = {o[0].kind, o[1].kind};
    double objects[6];
    std::copy(o[0].v, o[0].v + 3, objects);
    std::copy(o[1].v, o[1].v + 3, objects + 3);
    const std::vector<Circle2> oracle = occt_2(o, r);
    D_POINT t[2], c;
    if (!circle_tangent_2_radius(kinds, objects, r, picks, t, &c)) {
      EXPECT_TRUE(oracle_circles_fail_our_test(o, 2, oracle)) << "problem " << n;
      continue;
    }
    ++solved;
    if (listed(oracle, c)) ++listed_count;
    // The radius is an input here, so it must come back almost unchanged and not merely within the
    // contact tolerance.
    EXPECT_NEAR(c.z, r, 1e-12);
    EXPECT_TRUE(touches_all(o, 2, c.x, c.y, c.z, 1e-7)) << "problem " << n << ": " << c;
    for (int k = 0; k < 2; ++k) EXPECT_LT(off_object(o[k], t[k]), 1e-7 * scale_of(c.x, c.y, c.z)) << "problem " << n;
  }
  EXPECT_GT(solved, 1000);
  // Stricter than the test with three objects: with a given radius every circle found has to be in
  // the oracle's list.
  EXPECT_EQ(listed_count, solved);
}

}  // namespace
