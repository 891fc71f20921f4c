/*
 * Runs the plane routines for matrices, directions, lines, polygons and arcs on small inputs whose
 * answers can be worked out by hand. The tests share no state of their own: points and matrices
 * are locals, and results come back through pointers beside an int code. Where a code tells
 * success, 1 means the outputs were written and 0 means the input was refused, so such a code is
 * asserted before the outputs are read. Several tests preload an output with a marker such as 7 or
 * 9 to show that a refusal leaves it alone. Points are compared by x and y only.
 */
#include "geom/kernel/plane2.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geom/kernel/geo_errors.h"
#include "geom/tests/geo_test.h"

namespace {

using geo_test::near_xy;
const double SQRT3 = std::sqrt(3.0);

class Plane2Test : public geo_test::GeoTest {};

G2_MAT3 g2_identity() {
  G2_MAT3 m;
  g2_mat3_identity(&m);
  return m;
}

// With the other entries those of the identity, m[8] is the divisor for the point. 1 + 1e-8 counts
// as one and 1e-9 counts as zero, so both leave (2, 4) exactly as it was; 2 halves it to (1, 2)
// and -1 negates it. The zero tolerance in the comparison would expose a stray division by 1 +
// 1e-8.
TEST_F(Plane2Test, ProjectiveRowDividesOnlyClearOfOneAndZero) {
  struct Case {
    double w;
    D_POINT image;
  } cases[] = {{1 + 1e-8, {2, 4, 0}}, {2, {1, 2, 0}}, {1e-9, {2, 4, 0}}, {-1, {-2, -4, 0}}};
  for (const Case& c : cases) {
    G2_MAT3 m = g2_identity();
    m[8] = c.w;
    D_POINT p = {2, 4, 99};
    // Source and destination are the same point, so x must not be overwritten before y has been
    // computed from it.
    g2_mat3_xform_point(&m, &p, &p);
    EXPECT_TRUE(near_xy(p, c.image, 0)) << c.w;
    EXPECT_EQ(p.z, 99);  // plane routines leave z alone
  }
}

TEST_F(Plane2Test, BuildingRoutinesComposeAfterwards) {
  G2_MAT3 m = g2_identity();
  const D_POINT v = {1, 2, 0};
  // Each later call acts on the result of the earlier ones. The origin moves to (1, 2) first and
  // the quarter turn then takes it to (-2, 1); composed the other way round, the origin would stay
  // put under the turn and end at (1, 2).
  g2_translate_by(&m, &v);
  g2_mat3_rotate(&m, GEO_HALF_PI);
  D_POINT o = {0, 0, 0};
  g2_mat3_xform_point(&m, &o, &o);
  EXPECT_TRUE(near_xy(o, {-2, 1, 0}, 1e-15));

  G2_MAT3 s = g2_identity();
  // Axis 2 is y, so (1, 1) becomes (1, 3), and the mirror then flips x to give (-1, 3). The three
  // ignored calls must leave the matrix exactly as it is, hence the zero tolerance.
  g2_mat3_scale_axis(&s, 2, 3);
  g2_mat3_mirror(&s, 2, 1);
  g2_mat3_mirror(&s, 7, 5);        // an unknown kind does nothing
  g2_mat3_scale_axis(&s, 4, 100);  // nor does an axis outside 1..3
  g2_mat3_scale_axis(&s, 0, 100);
  D_POINT p = {1, 1, 0};
  g2_mat3_xform_point(&s, &p, &p);
  EXPECT_TRUE(near_xy(p, {-1, 3, 0}, 0));

  G2_MAT3 w = g2_identity();
  // Scaling axis 3 stores the reciprocal, 1 / 4, in the divisor entry. Dividing by 0.25 then
  // enlarges both coordinates four times.
  g2_mat3_scale_axis(&w, 3, 4);
  EXPECT_EQ(w[8], 0.25);
}

TEST_F(Plane2Test, InverseAndSelfProduct) {
  G2_MAT3 m = g2_identity();
  const D_POINT v = {3, -1, 0};
  g2_mat3_rotate(&m, 0.7);
  g2_mat3_scale_axis(&m, 1, 2);
  g2_translate_by(&m, &v);
  G2_MAT3 inv;
  ASSERT_EQ(g2_mat3_invert(&m, &inv), 1);
  G2_MAT3 product = m;
  g2_mat3_premultiply(&product, &inv);
  // Indices 0, 4 and 8 are the diagonal, the multiples of 4 in a row-by-row 3 x 3 array.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(product[i], i % 4 == 0 ? 1 : 0, 1e-14) << i;

  G2_MAT3 same = m;  // source and destination may be one matrix
  ASSERT_EQ(g2_mat3_invert(&same, &same), 1);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(same[i], inv[i]) << i;

  // m · m by the definition, against premultiplying m by itself.
  G2_MAT3 square = m;
  // Both arguments are the same matrix, so the routine has to finish reading the old entries
  // before it replaces them. The loop below recomputes each entry from m, which is still
  // unchanged.
  g2_mat3_premultiply(&square, &square);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(square[3 * r + c], m[3 * r] * m[c] + m[3 * r + 1] * m[3 + c] + m[3 * r + 2] * m[6 + c], 1e-14);

  // Scaling x by 0 makes the determinant zero, so no inverse exists. The marker 42 shows that the
  // destination is not touched in that case.
  G2_MAT3 flat = g2_identity();
  g2_mat3_scale_axis(&flat, 1, 0);
  G2_MAT3 dest = g2_identity();
  dest[2] = 42;
  EXPECT_EQ(g2_mat3_invert(&flat, &dest), 0);
  EXPECT_EQ(dest[2], 42);
}

TEST_F(Plane2Test, AlignToDirection) {
  G2_MAT3 m = g2_identity();
  D_POINT v = {-1, -1, 0};
  ASSERT_EQ(g2_align_to_dir(&m, &v), 1);
  // The matrix turns the direction it was built from onto the positive x axis and keeps its
  // length: (-1, -1) lands on (√2, 0).
  g2_mat3_xform_point(&m, &v, &v);
  EXPECT_TRUE(near_xy(v, {std::sqrt(2.0), 0, 0}, 1e-15));
  // The 5 shows that the angle is written. A vector as short as 1e-7 still answers 1, with angle
  // 0.
  double angle = 5;
  const D_POINT tiny = {1e-7, 0, 0};
  EXPECT_EQ(g2_dir_angle(&tiny, &angle), 1);
  EXPECT_EQ(angle, 0);
}

// The parallel code is 1 for the same sense, -1 for opposite and 0 for neither. A null vector also
// answers -1, so that code alone does not prove opposite directions. The signed angle is positive
// counter-clockwise, gives +π for opposite vectors and 0 when one of them is null.
TEST_F(Plane2Test, ParallelAndSignedAngle) {
  const D_POINT x = {1, 0, 0}, back = {-3, 0, 0}, y = {0, 1, 0}, null = {0, 0, 0}, slant = {1, 1, 0};
  EXPECT_EQ(vec2_parallel(&x, &back), -1);
  EXPECT_EQ(vec2_parallel(&x, &y), 0);
  EXPECT_EQ(vec2_parallel(&x, &slant), 0);
  EXPECT_EQ(vec2_parallel(&x, &x), 1);
  EXPECT_EQ(vec2_parallel(&x, &null), -1);
  EXPECT_NEAR(vec2_signed_angle(&x, &y), GEO_HALF_PI, 1e-15);
  EXPECT_NEAR(vec2_signed_angle(&y, &x), -GEO_HALF_PI, 1e-15);
  EXPECT_EQ(vec2_signed_angle(&x, &null), 0);
  EXPECT_NEAR(vec2_signed_angle(&x, &back), GEO_PI, 1e-15);
}

TEST_F(Plane2Test, LinesThroughTwoPoints) {
  const D_POINT p = {0, 0, 0}, q = {1, 0, 0}, same = {5e-8, 0, 0};
  // Side 1 is to the right of p → q, -1 to the left and 0 on the line within the tolerance. The
  // point (7, 0) lies beyond q and still answers 0, so the test is against the whole line and not
  // the segment.
  struct Side {
    D_POINT r;
    int side;
  } sides[] = {{{0.5, -1, 0}, 1}, {{0.5, 1, 0}, -1}, {{0.5, 5e-8, 0}, 0}, {{7, 0, 0}, 0}};
  for (const Side& s : sides) EXPECT_EQ(g2_point_side(&p, &q, &s.r), s.side) << s.r;
  // Two points 5e-8 apart define no line, and the answer is again 0. A caller cannot tell this
  // from a point on the line.
  EXPECT_EQ(g2_point_side(&p, &same, &sides[0].r), 0);

  D_POINT out = {9, 9, 9};
  EXPECT_EQ(g2_direction(&p, &same, &out), 0);
  EXPECT_EQ(g2_line_normal(&p, &same, &out), 0);
  EXPECT_EQ(g2_point_at(&p, &same, 0.5, &out), 0);
  EXPECT_TRUE(near_xy(out, {9, 9, 0}, 0));
  EXPECT_EQ(g2_param_of_point(&p, &same, &q), 0.0);

  const D_POINT a = {1, 1, 0}, b = {3, 5, 0}, r = {2, 3, 0};
  double la, lb, lc;
  ASSERT_EQ(g2_line_equation(&a, &b, &la, &lb, &lc), 1);
  EXPECT_NEAR(la * r.x + lb * r.y + lc, 0, 1e-15);
  EXPECT_NEAR(la * la + lb * lb, 1, 1e-15);
  // r is half-way in x: (2 - 1) / (3 - 1) = 0.5.
  EXPECT_DOUBLE_EQ(g2_param_of_point(&a, &b, &r), 0.5);
  const D_POINT up = {1, 4, 0};  // a vertical line is measured along y
  // r does not lie on this line, since its x is 2 and not 1. Only y counts: (3 - 1) / (4 - 1) =
  // 2/3.
  EXPECT_DOUBLE_EQ(g2_param_of_point(&a, &up, &r), 2.0 / 3);
  D_POINT n, mid;
  ASSERT_EQ(g2_bisector(&a, &b, &n, &mid), 1);
  EXPECT_TRUE(near_xy(mid, r, 0));
  // Equal dot products with a and b mean that n is perpendicular to a → b, so it runs along the
  // bisector.
  EXPECT_NEAR(g2_dot(&n, &b) - g2_dot(&n, &a), 0, 1e-15);

  EXPECT_EQ(g2_collinear3(&a, &r, &b), 1);
  EXPECT_EQ(g2_collinear3(&a, &b, &q), 0);
}

TEST_F(Plane2Test, LinesIntersect) {
  const D_POINT d1 = {1, 0, 0}, p1 = {0, 1, 0}, d2 = {0, 2, 0}, p2 = {3, -5, 0};
  double t1, t2;
  D_POINT out;
  // The lines are y = 1 and x = 3. Parameters count multiples of the direction vector as given,
  // not lengths: -5 + 2 · 3 = 1 makes t2 equal to 3 although the distance covered is 6.
  ASSERT_EQ(g2_lines_intersect(&d1, &p1, &t1, &d2, &p2, &t2, &out), 1);
  EXPECT_TRUE(near_xy(out, {3, 1, 0}, 1e-15));
  EXPECT_DOUBLE_EQ(t1, 3);
  EXPECT_DOUBLE_EQ(t2, 3);
  const D_POINT d3 = {0, 1, 0};  // the first line vertical: t1 measured along y
  // The lines are x = 0 and y = -5, so going from (0, 1) to the meeting point gives t1 = -6. A
  // parameter that is not wanted may be passed as null.
  ASSERT_EQ(g2_lines_intersect(&d3, &p1, &t1, &d1, &p2, nullptr, &out), 1);
  EXPECT_TRUE(near_xy(out, {0, -5, 0}, 1e-15));
  EXPECT_DOUBLE_EQ(t1, -6);
  const D_POINT back = {-2, 0, 0};
  EXPECT_EQ(g2_lines_intersect(&d1, &p1, nullptr, &back, &p2, nullptr, &out), 0);
}

// Left turns answer 1 and right turns -1. Going straight on answers -1 as well, so 0 does not
// stand for collinear points; here it comes from a leg of no length.
TEST_F(Plane2Test, TurnDirection) {
  const D_POINT p = {0, 0, 0}, q = {1, 0, 0}, left = {1, 1, 0}, right = {1, -1, 0}, ahead = {2, 1e-9, 0};
  EXPECT_EQ(g2_turn_dir(&p, &q, &left), 1);
  EXPECT_EQ(g2_turn_dir(&p, &q, &right), -1);
  EXPECT_EQ(g2_turn_dir(&p, &q, &ahead), -1);  // collinear within the angle tolerance
  EXPECT_EQ(g2_turn_dir(&p, &p, &left), 0);
  EXPECT_EQ(g2_turn_dir(&p, &q, &q), 0);
}

TEST_F(Plane2Test, SimplePolygons) {
  const D_POINT bow_tie[] = {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
  const D_POINT square[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
  const D_POINT triangle[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}};
  // A vertex that touches a non-adjacent edge counts as a crossing.
  const D_POINT touching[] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {2, 0, 0}, {0, 4, 0}, {0, 0, 0}};
  // Crossings that the first edge takes no part in.
  const D_POINT late[] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {1, 2, 0}, {3, 4, 0}, {3, 1, 0}, {0, 4, 0}, {0, 0, 0}};
  // The arrays repeat the first vertex at the end and the count leaves that copy out, so it is the
  // number of edges. Neighbouring edges share an end without counting as crossing, or the square
  // and the triangle would fail. In the last polygon the edge at y = 2 is crossed at (3, 2) and
  // (2, 2), away from edge 0.
  EXPECT_EQ(poly2_is_simple(bow_tie, 4), 0);
  EXPECT_EQ(poly2_is_simple(square, 4), 1);
  EXPECT_EQ(poly2_is_simple(triangle, 3), 1);
  EXPECT_EQ(poly2_is_simple(touching, 5), 0);
  EXPECT_EQ(poly2_is_simple(late, 7), 0);
  D_POINT lo, hi;
  pt2_bbox(touching, 5, &lo, &hi);
  EXPECT_TRUE(near_xy(lo, {0, 0, 0}, 0));
  EXPECT_TRUE(near_xy(hi, {4, 4, 0}, 0));
}

