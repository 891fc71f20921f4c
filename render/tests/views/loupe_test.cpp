// The magnifier's settings: the size and zoom steps stop at their limits, the
// label and factor follow the step, and the pick aperture shrinks by the
// factor only while the magnifier is active.
#include "render/views/loupe.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace loupe_test
