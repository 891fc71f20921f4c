// The magnifier's settings: the size and zoom steps stop at their limits, the
// label and factor follow the step, and the pick aperture shrinks by the
// factor only while the magnifier is active.
#include "render/views/loupe.h"

#include <gtest/gtest.h>

#include <string>

#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/render_view_seams.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"

namespace loupe_test {

class LoupeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    views_init();
    view_coords_reset();
    view_set_current(0);
    ASSERT_EQ(view_init_plan(&views_state.view_current->proj, 0, 0, 100, 100), 1);
    loupe_reset();
  }
  void TearDown() override {
    loupe_reset();
    render_view_seams.view_loupe_active = nullptr;
    view_coords_reset();
    views_free();
  }
  static float aperture() {
    float lo[2], hi[2];
    view_pick_aperture(50, 50, lo, hi);
    return hi[0] - lo[0];
  }
};

TEST_F(LoupeTest, SizeStepsStopAtTheirLimits) {
  int changes = 0;
  for (int i = 0; i < 20; ++i) changes += loupe_menu_change(MENU_LOUPE_LARGER);
  EXPECT_EQ(loupe_state.size, LOUPE_SIZE_MAX);
  EXPECT_EQ(changes, 10);
  EXPECT_EQ(loupe_menu_change(MENU_LOUPE_LARGER), 0);
  for (int i = 0; i < 30; ++i) loupe_menu_change(MENU_LOUPE_SMALLER);
  EXPECT_EQ(loupe_state.size, LOUPE_SIZE_MIN);
  EXPECT_EQ(loupe_resize(-10), 0);
  // An odd step ends at the limit and reports that change.
  EXPECT_EQ(loupe_resize(7), 1);
  EXPECT_EQ(loupe_resize(-100), 1);
  EXPECT_EQ(loupe_state.size, LOUPE_SIZE_MIN);
}

TEST_F(LoupeTest, ZoomStepsGiveFactorAndLabel) {
  struct Step {
    int step;
    double factor;
    const char* label;
  };
  EXPECT_STREQ(loupe_state.label, "3:1");  // as at start, without blanks
  for (int i = 0; i < 20; ++i) loupe_set_zoom(1);
  EXPECT_EQ(loupe_state.zoom_step, LOUPE_ZOOM_MAX);
  EXPECT_EQ(loupe_set_zoom(1), 0);
  for (const Step s : {Step{10, 10, "10 : 1"}, Step{2, 2, "2 : 1"}, Step{1, 1, "1 : 1"}, Step{0, 0.5, "1 : 2"},
                       Step{-8, 0.1, "1 : 10"}}) {
    loupe_set_zoom(s.step - loupe_state.zoom_step);
    EXPECT_EQ(loupe_state.zoom_step, s.step);
    EXPECT_DOUBLE_EQ(loupe_state.factor, s.factor) << s.label;
    EXPECT_STREQ(loupe_state.label, s.label);
  }
  EXPECT_EQ(loupe_set_zoom(-1), 0);
  EXPECT_EQ(loupe_state.zoom_step, LOUPE_ZOOM_MIN);
}

TEST_F(LoupeTest, ApertureShrinksOnlyWhileActive) {
  const float normal = aperture();
  EXPECT_EQ(view_loupe_active(), 0);  // off
  loupe_menu_change(MENU_LOUPE_TOGGLE);
  ASSERT_EQ(view_loupe_active(), 1);
  EXPECT_NEAR(aperture(), normal / 3, 1e-5);
  // Step 1 ("1 : 1"): nothing magnified, the aperture whole.
  loupe_set_zoom(1 - loupe_state.zoom_step);
  EXPECT_STREQ(loupe_state.label, "1 : 1");
  EXPECT_EQ(view_loupe_active(), 0);
  EXPECT_FLOAT_EQ(aperture(), normal);
  // An OpenGL view without overlays shows no lens.
  loupe_set_zoom(2);
  views_state.view_current->flags |= VIEW_GL;
  EXPECT_EQ(view_loupe_active(), 0);
  loupe_gl_overlay_mode = 1;
  EXPECT_EQ(view_loupe_active(), 1);
  loupe_gl_overlay_mode = 0;
  views_state.view_current->flags &= static_cast<std::uint8_t>(~VIEW_GL);
}

// The lens drawn into the screen map of a 200 x 200 view (a second view
// beside it in the layout).
class LoupeDraw : public LoupeTest {
 protected:
  void SetUp() override {
    LoupeTest::SetUp();
    ASSERT_EQ(pic_alloc(300, 200), 1);
    pic_clear(0);
    redraw_state = REDRAW_STATE{};
    VIEW_REC& v = views_state.view_array[0];
    v.flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
    ASSERT_EQ(view_init_plan(&v.proj, 0, 0, 199, 199), 1);
    std::int16_t* r = views_state.view_screen_rects[0];
    r[0] = 0, r[1] = 0, r[2] = 199, r[3] = 199;
    views_state.view_array[1].flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
    loupe_state.on = 1;
  }
  void TearDown() override {
    loupe_hooks = LOUPE_HOOKS{};
    redraw_state = REDRAW_STATE{};
    pic_free();
    LoupeTest::TearDown();
  }
  static int at(int x, int y) { return screen_maps.screen_map[y * screen_maps.stride + x]; }
};

