// The frames around the panes of a layout: the four lines of style 0 in the
// view's state colours, the bevels of the other styles, a style out of range,
// and the background recoloured in place without touching other colours.
#include "render/views/view_frames.h"

#include <gtest/gtest.h>

#include "render/draw/view_redraws.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_gl.h"
#include "render/views/view_layout_switch.h"
#include "render/views/view_rec.h"
#include "scene/params/colours.h"

namespace {

class ViewFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    views_init();
    ASSERT_EQ(pic_alloc(200, 100), 1);
    pic_clear(0);
    for (int v = 0; v < 2; ++v) {
      views_state.view_array[v].flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
      std::int16_t* r = views_state.view_screen_rects[v];
      r[0] = static_cast<std::int16_t>(10 + 100 * v), r[1] = 10, r[2] = static_cast<std::int16_t>(89 + 100 * v),
      r[3] = 89;
    }
    view_set_current(0);
    view_frame_state = VIEW_FRAME_STATE{};
  }
  void TearDown() override {
    view_frame_state = VIEW_FRAME_STATE{};
    view_layout_switch = VIEW_LAYOUT_SWITCH{};
    pic_free();
    views_free();
  }
  static int at(int x, int y) { return screen_maps.base_map[y * screen_maps.stride + x]; }
};

TEST_F(ViewFrames, StyleZeroNestsFourLinesInTheViewsStateColours) {
  view_frame_state.style = 0;
  const int c1 = core_colours.clr_curr_vp_border, c2 = view_frame_state.colour2;
  view_frame_mark(0);
  view_frame_mark(1);
  // Left of each pane, from one pixel outside outwards; the top row alike.
  const int current[4] = {c1, c2, c2, c1}, other[4] = {CLR_MARKER_OTHER, CLR_MARKER_OTHER, c1, c1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(at(9 - i, 50), current[i]) << i;
    EXPECT_EQ(at(50, 9 - i), current[i]) << i;
    EXPECT_EQ(at(109 - i, 50), other[i]) << i;
    EXPECT_EQ(at(190 + i, 50), other[i]) << i;
  }
  // Inside the panes nothing was drawn.
  EXPECT_EQ(at(10, 50), 0);
  EXPECT_EQ(at(150, 50), 0);
}

TEST_F(ViewFrames, BevelsRaisedOrSunkenByStyleAndState) {
  struct Case {
    int style;
    bool current_raised, other_raised;
  };
  for (const Case c : {Case{1, true, false}, Case{2, false, true}, Case{3, true, true}, Case{4, false, false}}) {
    view_frame_state.style = c.style;
    view_frame_mark(0);
    view_frame_mark(1);
    // The inner line: highlight top left and shadow bottom right when raised.
    EXPECT_EQ(at(9, 50), c.current_raised ? 251 : 249) << c.style;
    EXPECT_EQ(at(90, 50), c.current_raised ? 249 : 251) << c.style;
    EXPECT_EQ(at(109, 50), c.other_raised ? 251 : 249) << c.style;
    EXPECT_EQ(at(150, 90), c.other_raised ? 249 : 251) << c.style;
  }
  view_set_frame_style(7);
  EXPECT_EQ(view_frame_state.style, 0);
  view_set_frame_style(-1);
  EXPECT_EQ(view_frame_state.style, 0);
}

// Making view 2 current recolours the backgrounds in place: 246 becomes 245
// inside it and 245 becomes 246 inside the old one; other colours and the
// pixels outside stay.
TEST_F(ViewFrames, TheBackgroundIsRecolouredInPlace) {
  pic_fill_rect(10, 10, 80, 80, CLR_MARKER_CURRENT, 1);
  pic_fill_rect(110, 10, 80, 80, CLR_MARKER_OTHER, 1);
  pic_fill_rect(20, 20, 5, 5, 7, 1);
  pic_fill_rect(0, 0, 5, 5, CLR_MARKER_CURRENT, 1);  // outside both panes
  view_set_current(1);
  view_frame_draw(0);
  view_frame_draw(1);
  EXPECT_EQ(view_frame_color(0), CLR_MARKER_OTHER);
  EXPECT_EQ(view_frame_color(1), CLR_MARKER_CURRENT);
  EXPECT_EQ(at(50, 50), CLR_MARKER_OTHER);
  EXPECT_EQ(at(150, 50), CLR_MARKER_CURRENT);
  EXPECT_EQ(at(22, 22), 7);
  EXPECT_EQ(at(2, 2), CLR_MARKER_CURRENT);
}

// Another view made current: the two backgrounds swap in place and the
// frames are drawn again; no picture is drawn anew.
TEST_F(ViewFrames, MakingAViewCurrentRepaintsOnlyTheTwoFrames) {
  static int replays = 0;
  replays = 0;
  const VIEW_GL_HOOKS saved = view_gl_hooks;
  view_gl_hooks.replay_lists = [](int, int) { ++replays; };
  views_state.view_layout_current = 2;  // two views side by side
  view_layout_switch.active = 1;
  view_frame_state.style = 0;
  pic_fill_rect(10, 10, 80, 80, CLR_MARKER_CURRENT, 1);
  pic_fill_rect(110, 10, 80, 80, CLR_MARKER_OTHER, 1);
  pic_fill_rect(20, 20, 5, 5, 7, 1);
  EXPECT_EQ(view_make_current(1), 1);
  EXPECT_EQ(views_state.view_current_index, 1);
  EXPECT_EQ(at(50, 50), CLR_MARKER_OTHER);
  EXPECT_EQ(at(150, 50), CLR_MARKER_CURRENT);
  EXPECT_EQ(at(22, 22), 7);
  // The new current view's frame lines, the old one's of another view.
  EXPECT_EQ(at(109, 50), core_colours.clr_curr_vp_border);
  EXPECT_EQ(at(9, 50), CLR_MARKER_OTHER);
  EXPECT_EQ(replays, 0);
  // The current view again: nothing.
  pic_fill_rect(110, 10, 80, 80, 3, 1);
  EXPECT_EQ(view_make_current(1), 1);
  EXPECT_EQ(at(150, 50), 3);
  view_gl_hooks = saved;
}

// The frame redraw by view: a shown view's background takes its state's
// colour; a view that is not shown is left alone.
TEST_F(ViewFrames, TheFrameRedrawTellsOnlyAShownViewsState) {
  pic_fill_rect(10, 10, 80, 80, CLR_MARKER_CURRENT, 1);
  pic_fill_rect(110, 10, 80, 80, CLR_MARKER_OTHER, 1);
  view_set_current(1);
  views_state.view_array[1].flags = 0;
  view_frame_redraw(0);
  view_frame_redraw(1);
  view_frame_redraw(7);
  EXPECT_EQ(at(50, 50), CLR_MARKER_OTHER);
  EXPECT_EQ(at(150, 50), CLR_MARKER_OTHER);
  EXPECT_EQ(view_redraw(9, 0, 1), 0);
}

}  // namespace
