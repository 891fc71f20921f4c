// The rectangle corners and the bend's frame of the construction commands.
#include "input/construct_input.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

bool near(const D_POINT& a, const D_POINT& b) {
  return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 && std::fabs(a.z - b.z) < 1e-9;
}

TEST(ConstructInput, RectangleCornersGoRoundThroughTheMatrix) {
  MAT4 m;
  mat4_identity(&m);
  const D_POINT shift{10, 20, 30};
  mat4_translate(&m, &shift);
  D_POINT c[4];
  rect_corners(-1, -2, 3, 4, 5, c, &m);
  EXPECT_TRUE(near(c[0], {9, 18, 35}));
  EXPECT_TRUE(near(c[1], {9, 24, 35}));
  EXPECT_TRUE(near(c[2], {13, 24, 35}));
  EXPECT_TRUE(near(c[3], {13, 18, 35}));
}

// The base points' plane goes onto the y-z plane: the normal onto x, p0 to
// the origin, p1 onto +y, or onto -y when the bend is not turned.
TEST(ConstructInput, TheBendFrameTakesTheBasePlaneOntoTheArcsPlane) {
  const D_POINT p0{1, 1, 0}, p1{1, 4, 0}, p2{3, 1, 0};
  for (int turn : {1, 0}) {
    BEND_ARC arc{};
    MAT4 m;
    bend_arc_setup(&p0, &p1, &p2, 2.5, 90, 0, turn, 7, &arc, &m);
    D_POINT q;
    mat4_xform_point(&m, &p0, &q);
    EXPECT_TRUE(near(q, {0, 0, 0})) << turn;
    mat4_xform_point(&m, &p1, &q);
    EXPECT_TRUE(near(q, {0, turn ? 3.0 : -3.0, 0})) << turn;
    const D_POINT above{1, 1, -1};  // along the normal (p1 - p0) x (p2 - p0) = (0, 0, -6)
    mat4_xform_point(&m, &above, &q);
    EXPECT_TRUE(near(q, {1, 0, 0})) << turn;
    EXPECT_TRUE(near(arc.second, {0, 5, 0}));
    EXPECT_EQ(arc.angle, 90);
    EXPECT_EQ(arc.radius, 2.5);
    EXPECT_EQ(arc.turn, turn);
    EXPECT_EQ(arc.kind, 7);
  }
}

}  // namespace
