// The cameras as the views see them: clip points and markers along the line,
// the reversed kind, the frustum of a bound camera, the extents with and
// without the frustum, and the view set aside while a camera is edited.
#include "render/views/camera_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "render/views/camera_settings.h"
#include "render/views/view_rec.h"

namespace camera_store_test {

class CameraStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    views_init();
    saved_settings_ = camera_settings;
    camera_store_clear();
    camera_store.set_aside = CAMERA_NO_VIEW;
    // Views 1 and 2: plans of 0..100 shown side by side.
    for (int v = 0; v < 2; ++v) {
      VIEW_REC& r = views_state.view_array[v];
      ASSERT_EQ(view_init_plan(&r.proj, static_cast<std::int16_t>(v * 200), 0,
                               static_cast<std::int16_t>(v * 200 + 199), 199),
                1);
      vp2_set_world_window(&r.proj.window, -50, -50, 50, 50);
      r.flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
    }
    views_state.view_layout_current = 2;
  }
  void TearDown() override {
    camera_settings = saved_settings_;
    camera_store_clear();
    views_free();
  }
  static VIEW_CAMERA line(D_POINT eye, D_POINT target, std::uint8_t flags = 0) {
    VIEW_CAMERA c{};
    c.flags = flags;
    c.eye = eye;
    c.target = target;
    c.lens = VIEW_LENS_DEFAULT;
    return c;
  }
  static const double* marker(const CAMERA_FIGURE& f, int kind) {
    for (int i = 0; i < f.marker_count; ++i)
      if (f.marker_kinds[i] == kind) return f.markers[i];
    return nullptr;
  }
  CAMERA_SETTINGS saved_settings_;
};

TEST_F(CameraStoreTest, ReversedKindSwapsEyeAndTargetAndHasNoFrustum) {
  camera_settings.camera_cone_shown = 1;
  const VIEW_CAMERA c = line({0, -10, 5}, {0, 0, 5}, static_cast<std::uint8_t>(int{VIEWDEF_PARALLEL} | CAMERA_IN_USE));
  D_POINT pts[4];
  camera_clip_points(&c, pts, nullptr);
  EXPECT_DOUBLE_EQ(pts[0].y, 0);    // the eye marker on the record's target
  EXPECT_DOUBLE_EQ(pts[1].y, -10);
  int a[CAMERA_FRUSTUM_EDGES], b[CAMERA_FRUSTUM_EDGES];
  EXPECT_EQ(camera_frustum_edges(&c, a, b), 0);
  D_POINT frustum[CAMERA_FRUSTUM_POINTS];
  EXPECT_EQ(camera_frustum_points(&c, nullptr, frustum), 0);
  CAMERA_FIGURE f;
  ASSERT_EQ(camera_figure(&c, -1, 0, &f), 1);
  EXPECT_EQ(f.segment_count, 1);
  const double* eye = marker(f, CAMERA_MARK_EYE);
  ASSERT_NE(eye, nullptr);
  EXPECT_NEAR(eye[1], 0, 1e-9);
  EXPECT_NEAR(marker(f, CAMERA_MARK_TARGET)[1], -10, 1e-9);
}

TEST_F(CameraStoreTest, NearAndFarMarkersSitAtTheirDistances) {
  VIEW_CAMERA c = line({0, 0, 0}, {10, 0, 0}, CAMERA_IN_USE);
  ASSERT_EQ(viewdef_set_front_clip(&c, 2), 1);
  ASSERT_EQ(viewdef_set_back_clip(&c, 8), 1);
  D_POINT pts[4], handles[2];
  camera_clip_points(&c, pts, handles);
  EXPECT_DOUBLE_EQ(pts[2].x, 2);  // one fifth of the way
  EXPECT_DOUBLE_EQ(pts[3].x, 8);
  EXPECT_DOUBLE_EQ(handles[0].x, 12);
  EXPECT_DOUBLE_EQ(handles[1].x, -2);
  CAMERA_FIGURE f;
  ASSERT_EQ(camera_figure(&c, -1, 0, &f), 1);
  ASSERT_NE(marker(f, CAMERA_MARK_NEAR), nullptr);
  EXPECT_NEAR(marker(f, CAMERA_MARK_NEAR)[0], 2, 1e-9);
  EXPECT_NEAR(marker(f, CAMERA_MARK_FAR)[0], 8, 1e-9);
  // Without the switches no clip markers.
  viewdef_clear_front_clip(&c);
  viewdef_clear_back_clip(&c);
  ASSERT_EQ(camera_figure(&c, -1, 0, &f), 1);
  EXPECT_EQ(marker(f, CAMERA_MARK_NEAR), nullptr);
  EXPECT_EQ(marker(f, CAMERA_MARK_FAR), nullptr);
}

