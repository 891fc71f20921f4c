/*
 * Checks that a pick at a screen position sorts a curve's two ends into a near and a far one by
 * their distance in pixels. World points are projected through the current view to get the
 * position, and the result is read from the shared path_end_pair, which is cleared after each
 * test.
 */
#include "input/path_end_pick.h"

#include <gtest/gtest.h>

#include "geom/kernel/elem_data.h"
#include "geom/model/curve_ends.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"

namespace {

class PathEndPick : public ::testing::Test {
 protected:
  // The view's projection and window must be set before it is used, since the screen helper
  // projects through the current view.
  void SetUp() override {
    views_init();
    view_coords_reset();
    ASSERT_EQ(view_init_plan(&views_state.view_array[0].proj, 0, 0, 100, 100), 1);
    int bits = 0;
    ASSERT_EQ(view_set_window(&views_state.view_array[0].proj, &bits, 0, 0, 100, 100), 1);
    view_set_current(0);
  }
  void TearDown() override {
    path_end_pair = {};
    views_free();
  }
  static void screen(D_POINT p, std::int16_t* sx, std::int16_t* sy) { view_project_point(&p, sx, sy); }
};

TEST_F(PathEndPick, TheNearerEndOnScreenIsTheNearEnd) {
  const LINE_DATA l = {{10, 50, 0}, {90, 50, 0}};
  std::int16_t sx = 0, sy = 0;
  screen({80, 50, 0}, &sx, &sy);
  ASSERT_EQ(path_end_pair_pick(&l, GEO_KIND_LINE, sx, sy), 1);
  EXPECT_EQ(path_end_pair.near_end.x, 90);
  EXPECT_EQ(path_end_pair.far_end.x, 10);

  // Midway: the start wins.
  std::int16_t ax = 0, ay = 0, bx = 0, by = 0;
  // Both ends project to the same row, so the middle column is equally far from each. The sum of
  // the columns must be even, or the halving would round and break the tie.
  screen(l.start, &ax, &ay);
  screen(l.end, &bx, &by);
  ASSERT_EQ((ax + bx) % 2, 0);
  ASSERT_EQ(path_end_pair_pick(&l, GEO_KIND_LINE, static_cast<std::int16_t>((ax + bx) / 2), ay), 1);
  EXPECT_EQ(path_end_pair.near_end.x, 10);

  ARC_DATA a = {};
  a.radius = 10;
  a.normal = {0, 0, 1};
  a.centre = {50, 50, 0};
  // A half turn from (60, 50) to (40, 50). The pick near (41, 49) is beside the arc's end, so the
  // end becomes the near one.
  a.start = {60, 50, 0};
  a.end = {40, 50, 0};
  a.sweep = GEO_PI;
  screen({41, 49, 0}, &sx, &sy);
  ASSERT_EQ(path_end_pair_pick(&a, GEO_KIND_ARC, sx, sy), 1);
  EXPECT_EQ(path_end_pair.near_end.x, 40);

  // A type without ends leaves the pair.
  EXPECT_EQ(path_end_pair_pick(&a, 5, sx, sy), 0);
  EXPECT_EQ(path_end_pair.near_end.x, 40);
}

}  // namespace
