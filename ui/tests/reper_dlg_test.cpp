// The view direction dialog: the angles it starts from, its scroll bars and
// fields, and the dialog headless over a camera record and a direction
// frame, answered by scripts.
#include "ui/dialogs/reper_dlg.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "core/msg/tmpl_lookup.h"
#include "macro/tests/macro_test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/raster.h"
#include "platform/ui/ui_headless.h"
#include "render/views/view_rec.h"
#include "testing/headless_boxes.h"

namespace reper_dlg_test {

constexpr double kPi = 3.14159265358979323846;

TEST(ReperAngles, StartFromTheDirectionAndKeepALookAlongZInTheAzimuth) {
  const struct {
    D_POINT direction;
    double twist, elevation, azimuth, kept_twist;
  } cases[] = {
      {{0, 0, 1}, 0.3, kPi / 2, kPi / 2 - 0.3, 0},        // straight down onto the plan
      {{0, 0, -5}, 0.3, -kPi / 2, 0.3 + kPi / 2, 0},      // from below: brought into 0..2π
      {{0, -2, 0}, 0.5, 0, 3 * kPi / 2, 0.5},             // level, from the front
      {{1, 1, std::sqrt(2.0)}, 0, kPi / 4, kPi / 4, 0},
  };
  for (const auto& c : cases) {
    const REPER_ANGLES a = reper_angles_from(c.direction, c.twist);
    EXPECT_NEAR(a.elevation, c.elevation, 1e-12) << c.direction.z;
    EXPECT_NEAR(a.azimuth, c.azimuth, 1e-12) << c.direction.z;
    EXPECT_NEAR(a.twist, c.kept_twist, 1e-12) << c.direction.z;
  }
  EXPECT_EQ(reper_elevation_position(kPi / 2), 180);
  // Position 90 of the second bar: azimuth 3π/2 in mode 0, twist π/2 in mode 1.
  REPER_ANGLES a;
  a.azimuth = 3 * kPi / 2;
  a.twist = kPi / 2;
  EXPECT_EQ(reper_second_position(a, 0), 90);
  EXPECT_EQ(reper_second_position(a, 1), 90);
}

TEST(ReperScroll, StepsStopAtTheEndsWithABeep) {
  const struct {
    unsigned code;
    int pos, thumb, maximum, result;
    bool beep;
  } cases[] = {
      {plat::SB_LINEDOWN, 180, 0, 180, 180, true}, {plat::SB_LINEDOWN, 179, 0, 180, 180, false},
      {plat::SB_PAGEUP, 5, 0, 180, 0, false},      {plat::SB_PAGEUP, 0, 0, 180, 0, true},
      {plat::SB_PAGEDOWN, 355, 0, 360, 360, false}, {plat::SB_LINEUP, 0, 0, 360, 0, true},
      {plat::SB_TOP, 0, 0, 360, 0, true},          {plat::SB_BOTTOM, 10, 0, 360, 360, false},
      {plat::SB_THUMBTRACK, 10, 400, 360, 360, false}, {plat::SB_ENDSCROLL, 17, 0, 360, 17, false},
  };
  for (const auto& c : cases) {
    bool beep = false;
    EXPECT_EQ(reper_scroll(c.code, c.pos, c.thumb, c.maximum, &beep), c.result) << c.code << " at " << c.pos;
    EXPECT_EQ(beep, c.beep) << c.code << " at " << c.pos;
  }
  EXPECT_EQ(reper_number_text(90), "90.000");
  EXPECT_EQ(reper_number_text(-0.00001), "0.000");
  EXPECT_EQ(reper_number_text(-0.7071067), "-0.707");
}

TEST(ReperAxes, DrawnPixelByPixelInsideThePreviewOnly) {
  plat::RasterSurface surface(120, 120, 0x123456);
  const plat::UiRect rect{10, 10, 109, 109};
  // Looking straight down: x and y lie in the picture, z points at the viewer.
  REPER_ANGLES a;
  a.elevation = kPi / 2;
  a.azimuth = kPi / 2;
  reper_draw_axes(surface, rect, a);
  const std::uint32_t colours[3] = {0x0000C0, 0x00A000, 0xC00000};
  int coloured[3] = {};
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 120; ++x) {
      const std::uint32_t p = surface.pixel(x, y);
      const bool inside = x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
      if (!inside) {
        ASSERT_EQ(p, 0x123456u) << x << "," << y;
        continue;
      }
      for (int k = 0; k < 3; ++k) coloured[k] += p == colours[k];
    }
  EXPECT_GT(coloured[0], 20);
  EXPECT_GT(coloured[1], 20);
  EXPECT_EQ(coloured[2], 0);
  // Outside a drawing the writer has no picture and still lets a line go on.
  EXPECT_EQ(reper_axes_pixel(-5, 70, 0), 1);
}

class ReperDialogTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    views_init();
    ASSERT_EQ(view_init_plan(&views_state.view_array[0].proj, 0, 0, 100, 100), 1);
    views_state.view_array[0].flags = VIEW_OPEN | VIEW_DRAWN;
    view_set_current(0);
    plan_ = views_state.view_array[0].proj;
  }
  void TearDown() override {
    views_free();
    plat::tmpl_set_finder(nullptr);
    MacroTest::TearDown();
  }
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  static VIEW_CAMERA record() {
    VIEW_CAMERA c{};
    const D_POINT eye{5, 5, 5}, target{0, 0, 0};
    viewdef_init(&c, &eye, &target, 1);
    return c;
  }
  static bool same(const VIEW_CAMERA& a, const VIEW_CAMERA& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
  VIEW_PROJ plan_{};
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(ReperDialogTest, TheBarsSetTheDirectionAndTheTwist) {
  // The plan view looks straight down: elevation 180, azimuth π/2 (second bar 270).
  VIEW_CAMERA c = record();
  script("dialog\nscroll 581 90\nscroll 591 90\npress 1\n");
  ASSERT_EQ(reper_dialog_run(&c, ReperRecord::camera), 3);
  // Elevation 0 and azimuth 3π/2: looking along +y from the front.
  EXPECT_NEAR(c.eye.x, 0, 1e-9);
  EXPECT_NEAR(c.eye.y, -1, 1e-9);
  EXPECT_NEAR(c.eye.z, 0, 1e-9);
  EXPECT_NEAR(c.twist, 0, 1e-12);
  // In the twist mode the same bar turns the view about its direction.
  script("dialog\npress 431\nscroll 591 90\npress 1\n");
  ASSERT_EQ(reper_dialog_run(&c, ReperRecord::camera), 3);
  EXPECT_NEAR(c.twist, kPi / 2, 1e-12);
  EXPECT_NEAR(c.eye.z, 1, 1e-9);
}

TEST_F(ReperDialogTest, CancelKeepsTheRecordEvenAfterApply) {
  for (ReperRecord kind : {ReperRecord::camera, ReperRecord::frame}) {
    VIEW_CAMERA c = record();
    const VIEW_CAMERA before = c;
    script("dialog\nscroll 581 90\npress 201\npress 2\n");
    EXPECT_EQ(reper_dialog_run(&c, kind), 0);
    EXPECT_TRUE(same(c, before));
    // Apply turned the view; the frame's Cancel turns it back, the camera's leaves it.
    const bool turned = std::fabs(views_state.view_array[0].proj.eye.z - plan_.eye.z) > 1e-9;
    EXPECT_EQ(turned, kind == ReperRecord::camera);
    views_state.view_array[0].proj = plan_;
  }
  // A record that must not be applied leaves the view alone.
  VIEW_CAMERA hidden = record();
  hidden.flags |= REPER_NOT_APPLIED;
  script("dialog\nscroll 581 90\npress 201\npress 1\n");
  EXPECT_EQ(reper_dialog_run(&hidden, ReperRecord::camera), 3);
  EXPECT_NEAR(views_state.view_array[0].proj.eye.z, plan_.eye.z, 1e-9);
  EXPECT_EQ(hidden.flags & REPER_NOT_APPLIED, REPER_NOT_APPLIED);
}

}  // namespace reper_dlg_test
