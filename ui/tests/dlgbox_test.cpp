// The run-time parameter dialog on the headless template host: measuring,
// stacking and button rows, the frame, number fields evaluated on leaving,
// Enter with a refusing default button, Cancel without validation, and the
// button that ended the dialog.
#include "ui/dialogs/dlgbox/dlgbox.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "macro/tests/macro_test_env.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"
#include "ui/dialogs/dlgbox/dlgbox_layout.h"

namespace {

using Step = plat::HeadlessUi::DialogStep;

Step box_step(Step::Kind kind, int id = 0, const std::string& text = {}, int value = 0) {
  Step s;
  s.kind = kind, s.id = id, s.text = text, s.value = value;
  return s;
}

int g_validations = 0;
int g_refuse = 0;
int count_validate(DLGBOX_HEADER*, int, int) {
  ++g_validations;
  return g_refuse ? 0 : 1;
}

class DlgboxTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    g_validations = 0, g_refuse = 0;
  }
  void TearDown() override {
    plat::tmpl_set_finder(nullptr);
    MacroTest::TearDown();
  }
  static plat::HeadlessUi& ui() { return plat::headless_ui(); }
};

int width(const DLGBOX_ITEM& it) { return it.rect.right - it.rect.left; }

TEST_F(DlgboxTest, MeasuresFieldsButtonsAndPlaceholders) {
  int dw = 0, dh = 0;
  dlgbox_digit_size(&dw, &dh);
  ASSERT_GT(dw, 0);
  DLGBOX_ITEM items[5];
  items[0].kind = DLGBOX_TEXT, items[0].label = "Имя", items[0].width_chars = 10;
  items[1].kind = DLGBOX_INT, items[1].label = "Имя", items[1].width_chars = 10;
  items[2].kind = DLGBOX_REAL, items[2].label = "Имя", items[2].width_chars = 10;
  items[3].kind = DLGBOX_BUTTON, items[3].style = DLGBOX_PUSH;  // no caption
  items[4].kind = DLGBOX_PLACEHOLDER, items[4].rect = {0, 0, 7, 9};
  DLGBOX_HEADER h;
  h.count = 5, h.items = items;
  dlgbox_layout(&h);
  // A text field is 4 pixels narrower than number fields of the same label and width.
  EXPECT_EQ(width(items[1]) - width(items[0]), 4);
  EXPECT_EQ(width(items[1]), width(items[2]));
  // A push button without text is measured as " ".
  int sw = 0, sh = 0;
  dlgbox_text_size(" ", &sw, &sh);
  EXPECT_EQ(width(items[3]), sw + 20);
  EXPECT_EQ(items[3].rect.bottom, sh + 10);
  // A placeholder keeps its rectangle and takes part in stacking with it.
  EXPECT_EQ(width(items[4]), 7);
  const int below = dlgbox_stack_column(&h, 0, 8, 4, 6, 3, 4);
  EXPECT_EQ(items[4].rect.top, items[3].rect.bottom + 6);
  EXPECT_EQ(below, items[4].rect.top + 9 + 6);
  EXPECT_EQ(dlgbox_stack_column(&h, 7, 8, 4, 6, 3, 4), 4);  // no such mode
}

TEST_F(DlgboxTest, AButtonRowWiderThanTheRestMovesEverythingByHalfTheOverflow) {
  DLGBOX_ITEM items[3];
  items[0].kind = DLGBOX_PLACEHOLDER, items[0].rect = {0, 0, 40, 20};
  items[1].kind = items[2].kind = DLGBOX_BUTTON;
  items[1].rect = {0, 0, 60, 20}, items[2].rect = {0, 0, 60, 20};
  DLGBOX_HEADER h;
  h.count = 3, h.items = items;
  dlgbox_place_range(&h, 30, 10, 1, 2);  // row 130 wide, dialog 60 wide
  EXPECT_EQ(items[0].rect.left, 35);     // (130 - 60) / 2
  EXPECT_EQ(items[1].rect.left, 5);
  EXPECT_EQ(items[2].rect.left, 75);
  EXPECT_EQ(items[2].rect.top, 30);
  // Centred when there is room; the stack modes align within the column.
  items[0].rect = {0, 0, 300, 20};
  dlgbox_place_range(&h, 30, 10, 1, 2);
  EXPECT_EQ(items[1].rect.left, 85);
  items[1].rect = {0, 0, 60, 20}, items[2].rect = {0, 0, 20, 20};
  dlgbox_stack_column(&h, 2, 4, 0, 0, 1, 2);
  EXPECT_EQ(items[2].rect.left, 44);
  dlgbox_stack_column(&h, 1, 4, 0, 0, 1, 2);
  EXPECT_EQ(items[2].rect.left, 24);
  DLGBOX_RECT r;
  dlgbox_range_bounds(&h, &r, 2, 1);
  EXPECT_EQ(r.right, -32767);
}

