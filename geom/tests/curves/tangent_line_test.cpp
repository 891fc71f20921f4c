// The line touching two circles: the four sign pairs, the choice by picked
// points and by recorded side, and the two refusals with their error codes.
#include "geom/curves/tangent_line.h"

#include <cmath>

#include "geom/kernel/geo_errors.h"
#include "geom/tests/geo_test.h"

namespace {

using geo_test::near_xy;

class TangentLineTest : public geo_test::GeoTest {};

TEST_F(TangentLineTest, EverySignPairTouchesBothCirclesAtRightAngles) {
  const D_POINT circles[2] = {{0, 0, 2}, {7, 1, 1}};
  const std::int16_t pairs[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  for (const auto& signs : pairs) {
    D_POINT t[2];
    ASSERT_EQ(tangent_two_circles(circles, signs, t), 1);
    const double lx = t[1].x - t[0].x, ly = t[1].y - t[0].y;
    for (int i = 0; i < 2; ++i) {
      const double rx = t[i].x - circles[i].x, ry = t[i].y - circles[i].y;
      EXPECT_NEAR(std::hypot(rx, ry), circles[i].z, 1e-9);
      EXPECT_NEAR(rx * lx + ry * ly, 0, 1e-9);
      EXPECT_EQ(t[i].z, 0);
    }
    // Equal signs keep both circles on one side of the line, unequal ones not.
    const double s0 = lx * (circles[0].y - t[0].y) - ly * (circles[0].x - t[0].x);
    const double s1 = lx * (circles[1].y - t[0].y) - ly * (circles[1].x - t[0].x);
    EXPECT_EQ(s0 * s1 > 0, signs[0] == signs[1]);
  }
}

TEST_F(TangentLineTest, PicksChooseTheTangent) {
  const D_POINT equal[2] = {{0, 0, 1}, {4, 0, 1}};
  const D_POINT above[2] = {{0.2, 1.5, 0}, {3.8, 1.5, 0}};
  D_POINT t[2];
  ASSERT_EQ(tangent_line_check(0, equal, above, t), 1);
  EXPECT_TRUE(near_xy(t[0], {0, 1, 0}));
  EXPECT_TRUE(near_xy(t[1], {4, 1, 0}));

  // The recorded side of the first circle rules out the tangents passing it
  // the other way; the second pick then chooses.
  const struct {
    D_POINT first_pick;
    D_POINT t0, t1;
  } sides[] = {
      {{0, 1, 0}, {0.5, std::sqrt(0.75), 0}, {3.5, -std::sqrt(0.75), 0}},  // over the top: the crossing tangent
      {{0, -1, 0}, {0, -1, 0}, {4, -1, 0}},                               // under: the lower outer tangent
  };
  for (const auto& k : sides) {
    D_POINT picks[2] = {k.first_pick, {4, 0.5, 0}};
    tangent_side_record(&equal[0], picks);
    picks[1] = {4, -1.2, 0};
    ASSERT_EQ(tangent_line_check(1, equal, picks, t), 1);
    EXPECT_TRUE(near_xy(t[0], k.t0, 1e-9));
    EXPECT_TRUE(near_xy(t[1], k.t1, 1e-9));
  }
}

TEST_F(TangentLineTest, RefusalsSetTheirErrorCodes) {
  const D_POINT nested[2] = {{0, 0, 5}, {1, 0, 1}};
  const D_POINT touching[2] = {{0, 0, 1}, {2, 0, 1}};
  const D_POINT concentric[2] = {{0, 0, 2}, {0, 0, 1}};
  const D_POINT at_touch[2] = {{1, 0, 0}, {1, 0, 0}};
  const struct {
    const D_POINT* circles;
    int by_side;
    int error;
  } cases[] = {
      {nested, 0, GEO_TXT_NO_TANGENT_ARC},
      {nested, 1, GEO_TXT_NO_TANGENT_ARC},
      {concentric, 0, GEO_TXT_NO_TANGENT_ARC},
      {touching, 0, GEO_TXT_TANGENT_ENDS_COINCIDE},
  };
  for (const auto& k : cases) {
    geo_error = 0;
    D_POINT t[2];
    EXPECT_EQ(tangent_line_check(k.by_side, k.circles, at_touch, t), 0);
    EXPECT_EQ(geo_error, k.error);
  }
}

}  // namespace
