// The panel property sheet on Qt widgets, offscreen: its main page for a
// rectangle and for a bent panel, grabbed and compared with the expected
// pictures, and cancelled.
#include <gtest/gtest.h>

#include <string>

#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "frame/seams.h"
#include "furniture/dialogs/panel_sheet.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/tests/main_db_copy.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/dlg_template.h"
#include "testing/build_paths.h"
#include "testing/headless_boxes.h"
#include "testing/picture_compare.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

class PanelSheetQtTest : public furn_test::MainDbCopy {
 protected:
  void SetUp() override {
    MainDbCopy::SetUp();
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    opt_clear();
    kept_ = dlg_entry_seams.COrdelPanelDlg;
    panel_sheets_install();
    PanelDescInit(&desc_);
    desc_.set_size(600, 400);
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
  }
  void TearDown() override {
    plat::qtui::ui_stop_qt();
    PanelDescFree(&desc_);
    dlg_entry_seams.COrdelPanelDlg = kept_;
    opt_clear();
    plat::tmpl_set_finder(nullptr);
    MainDbCopy::TearDown();
  }

  // Runs the sheet on its main page alone, grabs it into `name` and cancels; the picture's mismatch.
  std::string Grab(const char* name) {
    const std::string picture = folder_.str() + name;
    SCOPED_TRACE(picture);
    EXPECT_TRUE(boxes_.ui().load_answer_script("dialog\ngrab " + picture + "\nesc\n").empty());
    EXPECT_EQ(RunPanelPropertySheet(&desc_, nullptr, PANEL_PAGE_MAIN, nullptr), 0);
    return ordel_test::picture_mismatch(
        ordel_test::file_bytes(ordel_test::build_path(FURNITURE_QT_TEST_DATA) + name), ordel_test::file_bytes(picture));
  }

  ordel_test::HeadlessBoxes boxes_;
  DlgClassSlot kept_ = nullptr;
  PanelDesc desc_;
};

TEST_F(PanelSheetQtTest, TheMainPageOfARectangleAndOfABentPanel) {
  for (int i = 0; i < 4; ++i) panel_outline_put(&desc_, 224 + 8 * i, 1 + i);
  desc_.direction = 37.5;
  EXPECT_EQ(Grab("panel_main_rect.png"), "");
  desc_.shape = PANEL_BENT_RUNS;
  desc_.bent = {5, 1, 400, 300, 90, 200, 1};
  EXPECT_EQ(Grab("panel_main_bent.png"), "");
}

}  // namespace
