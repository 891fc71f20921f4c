#include "geom/solid/face_midsplit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/tests/geo_test.h"
#include "geom/tests/solid/cntr_build.h"
#include "geom/tests/solid/solid_cut_fixture.h"

namespace {

class FaceMidsplitTest : public geo_test::GeoMessagesTest {};

struct MidCase {
  double box[6];
  CNTR_PLANE plane;
};

TEST_F(FaceMidsplitTest, TheMidPlaneCrossesTheLongestExtentAndTiesGoToTheLaterAxis) {
  const MidCase cases[] = {
      {{3, -1, 0, 13, 3, 2}, {1, 0, 0, -8}},      // 10 x 4 x 2: x = min x + 5
      {{0, 0, 0, 4, 10, 2}, {0, 1, 0, -5}},       // y longest
      {{0, 0, -1, 2, 2, 1}, {0, 0, 1, 0}},        // a cube: z
      {{0, 0, 0, 6, 6, 1}, {0, 1, 0, -3}},        // x = y > z: y
      {{0, 0, 0, 6, 1, 6}, {0, 0, 1, -3}},        // x = z: z
      {{13, 3, 2, 3, -1, 0}, {1, 0, 0, -18}},     // extents are magnitudes; the halfway point is from "min"
  };
  for (const MidCase& c : cases) {
    const CNTR_PLANE p = box_mid_plane(c.box);
    EXPECT_EQ((std::vector<double>{p.a, p.b, p.c, p.d}), (std::vector<double>{c.plane.a, c.plane.b, c.plane.c, c.plane.d}))
        << c.box[0] << " " << c.box[3];
  }
}

TEST_F(FaceMidsplitTest, ARectangleOfABoxIsHalvedAtXAndACubeFaceAtZ) {
  CNTR* r = solid_cut::face_with_holes(solid_cut::rect(0, 0, 10, 4), {});
  const double box[6] = {0, 0, 0, 10, 4, 2};
  int unchanged = -1;
  ASSERT_EQ(cntr_split_face_at_box(r, 1, box, &unchanged), 1);
  EXPECT_EQ(unchanged, 0);
  ASSERT_EQ(r->nf, 2);
  solid_cut::expect_sound(r);
  for (int f = 1; f <= 2; ++f) {
    double fb[6];
    ASSERT_TRUE(cntr_face_box(r, f, fb));
    EXPECT_NEAR(fb[3] - fb[0], 5, 1e-12) << f;
    EXPECT_TRUE(fb[0] == 5 || fb[3] == 5) << f;
  }
  EXPECT_NEAR(solid_cut::area(r), 40, 1e-12);
  cntr_free(&r);

  r = solid_cut::cube(1);
  const double cube_box[6] = {-1, -1, -1, 1, 1, 1};
  const int side = 5;  // the face at x = -1
  ASSERT_EQ(cntr_split_face_at_box(r, side, cube_box, &unchanged), 1);
  EXPECT_EQ(unchanged, 0);
  EXPECT_EQ(r->nf, 7);
  solid_cut::expect_sound(r);
  for (int f : {side, 7}) {
    double fb[6];
    ASSERT_TRUE(cntr_face_box(r, f, fb));
    EXPECT_EQ(fb[0], -1);
    EXPECT_EQ(fb[3], -1);
    EXPECT_NEAR(fb[5] - fb[2], 1, 1e-12) << f;
  }
  EXPECT_NEAR(solid_cut::volume(r), 8, 1e-12);
  cntr_free(&r);
}

TEST_F(FaceMidsplitTest, AFaceTheMidPlaneMissesIsLeftAsItIsAndSaysSo) {
  CNTR* r = solid_cut::face_with_holes(solid_cut::rect(0, 0, 10, 4), {{{4, 1, 0}, {6, 1, 0}, {6, 3, 0}, {4, 3, 0}}});
  const auto before = cntr_build::bytes(r, 2);
  // The box of something else: its mid-plane x = 25 misses the face.
  const double far_box[6] = {20, 0, 0, 30, 4, 1};
  // A box whose mid-plane only touches a corner of the face: x = 10.
  const double corner_box[6] = {10, -50, 0, 10, 50, 0};
  for (const double* box : {far_box, corner_box}) {
    int unchanged = 0;
    EXPECT_EQ(cntr_split_face_at_box(r, 1, box, &unchanged), 1);
    EXPECT_EQ(unchanged, 1);
    EXPECT_EQ(cntr_build::bytes(r, 2), before);
  }
  cntr_free(&r);
}

// The caller's loop: cut every face with holes at the mid-plane of its own
// box until each face has one ring; "unchanged" ends the loop for a face.
TEST_F(FaceMidsplitTest, AFaceWithHolesIsSplitUntilEveryPartHasOneRingAndKeepsItsArea) {
  std::vector<std::vector<D_POINT>> holes;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 3; ++j) {
      const double x = 3 + 19 * i + 0.7 * j, y = 4 + 11 * j;
      holes.push_back({{x, y, 0}, {x + 4, y + 1, 0}, {x + 3, y + 5, 0}, {x - 1, y + 3, 0}});
    }
  CNTR* r = solid_cut::face_with_holes(solid_cut::rect(0, 0, 100, 40), holes);
  const double area = solid_cut::area(r);
  int splits = 0, stopped = 0;
  for (int f = 1; f <= r->nf; ++f) {
    while (r->rings[r->faces[f].ring].next != 0) {
      double box[6];
      ASSERT_TRUE(cntr_face_box(r, f, box));
      int unchanged = 0;
      ASSERT_EQ(cntr_split_face_at_box(r, f, box, &unchanged), 1);
      if (unchanged) {
        ++stopped;
        break;
      }
      ASSERT_LT(++splits, 200);
    }
  }
  EXPECT_EQ(stopped, 0);
  EXPECT_GT(splits, 3);
  for (int f = 1; f <= r->nf; ++f) EXPECT_EQ(solid_cut::rings_of(r, f).size(), 1u) << "face " << f;
  solid_cut::expect_sound(r);
  EXPECT_NEAR(solid_cut::area(r), area, 1e-9 * area);
  cntr_free(&r);
}

}  // namespace
