// The layer list on Qt widgets: answered by the same script steps as
// headless and grabbed while it is up to match the expected picture.
#include <gtest/gtest.h>

#include <string>

#include "core/msg/tmpl_lookup.h"
#include "frame/tests/frame_test_env.h"
#include "platform/gridkit/tmplgrid.h"
#include "platform/qt/gridkit/tmplview.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/ui_headless.h"
#include "render/palette/palette.h"
#include "scene/layers/layers.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"
#include "ui/dialogs/layers_dlg.h"

namespace {

// Gives each test a freshly reset layer table, the real Qt host and grid views drawn by Qt, so a
// grabbed picture shows the actual widgets.
class LayerDialogsQt : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    tmpl_language_finder_install();
    pal_init();
    ASSERT_TRUE(layer_table_reset());
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
    plat::qtui::tmpl_grid_views_install();
  }
  void TearDown() override {
    // The view maker is removed before Qt stops, so no grid can ask for a Qt view afterwards. The
    // layer table is freed only once the windows' host is gone.
    gridkit::tmpl_grid_set_view_maker(nullptr);
    plat::qtui::ui_stop_qt();
    layer_table_free();
    plat::tmpl_set_finder(nullptr);
    plat::tmpl_set_picture_finder(nullptr);
    plat::headless_ui().clear_scripts();
    StoreTest::TearDown();
  }
  // Gives an empty string when the pictures match and a description otherwise, so comparing with
  // "" prints the reason on failure.
  static std::string mismatch(const std::string& written, const char* expected) {
    return ordel_test::picture_mismatch(
        ordel_test::file_bytes(ordel_test::build_path(UI_QT_TEST_DATA) + expected), ordel_test::file_bytes(written));
  }
  const ordel_test::TempFolder folder_{"layer_dialogs"};
};

// Grid row 2 is layer 1 and row 3 is layer 2. The click in column 1 changes the state of layer 1,
// the one in column 2 locks layer 2, and the one in column 3 picks layer 2 and closes the list.
// The grab comes before that last click, because afterwards there is no window to picture.
TEST_F(LayerDialogsQt, TheLayerListSwitchesALayerOffAndPicksAnother) {
  ASSERT_GE(layer_add("Walls", 7, 0, 1.0, 0), 0);
  ASSERT_GE(layer_add("Doors", 7, 0, 1.0, 0), 0);
  const std::string path = folder_.str() + "/layer_list.png";
  ASSERT_TRUE(plat::headless_ui()
                  .load_answer_script("dialog\ngridclick 1032 2 1\ngridclick 1032 3 2\ngrab " + path +
                                      "\ngridclick 1032 3 3\n")
                  .empty());
  // Both start away from the expected 2, so the checks show that the dialog wrote them.
  std::int16_t selected = 0;
  int result = -1;
  EXPECT_EQ(layer_list_pick_run(&selected, CListMiddleDlg::ModeEdit, &result, 0), 1);
  EXPECT_EQ(selected, 2);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(layer_at(&layer_table, 1)->state, 1);
  EXPECT_EQ(layer_at(&layer_table, 2)->lock, 1);
  EXPECT_EQ(mismatch(path, "layer_list.png"), "");
}

}  // namespace
