/*
 * Pins down the numeric conventions of the vector and scalar helpers: what counts as zero, what
 * null or empty input answers, and which arguments may overlap. Many results depend on the global
 * geo_tolerance, which some tests overwrite directly or through a scope object. Most tests run a
 * table of cases through one routine, with values chosen at the edge where its answer changes.
 */
#include "geom/kernel/vec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <stdexcept>

#include "geom/tests/geo_test.h"

namespace {

using geo_test::near;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

class VecTest : public geo_test::GeoTest {};

TEST_F(VecTest, ToleranceFollowsTheLargestCoordinate) {
  struct Case {
    D_POINT a, b;
    double tolerance;
  } cases[] = {
      {{0.5, 0, 0}, {-0.25, 0, 0}, 1e-7},  // below one unit: absolute
      {{0, 0, 0}, {0, 0, -2500}, 2.5e-4},
      {{1, 1, 1}, {-1, 0, 0}, 1e-7},
      {{3, 0, 0}, {0, -7, 0}, 7e-7},
      {{NaN, 0, 0}, {0, 0, 5000}, 1e-7},
      {{0, INF, 0}, {0, 0, 5000}, 1e-7},  // an infinite tolerance would make every point equal
      {{0, 0, 0}, {-INF, 0, 0}, 1e-7},
  };
  for (const Case& c : cases) {
    // The 1 shows that every case really sets the tolerance. It is 1e-7 times the largest absolute
    // coordinate, with 1 as the smallest factor: 2500 gives 2.5e-4. One non-finite coordinate
    // brings back 1e-7, even beside a finite 5000.
    geo_tolerance = 1;
    geo_set_tolerance_by_extents(&c.a, &c.b);
    EXPECT_DOUBLE_EQ(geo_tolerance, c.tolerance) << c.a << " " << c.b;
  }
}

TEST_F(VecTest, ToleranceScopeRestoresOnEveryPath) {
  geo_tolerance = 2e-7;
  {
    GeoToleranceScope scope(1e-3);
    EXPECT_EQ(geo_tolerance, 1e-3);
  }
  EXPECT_EQ(geo_tolerance, 2e-7);
  // Unwinding the exception runs the scope's destructor, which puts 2e-7 back before the handler
  // is entered.
  try {
    GeoToleranceScope scope(5e-2);
    throw std::runtime_error("leaves early");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(geo_tolerance, 2e-7);
}

TEST_F(VecTest, SignsAndBoxEquality) {
  // A value equal to the tolerance still has sign 0; only a larger one counts.
  EXPECT_EQ(num_sign_tol(1e-7, 1e-7), 0);
  EXPECT_EQ(num_sign_tol(-1e-7, 1e-7), 0);
  EXPECT_EQ(num_sign_tol(-2e-7, 1e-7), -1);
  EXPECT_EQ(num_sign_tol(2e-7, 1e-7), 1);
  // -32768 has no positive counterpart in 16 bits, so the sign cannot be found by negating within
  // that type.
  EXPECT_EQ(int16_sign(-32768), -1);
  EXPECT_EQ(int16_sign(0), 0);
  EXPECT_EQ(int16_sign(7), 1);

  // A box test: the corner of the tolerance box is equal although its distance exceeds tol.
  const D_POINT o = {0, 0, 0};
  // The distance to this corner is √3 · 1e-7, about 1.73e-7.
  const D_POINT corner = {1e-7, 1e-7, 1e-7};
  const D_POINT beyond = {0, 0, 1.1e-7};
  EXPECT_TRUE(vec3_equal_tol(&o, &corner, 1e-7));
  EXPECT_GT(vec3_distance(&o, &corner), 1e-7);
  EXPECT_FALSE(vec3_equal_tol(&o, &beyond, 1e-7));
}

TEST_F(VecTest, NormalisingNullVectorsAnswersZero) {
  // The square of 1e-310 underflows to 0. A refused vector is set to zero and not left as it was.
  D_POINT tiny = {0, 0, 1e-310};
  EXPECT_EQ(vec3_normalize(&tiny), 0);
  EXPECT_TRUE(near(tiny, {0, 0, 0}, 0));
  D_POINT small = {1e-12, 0, 0};  // below geo_tolerance / 10000
  EXPECT_EQ(vec3_normalize_tol(&small), 0);
  EXPECT_TRUE(near(small, {0, 0, 0}, 0));
  D_POINT v = {3, 0, 4};
  EXPECT_EQ(vec3_normalize(&v), 1);
  EXPECT_TRUE(near(v, {0.6, 0, 0.8}, 1e-15));
  D_POINT w = {1e-12, 0, 0};
  EXPECT_EQ(vec3_normalize(&w), 1);  // the plain form only refuses denormal lengths
}

// Unit vectors are given back untouched; that must be what the root and the
// divisions give, bit for bit, and near-unit ones still go through them.
TEST_F(VecTest, NormalisingAgreesWithTheRootAndDivisions) {
  const double third = std::sqrt(1.0 / 3);
  const D_POINT cases[] = {{0, 0, 1},   {-1, 0, 0},    {0.6, 0.8, 0},   {0, -0.6, 0.8}, {third, third, third},
                           {0, 0, -1 + 1e-16}, {1 + 4e-16, 0, 0}, {0.28, 0.96, 0}, {1e-12, 1, 0}, {2, 0, 0}};
  for (const D_POINT& c : cases) {
    const double len = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    const D_POINT expected = {c.x / len, c.y / len, c.z / len};
    // Each routine works in place, so each gets its own copy. In the case (1e-12, 1, 0) the square
    // 1e-24 is lost when added to 1, so the length is exactly 1 and x must stay 1e-12.
    D_POINT v = c, t = c;
    EXPECT_EQ(vec3_normalize(&v), 1);
    EXPECT_EQ(vec3_normalize_tol(&t), 1);
    for (const D_POINT* got : {&v, &t}) {
      EXPECT_EQ(got->x, expected.x) << c.x << " " << c.y << " " << c.z;
      EXPECT_EQ(got->y, expected.y) << c.x << " " << c.y << " " << c.z;
      EXPECT_EQ(got->z, expected.z) << c.x << " " << c.y << " " << c.z;
    }
  }
}

TEST_F(VecTest, BoxesAndRangesStartEmpty) {
  D_POINT lo, hi;
  // An empty box is inside out, with lo at 1e35 above hi at -1e35, so the first ordinary point
  // replaces both. A negative count is treated as empty, and with a count of 0 the pointer may be
  // null.
  vec3_bbox(nullptr, 0, &lo, &hi);
  EXPECT_TRUE(near(lo, {1e35, 1e35, 1e35}, 0));
  EXPECT_TRUE(near(hi, {-1e35, -1e35, -1e35}, 0));
  const D_POINT pts[] = {{1, -2, 3}, {-4, 5, 0}, {2, 2, -6}};
  vec3_bbox(pts, -1, &lo, &hi);
  EXPECT_EQ(lo.x, 1e35);
  vec3_bbox(pts, 3, &lo, &hi);
  EXPECT_TRUE(near(lo, {-4, -2, -6}, 0));
  EXPECT_TRUE(near(hi, {2, 5, 3}, 0));

  double mn, mx;
  const double values[] = {2.5, -1, 7};
  num_range(values, 0, &mn, &mx);
  EXPECT_EQ(mn, 1e35);
  EXPECT_EQ(mx, -1e35);
  num_range(values, 3, &mn, &mx);
  EXPECT_EQ(mn, -1);
  EXPECT_EQ(mx, 7);
}

TEST_F(VecTest, OutputsMayBeInputs) {
  D_POINT a = {1, 2, 3}, b = {4, 5, 6};
  // The y component of the product needs the old a.x, so writing x straight into the output would
  // spoil it.
  vec3_cross(&a, &b, &a);
  EXPECT_TRUE(near(a, {-3, 6, -3}, 0));
  a = {1, 2, 3};
  vec3_cross(&a, &b, &b);
  EXPECT_TRUE(near(b, {-3, 6, -3}, 0));
  a = {1, 2, 3};
  b = {3, 6, 11};
  vec3_lerp(&a, &b, 0.5, &a);
  EXPECT_TRUE(near(a, {2, 4, 7}, 0));
}

TEST_F(VecTest, PlaneNormal) {
  const D_POINT a = {0, 0, 0}, b = {1, 0, 0}, c = {0, 1, 0}, d = {2, 0, 0};
  D_POINT n;
  EXPECT_EQ(vec3_plane_normal(&a, &b, &c, &n), 1);
  EXPECT_TRUE(near(n, {0, 0, 1}, 0));
  // a, b and d lie on one line. The code is 0 and n is overwritten with zeros, not kept.
  EXPECT_EQ(vec3_plane_normal(&a, &b, &d, &n), 0);
  EXPECT_TRUE(near(n, {0, 0, 0}, 0));
}

TEST_F(VecTest, PolarAngle) {
  struct Case {
    double x, y, angle;
  } cases[] = {
      {0, 0, 0}, {1, 1e-9, 0}, {1, -1e-9, 0}, {0, -1, 3 * GEO_PI / 2}, {-1, 0, GEO_PI}, {-1, -1e-300, GEO_PI},
      {1, 1, GEO_PI / 4},
  };
  // Angles run counter-clockwise from 0 up to 2π. Directions close to an axis snap to it: (1,
  // -1e-9) gives 0 where the exact angle would be just under 2π.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(angle_of_xy(c.x, c.y), c.angle) << c.x << ", " << c.y;
}

TEST_F(VecTest, SignedAngleNormalisesItsArguments) {
  struct Case {
    D_POINT a, b;
    double angle;
  } cases[] = {
      {{1, 0, 0}, {0, -1, 0}, -GEO_PI / 2},
      {{1, 0, 0}, {-1, 1e-9, 0}, GEO_PI},
      {{2, 0, 0}, {0, 0, 0}, GEO_PI / 2},  // a null argument
      {{1, 0, 0}, {1, 1e-7, 0}, 0},
      {{0, 0, 1}, {1, 0, 0}, GEO_PI / 2},  // out of the xy plane: unsigned
  };
  // The copy is needed because the call normalises both vectors in place; a const case could not
  // be passed. Angles snap too: y = 1e-7 gives 0, far closer than the allowed 1e-12.
  for (Case c : cases) {
    EXPECT_NEAR(vec3_signed_angle(&c.a, &c.b), c.angle, 1e-12) << c.a << " " << c.b;
    EXPECT_NEAR(vec3_dot(&c.a, &c.a), 1, 1e-15);
  }
  D_POINT a = {3, 0, 0}, b = {0, -5, 0};
  vec3_signed_angle(&a, &b);
  EXPECT_TRUE(near(a, {1, 0, 0}, 0));
  EXPECT_TRUE(near(b, {0, -1, 0}, 0));
}

TEST_F(VecTest, PointOnSegmentCodes) {
  const D_POINT a = {0, 0, 0}, b = {10, 0, 0};
  struct Case {
    D_POINT p;
    int code, result;
  } cases[] = {
      {{5, 0, 0}, 3, 1}, {{12, 0, 0}, 4, 0}, {{5, 1, 0}, 0, 0}, {{0, 0, 5e-8}, 1, 1},
      {{10, 5e-8, 0}, 2, 1}, {{-3, 0, 0}, 4, 0},
  };
  // Code 1 is the end a, 2 the end b, 3 between them, 4 on the line but outside, and 0 off the
  // line. The result is 1 for codes 1 to 3. Starting from -1 shows that the code is written even
  // when the answer is 0.
  for (const Case& c : cases) {
    int code = -1;
    EXPECT_EQ(geo_point_on_segment(&c.p, &a, &b, &code), c.result) << c.p;
    EXPECT_EQ(code, c.code) << c.p;
  }
  const D_POINT p = {5, 0, 0};
  EXPECT_EQ(geo_point_on_segment(&p, &a, &b, nullptr), 1);
  const D_POINT q = {1e-8, 0, 0};  // a segment shorter than the tolerance has no line
  int code = -1;
  EXPECT_EQ(geo_point_on_segment(&b, &a, &q, &code), 0);
  EXPECT_EQ(code, 0);
}

TEST_F(VecTest, RoundingHalvesUpwards) {
  struct Case {
    double x;
    std::int16_t n;
    double result;
  } cases[] = {
      {2.5, 0, 3}, {-2.5, 0, -2}, {1234.5, -2, 1200}, {3.14159, 2, 3.14}, {-0.125, 2, -0.12}, {15, -1, 20},
      {7.0, 3, 7.0},
  };
  // Ties go towards plus infinity, not away from zero: -0.125 at two decimals is -12.5 hundredths,
  // which becomes -12. A negative count rounds left of the point, so 15 with -1 is 1.5 tens and
  // gives 20.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(math_round_decimals(c.x, c.n), c.result) << c.x << " " << c.n;
}

}  // namespace
