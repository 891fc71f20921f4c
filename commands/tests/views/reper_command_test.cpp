// NewReper: the direction frame confirmed in its dialog turns the current
// view along it; a cancelled dialog leaves the view as it was.
#include "commands/views/reper_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/msg/tmpl_lookup.h"
#include "macro/tests/macro_test_env.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "render/views/view_rec.h"

namespace {

// Drives the command through its dialog with scripted answers, starting from a plan view in view
// 0. The frame record is global and outlives a test, so it is kept and put back.
class ReperCommand : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    views_init();
    ASSERT_EQ(view_init_plan(&views_state.view_array[0].proj, 0, 0, 100, 100), 1);
    views_state.view_array[0].flags = VIEW_OPEN | VIEW_DRAWN;
    view_set_current(0);
    // Taken once the plan projection is set up; both halves of the test measure the eye against
    // this copy.
    plan_ = views_state.view_array[0].proj;
    kept_ = reper_frame_record;
  }
  void TearDown() override {
    reper_frame_record = kept_;
    views_free();
    plat::tmpl_set_finder(nullptr);
    MacroTest::TearDown();
  }
  // Loading returns an error text, empty when the script was accepted. The assertion leaves only
  // this helper, so the caller still runs on after a failure.
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  VIEW_PROJ plan_{};
  VIEW_CAMERA kept_{};
};

TEST_F(ReperCommand, AConfirmedFrameTurnsTheViewAndACancelledOneDoesNot) {
  // Elevation 90 of 180: a level direction.
  script("dialog\nscroll 581 90\npress 2\n");
  EXPECT_EQ(cmd_newreper(), 0);
  EXPECT_NEAR(views_state.view_array[0].proj.eye.z, plan_.eye.z, 1e-9);

  script("dialog\nscroll 581 90\npress 1\n");
  ASSERT_EQ(cmd_newreper(), 3);
  // Halfway along the scroll is level, so eye and target share one height, whereas the plan view's
  // eye had another.
  EXPECT_NEAR(reper_frame_record.eye.z - reper_frame_record.target.z, 0, 1e-9);
  EXPECT_GT(std::abs(views_state.view_array[0].proj.eye.z - plan_.eye.z), 1e-6);
}

}  // namespace
