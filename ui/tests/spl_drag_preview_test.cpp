// The spline editor's drag preview drawn into two headless plan views: the
// point follows the cursor, the curve near it is drawn in every view and the
// control polygon round it in the current one, all in colour 240 and nowhere
// else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geom/curves/spline.h"
#include "geom/tests/curves/spline_fixtures.h"
#include "render/tests/aux/two_views.h"
#include "render/views/view_coords.h"
#include "ui/editors/spl_pick.h"
#include "render/redraw/redraw.h"

namespace {

constexpr int kShown = 12;

class SplDragPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    two_views::make(0);
    // Colour 240 is the pass's preview colour: here a colour of its own.
    redraw_state.pass_background = kShown;
    spl_edit_state = SPL_EDIT_STATE{};
  }
  void TearDown() override {
    spl_edit_state = SPL_EDIT_STATE{};
    redraw_state = REDRAW_STATE{};
    two_views::release();
  }
};

// The screen position of a model point in view v.
void screen_in(int v, const D_POINT& p, double* x, double* y) {
  view_set_current(v);
  std::int16_t sx = 0, sy = 0;
  view_project_point(&p, &sx, &sy);
  *x = sx;
  *y = sy;
  view_set_current(0);
}

double seg_dist(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
  const double t = l2 > 0 ? std::clamp(((px - ax) * dx + (py - ay) * dy) / l2, 0.0, 1.0) : 0;
  return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

TEST_F(SplDragPreviewTest, DraggedControlPointRedrawsItsPiecesInColour240) {
  spline_test::Owned s;
  spline_test::make_ctrl(s.get(), 3, {{1, 1, 0}, {5, 10, 0}, {10, 2, 0}, {15, 10, 0}, {19, 1, 0}},
                         {0, 0, 0, 0, 0.5, 1, 1, 1, 1});
  spl_edit_state.rec = s.get();
  spl_edit_state.sel[0] = 2;
  spl_edit_state.sel[1] = 1;
  double cx = 0, cy = 0;
  screen_in(0, {10, 8, 0}, &cx, &cy);
  EXPECT_EQ(spl_drag_preview(static_cast<int>(cx), static_cast<int>(cy)), 1);
  D_POINT moved;
  hpoint_to_point(&s->ctrl[2], &moved, nullptr);
  EXPECT_NEAR(moved.x, 10, 1);
  EXPECT_NEAR(moved.y, 8, 1);
  // Every pixel of colour 240 lies on the moved curve (both views) or on its
  // control polygon (the current view only); the rest stays untouched.
  std::vector<int> on_curve(2, 0), total(2, 0);
  for (int y = 0; y < screen_maps.height; ++y)
    for (int x = 0; x < screen_maps.width; ++x) {
      const int c = screen_maps.screen_map[y * screen_maps.stride + x];
      const int v = x / 20;
      if (c == 0) continue;
      ASSERT_EQ(c, kShown) << x << "," << y;
      ++total[static_cast<std::size_t>(v)];
      double best = 1e300;
      double px = 0, py = 0, qx = 0, qy = 0;
      for (int k = 0; k < 400; ++k) {
        screen_in(v, spline_test::point_at(s.get(), k / 400.0), &px, &py);
        screen_in(v, spline_test::point_at(s.get(), (k + 1) / 400.0), &qx, &qy);
        best = std::min(best, seg_dist(x, y, px, py, qx, qy));
      }
      const bool curve = best <= 1.5;
      if (curve) ++on_curve[static_cast<std::size_t>(v)];
      if (!curve) {
        ASSERT_EQ(v, 0) << "a polygon pixel outside the current view at " << x << "," << y;
        double poly = 1e300;
        for (int k = 1; k <= 3; ++k) {
          D_POINT a, b;
          hpoint_to_point(&s->ctrl[k - 1], &a, nullptr);
          hpoint_to_point(&s->ctrl[k], &b, nullptr);
          screen_in(0, a, &px, &py);
          screen_in(0, b, &qx, &qy);
          poly = std::min(poly, seg_dist(x, y, px, py, qx, qy));
        }
        EXPECT_LE(poly, 1.5) << x << "," << y;
      }
    }
  EXPECT_GT(on_curve[1], 10);
  EXPECT_EQ(on_curve[1], total[1]);
  EXPECT_GT(total[0], total[1]);  // the polygon is drawn in the current view only
}

TEST_F(SplDragPreviewTest, ARefusedMoveDrawsNothing) {
  spline_test::Owned s;
  spline_test::make_ctrl(s.get(), 2, {{1, 1, 0}, {5, 10, 0}, {10, 2, 0}}, {0, 0, 0, 1, 1, 1});
  spl_edit_state.rec = s.get();
  spl_edit_state.sel[0] = 1;
  spl_edit_state.sel[1] = 1;
  double cx = 0, cy = 0;
  screen_in(0, {1, 1, 0}, &cx, &cy);  // onto its neighbour
  EXPECT_EQ(spl_drag_preview(static_cast<int>(cx), static_cast<int>(cy)), 1);
  EXPECT_EQ(two_views::count(kShown), (std::vector<int>{0, 0}));
}

TEST_F(SplDragPreviewTest, ControlPointPicks) {
  spline_test::Owned one, five;
  ASSERT_EQ(spline_init(1, SPL_RATIONAL, one.get(), 2), 1);
  const D_POINT lone = {5, 5, 0};
  hpoint_from_point(&one->ctrl[0], &lone, 1);
  one->ctrl_count = 1;
  double x = 0, y = 0;
  screen_in(0, {5, 5, 0}, &x, &y);
  int index = -1;
  // A single point: picked exactly when it lies in the square.
  EXPECT_EQ(spl_pick_control_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), one.get(), &index), 1);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(spl_pick_control_point(static_cast<std::int16_t>(x + 9), static_cast<std::int16_t>(y), one.get(), &index), 0);
  // The square across the segment from point 3 to point 4, nearer 4.
  spline_test::make_ctrl(five.get(), 2, {{1, 1, 0}, {1, 10, 0}, {6, 10, 0}, {6, 2, 0}, {18, 2, 0}},
                         {0, 0, 0, 0.3, 0.6, 1, 1, 1});
  screen_in(0, {15, 2, 0}, &x, &y);
  ASSERT_EQ(spl_pick_control_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), five.get(), &index), 1);
  EXPECT_EQ(index, 4);
  screen_in(0, {8, 2, 0}, &x, &y);
  ASSERT_EQ(spl_pick_control_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), five.get(), &index), 1);
  EXPECT_EQ(index, 3);
}

}  // namespace
