// The name choice box on the headless host, played by dialog steps: free
// text kept with index -1, the selected name winning without free text,
// Cancel leaving the text; and the minimum length check.
#include "ui/dialogs/namechoice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "frame/tests/frame_test_env.h"
#include "geom/kernel/vec.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

using Step = plat::HeadlessUi::DialogStep;

// The fields a step kind doesn't use keep their defaults; a Select passes an empty text to reach
// the row in value.
Step step(Step::Kind kind, int id, std::string text = {}, int value = 0) {
  Step s;
  s.kind = kind, s.id = id, s.text = std::move(text), s.value = value;
  return s;
}

// In the cases below kDone ends the box with 1 and kCancel with 2.
constexpr int kEdit = 10000, kList = 10001, kDone = 10002, kCancel = 10003;

class NameChoiceTest : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    tmpl_language_finder_install();
    // names_ has no initializer, so it is cleared before the names are copied in.
    std::memset(names_, 0, sizeof names_);
    for (int i = 0; i < 3; ++i) std::strcpy(names_[i], std::vector<const char*>{"Alpha", "Beta", "Gamma"}[i]);
    list_.items = &names_[0][0];
    list_.count = 3;
    // Index reported for row 0; row i gives 10 + i, so "Gamma" in row 2 is 12.
    list_.first_index = 10;
  }
  void TearDown() override {
    // The finder is global and is removed before the base fixture is torn down.
    plat::tmpl_set_finder(nullptr);
    StoreTest::TearDown();
  }
  // list_ points into this array, so both live in the fixture for the whole test.
  char names_[3][80];
  NAME_LIST list_;
};

TEST_F(NameChoiceTest, TypedOrSelectedNameAndItsIndex) {
  // In the selection case "Beta" is also the starting text, so it is the index, 10 + 1 = 11, that
  // shows the row was taken over the typed "Zed".
  const struct {
    const char* what;
    int free_text;
    std::vector<Step> steps;
    int result;
    const char* text;
    int index;
  } cases[] = {
      {"free text not in the list", 1, {step(Step::SetText, kEdit, "Zed"), step(Step::Press, kDone)}, 1, "Zed", -1},
      {"free text found in the list", 1, {step(Step::SetText, kEdit, "Gamma"), step(Step::Press, kDone)}, 1, "Gamma", 12},
      {"without free text the selection wins",
       0,
       {step(Step::Select, kList, {}, 1), step(Step::SetText, kEdit, "Zed"), step(Step::Press, kDone)},
       1,
       "Beta",
       11},
      {"the selection copied into the edit", 1, {step(Step::Select, kList, {}, 0), step(Step::Press, kDone)}, 1, "Alpha", 10},
      {"cancel leaves the text", 1, {step(Step::SetText, kEdit, "Zed"), step(Step::Press, kCancel)}, 2, "Beta", -7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Queued before the call, because the box plays the steps while it runs.
    plat::headless_ui().push_dialog_steps(c.steps);
    char text[80] = "Beta";
    // Neither -1 nor a list index, so finding -7 after Cancel shows the index was not written.
    int index = -7;
    EXPECT_EQ(name_choice_box(nullptr, "Names", &list_, text, 80, c.free_text, &index), c.result);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(index, c.index);
  }
}

// The limit itself passes and half of it does not. -5.0 is refused, so the sign counts and not
// just the magnitude.
TEST_F(NameChoiceTest, MinimumLengthAcceptsTheToleranceAndRefusesLess) {
  const struct {
    double value;
    int accepted;
  } cases[] = {{geo_tolerance, 1}, {1.0, 1}, {geo_tolerance / 2, 0}, {0.0, 0}, {-5.0, 0}};
  for (const auto& c : cases) EXPECT_EQ(value_min_length_check(c.value), c.accepted) << c.value;
}

TEST_F(NameChoiceTest, TheInformationDialogClosesWithOkOrCancel) {
  // The seams are global: copied before the install and put back at the end for later tests. The
  // loop uses EXPECT, so a failed check still reaches the restore.
  const DLG_ENTRY_SEAMS saved = dlg_entry_seams;
  udc_trinity_install();
  for (int button : {1, 2}) {
    plat::headless_ui().push_dialog_steps({step(Step::Press, button)});
    // Cancel gives 0 here, unlike the name box's 2. The check after it shows that the dialog
    // really consumed the press.
    EXPECT_EQ(RunUdcTrinityDialog(0), button == 1 ? 1 : 0);
    EXPECT_TRUE(plat::headless_ui().take_dialog_steps().empty());
  }
  dlg_entry_seams = saved;
}

}  // namespace
