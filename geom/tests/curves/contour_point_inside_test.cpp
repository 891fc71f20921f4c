#include <gtest/gtest.h>

#include <vector>

#include "geom/curves/contour_point_inside.h"
#include "geom/tests/geo_test.h"

namespace {

class PointInsideTest : public geo_test::GeoMessagesTest {
 protected:
  static int inside(D_POINT p, const std::vector<D_POINT>& pts, D_POINT n = {0, 0, 1}) {
    return contour_point_inside_chain(&p, pts.data(), static_cast<int>(pts.size()), &n);
  }
};

TEST_F(PointInsideTest, SquareInsideOutsideAndOnTheBorder) {
  const std::vector<D_POINT> square = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}};
  EXPECT_EQ(inside({2, 2, 0}, square), 1);
  EXPECT_EQ(inside({5, 2, 0}, square), -1);
  EXPECT_EQ(inside({2, -1, 0}, square), -1);
  EXPECT_TRUE(lines().empty());
  // The ray (+y) runs along the left side from below: a point under the corner.
  EXPECT_EQ(inside({0, -1, 0}, square), -1);
  // On an edge: 13004 and 0.
  EXPECT_EQ(inside({4, 2, 0}, square), 0);
  EXPECT_EQ(lines().size(), 1u);
  // Seen along -z the answer is the same; a plane other than xy is turned onto it.
  EXPECT_EQ(inside({2, 2, 0}, square, {0, 0, -1}), 1);
  const std::vector<D_POINT> upright = {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}};
  EXPECT_EQ(inside({2, 0, 2}, upright, {0, 1, 0}), 1);
  EXPECT_EQ(inside({6, 0, 2}, upright, {0, 1, 0}), -1);
}

TEST_F(PointInsideTest, RayThroughACornerCountsOnceWhereTheContourCrosses) {
  // A diamond: the ray from the centre passes the top corner, where the contour
  // goes on to the other side (inside), and from below the bottom corner.
  const std::vector<D_POINT> diamond = {{0, -2, 0}, {2, 0, 0}, {0, 2, 0}, {-2, 0, 0}};
  EXPECT_EQ(inside({0, 0, 0}, diamond), 1);
  EXPECT_EQ(inside({0, -3, 0}, diamond), -1);
  // Started at the corner the ray passes, the answer stays.
  const std::vector<D_POINT> from_top = {{0, 2, 0}, {-2, 0, 0}, {0, -2, 0}, {2, 0, 0}};
  EXPECT_EQ(inside({0, 0, 0}, from_top), 1);
  // A corner where the contour turns back (a notch pointing down onto the ray) counts not at all.
  const std::vector<D_POINT> notch = {{-4, -4, 0}, {4, -4, 0}, {4, 4, 0}, {1, 4, 0}, {0, 1, 0}, {-1, 4, 0}, {-4, 4, 0}};
  EXPECT_EQ(inside({0, -1, 0}, notch), 1);
  EXPECT_EQ(inside({0, 2, 0}, notch), -1);
  EXPECT_TRUE(lines().empty());
}

}  // namespace
