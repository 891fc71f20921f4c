// Faces made single loops of bounded size: holes bridged to the outer loop in
// order along the axis lying in the face, and faces cut until they fit.
#include "geom/solid/face_loops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/solid/cntr_loops.h"
#include "geom/tests/geo_test.h"
#include "geom/tests/solid/cntr_build.h"
#include "geom/tests/solid/solid_cut_fixture.h"

namespace {

using Pts = std::vector<D_POINT>;

class FaceLoopsTest : public geo_test::GeoMessagesTest {
 protected:
  void TearDown() override {
    cntr_free(&r_);
    GeoMessagesTest::TearDown();
  }
  void make(const Pts& outer, const std::vector<Pts>& holes) {
    r_ = solid_cut::face_with_holes(outer, holes);
    ASSERT_TRUE(cntr_face_plane(r_, 1));
  }
  // The start points of face f's only loop, turned to begin at the first
  // point equal to from.
  std::vector<std::pair<double, double>> walk(int f, D_POINT from) const {
    EXPECT_EQ(solid_cut::rings_of(r_, f).size(), 1u);
    std::vector<std::pair<double, double>> pts;
    for (const int u : cntr_build::loop(r_, r_->rings[r_->faces[f].ring].edge)) {
      const D_POINT& p = r_->verts[cntr_use_start(r_, u)];
      pts.emplace_back(p.x, p.y);
    }
    const auto at = std::find(pts.begin(), pts.end(), std::make_pair(from.x, from.y));
    std::rotate(pts.begin(), at, pts.end());
    return pts;
  }
  static bool has_step(const std::vector<std::pair<double, double>>& pts, std::pair<double, double> a,
                       std::pair<double, double> b) {
    for (std::size_t i = 0; i < pts.size(); ++i)
      if (pts[i] == a && pts[(i + 1) % pts.size()] == b) return true;
    return false;
  }
  CNTR* r_ = nullptr;
};

TEST_F(FaceLoopsTest, ASquareHoleIsWalkedAcrossTheBridgeAndBack) {
  make(solid_cut::rect(0, 0, 10, 10), {solid_cut::rect(2, 4, 4, 7)});
  ASSERT_EQ(face_loops_simplify(r_, 128), 1);
  EXPECT_EQ(r_->nf, 1);
  const std::vector<std::pair<double, double>> expected = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 4}, {2, 4},
                                                           {2, 7}, {4, 7},  {4, 4},   {2, 4},  {0, 4}};
  EXPECT_EQ(walk(1, {0, 0, 0}), expected);
  // The loop uses the bridge both ways, yet its plane is still found.
  EXPECT_TRUE(cntr_check(r_));
  EXPECT_EQ(r_->planes[1].c, 1);
}

TEST_F(FaceLoopsTest, HolesAreBridgedInOrderAlongX) {
  // Listed right hole first; the left one is bridged first, so the right one
  // reaches it rather than the outer border.
  make(solid_cut::rect(0, 0, 10, 10), {solid_cut::rect(6, 4, 8, 6), solid_cut::rect(2, 4, 4, 6)});
  ASSERT_EQ(face_loops_simplify(r_, 128), 1);
  const auto pts = walk(1, {0, 0, 0});
  EXPECT_EQ(pts.size(), 4u + 1 + 2 * (2 + 4));  // one split of the border; the second bridge starts at a corner
  EXPECT_TRUE(has_step(pts, {0, 4}, {2, 4}));
  EXPECT_TRUE(has_step(pts, {4, 4}, {6, 4}));

  // In the xy plane ties between x and y go to x: a triangle's leftmost
  // corner is bridged, not its lowest.
  cntr_free(&r_);
  make(solid_cut::rect(0, 0, 10, 10), {{{3, 2, 0}, {5, 5, 0}, {2, 6, 0}}});
  ASSERT_EQ(face_loops_simplify(r_, 128), 1);
  EXPECT_TRUE(has_step(walk(1, {0, 0, 0}), {0, 6}, {2, 6}));
}

TEST_F(FaceLoopsTest, FacesAtTheLimitAreCut) {
  for (const int n : {127, 128, 300}) {
    Pts ring;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * i / n;
      ring.push_back({10 * std::cos(a), 10 * std::sin(a), 0});
    }
    make(ring, {});
    double box[6];
    EXPECT_EQ(face_box_and_count(r_, box, 1, 128), n < 128 ? 1 : 0) << n;
    EXPECT_LT(box[0], -9.99);
    EXPECT_NEAR(box[3], 10, 1e-9);
    ASSERT_EQ(face_loops_simplify(r_, 128), 1) << n;
    EXPECT_EQ(r_->nf > 1, n >= 128) << n;
    for (int f = 1; f <= r_->nf; ++f) EXPECT_EQ(face_box_and_count(r_, box, f, 128), 1) << n << " face " << f;
    EXPECT_NEAR(solid_cut::area(r_), 50 * n * std::sin(2 * M_PI / n), 1e-6) << n;
    cntr_free(&r_);
  }
}

}  // namespace
