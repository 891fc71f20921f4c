#include "render/views/view_rec.h"

#include <gtest/gtest.h>

namespace {

class ViewRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override { views_init(); }
  void TearDown() override {
    views_init();
    views_free();
  }
};

TEST_F(ViewRecordsTest, SlotUsableForDrawing) {
  struct Case {
    const char* what;
    int view;
    std::uint8_t flags, current_flags;
    bool perspective, no_perspective;
    int usable;
  } cases[] = {
      {"open", 1, VIEW_OPEN, VIEW_OPEN, false, false, 1},
      {"not open", 1, 0, VIEW_OPEN, false, false, 0},
      {"hidden", 1, VIEW_OPEN | VIEW_HIDDEN, VIEW_OPEN, false, false, 0},
      {"another view is exclusive", 1, VIEW_OPEN, VIEW_OPEN | VIEW_EXCLUSIVE, false, false, 0},
      {"the exclusive view itself", 0, VIEW_OPEN | VIEW_EXCLUSIVE, VIEW_OPEN | VIEW_EXCLUSIVE, false, false, 1},
      {"perspective refused", 1, VIEW_OPEN, VIEW_OPEN, true, true, 0},
      {"perspective allowed", 1, VIEW_OPEN, VIEW_OPEN, true, false, 1},
      {"out of range", 4, VIEW_OPEN, VIEW_OPEN, false, false, 0},
  };
  for (const Case& c : cases) {
    views_init();
    ASSERT_EQ(view_set_current(0), 1);
    views_state.view_array[0].flags = c.current_flags;
    if (c.view < VIEW_COUNT) {
      if (c.view != 0) views_state.view_array[c.view].flags = c.flags;
      views_state.view_array[c.view].proj.kind = c.perspective ? 1 : 0;
    }
    EXPECT_EQ(view_slot_usable(c.view, c.no_perspective), c.usable) << c.what;
  }
  EXPECT_EQ(view_set_current(4), 0);
  EXPECT_EQ(views_state.view_current, &views_state.view_array[0]);
}

TEST_F(ViewRecordsTest, CameraOfAViewRebuildsIt) {
  VIEW_CAMERA cam;
  const D_POINT eye = {3, -4, 5}, target = {1, 1, 1}, lo = {-2, -2, -2}, hi = {2, 2, 2};
  ASSERT_EQ(seg_init(&cam, &eye, &target, 0), 1);
  seg_set_angle(&cam, -1.0);
  ASSERT_EQ(viewdef_set_back_clip(&cam, 9), 1);
  ASSERT_EQ(out2d_segment(&views_state.view_array[2], &cam, &lo, &hi), 1);
  VIEW_CAMERA back;
  ASSERT_EQ(view_get_camera(&views_state.view_array[2], &back), 1);
  EXPECT_EQ(back.flags, cam.flags);
  EXPECT_NEAR(back.twist, GEO_TWO_PI - 1.0, 1e-12);
  EXPECT_NEAR(back.back, 9, 1e-9);
  VIEW_REC copy{};
  copy.proj = views_state.view_array[2].proj;
  ASSERT_EQ(out2d_segment(&copy, &back, &lo, &hi), 1);
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(copy.proj.to_view[i], views_state.view_array[2].proj.to_view[i], 1e-12) << i;
  EXPECT_EQ(views_state.view_array[2].display_list.write_chunk, nullptr);  // the display list is apart from the camera
}

}  // namespace
