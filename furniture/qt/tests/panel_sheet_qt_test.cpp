// The panel and profile property sheets on Qt widgets, offscreen: the panel
// main page for a rectangle and for a bent panel, the profile page and the
// profile cutting page, grabbed and compared with the expected pictures, and
// cancelled.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "frame/seams.h"
#include "furniture/dialogs/panel_sheet.h"
#include "furniture/dialogs/panel_sheets_install.h"
#include "furniture/dialogs/profile_sheet.h"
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
    kept_profile_ = dlg_entry_seams.COrdelProfileDlg;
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
    dlg_entry_seams.COrdelProfileDlg = kept_profile_;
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

  // The profile sheet on its remembered page, grabbed into `name` and cancelled; the picture's mismatch.
  std::string GrabProfile(ProfileDesc* desc, int page, const char* name) {
    const std::string picture = folder_.str() + name;
    SCOPED_TRACE(picture);
    opt_set_int("OrdelProfileDlg.Page", page);
    EXPECT_TRUE(boxes_.ui().load_answer_script("dialog\ngrab " + picture + "\nesc\n").empty());
    EXPECT_EQ(RunProfilePropertySheet(desc, nullptr), 0);
    return ordel_test::picture_mismatch(
        ordel_test::file_bytes(ordel_test::build_path(FURNITURE_QT_TEST_DATA) + name), ordel_test::file_bytes(picture));
  }

  ordel_test::HeadlessBoxes boxes_;
  DlgClassSlot kept_ = nullptr, kept_profile_ = nullptr;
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

TEST_F(PanelSheetQtTest, TheProfilePageAndTheCuttingPage) {
  ProfileDesc desc{};
  ObjBlob62Init(&desc);
  desc.path_kind = 2;
  const double form[5] = {300, 250, 1.5707963267948966, 150, 1};
  std::copy(form, form + 5, desc.path);
  desc.section_angle = 0.7853981633974483;
  desc.section_offset[0] = 12.5;
  desc.start.mitre = 1;
  desc.start.angle = 0.5235987755982988;
  desc.finish.mitre = 2;
  EXPECT_EQ(GrabProfile(&desc, 0, "profile_form.png"), "");
  EXPECT_EQ(GrabProfile(&desc, 1, "profile_cutting.png"), "");
}

}  // namespace