TEST_F(CameraStoreTest, FrustumEdgesByClipping) {
  struct Case {
    std::uint8_t flags;
    int edges;
    int far_at;
  };
  for (const Case k : {Case{0, 8, 2}, Case{VIEWDEF_FRONT, 12, 2}, Case{VIEWDEF_BACK, 8, 10},
                       Case{VIEWDEF_FRONT | VIEWDEF_BACK, 12, 10}}) {
    const VIEW_CAMERA c = line({0, -100, 0}, {0, 0, 0}, k.flags);
    int a[CAMERA_FRUSTUM_EDGES], b[CAMERA_FRUSTUM_EDGES];
    ASSERT_EQ(camera_frustum_edges(&c, a, b), k.edges) << int(k.flags);
    EXPECT_EQ(a[0], k.far_at);
    // Without near clipping the rays start at the eye (1).
    EXPECT_EQ(b[0], (k.flags & VIEWDEF_FRONT) ? 6 : 1);
  }
}

TEST_F(CameraStoreTest, ExtentsCountTheFrustumOnlyWhenItIsShown) {
  VIEW_CAMERA& c = camera_store.cameras[0];
  c = line({0, -40, 0}, {0, 0, 0}, CAMERA_IN_USE);
  camera_store.camera_count = 1;
  camera_settings.camera_cone_shown = 0;
  double lo[2] = {1e30, 1e30}, hi[2] = {-1e30, -1e30};
  camera_extents_in_view(0, lo, hi);
  EXPECT_NEAR(lo[1], -40, 1e-9);
  EXPECT_NEAR(hi[1], 0, 1e-9);
  EXPECT_NEAR(lo[0], 0, 1e-9);
  EXPECT_NEAR(hi[0], 0, 1e-9);
  camera_settings.camera_cone_shown = 1;
  double lo2[2] = {1e30, 1e30}, hi2[2] = {-1e30, -1e30};
  camera_extents_in_view(0, lo2, hi2);
  EXPECT_LT(lo2[0], -1);  // the frustum's far rectangle spreads sideways
  EXPECT_GT(hi2[0], 1);
  // Off: nothing counts.
  camera_settings.camera_shown = 0;
  double lo3[2] = {1e30, 1e30}, hi3[2] = {-1e30, -1e30};
  camera_extents_in_view(0, lo3, hi3);
  EXPECT_EQ(lo3[0], 1e30);
}

TEST_F(CameraStoreTest, BoundCameraTakesItsFrustumFromItsView) {
  camera_settings.camera_cone_shown = 1;
  // View 2 is twice as wide as high: its frustum is wider than a square one.
  vp2_set_device_rect(&views_state.view_array[1].proj.window, 200, 0, 599, 199);
  VIEW_CAMERA& c = camera_store.cameras[0];
  c = line({0, -40, 0}, {0, 0, 0}, CAMERA_IN_USE | CAMERA_BOUND);
  camera_store.camera_views[0] = 1;
  camera_store.camera_count = 1;
  D_POINT bound[CAMERA_FRUSTUM_POINTS], own[CAMERA_FRUSTUM_POINTS];
  ASSERT_EQ(camera_frustum_points(&c, &views_state.view_array[1].proj, bound), 1);
  ASSERT_EQ(camera_frustum_points(&c, nullptr, own), 1);
  EXPECT_GT(std::fabs(bound[2].x - own[2].x), 1e-6);
  // Drawn in both shown 3D views, with view 2's frustum in each.
  for (int v = 0; v < 2; ++v) {
    CAMERA_FIGURE f, expect;
    ASSERT_EQ(camera_figure(&c, 1, v, &f), 1) << v;
    EXPECT_EQ(f.segment_count, 1 + 8);
    double lo[2] = {1e30, 1e30}, hi[2] = {-1e30, -1e30};
    camera_extents_in_view(v, lo, hi);
    double flo = 1e30, fhi = -1e30;
    for (int i = 0; i < f.segment_count; ++i) {
      flo = std::min({flo, f.segments[i][0], f.segments[i][2]});
      fhi = std::max({fhi, f.segments[i][0], f.segments[i][2]});
    }
    EXPECT_NEAR(lo[0], flo, 1e-9);
    EXPECT_NEAR(hi[0], fhi, 1e-9);
  }
  // A hidden view shows no camera.
  views_state.view_array[1].flags |= VIEW_HIDDEN;
  CAMERA_FIGURE f;
  EXPECT_EQ(camera_figure(&c, 1, 1, &f), 0);
}

