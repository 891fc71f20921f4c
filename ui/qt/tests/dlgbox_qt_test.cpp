// The run-time parameter dialog on Qt widgets: the same item records and
// script steps as headless give the same values, refusals and end codes.
#include <gtest/gtest.h>

#include "core/msg/tmpl_lookup.h"
#include "macro/tests/macro_test_env.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"
#include "ui/dialogs/dlgbox/dlgbox.h"
#include "ui/dialogs/dlgbox/dlgbox_layout.h"

namespace {

using Step = plat::HeadlessUi::DialogStep;

// Both are file-wide because validate is a plain function pointer with no test object passed to
// it. SetUp zeroes them, and each later part of the test sets them again before its run.
int g_validations = 0, g_refuse = 0;
// Stands in for an item's own check: every call is counted, and 0 means the value is refused,
// which happens while g_refuse is nonzero.
int count_validate(DLGBOX_HEADER*, int, int) {
  ++g_validations;
  return g_refuse ? 0 : 1;
}

class DlgboxQtTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    // A fatal assertion inside the base SetUp only leaves that function, so without this test Qt
    // would be started on a half-built environment.
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
    g_validations = 0, g_refuse = 0;
  }
  // The finder and the scripted steps are process-wide: steps left over here would answer dialogs
  // of the next test.
  void TearDown() override {
    plat::qtui::ui_stop_qt();
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    MacroTest::TearDown();
  }
  static Step at(Step::Kind kind, int id = 0, const char* text = "") {
    Step s;
    s.kind = kind, s.id = id, s.text = text;
    return s;
  }
};

// Runs one set of item records four times, so each run starts from the value the previous one
// left: 7 becomes 2000, stays 2000, then becomes 5.
TEST_F(DlgboxQtTest, FieldsEnterAndCancelAsHeadless) {
  ordel_test::HeadlessBoxes boxes;
  DLGBOX_ITEM items[3];
  items[0].kind = DLGBOX_INT, items[0].label = "n", items[0].width_chars = 10, items[0].int_value = 7;
  items[0].validate = &count_validate;
  const std::int32_t buttons[] = {17201};
  // The range call sets up item 1, the button. Its validator is assigned only afterwards, so the
  // setup cannot replace it.
  dlgbox_init_range(items, 1, 1, buttons, 1);
  items[2].kind = DLGBOX_FRAME, items[2].frame_text = "1 : 1";
  items[1].validate = &count_validate;
  DLGBOX_HEADER h;
  h.title = "T", h.count = 3, h.items = items;
  dlgbox_layout(&h);
  const int y = dlgbox_stack_column(&h, 0, -20, 0, 8, 0, 0);
  dlgbox_place_range(&h, y, 10, 1, 1);
  dlgbox_stack_column(&h, 0, 0, y + 40, 0, 2, 2);

  plat::HeadlessUi& script = plat::headless_ui();
  script.push_dialog_steps({at(Step::SetText, 10000, "2*1000"), at(Step::Press, 10001)});
  EXPECT_EQ(dlgbox_run(&h, 0, nullptr), 1);
  EXPECT_EQ(items[0].int_value, 2000);
  EXPECT_EQ(items[0].rect.left, 10);  // the column began left of 0

  // A refused number does not stop the press from ending the dialog with 1. The item keeps 2000
  // from the run before, and the box shows text 13105.
  script.push_dialog_steps({at(Step::SetText, 10000, "40000"), at(Step::Press, 10001)});
  EXPECT_EQ(dlgbox_run(&h, 0, nullptr), 1);
  EXPECT_EQ(items[0].int_value, 2000);
  EXPECT_EQ(boxes.last_text(), txt_load(13105));

  // With the validator refusing, Enter does not end the dialog and Esc has to, hence code 2. The
  // typed 5 is in the record all the same, after two validator calls.
  g_refuse = 1, g_validations = 0;
  script.push_dialog_steps({at(Step::SetText, 10000, "5"), at(Step::Enter), at(Step::Esc)});
  EXPECT_EQ(dlgbox_run(&h, 0, nullptr), 2);
  EXPECT_EQ(items[0].int_value, 5);
  EXPECT_EQ(g_validations, 2);

  // Esc straight after typing ends with 2 and asks no validator at all, unlike the run above where
  // Enter came first.
  g_validations = 0;
  script.push_dialog_steps({at(Step::SetText, 10000, "6"), at(Step::Esc)});
  EXPECT_EQ(dlgbox_run(&h, 0, nullptr), 2);
  EXPECT_EQ(g_validations, 0);
}

}  // namespace
