/*
 * Checks small point and matrix helpers against results worked out by hand: the nearest point on a
 * segment, a point at a distance along a line, the left perpendicular, and transforms taken
 * relative to a frame.
 */
#include "geom/kernel/xform_points.h"

#include <gtest/gtest.h>

#include "geom/tests/geo_test.h"

namespace {

using geo_test::near;

TEST(XformPoints, NearestPointOnASegmentAndItsSide) {
  const D_POINT a = {0, 0, 0}, b = {10, 0, 0};
  struct Case {
    D_POINT p;
    int where;
    D_POINT q;
    int side;
  };
  // The middle number is -1 before a, 0 within the segment and 1 beyond b. The side is -1 to the
  // left of a to b and 1 to the right.
  const Case cases[] = {
      {{12, 3, 0}, 1, {10, 0, 0}, -1},    // beyond the end: the end point
      {{-2, -1, 0}, -1, {0, 0, 0}, 0},   // q is a: no angle
      {{4, 2, 0}, 0, {4, 0, 0}, -1},
      {{4, -2, 0}, 0, {4, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    D_POINT q;
    // Starts at a value that is no valid side, so a call that fails to write it is noticed.
    int side = 9;
    EXPECT_EQ(seg_nearest_point_side(&a, &b, &c.p, &q, &side), c.where) << c.p;
    EXPECT_TRUE(near(q, c.q)) << c.p;
    EXPECT_EQ(side, c.side) << c.p;
  }
}

TEST(XformPoints, AlongPerpendicularAndFrames) {
  const D_POINT a = {1, 1, 0}, b = {4, 5, 0};
  D_POINT out;
  // From a to b is (3, 4), length 5, so distance 10 covers it twice: (1 + 6, 1 + 8). Equal points
  // have no direction and give 0.
  ASSERT_EQ(vec_point_along(&a, &b, 10, &out), 1);
  EXPECT_TRUE(near(out, {7, 9, 0}));
  EXPECT_EQ(vec_point_along(&a, &a, 1, &out), 0);
  pt_perp_left(&a, &b, &out);
  // The offset (3, 4) turned left is (-4, 3), added to a.
  EXPECT_TRUE(near(out, {-3, 4, 0}));

  MAT4 frame, m;
  mat4_identity(&frame);
  const D_POINT at = {1, 0, 0};
  mat4_translate(&frame, &at);
  // A half turn about the frame's origin (1, 0, 0) takes (2, 0, 0) to the origin. A turn about the
  // world's origin would give (-2, 0, 0).
  ASSERT_EQ(mat_rotate_in_frame(&m, &frame, 2, GEO_PI), 1);
  const D_POINT p = {2, 0, 0};
  mat4_xform_point(&m, &p, &out);
  EXPECT_TRUE(near(out, {0, 0, 0}, 1e-12));

  MAT4 t;
  const D_POINT v = {0, 0, 3};
  mat_copy_translate(&t, &frame, &v);
  mat4_xform_point(&t, &p, &out);
  EXPECT_TRUE(near(out, {3, 0, 3}));
}

}  // namespace
