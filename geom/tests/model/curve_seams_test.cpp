// The curve constructions the object model answers for: the tangent segment
// between two circles reached through the plane-element constructions.
#include "geom/model/curve_seams.h"

#include <cmath>

#include "geom/curves/g2_tangent.h"
#include "geom/curves/seg2d.h"
#include "geom/tests/geo_test.h"

namespace {

using geo_test::near_xy;

class CurveSeamsTest : public geo_test::GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    curve_seams_install();
  }
  void TearDown() override {
    curve_seams_remove();
    GeoTest::TearDown();
  }
};

TEST_F(CurveSeamsTest, TangentSegmentFollowsTheCirclesOrientations) {
  CNT_PRIM a, b, p;
  seg2d_set_circle(&a, 0, 0, 1, 1);
  seg2d_set_circle(&b, 4, 0, 1, 1);
  seg2d_set_point(&p, 0, 5);
  const struct {
    const CNT_PRIM* second;
    int flags;
    D_POINT start, end;
  } cases[] = {
      {&b, 0, {0, -1, 0}, {4, -1, 0}},                   // both counter-clockwise: along them, below
      {&b, G2T_FLIP_FIRST | G2T_FLIP_SECOND, {0, 1, 0}, {4, 1, 0}},
      {&p, 0, {std::sqrt(24.0) / 5, 0.2, 0}, {0, 5, 0}},  // to a point, leaving along the circle
  };
  for (const auto& k : cases) {
    CNT_PRIM out;
    ASSERT_NE(g2_tangent_line(&out, &a, k.second, k.flags), nullptr);
    EXPECT_EQ(out.kind, CNTP_LINE);
    EXPECT_TRUE(near_xy(out.g.line.start, k.start));
    EXPECT_TRUE(near_xy(out.g.line.end, k.end));
  }
}

}  // namespace
