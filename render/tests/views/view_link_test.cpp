// Linked views: a front view with a top view under it (linked along x) and
// another front view beside it (linked along y); aligning one to the other
// and zooming them to the scene at one scale a group.
#include "render/views/view_link.h"

#include <gtest/gtest.h>

#include "geom/model/scene_state.h"
#include "render/views/view_hist.h"
#include "render/views/view_rec.h"

namespace view_link_test {

class ViewLinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    views_init();
    ASSERT_EQ(view_hist_init(1), 1);
    saved_extents_[0] = scene_state.scene_extents[0];
    saved_extents_[1] = scene_state.scene_extents[1];
    // View 0 front at the top left, view 1 top under it, view 2 front to the right of view 0.
    front(0, 0, 0, 200, 150);
    top(1, 0, 150, 200, 300);
    front(2, 200, 0, 400, 150);
  }
  void TearDown() override {
    scene_state.scene_extents[0] = saved_extents_[0];
    scene_state.scene_extents[1] = saved_extents_[1];
    view_hist_free();
    views_free();
  }
  static void place(int v, std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1) {
    VIEW_REC& r = views_state.view_array[v];
    r.flags = VIEW_OPEN | VIEW_DRAWN;
    vp2_set_device_rect(&r.proj.window, x0, y0, x1, y1);
    vp2_set_world_window(&r.proj.window, 0, 0, (x1 - x0) / 2.0, (y1 - y0) / 2.0);
  }
  static void front(int v, std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1) {
    const D_POINT eye = {0, -100, 0}, target = {0, 0, 0}, lo = {-50, -50, -50}, hi = {50, 50, 50};
    ASSERT_EQ(view_setup_parallel_by_points(&views_state.view_array[v].proj, &eye, &target, &lo, &hi, 0), 1);
    place(v, x0, y0, x1, y1);
  }
  static void top(int v, std::int16_t x0, std::int16_t y0, std::int16_t x1, std::int16_t y1) {
    ASSERT_EQ(view_init_plan(&views_state.view_array[v].proj, x0, y0, x1, y1), 1);
    place(v, x0, y0, x1, y1);
  }
  static const VP2_MAP& window(int v) { return views_state.view_array[v].proj.window; }

  D_POINT saved_extents_[2];
};

TEST_F(ViewLinkTest, ViewsAreLinkedAlongTheEdgesTheyShare) {
  double offset = -1;
  EXPECT_EQ(views_linked(0, 1, &offset), 1);  // one above the other: x
  EXPECT_NEAR(offset, 0, 1e-9);
  EXPECT_EQ(views_linked(0, 2, &offset), 2);  // side by side: y
  EXPECT_EQ(views_linked(1, 2, nullptr), 0);  // apart
  // A top view beside a front one shares the edges but not the axis (world y against z).
  top(3, 400, 0, 600, 150);
  EXPECT_EQ(views_linked(2, 3, nullptr), 0);
  // A closed view is linked to nothing.
  views_state.view_array[1].flags = 0;
  EXPECT_EQ(views_linked(0, 1, nullptr), 0);
}

TEST_F(ViewLinkTest, AligningGivesTheLinkedViewsTheSameRange) {
  vp2_set_world_window(&views_state.view_array[0].proj.window, 10, 20, 60, 57.5);
  ASSERT_EQ(views_align_to(0), 1);
  // Beside it: the same vertical range, its own centre and aspect across.
  EXPECT_NEAR(window(2).wy0, 20, 1e-9);
  EXPECT_NEAR(window(2).wy1, 57.5, 1e-9);
  EXPECT_NEAR(window(2).wx1 - window(2).wx0, 50, 1e-9);
  EXPECT_NEAR((window(2).wx0 + window(2).wx1) / 2, 50, 1e-9);
  // Under it: the same horizontal range.
  EXPECT_NEAR(window(1).wx0, 10, 1e-9);
  EXPECT_NEAR(window(1).wx1, 60, 1e-9);
  EXPECT_NEAR(window(1).wy1 - window(1).wy0, 37.5, 1e-9);
  // Moved views have their earlier windows on their history stacks.
  VIEW_HIST_REC rec;
  int changed = 0;
  EXPECT_EQ(view_hist_pop(2, &rec, &changed), 1);
  // Nothing linked to a view alone.
  views_state.view_array[1].flags = views_state.view_array[2].flags = 0;
  EXPECT_EQ(views_align_to(0), 0);
  EXPECT_EQ(views_align_to(3), 0);  // closed
}

TEST_F(ViewLinkTest, TheLinkedZoomGivesAGroupTheLargerScale) {
  // The scene: 100 wide (x), 120 deep (y), 20 high (z). The front view
  // needs 0.5 a pixel (100 over 200), the top view 0.8 (120 over 150).
  scene_state.scene_extents[0] = {0, 0, 0};
  scene_state.scene_extents[1] = {100, 120, 20};
  views_state.view_array[2].flags = 0;
  views_zoom_linked();
  for (int v : {0, 1}) {
    EXPECT_NEAR(window(v).wx1 - window(v).wx0, 160, 1e-9) << v;
    EXPECT_NEAR(window(v).wy1 - window(v).wy0, 120, 1e-9) << v;
    EXPECT_NEAR((window(v).wx0 + window(v).wx1) / 2, 50, 1e-9) << v;
  }
  // Alone, the front view needs only its own scale.
  views_state.view_array[1].flags = 0;
  views_zoom_linked();
  EXPECT_NEAR(window(0).wx1 - window(0).wx0, 100, 1e-9);
}

}  // namespace view_link_test
