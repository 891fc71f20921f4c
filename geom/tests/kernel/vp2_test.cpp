/*
 * Exercises the mapping between a world window and a device rectangle, both kept in one VP2_MAP,
 * together with segment clipping and the fitting of a window into limits. The fixture starts each
 * test from a map that runs from 0 to 100 on both axes at scale 1, so expected numbers can be
 * worked out by hand. Setters change the map and are judged through its fields or through points
 * sent across it. They answer 0 when they accept and 1 when they refuse, whereas
 * vp2_resize_device_fit answers the other way round.
 */
#include "geom/kernel/vp2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "geom/tests/geo_test.h"

namespace {

class Vp2Test : public geo_test::GeoTest {
 protected:
  VP2_MAP map_;
  void SetUp() override {
    GeoTest::SetUp();
    vp2_init(&map_);
    vp2_update(&map_);
  }
};

TEST_F(Vp2Test, UpdateKeepsAspectAndRoundsWorldToDevice) {
  ASSERT_EQ(vp2_update(&map_), 0);
  EXPECT_EQ(map_.scale, 1.0);
  std::int16_t x, y;
  vp2_world_to_device(&map_, 0, 0, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 100);
  vp2_world_to_device(&map_, 100, 100, &x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 0);
  // Device y runs downwards, so world y 10.49 becomes 100 - 10.49 = 89.51, which rounds to 90.
  vp2_world_to_device(&map_, 10.5, 10.49, &x, &y);  // half up
  EXPECT_EQ(x, 11);
  EXPECT_EQ(y, 90);

  // Scale is world units per device unit. Fitting 200 units into 100 device units needs 2.0, and
  // the height must then span 200 as well, so 0 to 100 grows about its centre 50 to -50 to 150.
  ASSERT_EQ(vp2_set_world_window(&map_, 0, 0, 200, 100), 0);
  EXPECT_EQ(map_.scale, 2.0);
  EXPECT_EQ(map_.wy0, -50.0);
  EXPECT_EQ(map_.wy1, 150.0);
  double wx, wy;
  vp2_device_to_world(&map_, 50, 50, &wx, &wy);
  EXPECT_DOUBLE_EQ(wx, 100);
  EXPECT_DOUBLE_EQ(wy, 50);
}

TEST_F(Vp2Test, FarAndNonFinitePointsClampToTheSixteenBitRange) {
  // Because y is flipped, a far negative world y clamps to +32767. The lower bound is -32767, not
  // -32768, and NaN becomes 0.
  struct Case {
    double x, y;
    std::int16_t dx, dy;
  } cases[] = {{1e12, -1e12, 32767, 32767},
               {-1e12, 1e12, -32767, -32767},
               {std::numeric_limits<double>::quiet_NaN(), 50, 0, 50}};
  for (const Case& c : cases) {
    std::int16_t x, y;
    vp2_world_to_device(&map_, c.x, c.y, &x, &y);
    EXPECT_EQ(x, c.dx) << c.x;
    EXPECT_EQ(y, c.dy) << c.y;
  }
}

TEST_F(Vp2Test, DegenerateWindowOrDeviceIsRefusedWithoutNaN) {
  const VP2_MAP before = map_;
  EXPECT_EQ(vp2_set_world_window(&map_, 5, 0, 5, 100), 1);
  EXPECT_EQ(map_.scale, before.scale);
  vp2_update(vp2_init(&map_));
  // A minimised window: zero device width, then zero height.
  EXPECT_EQ(vp2_set_device_rect(&map_, 10, 0, 10, 100), 1);
  EXPECT_EQ(vp2_set_device_rect(&map_, 0, 20, 100, 20), 1);
  // Compares five doubles from scale onwards byte by byte, which relies on them lying side by side
  // in VP2_MAP.
  EXPECT_EQ(std::memcmp(&map_.scale, &before.scale, 5 * sizeof(double)), 0);
  std::int16_t x, y;
  vp2_world_to_device(&map_, 50, 50, &x, &y);
  EXPECT_EQ(x, 50);
  EXPECT_EQ(vp2_fit_device_to_window(&map_), 1);
}

TEST_F(Vp2Test, ZoomRefusesTinyFactorsAndHugeBoundsUnchanged) {
  for (double f : {0.0, 1e-8, 1e-36}) {
    VP2_MAP m;
    vp2_init(&m);
    vp2_update(&m);
    const VP2_MAP before = m;
    EXPECT_EQ(vp2_zoom(&m, f), 1) << f;
    EXPECT_EQ(std::memcmp(&m, &before, sizeof m), 0) << f;
  }
  // Factor 2 halves the window's width of 100 about its centre 50, giving 25 to 75.
  ASSERT_EQ(vp2_zoom(&map_, 2), 0);
  EXPECT_DOUBLE_EQ(map_.wx0, 25);
  EXPECT_DOUBLE_EQ(map_.wx1, 75);
}

TEST_F(Vp2Test, ClipSegmentAgainstTheWindow) {
  // The result is 4 for a segment that was shortened, 3 for one wholly inside and 2 for one with
  // no part inside.
  double x0 = -50, y0 = 50, x1 = 150, y1 = 50;
  EXPECT_EQ(vp2_clip_segment(&map_, &x0, &y0, &x1, &y1), 4);
  EXPECT_EQ(x0, 0);
  EXPECT_EQ(x1, 100);
  EXPECT_EQ(y0, 50);
  x0 = 10, y0 = 150, x1 = 90, y1 = 120;
  EXPECT_EQ(vp2_clip_segment(&map_, &x0, &y0, &x1, &y1), 2);
  x0 = 10, y0 = 10, x1 = 90, y1 = 20;
  EXPECT_EQ(vp2_clip_segment(&map_, &x0, &y0, &x1, &y1), 3);
  // Diagonal past a corner: no part inside.
  x0 = -10, y0 = 90, x1 = 20, y1 = 130;
  // At x = 0 this line is already at y = 103.3, above the window, although the bounding boxes of
  // segment and window overlap.
  EXPECT_EQ(vp2_clip_segment(&map_, &x0, &y0, &x1, &y1), 2);
}

TEST_F(Vp2Test, FitIntoLimitsShrinksKeepsAspectThenShifts) {
  const double limits[4] = {0, 0, 100, 100};
  double same[4] = {0, 0, 100, 100};
  EXPECT_EQ(win_fit_into_limits(limits, same), 0);
  double wide[4] = {-100, 0, 300, 100};  // 400 × 100: to 100 × 25, centred
  EXPECT_EQ(win_fit_into_limits(limits, wide), 1);
  EXPECT_DOUBLE_EQ(wide[2] - wide[0], 100);
  EXPECT_DOUBLE_EQ(wide[3] - wide[1], 25);
  EXPECT_GE(wide[0], 0);
  EXPECT_LE(wide[2], 100);
  // The width of 50 already fits, so the window is only moved 30 to the right.
  double off[4] = {-30, 10, 20, 40};
  EXPECT_EQ(win_fit_into_limits(limits, off), 1);
  EXPECT_DOUBLE_EQ(off[0], 0);
  EXPECT_DOUBLE_EQ(off[2], 50);
}

TEST_F(Vp2Test, DeviceRectChangesKeepScaleOrVisibleWindow) {
  ASSERT_EQ(vp2_set_device_rect(&map_, 0, 0, 200, 100), 0);
  ASSERT_EQ(vp2_set_world_window(&map_, 0, 0, 200, 100), 0);
  // Doubling the device width at scale 1 widens the window from 200 to 400 about its centre 100,
  // so it starts at -100.
  EXPECT_EQ(vp2_set_device_rect_keep_scale(&map_, 0, 0, 400, 100), 0);
  EXPECT_DOUBLE_EQ(map_.scale, 1);
  EXPECT_DOUBLE_EQ(map_.wx0, -100);

  ASSERT_EQ(vp2_set_device_rect(&map_, 0, 0, 200, 100), 0);
  ASSERT_EQ(vp2_set_world_window(&map_, 0, 0, 200, 100), 0);
  EXPECT_EQ(vp2_resize_device_fit(&map_, 0, 0, 100, 100), 1);  // narrower: nothing new comes into view
  EXPECT_GE(map_.wx0, -1e-9);
  EXPECT_LE(map_.wx1, 200 + 1e-9);
  EXPECT_GE(map_.wy0, -1e-9);
  EXPECT_LE(map_.wy1, 100 + 1e-9);
  EXPECT_EQ(vp2_resize_device_fit(&map_, 0, 0, 0, 100), 0);

  vp2_init(&map_);
  ASSERT_EQ(vp2_set_world_window(&map_, 0, 0, 200, 100), 0);
  ASSERT_EQ(vp2_set_device_rect(&map_, 0, 0, 100, 100), 0);
  // Written straight into the fields, because the setters would widen the window to the square
  // device again. At 2:1 a device 100 wide needs a height of 50, centred from 25 to 75.
  map_.wy0 = 0, map_.wy1 = 100;  // back to the 2:1 window
  EXPECT_EQ(vp2_fit_device_to_window(&map_), 0);
  EXPECT_EQ(map_.dy0, 25);
  EXPECT_EQ(map_.dy1, 75);
}

}  // namespace
