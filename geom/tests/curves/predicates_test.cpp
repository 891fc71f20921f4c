/*
 * Pins down the return codes and tie rules of small plane and space predicates: a vertical ray
 * from a point against a segment, the choice of projection axes, removing and inserting a
 * coordinate, and the plane through segments. The cases favour boundaries, such as end points,
 * vertical segments and equal components, where callers depend on one fixed answer.
 */
#include "geom/curves/predicates.h"

#include <gtest/gtest.h>

#include "geom/tests/geo_test.h"

namespace {

using geo_test::near;

class PredicatesTest : public geo_test::GeoTest {};

TEST_F(PredicatesTest, RayClassification) {
  struct Case {
    D_POINT a, b, p;
    int code;
  } cases[] = {
      {{0, 1, 0}, {2, 3, 0}, {0, 0, 0}, 2},    // exactly at the left end, the segment above
      {{0, 1, 0}, {2, 3, 0}, {2, 0, 0}, 3},    // at the right end
      {{0, 1, 0}, {2, 3, 0}, {1, 0, 0}, 1},
      {{0, 1, 0}, {2, 3, 0}, {1, 2, 0}, -1},   // on it
      {{0, 1, 0}, {2, 3, 0}, {1, 5, 0}, 0},    // below P
      {{0, 1, 0}, {2, 3, 0}, {3, 0, 0}, 0},    // beside it
      {{1, -1, 0}, {1, 1, 0}, {1, 0, 0}, -1},  // a vertical segment through P
      {{1, 2, 0}, {1, 4, 0}, {1, 0, 0}, 4},
      {{1, -4, 0}, {1, -2, 0}, {1, 0, 0}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(seg2_ray_classify(&c.a, &c.b, &c.p), c.code) << c.a << c.b << c.p;
}

TEST_F(PredicatesTest, HalfOpenCrossing) {
  // The left end counts and the right end does not, so a vertex shared by two consecutive edges is
  // crossed once: x = 0 gives 1, x = 2 gives 0.
  const D_POINT a = {0, 1, 0}, b = {2, 3, 0};
  struct Case {
    D_POINT p;
    int result;
  } cases[] = {{{2, 0, 0}, 0}, {{0, 0, 0}, 1}, {{1, 2, 0}, -1}, {{1, 2.5, 0}, 0}, {{1, 1.9, 0}, 1}};
  for (const Case& c : cases) EXPECT_EQ(seg2_ray_cross(&a, &b, &c.p), c.result) << c.p;
  const D_POINT up = {0, 5, 0}, p = {0, 0, 0};
  EXPECT_EQ(seg2_ray_cross(&a, &up, &p), 0);  // vertical segments never count
}

TEST_F(PredicatesTest, ProjectionAxes) {
  struct Case {
    D_POINT n;
    // The axis with the largest absolute component is left out, and a tie drops the later one: (1,
    // 1, 0) drops y and keeps 0 and 2.
    int first, second;
  } cases[] = {{{1, 1, 0}, 0, 2}, {{0, 0, 1}, 0, 1}, {{1, 1, 1}, 0, 1}, {{-3, 1, 1}, 1, 2}, {{0.5, 1, 2}, 0, 1},
               {{0, -1, 0.5}, 0, 2}};
  for (const Case& c : cases) {
    int a = -1, b = -1;
    vec3_projection_axes(&c.n, &a, &b);
    EXPECT_EQ(a, c.first) << c.n;
    EXPECT_EQ(b, c.second) << c.n;
  }
}

TEST_F(PredicatesTest, DropAndInsertAnAxis) {
  const D_POINT p = {1, 2, 3};
  for (int axis : {1, 2, 3}) {
    D_POINT flat, back;
    pt_drop_axis(&p, &flat, axis);
    EXPECT_EQ(flat.z, 0);
    // Axes count from 1 here but from 0 in vec3_coord.
    pt_insert_axis(&flat, &back, axis, vec3_coord(&p, axis - 1));
    EXPECT_TRUE(near(back, p, 0)) << axis;
  }
  D_POINT out = {7, 8, 9};
  // An axis outside 1 to 3 moves nothing; the drop still clears z, while the insert leaves its
  // output untouched.
  pt_drop_axis(&p, &out, 4);
  EXPECT_TRUE(near(out, {7, 8, 0}, 0));
  pt_insert_axis(&p, &out, 0, 5);
  EXPECT_TRUE(near(out, {7, 8, 0}, 0));
  D_POINT in_place = {1, 2, 0};
  // Input and output are the same point, so the old coordinates must be read before they are
  // overwritten.
  pt_insert_axis(&in_place, &in_place, 1, 9);
  EXPECT_TRUE(near(in_place, {9, 1, 2}, 0));
}

TEST_F(PredicatesTest, PlaneThroughTwoSegments) {
  const LINE_DATA s = {{0, 0, 0}, {1, 0, 0}};
  const LINE_DATA flat = {{0, 1, 0}, {3, 2, 0}}, slanted = {{0, 1, 0}, {3, 2, 1}}, along = {{2, 0, 0}, {5, 0, 0}};
  D_POINT n;
  double d;
  EXPECT_EQ(seg_pair_plane(&s, &flat, &n, &d), 1);
  // The normal's sign is left open.
  EXPECT_NEAR(std::fabs(n.z), 1, 1e-15);
  // The codes are 1 for a common plane, -1 for none, and 0 when all points lie on one line and fix
  // no normal.
  EXPECT_EQ(seg_pair_plane(&s, &slanted, &n, &d), -1);
  EXPECT_EQ(seg_pair_plane(&s, &along, &n, &d), 0);
  const D_POINT a = {0, 0, 5};
  EXPECT_EQ(plane_through_point_pair(&a, &s, &n, &d), 1);
  EXPECT_NEAR(std::fabs(n.y), 1, 1e-15);
  D_POINT c;
  EXPECT_EQ(vec3_copy(&c, &a), &c);
  EXPECT_TRUE(near(c, a, 0));
}

}  // namespace
