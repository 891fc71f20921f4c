// The view image list's export and selection dialogs: the file names each
// output type and folder gives (and where the walk stops), the check actions,
// the run that writes the checked rows only and tells each file, the stored
// type, and the property list's captions and choices.
#include "exchange/print/tvi_dialogs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app/app_record.h"
#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "exchange/draft2d/draft_output.h"
#include "furniture/tests/fieldpad_class.h"
#include "geom/model/o_slots.h"
#include "platform/text/codepage.h"
#include "platform/ui/dlg_template.h"
#include "render/tests/displist/dl_fixture.h"
#include "render/views/view_image.h"
#include "testing/temp_folder.h"
#include "ui/dialogs/dlg_entries.h"

namespace tvi_dialog_cases {

using Step = plat::HeadlessUi::DialogStep;

// For a grid click, `value` is the click code and `more` holds the row and the column, as in {2,
// 1} for the second row's check box.
Step tvi_step(Step::Kind kind, int id, int value = 0, std::vector<int> more = {}) {
  Step s;
  s.kind = kind, s.id = id, s.value = value, s.more = std::move(more);
  return s;
}

class TviDialogs : public dl_test::DisplistTest {
 protected:
  // Both seam tables are copied before the installs run, so TearDown can put back whatever they
  // replace. The user folder is written after app_records_alloc because app_record has to exist by
  // then.
  void SetUp() override {
    DisplistTest::SetUp();
    tmpl_language_finder_install();
    app_records_alloc();
    std::snprintf(app_record->user_folder, sizeof app_record->user_folder, "%s", dir_.str().c_str());
    seams_ = dlg_entry_seams;
    image_seams_ = view_image_seams;
    tvi_dialogs_install();
    draft_output_install();
    view_image_list_init(&list_);
  }
  // The list is freed first, while the rest of the fixture still stands. opt_clear drops
  // TVIExport.CurType, otherwise a type stored by one test would be the starting type of the next.
  void TearDown() override {
    view_image_list_free(&list_);
    dlg_entry_seams = seams_;
    view_image_seams = image_seams_;
    slot_set_export_metafile(nullptr);
    app_records_free();
    plat::tmpl_set_finder(nullptr);
    opt_clear();
    DisplistTest::TearDown();
  }
  // Images of one line each, named, selected as asked, without file names.
  void add_images(std::initializer_list<std::pair<const char*, int>> images) {
    // The list gets bare pointers and nothing here deletes them: view_image_list_free in TearDown
    // is left to do it. Each image holds a line from (10, 10) to (50, 10), well inside its 100 by
    // 100 world window.
    for (auto [name, selected] : images) {
      auto* image = new CViewImage;
      view_image_create(image);
      header(image->view.display_list, object(3), 3);
      segment(image->view.display_list, 10, 10, 50, 10);
      end(image->view.display_list);
      vp2_set_world_window(&image->view.proj.window, 0, 0, 100, 100);
      view_image_set_title(image, name);
      // This mark is what the export dialog starts a row's check box from.
      image->value_a = selected;
      list_.images.push_back(image);
    }
  }
  // Plain joining, so the folder text has to end in a separator.
  std::string at(const std::string& name) const { return dir_.str() + name; }
  // The program's names are in code page 1251 while the file system is asked in UTF-8; without the
  // conversion a Cyrillic name would not be found.
  static bool exists(const std::string& cp1251) { return std::filesystem::exists(plat::cp1251_to_utf8(cp1251)); }

