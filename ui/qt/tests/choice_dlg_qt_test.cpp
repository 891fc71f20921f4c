// The two-entry choice dialog on Qt widgets with the cutting export's
// template: answered by the same script steps as headless, and grabbed while
// it is up to match the expected picture.
#include <gtest/gtest.h>

#include <string>

#include "core/msg/tmpl_lookup.h"
#include "frame/tests/frame_test_env.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/ui_headless.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"
#include "ui/dialogs/choice_dlg.h"

namespace {

class ChoiceDlgQt : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    tmpl_language_finder_install();
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  // Qt stops before the finder and the scripts are reset, and the base class goes last because its
  // SetUp ran first.
  void TearDown() override {
    plat::qtui::ui_stop_qt();
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    StoreTest::TearDown();
  }
  // Lives as long as the test object, so the grabbed picture is still there when it is compared.
  const ordel_test::TempFolder folder_{"choice_dlg"};
};

TEST_F(ChoiceDlgQt, TheCuttingVariantFormAnswersAndShows) {
  const std::string path = folder_.str() + "/cut2_variant.png";
  // Checking 102 picks the second entry, hence the result 2. The grab stands before the press
  // because the press closes the dialog.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ncheck 102 1\ngrab " + path + "\npress 1\n").empty());
  EXPECT_EQ(choice_dialog_run("CUT2_VARIANT", 29330, 29331, 17201, 17001), 2);
  EXPECT_EQ(ordel_test::picture_mismatch(
                ordel_test::file_bytes(ordel_test::build_path(UI_QT_TEST_DATA) + "cut2_variant.png"),
                ordel_test::file_bytes(path)),
            "");
  // Pressing 1 with nothing checked gives 1, so the second entry chosen in the run before is not
  // carried over.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\npress 1\n").empty());
  EXPECT_EQ(choice_dialog_run("CUT2_VARIANT", 29330, 29331, 17201, 17001), 1);
  // Esc gives 0, which keeps a cancelled dialog apart from both entries.
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\nesc\n").empty());
  EXPECT_EQ(choice_dialog_run("CUT2_VARIANT", 29330, 29331, 17201, 17001), 0);
}

}  // namespace
