// The parametric object editor on Qt widgets, offscreen, played by the script
// its headless test uses: the rebuilt object is the same, and a picture of
// the editor as it shows is compared with the expected one.
#include <gtest/gtest.h>

#include <string>

#include "core/app/app_record.h"
#include "core/msg/tmpl_lookup.h"
#include "frame/window/frame_state.h"
#include "furniture/dialogs/tobj_edit_dlg.h"
#include "furniture/tests/tobj_place_fixture.h"
#include "macro/cmd_state.h"
#include "macro/line_reader.h"
#include "macro/macro_state.h"
#include "platform/gridkit/tmplgrid.h"
#include "platform/qt/gridkit/tmplview.h"
#include "platform/qt/qt_ui.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "render/palette/palette.h"
#include "testing/build_paths.h"
#include "testing/picture_compare.h"
#include "testing/temp_folder.h"

namespace {

// Runs the editor on Qt widgets with the macro line reader, command state and application record
// replaced for the test. The saved_ fields keep what TearDown puts back.
class TObjEditQtTest : public furn_test::TObjPlaceTest {
 protected:
  void SetUp() override {
    TObjPlaceTest::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    pal_init();
    // The headless reader stands in for the macro input while the editor waits for commands; the
    // previous one is kept for TearDown.
    saved_read_ = macro_seams.read_line;
    macro_seams.read_line = &read_line_headless;
    cmd_state.nesting = 1;
    // The command input the editor waits in: the loop runs, windows post answers.
    frame_state.command_loop_flag = 1;
    saved_record_ = ui_record;
    // The fixture's own record is lent only when no record exists. TearDown restores the saved
    // pointer in both cases, so the global never points into a destroyed fixture.
    if (!ui_record) ui_record = &record_;
    // The remembered path and row are reset so that a choice left by an earlier run can't change
    // what the editor opens on, and with it the picture.
    opt_set_text("TObjEditDlg.CurrPath", "");
    opt_set_int("TObjEditDlg.CurrRow", -1);
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
    plat::qtui::tmpl_grid_views_install();
  }
  void TearDown() override {
    // The view maker goes before Qt stops, the reverse of SetUp, so no grid can ask for a Qt view
    // once Qt is gone.
    gridkit::tmpl_grid_set_view_maker(nullptr);
    plat::qtui::ui_stop_qt();
    cmd_state.nesting = 0;
    frame_state.command_loop_flag = 0;
    ui_record = saved_record_;
    macro_seams.read_line = saved_read_;
    // Steps a failed test left unplayed would otherwise answer the next test's dialog.
    plat::headless_ui().clear_scripts();
    plat::tmpl_set_finder(nullptr);
    TObjPlaceTest::TearDown();
  }
  decltype(macro_seams.read_line) saved_read_ = nullptr;
  UI_RECORD record_{};
  UI_RECORD* saved_record_ = nullptr;
  ordel_test::TempFolder folder_{"tobj_edit_qt"};
};

TEST_F(TObjEditQtTest, TheEditorRebuildsAsHeadlessAndLooksAsExpected) {
  // The parameter row carries 700 while the script types 650, so the final check can tell an
  // edited value from an untouched one.
  exec("INSERT INTO TArticleParams VALUES (1, 1, Null, '700', 0, '', 1)");
  restart();
  ASSERT_EQ(TObjPlaceByArticle(nullptr, 0, "ШК600", 0, 0), 3);
  ENT_HEADER* object = last();
  const std::string picture = folder_.str() + "tobj_editor.png";
  // The value is entered before the grab, so the picture shows the edited grid; button 201 then
  // ends the dialog.
  ASSERT_TRUE(plat::headless_ui()
                  .load_answer_script("dialog\ngridtype 531 1 1 enter 650\ngrab " + picture + "\npress 201\n")
                  .empty());
  ENT_HEADER* made = nullptr;
  // The rebuilt object comes back through `made`, and the checks below read that one, not the
  // object the editor was opened on.
  ASSERT_EQ(TObjRunEditor(&object, &made), 3);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(param(made, "W"), "650;L");
  EXPECT_EQ(ordel_test::picture_mismatch(
                ordel_test::file_bytes(ordel_test::build_path(FURNITURE_QT_TEST_DATA) + "tobj_editor.png"),
                ordel_test::file_bytes(picture)),
            "")
      << picture;
}

}  // namespace
