// Storing the current view and putting it back: generated names, the cut of
// long names, and the views that may not take a stored one.
#include "render/views/stored_view_ops.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/msg/txt.h"
#include "core/scenefile/views.h"
#include "render/views/view_hist.h"
#include "render/views/view_rec.h"

namespace {

class StoredViewOps : public ::testing::Test {
 protected:
  void SetUp() override {
    views_init();
    ASSERT_EQ(view_hist_init(1), 1);
    ASSERT_EQ(views_table_init(), 1);
    for (int v = 0; v < VIEW_COUNT; ++v) {
      VIEW_REC& r = views_state.view_array[v];
      r.flags = VIEW_DRAWN | VIEW_OPEN;
      vp2_set_device_rect(&r.proj.window, 0, 0, 200, 100);
      vp2_set_world_window(&r.proj.window, 0, 0, 200, 100);
    }
    view_set_current(0);
  }
  void TearDown() override {
    views_table_free();
    view_hist_free();
    views_free();
  }
  static std::array<double, 4> window(int view) {
    const VP2_MAP& w = views_state.view_array[view].proj.window;
    return {w.wx0, w.wy0, w.wx1, w.wy1};
  }
  static std::string name(int index) { return views_find(nullptr, index)->name; }
};

TEST_F(StoredViewOps, GeneratedNamesTakeTheSmallestFreeNumberAndLongNamesAreCut) {
  const std::string prefix = txt_load(STORED_VIEW_NAME_PREFIX);
  ASSERT_EQ(stored_view_add_current((prefix + "1").c_str()), 1);
  ASSERT_EQ(stored_view_add_current((prefix + "3").c_str()), 1);
  ASSERT_EQ(stored_view_add_current(nullptr), 1);
  EXPECT_EQ(name(3), prefix + "2");
  ASSERT_EQ(stored_view_add_current(""), 1);
  EXPECT_EQ(name(4), prefix + "4");
  ASSERT_EQ(stored_view_add_current(std::string(100, 'a').c_str()), 1);
  EXPECT_EQ(name(5), std::string(79, 'a'));
  EXPECT_EQ(views_count(), 5);
}

TEST_F(StoredViewOps, RestorePutsTheWindowBackAndRefusesUnusableViews) {
  vp2_set_world_window(&views_state.view_array[0].proj.window, 10, 20, 50, 40);
  ASSERT_EQ(stored_view_add_current("near"), 1);
  struct Case {
    int view;
    const char* name;
    int index;
    int ok;
  } cases[] = {
      {4, "near", 0, 0},     // no such view
      {2, "near", 0, 0},     // hidden
      {3, "near", 0, 0},     // not in use
      {1, "far", 0, 0},      // no such name
      {1, nullptr, 2, 0},    // no such index
      {1, "NEAR", 0, 1},     // names match without case
      {1, nullptr, 1, 1},
  };
  views_state.view_array[2].flags |= VIEW_HIDDEN;
  views_state.view_array[3].flags = 0;
  for (const Case& c : cases) {
    vp2_set_world_window(&views_state.view_array[1].proj.window, 0, 0, 200, 100);
    EXPECT_EQ(view_restore_stored(c.view, c.name, c.index), c.ok) << c.view << " " << c.index;
    EXPECT_EQ(window(1), (c.ok ? std::array<double, 4>{10, 20, 50, 40} : std::array<double, 4>{0, 0, 200, 100}));
  }
  // The state before each restore is in the history as a camera change.
  VIEW_HIST_REC r{};
  int camera = 0;
  ASSERT_EQ(view_hist_pop(1, &r, &camera), 1);
  EXPECT_EQ(camera, 1);
  EXPECT_EQ(r.corners[2], 200.0f);
  EXPECT_EQ(view_hist_pop(2, &r, &camera), 0);
}

}  // namespace