  ordel_test::TempFolder dir_{"tvi"};
  CViewImageList list_;
  DLG_ENTRY_SEAMS seams_{};
  VIEW_IMAGE_SEAMS image_seams_{};
};

TEST_F(TviDialogs, TheStoredTypeIsBroughtIntoTheTenTypes) {
  // A value out of range goes to the nearest end, not to a default: 12 reads as 9 and -3 as 0,
  // while 0 and 7 stay.
  for (auto [stored, read] : {std::pair{-3, 0}, {12, 9}, {7, 7}, {0, 0}}) {
    opt_set_int("TVIExport.CurType", stored);
    EXPECT_EQ(tvi_export_type_read(), read) << stored;
  }
}

TEST_F(TviDialogs, FileNamesTakeTheTypeAndTheFolderUntilARowHasNoFolderOrName) {
  // The third row has no folder, so both walks stop there with a count of 2. The fourth row stays
  // as it was although it is a complete path.
  const std::vector<std::string> files = {"/a/b.wmf", "/c/d", "e.wmf", "/f/g.bmp"};
  std::vector<std::string> typed = files;
  EXPECT_EQ(tvi_files_with_type(&typed, 1), 2);
  EXPECT_EQ(typed, (std::vector<std::string>{"/a/b.dxf", "/c/d.dxf", "e.wmf", "/f/g.bmp"}));
  std::vector<std::string> moved = files;
  // Only the folder changes: "/a/b.wmf" keeps its extension and "/c/d" does not gain one.
  EXPECT_EQ(tvi_files_in_folder(&moved, "/out/"), 2);
  EXPECT_EQ(moved, (std::vector<std::string>{"/out/b.wmf", "/out/d", "e.wmf", "/f/g.bmp"}));
  // A path that ends in its separator has no name to put a type on, so the call refuses and leaves
  // the text alone.
  std::string folder_only = "/a/";
  EXPECT_FALSE(tvi_file_with_type(&folder_only, 0));
  EXPECT_EQ(folder_only, "/a/");
  // An image without a file is offered one in the user folder.
  add_images({{"Front", 1}, {"", 1}});
  // The second argument is the row number from 1. It shows only when the title is empty, as in the
  // name made for row 2 below.
  EXPECT_EQ(tvi_default_file(list_.images[0], 1, 6), at("Front.jpg"));
  EXPECT_EQ(tvi_default_file(list_.images[1], 2, 9), at("Вид 2.j7"));
}

TEST_F(TviDialogs, CheckActionsAroundTheFocusRow) {
  struct Case {
    int action;
    std::vector<bool> after;
  };
  // Row 1, counted from 0, has the focus and the checks start as 1 0 1 0. Action 3 checks
  // everything up to the focus row and clears the rest, 4 does the same from the focus row on, 5
  // keeps the focus row alone and 6 everything but it. Actions 0 and 7 change nothing.
  for (const Case& c : {Case{1, {1, 1, 1, 1}}, Case{2, {0, 0, 0, 0}}, Case{3, {1, 1, 0, 0}}, Case{4, {0, 1, 1, 1}},
                        Case{5, {0, 1, 0, 0}}, Case{6, {1, 0, 1, 1}}, Case{0, {1, 0, 1, 0}}, Case{7, {1, 0, 1, 0}}}) {
    std::vector<bool> checks = {true, false, true, false};
    tvi_check_action(&checks, c.action, 1);
    EXPECT_EQ(checks, c.after) << "action " << c.action;
  }
}

TEST_F(TviDialogs, TheRunWritesCheckedRowsOnlyTellsEachFileAndGoesOnAfterAFailure) {
  add_images({{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}});
  // The folder "missing" is not created, which makes the third row fail; the second row is the
  // unchecked one.
  const std::vector<std::string> files = {at("a.frg"), at("b.frg"), at("missing/c.frg"), at("d.frg")};
  std::vector<int> steps;
  // The count is of files written, so A and D give 2. The step function has no captures and
  // reaches `steps` through the context pointer.
  const int written = tvi_export_rows(
      list_, {true, false, true, true}, files, 0,
      [](int position, void* context) { static_cast<std::vector<int>*>(context)->push_back(position); }, &steps);
  EXPECT_EQ(written, 2);
  EXPECT_EQ(steps, (std::vector<int>{0, 1, 2, 3}));  // unchecked rows still step
  EXPECT_TRUE(exists(files[0]));
  EXPECT_FALSE(exists(files[1]));
  EXPECT_TRUE(exists(files[3]));
  // Each file told in order; the failed one (the output's own message comes first) by 15878 with its name.
  ASSERT_GE(lines().size(), 3u) << ::testing::PrintToString(lines());
  EXPECT_NE(lines().front().find(files[0]), std::string::npos);
  EXPECT_NE(lines().back().find(files[3]), std::string::npos);
  // The failure stands just before D's line, which shows that the run went on after it.
  const std::string& failed = lines()[lines().size() - 2];
  EXPECT_NE(failed.find(txt_load(15878)), std::string::npos);
  EXPECT_NE(failed.find(files[2]), std::string::npos);
  // The image's own file format has no writer here: told as a failure, nothing claimed.
  lines().clear();
  // One check and one file are passed for a list of four images, and the step function may be
  // null.
  EXPECT_EQ(tvi_export_rows(list_, {true}, {at("own.j7")}, 9, nullptr, nullptr), 0);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_NE(lines()[0].find(txt_load(15878)), std::string::npos);
}

TEST_F(TviDialogs, TheDialogWritesTheCheckedImagesInTheChosenTypeAndKeepsIt) {
  auto& ui = ordel_test::HeadlessBoxes::ui();
  add_images({{"A", 1}, {"B", 1}, {"C", 0}});
  list_.images[1]->text = at("given.wmf");
  // Fragments (type 0), row 2's box cleared by a click, row 3's set by one.
  ui.push_dialog_steps({tvi_step(Step::Select, 232, 0), tvi_step(Step::Grid, 531, plat::TMPL_GRID_CLICK, {2, 1}),
                        tvi_step(Step::Grid, 531, plat::TMPL_GRID_CLICK, {3, 1}), tvi_step(Step::Press, plat::IDOK)});
  // The answer 1 says the dialog was carried out and is no count: this run writes two files.
  EXPECT_EQ(export_view_images(nullptr, "TVI", &list_, 0), 1);
  EXPECT_TRUE(exists(at("A.frg")));
  // Row 2 would have become given.frg, its own .wmf giving way to the chosen type, had its box
  // stayed checked.
  EXPECT_FALSE(exists(at("given.frg")));
  EXPECT_TRUE(exists(at("C.frg")));
  EXPECT_EQ(opt_get_int("TVIExport.CurType", -1), 0);
  // The busy mark and the context must be back at rest once the dialog has closed.
  EXPECT_EQ(tvi_export_busy, 0);
  EXPECT_EQ(tvi_context, nullptr);
  // The grid's edits stay the dialog's.
  EXPECT_EQ(list_.images[1]->text, at("given.wmf"));
  EXPECT_EQ(list_.images[2]->value_a, 0);

  // One folder for all from the chooser; Cancel writes nothing and answers 0.
  const std::string other = at("other/");
  std::filesystem::create_directories(plat::cp1251_to_utf8(other));
  // The folder answer is queued before the dialog runs, because the choice in 231 asks for it
  // while the steps play.
  ui.push_folder_answer(other);
  ui.push_dialog_steps({tvi_step(Step::Select, 231, 7), tvi_step(Step::Press, plat::IDOK)});
  EXPECT_EQ(export_view_images(nullptr, "TVI", &list_, 0), 1);
  EXPECT_TRUE(exists(other + "A.frg"));
  // No type is chosen in this run: .frg comes from the type the first run stored. B is checked
  // again because the earlier click never reached the image.
  EXPECT_TRUE(exists(other + "given.frg"));
  ui.push_dialog_steps({tvi_step(Step::Press, plat::IDCANCEL)});
  EXPECT_EQ(export_view_images(nullptr, "TVI", &list_, 0), 0);
}

TEST_F(TviDialogs, AnEmptyListLeavesOkWithoutEffect) {
  auto& ui = ordel_test::HeadlessBoxes::ui();
  // OK does not close the dialog when there are no rows, so a Cancel step has to follow to end it.
  ui.push_dialog_steps({tvi_step(Step::Press, plat::IDOK), tvi_step(Step::Press, plat::IDCANCEL)});
  EXPECT_EQ(export_view_images(nullptr, "TVI", &list_, 0), 0);
  EXPECT_EQ(opt_get_int("TVIExport.CurType", -1), -1);  // nothing stored
}

TEST_F(TviDialogs, CaptionsTellWhatFitsOnlyBelowTheFitScale) {
  // The percentage is the square of the scale ratio: 5 / 10 is 0.5, and 0.5 * 0.5 gives 25.00%.
  PRINT_IMAGE_ENTRY e;
  e.name = "Front";
  e.fit_scale = 10;
  e.chosen_scale = 5;
  EXPECT_EQ(tvi_select_caption(e, 0, 0, 0), std::string("1) Front (помещается 25.00%)"));
  // Index 2 is shown as number 3. The 1 makes the common scale count in place of the entry's own
  // 5, which would have brought the percentage back.
  EXPECT_EQ(tvi_select_caption(e, 2, 1, 9.9995), "3) Front");  // the common scale's ratio is 0.99995
  e.chosen_scale = 10;
  EXPECT_EQ(tvi_select_caption(e, 0, 0, 0), "1) Front");
}

TEST_F(TviDialogs, TheSelectionDialogStoresTheChoiceOnOkOnly) {
  furn_test::FieldpadClass fieldpad;
  fieldpad.Offer();
  TVI_CONTEXT c;
  c.entries.resize(3);
  c.entries[0] = {10, 10, 10, 1, "A"};
  c.entries[1] = {10, 5, 5, 0, "B"};
  c.entries[2] = {10, 10, 10, 1, "C"};
  // Rows are addressed by category and full caption, so the steps below must spell the captions
  // exactly as the dialog builds them, percentage included.
  const std::string category = txt_res_field(TXT_TVI_IMAGES, 2);
  auto set_row = [&](const std::string& caption, const char* value) {
    Step s;
    s.kind = Step::SetRow, s.id = 999, s.path = {category, caption}, s.text = value;
    return s;
  };
  auto& ui = ordel_test::HeadlessBoxes::ui();
  ui.push_dialog_steps({set_row("1) A", "0"), set_row(std::string("2) B (помещается 25.00%)"), "1"), tvi_step(Step::Press, 1)});
  RunTviSelectDialog(&c);
  // The sum reads the three marks as bits, A as 1, B as 2 and C as 4: from 5 at the start, A off
  // and B on gives 6.
  EXPECT_EQ(c.entries[0].selected + 2 * c.entries[1].selected + 4 * c.entries[2].selected, 6);
  // Button 2 cancels, so C's cleared row is dropped.
  ui.push_dialog_steps({set_row("3) C", "0"), tvi_step(Step::Press, 2)});
  RunTviSelectDialog(&c);
  EXPECT_EQ(c.entries[2].selected, 1);
  // The layout's selection operation 8 runs it on the entries it is given.
  ui.push_dialog_steps({set_row("1) A", "1"), tvi_step(Step::Press, 1)});
  print_view_images_select(8, 0, &c.entries, 0, 0);
  // A joins B and C again, 6 + 1 = 7.
  EXPECT_EQ(c.entries[0].selected + 2 * c.entries[1].selected + 4 * c.entries[2].selected, 7);
}

}  // namespace tvi_dialog_cases