TEST_F(Plane2Test, CentreFromTwoPointsAndARadius) {
  const D_POINT p = {0, 0, 0}, q = {2, 0, 0};
  struct Case {
    double radius;
    int flag;
    int result;
    D_POINT centre;
  } cases[] = {
      {1, 0, 1, {1, 0, 0}},          // half the chord: no root of a negative number
      {1 - 5e-8, 0, 1, {1, 0, 0}},   // within the tolerance
      {0.9, 0, 0, {0, 0, 0}},
      {2, 0, 1, {1, -SQRT3, 0}},     // on the right of p → q
      {2, 1, 1, {1, SQRT3, 0}},
      {-2, 0, 1, {1, SQRT3, 0}},
      {-2, 1, 1, {1, -SQRT3, 0}},
  };
  // The half chord is 1, so radius 2 puts the centre √(4 - 1) = √3 away from the middle (1, 0).
  // The flag and a negative radius each swap the side, and together they cancel. Radius 0.9 cannot
  // span the chord and is refused.
  for (const Case& c : cases) {
    D_POINT out = {0, 0, 0};
    EXPECT_EQ(g2_arc_centre(&p, &q, c.radius, c.flag, &out), c.result) << c.radius << " " << c.flag;
    if (c.result) {
      EXPECT_TRUE(near_xy(out, c.centre, 1e-15)) << c.radius << " " << c.flag;
    }
  }
  D_POINT out;
  EXPECT_EQ(g2_arc_centre(&p, &p, 1, 0, &out), 0);
  EXPECT_EQ(geo_error, GEO_TXT_POINTS_COINCIDE);
}

