// The selection colour filter dialog played by the answer script, with the
// colour chooser it opens.
#include "ui/dialogs/selcolor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/lang_text.h"
#include "core/msg/tmpl_lookup.h"
#include "input/select/sel_req.h"
#include "platform/files/paths.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"
#include "ui/dialogs/colorx.h"

namespace {

// The dialog reads and writes the global sel_req, so the fixture keeps a copy and each test may
// fill the filter freely. Language texts, template finder and answer scripts are process-wide too
// and are set up and undone here.
class SelColorDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied before the ASSERT below: when the load fails, googletest skips the test body but
    // still runs TearDown, which writes saved_ back.
    saved_ = sel_req;
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    tmpl_language_finder_install();
    plat::headless_ui().clear_scripts();
  }
  void TearDown() override {
    plat::headless_ui().clear_scripts();
    // The finder is taken out before the language file is freed, the reverse of the order in
    // SetUp.
    plat::tmpl_set_finder(nullptr);
    txt_lang_free();
    sel_req = saved_;
  }
  // There is no bound check, so the indices must fit colour_list, and each is cut to 8 bits.
  // Entries past the new count keep their old values; only colour_count tells how many are valid.
  static void filter(std::vector<int> indices, int keep) {
    sel_req.colour_count = static_cast<std::int16_t>(indices.size());
    for (std::size_t i = 0; i < indices.size(); ++i) sel_req.colour_list[i] = static_cast<std::uint8_t>(indices[i]);
    sel_req.lock_colours = static_cast<std::uint8_t>(keep);
  }
  static std::vector<int> filter() {
    return std::vector<int>(sel_req.colour_list, sel_req.colour_list + sel_req.colour_count);
  }
  // An empty result means the script was accepted. The ASSERT leaves only play(), not the test
  // that called it.
  static void play(const std::string& steps) { ASSERT_TRUE(plat::headless_ui().load_answer_script(steps).empty()); }
  // The chooser's click on the cell of an index.
  static std::string choose(int index) {
    // The click point is the middle of the rectangle that the layout functions give for the
    // current display height, so no pixel positions are fixed here.
    const int c = colorx_cell_size(0, plat::ui().display_caps().height);
    const plat::UiRect r = colorx_cell_rect(index, c);
    return "dialog\nclickat " + std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2) +
           "\n";
  }
  SEL_REQ saved_;
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(SelColorDialog, OkWithNoRowsEmptiesTheFilterAndItsKeepFlag) {
  filter({}, 1);
  // The keep flag starts at 1 and the script ticks 431 as well, yet 0 is expected after OK,
  // because an empty filter stores no keep flag.
  play("dialog\ncheck 431 1\npress 1\n");
  EXPECT_EQ(RunSelectByColorFilterDialog(), 1);
  EXPECT_TRUE(filter().empty());
  EXPECT_EQ(sel_req.lock_colours, 0);
}

TEST_F(SelColorDialog, AddingAndSwatchClicksStoreEachIndexOnce) {
  filter({5, 7}, 0);
  // A swatch click makes row 2 hold 5 too; adding 17 appends a row; adding 5 again is refused.
  play("dialog\ngridclick 531 2 2\npress 201\npress 201\ncheck 431 1\npress 1\n" + choose(5) + choose(17) + choose(5));
  // The first dialog section drives the filter itself. The three choose() sections answer the
  // choosers in the order they open: the swatch click, then the two presses of 201.
  CSetSelColorFiltersDlg dialog;
  EXPECT_EQ(dialog.DoModal(), plat::IDOK);
  // The rows hold 5, 5 and 17, and OK stores the repeated 5 once. The grid still counts four rows,
  // the header included.
  EXPECT_EQ(filter(), (std::vector<int>{5, 17}));
  EXPECT_EQ(sel_req.lock_colours, 1);
  EXPECT_EQ(boxes_.last_text(), "Цвет 5 уже есть в фильтре");
  EXPECT_EQ(dialog.Grid().GetRowCount(), 4);
  EXPECT_EQ(dialog.Grid().GetItemText(0, 1), "Цвет");
}

TEST_F(SelColorDialog, AnIndexOutOfRangeOrTwiceRevertsAfterTheErrorBox) {
  filter({5, 9}, 0);
  // Both edits go to row 1, which holds 5: 240 is one past the largest index, and 9 is already in
  // row 2.
  const struct {
    const char* typed;
    const char* said;
  } cases[] = {{"240", "Цвет должен быть от 0 до 239"}, {"9", "Цвет 9 уже есть в фильтре"}};
  for (const auto& c : cases) {
    boxes_.ui().reset_record();
    play(std::string("dialog\ngridtype 531 1 1 enter ") + c.typed + "\npress 1\n");
    CSetSelColorFiltersDlg dialog;
    EXPECT_EQ(dialog.DoModal(), plat::IDOK) << c.typed;
    EXPECT_EQ(filter(), (std::vector<int>{5, 9})) << c.typed;
    EXPECT_EQ(boxes_.last_text(), c.said);
    EXPECT_EQ(dialog.Grid().GetItemText(1, 1), "5");
  }
  // A valid change moves the swatch with it.
  play("dialog\ngridtype 531 1 1 enter 12\npress 1\n");
  CSetSelColorFiltersDlg dialog;
  EXPECT_EQ(dialog.DoModal(), plat::IDOK);
  EXPECT_EQ(filter(), (std::vector<int>{12, 9}));
  EXPECT_EQ(dialog.Grid().GetItemText(1, 2), "12");
}

TEST_F(SelColorDialog, DeletingTheLastRowLeavesNoFocusAndCancelKeepsTheFilter) {
  filter({5, 9}, 1);
  // Rows 1 and 2 are selected and deleted, then the dialog is cancelled. Only the header row
  // remains, so the focus row is -1, while sel_req still holds both colours.
  play("dialog\ngridrows 531 1 2\npress 202\npress 2\n");
  CSetSelColorFiltersDlg dialog;
  EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
  EXPECT_EQ(dialog.Grid().GetRowCount(), 1);
  EXPECT_EQ(dialog.Grid().GetFocusCell().row, -1);
  EXPECT_EQ(filter(), (std::vector<int>{5, 9}));
  EXPECT_EQ(sel_req.lock_colours, 1);
}

}  // namespace