// The cursor's point stays under the cursor and the lens shows the view's
// window shrunk by the factor around it.
TEST_F(LoupeDraw, TheMappingMagnifiesAboutTheCursor) {
  const VP2_MAP& view = views_state.view_current->proj.window;
  VP2_MAP lens;
  ASSERT_EQ(loupe_mapping(70, 120, &lens), 1);
  EXPECT_EQ(lens.dx0, 20);
  EXPECT_EQ(lens.dy0, 70);
  EXPECT_EQ(lens.dx1, 120);
  EXPECT_EQ(lens.dy1, 170);
  EXPECT_NEAR(lens.scale, view.scale / 3, 1e-12);
  double vx, vy, lx, ly;
  vp2_device_to_world(&view, 70, 120, &vx, &vy);
  vp2_device_to_world(&lens, 70, 120, &lx, &ly);
  EXPECT_NEAR(lx, vx, view.scale);
  EXPECT_NEAR(ly, vy, view.scale);
  // Over the pane's edge only the inside is the lens's; wholly outside, none.
  ASSERT_EQ(loupe_mapping(180, 20, &lens), 1);
  EXPECT_EQ(lens.dx1, 199);
  EXPECT_EQ(lens.dy0, 0);
  EXPECT_EQ(loupe_mapping(400, 100, &lens), 0);
}

TEST_F(LoupeDraw, TheLensShowsTheViewOnItsBackgroundInsideItsFrame) {
  ASSERT_EQ(loupe_draw(100, 100, 1), 1);
  EXPECT_EQ(at(100, 100), CLR_MARKER_CURRENT);
  // The ring: one pixel outside the square, and the tab on its right.
  EXPECT_EQ(at(48, 100), loupe_state.frame_colour);
  EXPECT_EQ(at(168, 98), loupe_state.frame_colour);
  EXPECT_EQ(at(100, 30), 0);
  // Over the pane's right edge: nothing beyond it is drawn.
  pic_clear(0);
  ASSERT_EQ(loupe_draw(190, 100, 1), 1);
  EXPECT_EQ(at(199, 100), CLR_MARKER_CURRENT);
  for (int x = 200; x < 300; ++x) ASSERT_EQ(at(x, 100), 0) << x;
}

TEST_F(LoupeDraw, OneToOneShowsOnlyTheFrame) {
  ASSERT_EQ(loupe_set_zoom(-2), 1);
  ASSERT_STREQ(loupe_state.label, "1 : 1");
  ASSERT_EQ(loupe_draw(100, 100, 1), 1);
  EXPECT_EQ(at(100, 100), 0);
  EXPECT_EQ(at(48, 100), loupe_state.frame_colour);
  // Off: nothing at all.
  pic_clear(0);
  loupe_state.on = 0;
  ASSERT_EQ(loupe_draw(100, 100, 1), 1);
  EXPECT_EQ(at(48, 100), 0);
}

// The overlays draw through the lens's mapping into its square only, the
// other views of the layout out of their way; all is put back afterwards.
struct LoupeSeen {
  double scale;
  std::int16_t rect[4];
  std::uint8_t other_flags;
};
LoupeSeen g_loupe_seen;

TEST_F(LoupeDraw, OverlaysDrawThroughTheLensAndEverythingComesBack) {
  const VP2_MAP before = views_state.view_current->proj.window;
  loupe_hooks.overlays = [](int, int) {
    g_loupe_seen.scale = views_state.view_current->proj.window.scale;
    std::copy(views_state.view_screen_rects[0], views_state.view_screen_rects[0] + 4, g_loupe_seen.rect);
    g_loupe_seen.other_flags = views_state.view_array[1].flags;
    return 0;  // interrupted
  };
  EXPECT_EQ(loupe_draw(100, 100, 1), 0);
  EXPECT_NEAR(g_loupe_seen.scale, before.scale / 3, 1e-12);
  EXPECT_EQ(g_loupe_seen.rect[0], 50);
  EXPECT_EQ(g_loupe_seen.rect[3], 150);
  EXPECT_EQ(g_loupe_seen.other_flags & (VIEW_DRAWN | VIEW_OPEN), 0);
  EXPECT_EQ(vp2_window_equal(&views_state.view_current->proj.window, &before), 1);
  EXPECT_EQ(views_state.view_screen_rects[0][0], 0);
  EXPECT_EQ(views_state.view_screen_rects[0][3], 199);
  EXPECT_EQ(views_state.view_array[1].flags, VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER);
  // The frame is drawn even so.
  EXPECT_EQ(at(48, 100), loupe_state.frame_colour);
}

}  // namespace loupe_test