TEST_F(Plane2Test, ArcThroughThreePoints) {
  const D_POINT a = {1, 0, 0}, b = {0, 1, 0}, c = {-1, 0, 0};
  D_POINT centre;
  double radius, start, sweep;
  std::int32_t dir;
  ASSERT_EQ(g2_arc_3points(&a, &b, &c, &centre, &radius, &dir, &start, &sweep), 1);
  EXPECT_TRUE(near_xy(centre, {0, 0, 0}, 1e-15));
  EXPECT_DOUBLE_EQ(radius, 1);
  EXPECT_EQ(dir, 1);
  EXPECT_EQ(start, 0);
  EXPECT_DOUBLE_EQ(sweep, GEO_PI);

  // The same arc run backwards is clockwise: dir becomes 0 and the sweep turns negative. Outputs
  // may be null one by one or all together.
  ASSERT_EQ(g2_arc_3points(&c, &b, &a, nullptr, nullptr, &dir, nullptr, &sweep), 1);
  EXPECT_EQ(dir, 0);
  EXPECT_DOUBLE_EQ(sweep, -GEO_PI);
  EXPECT_EQ(g2_arc_3points(&a, &b, &c, nullptr, nullptr, nullptr, nullptr, nullptr), 1);

  const D_POINT line[] = {{0, 0, 0}, {1, 1, 0}, {3, 3, 0}};
  EXPECT_EQ(g2_arc_3points(&line[0], &line[1], &line[2], &centre, &radius, &dir, &start, &sweep), 0);

  const D_POINT pts[] = {{3, 2, 0}, {2, 3, 0}, {1, 2, 0}};
  G2_CIRCLE rec;
  ASSERT_EQ(g2_arc_3points_rec(pts, &rec, &start, &sweep), 1);
  EXPECT_NEAR(rec.cx, 2, 1e-15);
  EXPECT_NEAR(rec.cy, 2, 1e-15);
  EXPECT_DOUBLE_EQ(rec.r, 1);
  EXPECT_EQ(rec.dir, 1);
}

