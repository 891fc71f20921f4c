// The organiser's find options headless through the entry function: what
// the boxes show of the four values, and what OK and Cancel give back.
#include "materials/organiser/findopts_dlg.h"

#include <gtest/gtest.h>

#include <string>

#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "core/text/textutil.h"
#include "platform/files/paths.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

struct Values {
  int choice, a, b, c;
  bool operator==(const Values&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Values& v) {
  return os << v.choice << ' ' << v.a << ' ' << v.b << ' ' << v.c;
}

class FindOptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    text_init_tables();
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    tmpl_language_finder_install();
    seams_ = dlg_entry_seams;
    findopts_dialog_install();
  }
  void TearDown() override {
    dlg_entry_seams = seams_;
    plat::tmpl_set_finder(nullptr);
    txt_lang_free();
  }
  // The entry run on the values with the steps after "dialog"; its result.
  static int run(Values& v, const std::string& steps) {
    EXPECT_TRUE(plat::headless_ui().load_answer_script("dialog\n" + steps).empty());
    const int r = RunMatFindOptsDialog(&v.choice, &v.a, &v.b, &v.c);
    return r;
  }

  ordel_test::HeadlessBoxes boxes_;
  DLG_ENTRY_SEAMS seams_{};
};

TEST_F(FindOptsTest, OkWithoutChangeReturnsTheValuesAsTheyCame) {
  const Values cases[] = {{0, 1, 1, 0}, {1, 0, 0, 1}, {2, 1, 0, 1}, {2, 0, 1, 0}};
  for (const Values& start : cases) {
    Values v = start;
    EXPECT_EQ(run(v, "press 1\n"), 1);
    EXPECT_EQ(v, start);
  }
}

// The first two boxes show their flags inverted: ticking 431 turns a flag A
// of 1 into 0, clearing 432 a flag B of 0 into 1.
TEST_F(FindOptsTest, OkStoresTheBoxesAndCancelNothing) {
  Values v{0, 1, 1, 0};
  EXPECT_EQ(run(v, "check 503 1\ncheck 431 1\ncheck 433 1\npress 2\n"), 0);
  EXPECT_EQ(v, (Values{0, 1, 1, 0}));
  EXPECT_EQ(run(v, "check 503 1\ncheck 431 1\ncheck 433 1\npress 1\n"), 1);
  EXPECT_EQ(v, (Values{2, 0, 1, 1}));
  v = {1, 1, 0, 1};
  EXPECT_EQ(run(v, "check 501 1\ncheck 432 0\ncheck 433 0\npress 1\n"), 1);
  EXPECT_EQ(v, (Values{0, 1, 1, 0}));
  // A choice out of range shows the first button and comes back as it.
  v = {7, 1, 1, 0};
  EXPECT_EQ(run(v, "press 1\n"), 1);
  EXPECT_EQ(v.choice, 0);
}

}  // namespace
