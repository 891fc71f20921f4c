// The view export dialog on Qt widgets: its grid drawn on its frame, a click
// on a check box taking the row out, and OK writing the rest.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/app/app_record.h"
#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "exchange/draft2d/draft_output.h"
#include "exchange/print/tvi_dialogs.h"
#include "frame/tests/frame_test_env.h"
#include "geom/model/o_slots.h"
#include "platform/qt/qt_ui.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "render/views/view_image.h"
#include "testing/temp_folder.h"
#include "ui/dialogs/dlg_entries.h"

namespace {

using Step = plat::HeadlessUi::DialogStep;

// Starts Qt, the application records and the export code for each test. It holds copies of two
// process-wide seam tables, so that what the installs put there does not leak into a later test.
class TviExportQt : public frame_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    tmpl_language_finder_install();
    char name[] = "t";
    char* argv[] = {name, nullptr};
    ASSERT_TRUE(plat::qtui::ui_start_qt(1, argv));
    app_records_alloc();
    std::snprintf(app_record->user_folder, sizeof app_record->user_folder, "%s", folder_.str().c_str());
    // Both copies have to be taken before the two installs that follow. Taken later, they would
    // hold the installed entries, and TearDown would put those back.
    seams_ = dlg_entry_seams;
    image_seams_ = view_image_seams;
    tvi_dialogs_install();
    draft_output_install();
  }
  void TearDown() override {
    dlg_entry_seams = seams_;
    view_image_seams = image_seams_;
    slot_set_export_metafile(nullptr);
    app_records_free();
    opt_clear();
    plat::qtui::ui_stop_qt();
    plat::tmpl_set_finder(nullptr);
    plat::headless_ui().clear_scripts();
    StoreTest::TearDown();
  }
  ordel_test::TempFolder folder_{"tvi_qt"};
  DLG_ENTRY_SEAMS seams_{};
  VIEW_IMAGE_SEAMS image_seams_{};
};

TEST_F(TviExportQt, TheGridShowsItsRowsAndOkWritesTheCheckedOnes) {
  CViewImageList list;
  view_image_list_init(&list);
  for (const char* title : {"A", "B"}) {
    auto* image = new CViewImage;
    view_image_create(image);
    vp2_set_world_window(&image->view.proj.window, 0, 0, 100, 100);
    view_image_set_title(image, title);
    list.images.push_back(image);
  }
  const std::string picture = folder_.str() + "export.png";
  Step type, click, grab, ok;
  // The script plays in order: entry 0 of control 232, a click in the grid at {2, 1}, the picture,
  // then OK. The grab stands before OK because the press ends the dialog and leaves nothing to
  // draw.
  type.kind = Step::Select, type.id = 232, type.value = 0;
  click.kind = Step::Grid, click.id = 531, click.value = plat::TMPL_GRID_CLICK, click.more = {2, 1};
  grab.kind = Step::Grab, grab.text = picture;
  ok.kind = Step::Press, ok.id = plat::IDOK;
  plat::headless_ui().push_dialog_steps({type, click, grab, ok});
  EXPECT_EQ(export_view_images(nullptr, "TVI", &list, 0), 1);
  // The image titles become the file names in the user folder that SetUp stored. No step checks A,
  // so it must start out checked, and the one click is what keeps B.frg from being written.
  EXPECT_TRUE(std::filesystem::exists(folder_.str() + "A.frg"));
  EXPECT_FALSE(std::filesystem::exists(folder_.str() + "B.frg"));
  EXPECT_TRUE(std::filesystem::exists(picture));
  view_image_list_free(&list);
}

}  // namespace