TEST_F(Plane2Test, ArcAnglesAndPoints) {
  const D_POINT centre = {0, 0, 0}, s = {1, 0, 0}, e = {0, 1, 0};
  double start, sweep;
  g2_arc_angles(&s, &s, &centre, 0, &start, &sweep);
  EXPECT_EQ(sweep, GEO_TWO_PI);  // equal ends: a full turn whatever the direction
  g2_arc_angles(&s, &e, &centre, 1, &start, &sweep);
  EXPECT_DOUBLE_EQ(sweep, GEO_HALF_PI);
  // Going clockwise from 0 to π/2 takes three quarters of a turn, π/2 - 2π = -3π/2.
  g2_arc_angles(&s, &e, &centre, 0, &start, &sweep);
  EXPECT_DOUBLE_EQ(sweep, GEO_HALF_PI - GEO_TWO_PI);

  D_POINT out = {7, 7, 7};
  // The parameter must lie strictly between 0 and 1. The ends themselves are refused and out keeps
  // its value.
  EXPECT_EQ(g2_arc_point_at(&s, &e, &centre, 1, 0, &out), 0);
  EXPECT_EQ(g2_arc_point_at(&s, &e, &centre, 1, 1, &out), 0);
  EXPECT_TRUE(near_xy(out, {7, 7, 0}, 0));
  ASSERT_EQ(g2_arc_point_at(&s, &e, &centre, 1, 0.5, &out), 1);
  EXPECT_TRUE(near_xy(out, {std::sqrt(0.5), std::sqrt(0.5), 0}, 1e-15));

  const G2_CIRCLE cw = {0, 0, 1, 0};
  // Half of the -3π/2 sweep is -135 degrees, which gives the point (-√0.5, -√0.5).
  g2_arc_midpoint(&s, &e, &cw, &out);  // clockwise the long way round
  EXPECT_TRUE(near_xy(out, {-std::sqrt(0.5), -std::sqrt(0.5), 0}, 1e-15));

  const D_POINT a = {0, 0, 0}, b = {2, 0, 0};
  ASSERT_EQ(g2_arc2_midpoint(&a, &b, 1, 1, nullptr, &out), 1);  // counter-clockwise from a: below
  EXPECT_TRUE(near_xy(out, {1, -1, 0}, 1e-15));
  // Radius 0.5 cannot span a chord of 2, yet the call succeeds because no output is requested.
  // Asking for the midpoint brings the refusal out.
  EXPECT_EQ(g2_arc2_midpoint(&a, &b, 0.5, 0, nullptr, nullptr), 1);  // nothing asked
  EXPECT_EQ(g2_arc2_midpoint(&a, &b, 0.5, 0, nullptr, &out), 0);
  const D_POINT below = {1, -1, 0};
  // The third argument is a point the arc passes through, and it picks the lower half of the
  // circle about (1, 0). A point on the chord itself, as in the next case, defines no circle.
  ASSERT_EQ(g2_arc3_midpoint(&a, &b, &below, &out), 1);
  EXPECT_TRUE(near_xy(out, {1, -1, 0}, 1e-15));
  out = {7, 7, 7};
  const D_POINT between = {1, 0, 0};
  EXPECT_EQ(g2_arc3_midpoint(&a, &b, &between, &out), 0);
  EXPECT_TRUE(near_xy(out, {7, 7, 0}, 0));
}

}  // namespace