TEST_F(DlgboxTest, TheFrameMovesItemsLeftOfZeroToTen) {
  DLGBOX_ITEM items[2];
  items[0].rect = {-30, 0, 20, 10};
  items[1].rect = {5, 20, 100, 40};
  DLGBOX_HEADER h;
  h.count = 2, h.items = items;
  dlgbox_fit_frame(&h);
  EXPECT_EQ(items[0].rect.left, 10);
  EXPECT_EQ(items[1].rect.left, 45);
  EXPECT_EQ(items[1].rect.top, 60);
  EXPECT_GT(h.frame.right, items[1].rect.right + 20);
  items[0].rect = {30, 0, 40, 10};  // never moved left
  items[1].rect = {50, 0, 60, 10};
  dlgbox_fit_frame(&h);
  EXPECT_EQ(items[0].rect.left, 40);
}

// An integer field, a real field and the two closing buttons.
struct Form {
  DLGBOX_ITEM items[4];
  DLGBOX_HEADER h;
  Form() {
    items[0].kind = DLGBOX_INT, items[0].label = "n", items[0].width_chars = 10, items[0].int_value = 7;
    items[1].kind = DLGBOX_REAL, items[1].label = "r", items[1].width_chars = 10, items[1].decimals = 3;
    items[1].real_value = 1.5;
    items[0].validate = items[1].validate = &count_validate;
    const std::int32_t buttons[] = {17201, 17001};
    dlgbox_init_range(items, 2, 2, buttons, 2);
    h.title = "T", h.count = 4, h.items = items;
    dlgbox_layout(&h);
    const int y = dlgbox_stack_column(&h, 2, 0, 0, 8, 0, 1);
    dlgbox_place_range(&h, y + 4, 10, 2, 3);
  }
};

TEST_F(DlgboxTest, IntegerFieldsEvaluateAndRefuseBeyondSixteenBits) {
  ordel_test::HeadlessBoxes boxes;
  Form f;
  ASSERT_STREQ(f.items[2].caption, keyword_text(17201));
  ui().push_dialog_steps({box_step(Step::SetText, 10000, "2*1000"), box_step(Step::SetText, 10001, "1/4"),
                          box_step(Step::Press, 10002)});
  EXPECT_EQ(dlgbox_run(&f.h, 0, nullptr), 1);
  EXPECT_EQ(f.items[0].int_value, 2000);
  EXPECT_DOUBLE_EQ(f.items[1].real_value, 0.25);
  EXPECT_EQ(f.h.focus, 2);  // the button that ended it
  EXPECT_EQ(boxes.count(), 0u);

  ui().push_dialog_steps({box_step(Step::SetText, 10000, "40000"), box_step(Step::Focus, 10001), box_step(Step::Esc)});
  EXPECT_EQ(dlgbox_run(&f.h, 0, nullptr), 2);
  EXPECT_EQ(f.items[0].int_value, 2000);
  EXPECT_EQ(boxes.last_text(), txt_load(13105));
  // A real that is no finite number is refused the same way.
  ui().push_dialog_steps({box_step(Step::SetText, 10001, "1e308*10"), box_step(Step::Focus, 10000), box_step(Step::Esc)});
  EXPECT_EQ(dlgbox_run(&f.h, 0, nullptr), 2);
  EXPECT_DOUBLE_EQ(f.items[1].real_value, 0.25);
  EXPECT_EQ(boxes.last_text(), txt_load(13105));
}

