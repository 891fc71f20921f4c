// The colour-index chooser on Qt: the same answer steps as headless (Enter,
// a click at a cell, the right button) and its picture as expected.
#include <gtest/gtest.h>

#include <string>

#include "core/msg/tmpl_lookup.h"
#include "frame/tests/frame_test_env.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/ui_headless.h"
#include "render/palette/palette.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"
#include "ui/dialogs/colorx.h"

namespace {

class ColorXQt : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    pal_init();
    tmpl_language_finder_install();
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  void TearDown() override {
    plat::qtui::ui_stop_qt();
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    StoreTest::TearDown();
  }
  // A click at the middle of a cell of row and column, as the chooser sizes its cells here.
  static std::string click(int row, int column, const char* button) {
    const int c = colorx_cell_size(0, plat::ui().display_caps().height);
    return "clickat " + std::to_string(column * c + c / 2) + " " + std::to_string(row * c + c / 2) + " " + button + "\n";
  }
  const ordel_test::TempFolder folder_{"colorx_qt"};
};

TEST_F(ColorXQt, TheChooserAnswersAndShowsAsExpected) {
  const std::string path = folder_.str() + "/colorx.png";
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\ngrab " + path + "\n" + click(2, 11, "left")).empty());
  int out = -1;
  EXPECT_EQ(PickColorAtCursor(17, &out, 0), 3);
  EXPECT_EQ(out, 27);
  EXPECT_EQ(ordel_test::picture_mismatch(
                ordel_test::file_bytes(ordel_test::build_path(UI_QT_TEST_DATA) + "colorx.png"),
                ordel_test::file_bytes(path)),
            "");

  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\n" + click(0, 9, "left") + "enter\n").empty());
  std::uint8_t index = 16;
  EXPECT_EQ(PickColorIndex(nullptr, &index, 1, 1), 1);
  EXPECT_EQ(index, 242);
  ASSERT_TRUE(plat::headless_ui().load_answer_script("dialog\n" + click(5, 5, "right")).empty());
  EXPECT_EQ(PickColorAtCursor(17, &out, 1), 0);
  EXPECT_EQ(out, 27);
}

}  // namespace
