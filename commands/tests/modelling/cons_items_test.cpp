// Construction items in the plane's frame and their checks against the plane.
#include "commands/modelling/cons_items.h"

#include <gtest/gtest.h>

#include <cmath>

#include "geom/kernel/vec.h"

namespace {

// Checks how construction items are turned into plane coordinates and tested against the plane z =
// 0. SetUp points the global cons_items at the fixture's own items, plane, matrix and words, so a
// test changes an item in place and the next call sees it. TearDown must put the old pointers back
// before those members go.
class ConsItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = cons_items;
    saved_error_ = geo_error;
    items_[0] = {};
    items_[0].kind = CONS_ITEM_POINT;
    items_[0].point = {3, 4, 0};
    items_[1] = {};
    items_[1].kind = CONS_ITEM_SEGMENT;
    items_[1].record.segment = {{0, 0, 0}, {10, 0, 0}};
    items_[2] = {};
    items_[2].kind = CONS_ITEM_CIRCLE;
    // The normal has length 2 and the arc's below points down; both still count as lying in the
    // plane.
    items_[2].record.circle = {5, {0, 0, 2}, {1, 2, 0}};
    items_[3] = {};
    items_[3].kind = CONS_ITEM_ARC;
    items_[3].record.arc.radius = 1;
    items_[3].record.arc.normal = {0, 0, -1};
    items_[3].record.arc.centre = {0, 0, 0};
    mat4_identity(&matrix_);
    const D_POINT shift{0, 1, 0};
    // Moves items up by 1 in y, so the point (3, 4) becomes (3, 5) and the circle's centre (1, 2)
    // becomes (1, 3).
    mat4_translate(&matrix_, &shift);
    cons_items = {items_, 4, plane_, &matrix_, words_};
  }
  void TearDown() override {
    cons_items = saved_;
    geo_error = saved_error_;
  }
  CONS_ITEM items_[4];
  double plane_[4] = {0, 0, 1, 0};  // z = 0
  MAT4 matrix_;
  std::int16_t words_[4] = {};
  CONS_ITEMS saved_;
  std::int32_t saved_error_ = 0;
};

TEST_F(ConsItemsTest, ItemsBecomeTheirPlaneForms) {
  D_POINT pts[4] = {}, forms[4] = {};
  for (int i = 0; i < 4; ++i) pctx_item_to_2d(i, pts, forms);
  EXPECT_EQ(pts[0].y, 5);
  EXPECT_EQ(forms[0].x, 3);
  EXPECT_EQ(forms[0].y, 5);
  EXPECT_EQ(forms[0].z, 0);
  // The segment along x moved to y = 1: 0 x + 1 y - 1 = 0 up to the sign.
  EXPECT_NEAR(std::fabs(forms[1].y), 1, 1e-12);
  EXPECT_NEAR(forms[1].x, 0, 1e-12);
  // Dividing by y removes the free sign of the line's coefficients.
  EXPECT_NEAR(forms[1].z / forms[1].y, -1, 1e-12);
  EXPECT_EQ(forms[2].x, 1);
  EXPECT_EQ(forms[2].y, 3);
  EXPECT_EQ(forms[2].z, 5);

  items_[2].flags = 0x20;
  // Cleared so that the radius 5 from the loop cannot remain; with flag 0x20 set, z is 0 instead.
  forms[2] = {};
  pctx_item_to_2d(2, pts, forms);
  EXPECT_EQ(forms[2].z, 0);
}

TEST_F(ConsItemsTest, PlaneChecks) {
  EXPECT_EQ(pctx_points_on_plane(0, nullptr, plane_), 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pctx_item_on_plane(i), 1) << i;
  EXPECT_EQ(words_[1], 1);  // the circle is not the last item

  words_[1] = 0;
  items_[1].record.segment.end.z = 0.5;
  // The centre is still in the plane; the tilted normal alone makes the circle fail.
  items_[2].record.circle.normal = {0, 1, 1};
  items_[0].flags = 0x10;
  items_[0].point.z = 9;  // skipped
  EXPECT_EQ(pctx_item_on_plane(0), 1);
  geo_error = 0;
  EXPECT_EQ(pctx_item_on_plane(1), 0);
  EXPECT_EQ(geo_error, CONS_ERR_OFF_PLANE);
  // Reset so that the code seen next comes from the circle's check and not the segment's.
  geo_error = 0;
  EXPECT_EQ(pctx_item_on_plane(2), 0);
  EXPECT_EQ(geo_error, CONS_ERR_OFF_PLANE);
  EXPECT_EQ(words_[1], 0);
}

}  // namespace
