// "ITEM_SET" on Qt widgets, offscreen, answered as headless: the kinds of
// the scene offered, the ticks read back, and the form as expected.
#include <gtest/gtest.h>

#include <string>

#include "core/msg/tmpl_lookup.h"
#include "furniture/panels/long_drawing_data.h"
#include "macro/tests/macro_scene_env.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "testing/build_paths.h"
#include "testing/headless_boxes.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"

namespace {

// The fixture gives the dialog a macro scene, the template finder and a Qt session, and takes them
// down in the opposite order. The pictures go to a temporary folder of its own, since the scene
// fixture is not a database copy.
class ItemSetQtTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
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
  ordel_test::TempFolder folder_{"item_set_qt"};
};

TEST_F(ItemSetQtTest, OfferedKindsAreTickedAndReadBack) {
  LONG_KIND_SELECTION s;
  // Kinds 0, 2 and 5 are offered and start ticked. The tick of kind n has the control id 431 + n,
  // so the script's 431 clears kind 0 and its 440 tries kind 9.
  s.available[0] = s.available[2] = s.available[5] = 1;
  s.selected[0] = s.selected[2] = s.selected[5] = 1;
  const std::string picture = folder_.str() + "item_set.png";
  // Kind 9 is not offered: its tick is refused.
  const std::string script = "dialog\ncheck 431 0\ncheck 440 1\ngrab " + picture + "\npress 1\n";
  ASSERT_TRUE(plat::headless_ui().load_answer_script(script).empty());
  ASSERT_EQ(ItemSetDialog(&s), 3);
  // Kind 0 was cleared by the script, 2 and 5 were left as they came, and 9 must stay 0 although
  // the script tried to tick it.
  EXPECT_EQ(s.selected[0], 0);
  EXPECT_EQ(s.selected[2], 1);
  EXPECT_EQ(s.selected[5], 1);
  EXPECT_EQ(s.selected[9], 0);
  EXPECT_EQ(ordel_test::picture_mismatch(
                ordel_test::file_bytes(ordel_test::build_path(FURNITURE_QT_TEST_DATA) + "item_set.png"),
                ordel_test::file_bytes(picture)),
            "")
      << picture;
}

}  // namespace
