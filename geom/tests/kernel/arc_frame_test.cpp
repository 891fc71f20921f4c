/*
 * Checks the frame that arc_to_local builds for a circle or arc, with the centre at the origin and
 * the normal along z, and the line in which another plane cuts that frame's xy plane. The tests
 * pass 0 with a circle and 1 with an arc. The matrix pair must undo each other, since results
 * found in the local frame are carried back through to_world.
 */
#include "geom/kernel/arc_frame.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geom/tests/geo_test.h"

namespace {

using geo_test::near;

class ArcFrameTest : public geo_test::GeoTest {};

D_POINT moved(const MAT4& m, D_POINT p) {
  mat4_xform_point(&m, &p, &p);
  return p;
}

TEST_F(ArcFrameTest, CircleStartsAtItsRadius) {
  // The normal (1, 2, 2) has length 3, so a frame that forgot to normalize it would show up as
  // scaling.
  const CIRCLE_DATA c = {5, {1, 2, 2}, {10, -3, 7}};
  ARC_DATA local;
  MAT4 to_local, to_world;
  arc_to_local(&c, 0, &local, &to_local, &to_world);
  EXPECT_TRUE(near(local.start, {5, 0, 0}, 0));
  EXPECT_TRUE(near(local.end, {5, 0, 0}, 0));
  EXPECT_EQ(local.start_angle, 0);
  EXPECT_EQ(local.sweep, GEO_TWO_PI);
  EXPECT_TRUE(near(local.centre, {0, 0, 0}, 0));
  EXPECT_TRUE(near(local.normal, c.normal, 0));  // kept as it was
  EXPECT_TRUE(near(moved(to_local, c.centre), {0, 0, 0}, 1e-14));
  D_POINT n;
  mat4_xform_vector(&to_local, &c.normal, &n);
  // The length 3 survives: the frame turns the vector onto z without stretching it.
  EXPECT_TRUE(near(n, {0, 0, 3}, 1e-14));
  EXPECT_TRUE(near(moved(to_world, moved(to_local, {1, 2, 3})), {1, 2, 3}, 1e-13));
}

TEST_F(ArcFrameTest, AnUpwardNormalOnlyTranslates) {
  // Arcs built in the xy plane keep their start angles as polar angles.
  const double a = 2.0;
  ARC_DATA arc;
  arc.radius = 2;
  arc.normal = {0, 0, 1};
  arc.centre = {1, 1, 4};
  arc.start = {1 + 2 * std::cos(a), 1 + 2 * std::sin(a), 4};
  arc.end = {1, -1, 4};
  arc.start_angle = a;
  // Starting at 2.0, this sweep ends at 3π/2, which is (1, 1 - 2) = (1, -1) around the centre.
  arc.sweep = 3 * GEO_PI / 2 - a;
  ARC_DATA local;
  MAT4 to_local, to_world;
  ASSERT_EQ(mat4_from_frame_record(&arc, &to_local, &to_world), 1);
  // Among these indices of the upper 3 × 3 part, the multiples of 5 (0, 5, 10) are the diagonal,
  // so this demands an exact identity.
  for (int i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_EQ(to_local[i], i % 5 == 0 ? 1 : 0) << i;
  arc_to_local(&arc, 1, &local, &to_local, &to_world);
  EXPECT_NEAR(angle_of_xy(local.start.x, local.start.y), a, 1e-15);
  EXPECT_TRUE(near(local.end, {0, -2, 0}, 1e-15));
  EXPECT_EQ(local.sweep, arc.sweep);
}

TEST_F(ArcFrameTest, TraceOfAnotherPlane) {
  const CIRCLE_DATA c1 = {1, {0, 0, 1}, {0, 0, 0}};
  const CIRCLE_DATA parallel = {3, {0, 0, -2}, {5, 5, 5}};
  const CIRCLE_DATA upright = {1, {1, 0, 0}, {0.5, 9, 9}};  // the plane x = 0.5
  ARC_DATA local;
  MAT4 to_local, to_world;
  double line[3];
  // Normals (0, 0, 1) and (0, 0, -2) are parallel, so there is no line and the answer is 0.
  EXPECT_EQ(arc_plane_cut_line(&c1, 0, &local, &to_local, &to_world, &parallel, line), 0);
  ASSERT_EQ(elem_planes_trace(&c1, 0, &local, &to_local, &to_world, &upright, line), 1);
  EXPECT_NEAR(line[0], 1, 1e-15);
  EXPECT_NEAR(line[1], 0, 1e-15);
  EXPECT_NEAR(line[2], -0.5, 1e-15);

  // A slanted pair: points of the trace, moved back, lie on both planes.
  const CIRCLE_DATA a = {2, {1, 1, 1}, {1, 0, 0}};
  const CIRCLE_DATA b = {2, {0, 1, -1}, {0, 3, 1}};
  ASSERT_EQ(arc_plane_cut_line(&a, 0, &local, &to_local, &to_world, &b, line), 1);
  for (double t : {-3.0, 0.0, 2.5}) {
    // The line is a·x + b·y + c = 0 with a² + b² = 1. Its point nearest the origin is -c·(a, b),
    // and t steps along (b, -a); for the upright plane this gives (0.5, -t).
    const D_POINT on_trace = {-line[0] * line[2] + t * line[1], -line[1] * line[2] - t * line[0], 0};
    const D_POINT p = moved(to_world, on_trace);
    D_POINT d;
    vec3_sub(&p, &a.centre, &d);
    EXPECT_NEAR(vec3_dot(&d, &a.normal), 0, 1e-13);
    vec3_sub(&p, &b.centre, &d);
    EXPECT_NEAR(vec3_dot(&d, &b.normal), 0, 1e-13);
  }
}

}  // namespace
