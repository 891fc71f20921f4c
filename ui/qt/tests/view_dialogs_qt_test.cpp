// The views' arrangement and direction dialogs on Qt widgets offscreen,
// answered by the same scripts as headless: clicks on the pictures and the
// direction's scroll bars.
#include <gtest/gtest.h>

#include <cmath>

#include "core/msg/tmpl_lookup.h"
#include "macro/tests/macro_test_env.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "render/views/view_rec.h"
#include "ui/dialogs/reper_dlg.h"
#include "ui/dialogs/scheme_dlg.h"

namespace view_dialogs_qt {

class ViewDialogsQtTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so it is checked here
    // before anything is built on it.
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
    views_init();
    // View 0 gets its projection and flags before it is made current, so the dialogs find a
    // complete open view.
    ASSERT_EQ(view_init_plan(&views_state.view_array[0].proj, 0, 0, 100, 100), 1);
    views_state.view_array[0].flags = VIEW_OPEN | VIEW_DRAWN;
    view_set_current(0);
  }
  void TearDown() override {
    views_free();
    plat::qtui::ui_stop_qt();
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    MacroTest::TearDown();
  }
  // A failed ASSERT leaves this helper, not the test that called it; the script's text is printed
  // to show which one was refused.
  static void script(const char* text) { ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text; }
};

TEST_F(ViewDialogsQtTest, PicturesAndBarsAnswerOnQt) {
  std::int32_t scheme = 5;
  script("dialog\nclick 473 right\n");
  EXPECT_EQ(scheme_dialog_run(&scheme), 3);
  EXPECT_EQ(scheme, 2);
  // Starts from the 2 left by the run before, and the same 2 has to come out.
  script("dialog\nclick 480 left\npress 2\n");
  EXPECT_EQ(scheme_dialog_run(&scheme), 3);
  EXPECT_EQ(scheme, 2);
  VIEW_CAMERA c{};
  const D_POINT eye{5, 5, 5}, target{0, 0, 0};
  viewdef_init(&c, &eye, &target, 1);
  // The eye starts at (5, 5, 5), looking at the origin. With both bars at 90 it has to end at y =
  // -1 and z = 0, within rounding.
  script("dialog\nscroll 581 90\nscroll 591 90\npress 1\n");
  ASSERT_EQ(reper_dialog_run(&c, ReperRecord::camera), 3);
  EXPECT_NEAR(c.eye.y, -1, 1e-9);
  EXPECT_NEAR(c.eye.z, 0, 1e-9);
}

}  // namespace view_dialogs_qt
