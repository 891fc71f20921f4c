// The attribute editor on Qt widgets: the same pairs and script steps as
// headless give the same pairs back, refusals and end codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "geom/model/o_attr.h"
#include "macro/tests/macro_test_env.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/attr/attr_values.h"
#include "testing/headless_boxes.h"
#include "ui/dialogs/attrdlg.h"

namespace {

class AttrEditQtTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    blk_create_stores();
    attr_sets_init();
    attr_seams_install();
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  void TearDown() override {
    plat::qtui::ui_stop_qt();
    attr_seams_remove();
    attr_sets_free();
    blk_free_stores();
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    MacroTest::TearDown();
  }
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
};

TEST_F(AttrEditQtTest, ClearKeepColourAndEnterAsHeadless) {
  ordel_test::HeadlessBoxes boxes;
  const std::int32_t text = blk_create("txt", "Text", ATTR_TEXT, 10, 10, 0, nullptr);
  const std::int32_t number = blk_create("num", "Num", ATTR_NUMBER, 8, 1, 0, nullptr);
  const std::int32_t colour = blk_create("col", "Col", ATTR_NUMBER, 12, 0, ATTR_FLAG_COLOUR, nullptr);
  blk_at(colour)->flags |= ATTR_FLAG_COLOUR;
  std::int32_t door = 0, seven = 0;
  ASSERT_TRUE(attr_find_value(text, "door", &door));
  const double x = 7;
  ASSERT_TRUE(attr_find_value(number, &x, &seven));
  const std::vector<ATTR_PAIR> pairs{{text, door}, {number, seven}, {colour, 0}};
  std::vector<ATTR_PAIR> out;

  // A cleared text loses its value, the untouched number keeps its own; a
  // bad colour keeps the dialog open; Enter on the last row confirms.
  shown();
  script("dialog\nset 500\nset 508 256 0 0\npress 1201\nset 508 1 2 3\nkey 508 Enter\n");
  ASSERT_EQ(attrdlg_edit("T", pairs.data(), 3, &out, nullptr), 3);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].value, 0);
  EXPECT_EQ(out[1].value, seven);
  char shown_text[64] = "";
  EXPECT_STREQ(attr_value_to_text(colour, out[2].value, 0, shown_text, sizeof shown_text), "1 2 3");
  EXPECT_EQ(shown(), std::vector<std::string>{macro_test::said(13334, "256 0 0")});

  // Unchanged Esc asks nothing and ends with 0.
  script("dialog\nesc\n");
  EXPECT_EQ(attrdlg_edit("T", pairs.data(), 3, &out, nullptr), 0);
}

}  // namespace
