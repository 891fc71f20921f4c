// The warning box on Qt widgets: answered by the script's dialog steps and
// button lines, laid out by its procedure in the style's font and icons.
#include <gtest/gtest.h>

#include "core/msg/tmpl_lookup.h"
#include "frame/commands/cmdreg.h"
#include "frame/commands/vocabulary.h"
#include "frame/tests/frame_test_env.h"
#include "platform/libraries/boundary.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/ui_headless.h"
#include "ui/dialogs/zwarn.h"

namespace {

using Step = plat::HeadlessUi::DialogStep;

// Needs the command vocabulary and its keyword index as well as the form finder and Qt; TearDown
// releases them with the store last.
class ZWarnQtTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    vocab_register_core();
    ASSERT_TRUE(cmdreg_build_keyword_index());
    tmpl_language_finder_install();
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  void TearDown() override {
    plat::qtui::ui_stop_qt();
    // The last check of the test arms a fault; clearing it here keeps it from reaching a later
    // test, even when an assertion ends the test early.
    plat::fault_clear();
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    cmdreg_free();
    StoreTest::TearDown();
  }
  static Step step(Step::Kind kind, int id = 0) {
    Step s;
    s.kind = kind, s.id = id;
    return s;
  }
};

TEST_F(ZWarnQtTest, AnsweredLaidOutAndFailingLikeTheHeadlessBox) {
  plat::HeadlessUi& script = plat::headless_ui();
  // The same question is answered in two ways: a dialog step, where Esc gives 2, and a queued
  // button choice, which gives 1.
  script.push_dialog_steps({step(Step::Esc)});
  EXPECT_EQ(zwarn_ask_default(nullptr), 2);
  script.push_button_choices({1});
  EXPECT_EQ(zwarn_ask_default(nullptr), 1);

  // Three options closed by the end mark, which is why three buttons are expected in the layout.
  const std::int32_t options[] = {17105, 17106, 17001, IDLIST_END};
  // Starts at -1, so the 0 expected after the first run must have been written by the box.
  std::int16_t chosen = -1;
  // Help keeps the box; a negative cancel answer makes Esc and the close box do nothing.
  script.push_dialog_steps({step(Step::Press, 502), step(Step::Esc), step(Step::Close), step(Step::Press, 500)});
  EXPECT_EQ(zwarn_run(nullptr, "c", nullptr, 0, options, 0, -1, 2, 12004, &chosen, 0, 0, 0), 1);
  EXPECT_EQ(chosen, 0);
  const ZWARN_LAYOUT row = zwarn_last_layout();
  ASSERT_EQ(row.buttons.size(), 3u);
  for (const plat::UiRect& b : row.buttons) EXPECT_EQ(b.top, 20);  // no text, no icon
  // In a row the buttons share one top and stand 20 pixels apart.
  EXPECT_EQ(row.buttons[1].left - row.buttons[0].right, 20);

  // Enter takes the default button: the 1 passed right after the options comes back in chosen.
  script.push_dialog_steps({step(Step::Enter)});
  ASSERT_EQ(zwarn_run(nullptr, "c", "t", 0, options, 1, 2, -1, 0, &chosen, 1, 4, 0), 1);
  EXPECT_EQ(chosen, 1);
  const ZWARN_LAYOUT stacked = zwarn_last_layout();
  // Here the buttons are stacked: the first and third share a left edge, and the second starts
  // below the first one's bottom.
  EXPECT_EQ(stacked.buttons[0].left, stacked.buttons[2].left);
  EXPECT_GT(stacked.buttons[1].top, stacked.buttons[0].bottom);
  EXPECT_EQ(stacked.icon.right - stacked.icon.left, plat::ui().message_icon_size());

  // With the fault armed the box can't be built and the run returns 0 instead of 1; no answer
  // steps are queued for it.
  plat::fault_arm("zwarn.control", E_FAIL, 1);
  EXPECT_EQ(zwarn_run(nullptr, "c", "t", 0, options, 0, 2, -1, 0, &chosen, 0, 0, 0), 0);
}

}  // namespace
