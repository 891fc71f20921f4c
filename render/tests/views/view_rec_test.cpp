/*
 * Checks view records from three sides: which slots accept drawing, whether a camera read back
 * from a set-up view rebuilds the same projection, and when a set-up marks its view as changed.
 * The tests write straight into the global views_state, so the fixture initialises it around each
 * test, and the last test also puts back the seams and the report switch it changes.
 */
#include "render/views/view_rec.h"

#include <gtest/gtest.h>

#include <algorithm>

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
    // Each case starts from fresh records, so flags set by the case before do not carry over.
    views_init();
    ASSERT_EQ(view_set_current(0), 1);
    // View 0 is the current one, and its flags decide whether an exclusive view shuts out the
    // others.
    views_state.view_array[0].flags = c.current_flags;
    if (c.view < VIEW_COUNT) {
      // View 0 already has its flags from current_flags; the guard above keeps the out-of-range
      // case from writing past the array.
      if (c.view != 0) views_state.view_array[c.view].flags = c.flags;
      views_state.view_array[c.view].proj.kind = c.perspective ? 1 : 0;
    }
    EXPECT_EQ(view_slot_usable(c.view, c.no_perspective), c.usable) << c.what;
  }
  // A refused index leaves the current view as it was, here view 0 from the last case.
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
  // The angle set as -1 comes back as a full turn less 1, about 5.283.
  EXPECT_NEAR(back.twist, GEO_TWO_PI - 1.0, 1e-12);
  EXPECT_NEAR(back.back, 9, 1e-9);
  VIEW_REC copy{};
  // The copy starts from view 2's projection, so the second set-up works with the same window and
  // differs only in the camera it is given.
  copy.proj = views_state.view_array[2].proj;
  ASSERT_EQ(out2d_segment(&copy, &back, &lo, &hi), 1);
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(copy.proj.to_view[i], views_state.view_array[2].proj.to_view[i], 1e-12) << i;
  EXPECT_EQ(views_state.view_array[2].display_list.write_chunk, nullptr);  // the display list is apart from the camera
}

// The set-up reports: while they are on, a camera set up on a view record
// marks that view and keeps its box's corners in the world; a copy of a
// projection and set-ups with the reports off mark nothing.
TEST_F(ViewRecordsTest, SetUpsMarkTheirViewWhileReportsAreOn) {
  const VIEWDEF_SEAMS kept = viewdef_seams;
  viewdef_seams.view_mark_changed_box = &view_mark_changed_box;
  views_state.view_boxes_changed = 0;
  const D_POINT eye{0, -100, 0}, target{0, 0, 0}, lo{-10, -20, -30}, hi{10, 20, 30};
  VIEW_CAMERA c{};
  ASSERT_EQ(viewdef_init(&c, &eye, &target, 1), 1);
  ASSERT_EQ(view_setup(&views_state.view_array[1].proj, &c, &lo, &hi), 1);
  EXPECT_EQ(views_state.view_boxes_changed, 0);  // reports off
  const int was = viewdef_change_reports(1);
  EXPECT_EQ(was, 0);
  VIEW_PROJ copy = views_state.view_array[2].proj;
  ASSERT_EQ(view_setup(&copy, &c, &lo, &hi), 1);
  EXPECT_EQ(views_state.view_boxes_changed, 0);
  ASSERT_EQ(view_setup(&views_state.view_array[2].proj, &c, &lo, &hi), 1);
  // One bit stands for each view: view 2 gives 1 << 2 = 4.
  EXPECT_EQ(views_state.view_boxes_changed, 1 << 2);
  // The box's corners are the world box's, looked at from the front.
  D_POINT min = views_state.view_box_corners[2][0], max = min;
  // Folding the corners into a lowest and a highest point makes the check independent of the order
  // they are stored in.
  for (const D_POINT& p : views_state.view_box_corners[2]) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
  }
  EXPECT_NEAR(min.x, -10, 1e-9);
  EXPECT_NEAR(max.y, 20, 1e-9);
  EXPECT_NEAR(min.z, -30, 1e-9);
  // The call puts back the earlier setting and answers with the one it replaces, 1 here.
  EXPECT_EQ(viewdef_change_reports(was), 1);
  views_state.view_boxes_changed = 0;
  viewdef_seams = kept;
}

}  // namespace
