// The corner-cut dialog on Qt widgets, offscreen, answered as its headless
// test answers it: the same cut comes out, and the form looks as expected.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/msg/tmpl_lookup.h"
#include "furniture/elements/seams.h"
#include "furniture/panels/angle_cut_dialog.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/qt/qt_ui.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "testing/build_paths.h"
#include "testing/headless_boxes.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"

namespace {

class AngleCutDialogQtTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    furn_elem_seams.dialogs = {};
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  void TearDown() override {
    plat::qtui::ui_stop_qt();
    plat::tmpl_set_finder(nullptr);
    MacroSceneTest::TearDown();
  }
  ordel_test::HeadlessBoxes boxes_;
  ordel_test::TempFolder folder_{"angle_cut_qt"};
};

TEST_F(AngleCutDialogQtTest, ATypeChangeShowsItsValuesAndTheCutIsTaken) {
  ElemDesc d;
  d.kind = ELEM_PANEL;
  d.panel.sizes[0] = 500, d.panel.sizes[1] = 350;
  d.panel.corners[0].cut = {1, {30, 20, 0, 0}};
  std::strcpy(d.panel.cut_names[0], "Скос");
  // Type 7 shows three values; a value typed by hand clears the cut name in the title.
  const std::string picture = folder_.str() + "angle_cut.png";
  const std::string script =
      "dialog\nselect 231 6\nset 101 120\nset 103 40\ngrab " + picture + "\npress 1\n";
  ASSERT_TRUE(plat::headless_ui().load_answer_script(plat::cp1251_to_utf8(script)).empty());
  ASSERT_EQ(EditAngleCut(&d, 0), 1);
  EXPECT_EQ(d.panel.corners[0].cut, (ElemCornerCut{7, {120, 20, 40, 0}}));
  EXPECT_STREQ(d.panel.cut_names[0], "");
  EXPECT_EQ(ordel_test::picture_mismatch(
                ordel_test::file_bytes(ordel_test::build_path(FURNITURE_QT_TEST_DATA) + "angle_cut.png"),
                ordel_test::file_bytes(picture)),
            "")
      << picture;
}

}  // namespace
