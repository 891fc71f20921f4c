// The attribute definition dialog on Qt widgets offscreen, answered by the
// same script as headless: a yes/no definition named, typed and applied.
#include <gtest/gtest.h>

#include <string>

#include "core/msg/tmpl_lookup.h"
#include "geom/model/o_attr.h"
#include "macro/tests/macro_test_env.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"
#include "scene/attr/attr_table.h"
#include "ui/dialogs/attrdef.h"

namespace attrdef_qt {

class AttrDefQtTest : public macro_test::MacroTest {
 protected:
  void SetUp() override {
    MacroTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so without this check the
    // steps below would run on a half-made environment.
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
    blk_create_stores();
    attr_sets_init();
    attr_seams_install();
  }
  // Undoes SetUp in reverse order. The scripts and the template finder outlive the fixture, so
  // they are reset here to keep them out of the next test.
  void TearDown() override {
    attr_seams_remove();
    attr_sets_free();
    blk_free_stores();
    plat::qtui::ui_stop_qt();
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    MacroTest::TearDown();
  }
};

TEST_F(AttrDefQtTest, ANewYesNoDefinitionIsAppliedOnQt) {
  ASSERT_GT(blk_create("Height", "", ATTR_NUMBER, 10, 3, 0, nullptr), 0);
  // Entry 3 of list 1450 makes the definition a yes/no one. The texts of 1004 and 1005 are found
  // again below as false_text "no" and default_text "0".
  const std::string steps =
      "dialog\nset 1001 Done\nselect 1450 3\nset 1003 yes\nset 1004 no\nset 1005 0\npress 1201\n";
  ASSERT_TRUE(plat::headless_ui().load_answer_script(steps).empty());
  ASSERT_EQ(attrdef_dialog_run(), 3);
  const std::int32_t n = blk_find_by_name("Done");
  ASSERT_GT(n, 0);
  EXPECT_EQ(blk_at(n)->type, ATTR_YESNO);
  // No step sets a width, so the 3 comes out of the dialog's own handling.
  EXPECT_EQ(blk_at(n)->width, 3);
  const std::vector<ATTR_DEF_EDIT> loaded = attrdef_load();
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_EQ(loaded[1].default_text, "0");
  EXPECT_EQ(loaded[1].false_text, "no");
}

}  // namespace attrdef_qt