TEST_F(DlgboxTest, EnterWithARefusingDefaultButtonCommitsTheFieldAndStays) {
  Form f;
  f.items[2].validate = &count_validate;
  g_refuse = 1;
  ui().push_dialog_steps({box_step(Step::SetText, 10000, "12"), box_step(Step::Enter), box_step(Step::Esc)});
  EXPECT_EQ(dlgbox_run(&f.h, 0, nullptr), 2);
  EXPECT_EQ(f.items[0].int_value, 12);
  EXPECT_EQ(g_validations, 2);  // the field as it lost the focus, then the button
  // Accepted: Enter ends with 1 and the default button is the one that ended it.
  g_refuse = 0;
  ui().push_dialog_steps({box_step(Step::SetText, 10000, "13"), box_step(Step::Enter)});
  EXPECT_EQ(dlgbox_run(&f.h, 0, nullptr), 1);
  EXPECT_EQ(f.items[0].int_value, 13);
  EXPECT_EQ(f.h.focus, 2);
}

TEST_F(DlgboxTest, CancelCallsNoValidation) {
  Form f;
  ui().push_dialog_steps({box_step(Step::SetText, 10000, "9"), box_step(Step::Esc)});
  EXPECT_EQ(dlgbox_run(&f.h, 0, nullptr), 2);
  EXPECT_EQ(g_validations, 0);
  ui().push_dialog_steps({box_step(Step::SetText, 10001, "9"), box_step(Step::Press, 10003)});
  EXPECT_EQ(dlgbox_run(&f.h, 0, nullptr), 1);
  EXPECT_EQ(f.h.focus, 3);  // the second button ended it
  EXPECT_EQ(g_validations, 2);  // both fields as they were left
}

int g_notified = 0;
void count_notify(DLGBOX_HEADER*, int) { ++g_notified; }

TEST_F(DlgboxTest, ChoicesRadiosChecksAndListsKeepTheirItemsInStep) {
  static const char* const kTexts[] = {"1", "2", "3"};
  char rows[3][8] = {"a", "b", "c"};
  char text[16] = "x";
  DLGBOX_ITEM items[7];
  items[0].kind = DLGBOX_CHOICE, items[0].items = kTexts, items[0].count = 3, items[0].notify = &count_notify;
  items[1].kind = items[2].kind = DLGBOX_BUTTON;
  items[1].style = items[2].style = DLGBOX_RADIO, items[1].checked = 1;
  items[3].kind = DLGBOX_BUTTON, items[3].style = DLGBOX_CHECK, items[3].caption = "c", items[3].disabled = 1;
  items[4].kind = DLGBOX_LIST, items[4].first_item = rows[0], items[4].stride = 8, items[4].count = 3;
  items[4].visible_rows = 3, items[4].width_chars = 5, items[4].close_code = 1;
  items[5].kind = DLGBOX_TEXT, items[5].text = text, items[5].max_chars = 3, items[5].width_chars = 6;
  items[6].kind = DLGBOX_FRAME, items[6].frame_text = "1 : 1";
  DLGBOX_HEADER h;
  h.count = 7, h.items = items, h.focus = 5;
  dlgbox_layout(&h);
  dlgbox_stack_column(&h, 0, 0, 0, 4, 0, 6);
  g_notified = 0;
  // Choice 2, radio 2 on, the disabled check box refused, row 1 double-clicked closes.
  ui().push_dialog_steps({box_step(Step::SetText, 10005, "abcdef"), box_step(Step::Select, 10000, {}, 2),
                          box_step(Step::Check, 10002, {}, 1), box_step(Step::Check, 10003, {}, 1),
                          box_step(Step::DoubleClick, 10004, {}, 1)});
  EXPECT_EQ(dlgbox_run(&h, 0, nullptr), 1);
  EXPECT_STREQ(text, "abc");
  EXPECT_EQ(items[0].selected, 2);
  EXPECT_GE(g_notified, 1);
  EXPECT_EQ(items[1].checked, 0);
  EXPECT_EQ(items[2].checked, 1);
  EXPECT_EQ(items[3].checked, 0);
  EXPECT_EQ(items[4].selected, 1);
  EXPECT_EQ(h.focus, 4);
}

}  // namespace