TEST_F(CameraStoreTest, SettingAsideNeedsALayoutOfSeveralViews) {
  views_state.view_layout_current = 0;
  view_hide_temporary(1);
  EXPECT_FALSE(views_state.view_array[1].flags & VIEW_HIDDEN);
  EXPECT_EQ(camera_store.set_aside, CAMERA_NO_VIEW);
  // The current view maximised: nothing either.
  views_state.view_layout_current = 2;
  views_state.view_current->flags |= VIEW_EXCLUSIVE;
  view_hide_temporary(1);
  EXPECT_FALSE(views_state.view_array[1].flags & VIEW_HIDDEN);
  views_state.view_current->flags &= static_cast<std::uint8_t>(~VIEW_EXCLUSIVE);
  view_hide_temporary(1);
  EXPECT_TRUE(views_state.view_array[1].flags & VIEW_HIDDEN);
  EXPECT_FALSE(views_state.view_array[1].flags & VIEW_OPEN);
  EXPECT_EQ(camera_store.set_aside, 1);
  view_unhide_temporary();
  EXPECT_FALSE(views_state.view_array[1].flags & VIEW_HIDDEN);
  EXPECT_TRUE(views_state.view_array[1].flags & VIEW_OPEN);
  EXPECT_EQ(camera_store.set_aside, CAMERA_NO_VIEW);
}

// The scene file's table: the cameras in use at their places, the others
// zeros, the binding left out; taken back it writes the same bytes.
TEST_F(CameraStoreTest, TheTableGoesBackAndForthUnchangedWithoutTheBinding) {
  camera_store.cameras[0] = line({0, -10, 5}, {0, 0, 5}, CAMERA_IN_USE);
  ASSERT_EQ(viewdef_set_front_clip(&camera_store.cameras[0], 2), 1);
  ASSERT_EQ(viewdef_set_back_clip(&camera_store.cameras[0], 8), 1);
  camera_store.cameras[2] = line({1, 2, 3}, {4, 5, 6}, static_cast<std::uint8_t>(CAMERA_IN_USE | CAMERA_BOUND));
  camera_store.camera_views[2] = 1;
  camera_store.cameras[3] = line({7, 7, 7}, {8, 8, 8}, 0);  // out of use: not written
  camera_store.camera_count = 2;
  std::uint8_t first[CAMERA_TABLE_SIZE];
  ASSERT_EQ(camera_store_table(first), 2);
  for (int i = 3 * VIEW_DEF_SIZE; i < CAMERA_TABLE_SIZE; ++i) ASSERT_EQ(first[i], 0) << i;
  EXPECT_EQ(first[2 * VIEW_DEF_SIZE], CAMERA_IN_USE);  // bound no longer
  camera_store_clear();
  camera_store_take_table(first);
  EXPECT_EQ(camera_store.camera_count, 2);
  EXPECT_EQ(camera_store.cameras[0].flags, int{CAMERA_IN_USE} | VIEWDEF_FRONT | VIEWDEF_BACK);
  EXPECT_DOUBLE_EQ(camera_store.cameras[0].front, 2);
  EXPECT_DOUBLE_EQ(camera_store.cameras[2].target.z, 6);
  EXPECT_EQ(camera_store.cameras[3].flags, 0);
  std::uint8_t second[CAMERA_TABLE_SIZE];
  ASSERT_EQ(camera_store_table(second), 2);
  EXPECT_TRUE(std::equal(first, first + CAMERA_TABLE_SIZE, second));
}

// A damaged table: a record whose numbers are not finite, whose eye meets its
// target or whose clipping is out of order is dropped, and the count is what
// was kept, not what the file said.
TEST_F(CameraStoreTest, ADamagedRecordOfTheTableIsDropped) {
  const VIEW_CAMERA good = line({0, 0, 0}, {10, 0, 0}, CAMERA_IN_USE);
  VIEW_CAMERA bad[4] = {good, good, good, good};
  bad[0].eye.y = std::nan("");
  bad[1].target = bad[1].eye;
  bad[2].flags |= VIEWDEF_FRONT | VIEWDEF_BACK;
  bad[2].front = 3, bad[2].back = 2;
  bad[3].lens = 5;
  for (int broken = 0; broken < 4; ++broken) {
    SCOPED_TRACE(broken);
    std::uint8_t table[CAMERA_TABLE_SIZE] = {};
    viewdef_write(&bad[broken], table);
    viewdef_write(&good, table + VIEW_DEF_SIZE);
    camera_store_clear();
    camera_store_take_table(table);
    EXPECT_EQ(camera_store.camera_count, 1);
    EXPECT_EQ(camera_store.cameras[0].flags, 0);
    EXPECT_EQ(camera_store.cameras[1].flags, CAMERA_IN_USE);
  }
}

}  // namespace camera_store_test
