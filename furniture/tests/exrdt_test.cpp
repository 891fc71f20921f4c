// The catalogue configuration sets dialog on the headless template host, on a
// copy of the build's main database; its grid played by the answer script's
// grid steps, the table read back through the SQLite C API.
#include "furniture/dialogs/exrdt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "furniture/dialogs/module_dialogs.h"
#include "furniture/frame/neighbours.h"
#include "furniture/tests/main_db_copy.h"
#include "furniture/tests/sqlite_file.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"

namespace {

using Rows = std::vector<std::string>;

// Drives the configuration sets dialog with scripted presses and grid steps, then compares the
// exRDT table with the rows it should have left. A case seeds the table with INSERT values, runs a
// script up to the button that ends the dialog, and reads the rows back from the database file, so
// the checks cover what was written and not just what the grid shows. Message boxes are answered
// from a list and counted. Options, the template finder and the table's lines are reset around
// each case.
class ExRdtTest : public furn_test::MainDbCopy {
 protected:
  void SetUp() override {
    MainDbCopy::SetUp();
    // A fatal assertion in the base returns only from the base's own function, so without this
    // check the delete below would run on a copy that was not set up.
    if (HasFatalFailure()) return;
    tmpl_language_finder_install();
    opt_clear();
    // The build's database holds the demo catalogue's lines as set 0: each case makes its own.
    sqlite_file::exec(path_, "DELETE FROM exRDT WHERE Who <> -1;");
  }
  void TearDown() override {
    opt_clear();
    plat::tmpl_set_finder(nullptr);
    MainDbCopy::TearDown();
  }
  static void script(const std::string& text) {
    // The loader returns an error text, empty on success. A failure here leaves only this
    // function, so run would still go on to open the dialog.
    ASSERT_TRUE(plat::headless_ui().load_answer_script(plat::cp1251_to_utf8(text)).empty()) << text;
  }
  // The lines of the sets given (the pointer row is set -1) as "Id|Who|TextStr".
  Rows table() const {
    // Ordering by Who puts the pointer row, set -1, ahead of the sets from 0 up, and rowid keeps
    // the lines of one set in the order they were written.
    return sqlite_file::rows(path_, "SELECT Id, Who, TextStr FROM exRDT ORDER BY Who, rowid", "");
  }
  // No column list is given, so each tuple has to fill the four columns in table order: Id, Who,
  // TextStr, Comment.
  void lines(const std::string& values) const { sqlite_file::exec(path_, "INSERT INTO exRDT VALUES " + values + ";"); }
  int run(CExRDTDlg& dialog, const std::string& steps) {
    script("dialog\n" + steps);
    return dialog.DoModal();
  }
};

// Low ids map to the id less one, with 9 and 17 left out: 8 gives 7 and 10 gives 9. The two long
// ranges share one item each, 16 for 100 to 199 and 17 for 1001 to 1999, so 100 has an item but
// 1000 has none.
TEST(RdtLineIdsTest, RangesAndGaps) {
  const struct {
    int id, item;
  } cases[] = {{0, -1},    {1, 0},     {8, 7},     {9, -1},    {10, 9},     {16, 15},  {17, -1},
               {99, -1},   {100, 16},  {199, 16},  {200, -1},  {1000, -1},  {1001, 17}, {1999, 17},
               {2000, -1}, {-1, -1}};
  for (const auto& c : cases) EXPECT_EQ(FindRdtLineId(c.id), c.item) << c.id;
}

// Button 204 inserts a line and 1 is OK. The pointer row keeps the current set number in its text,
// so 1|-1|0 says that set 0 is current.
TEST_F(ExRdtTest, InsertingIntoAnEmptyGridMakesLineOneAndOkWritesItWithThePointer) {
  ordel_test::HeadlessBoxes boxes;
  CExRDTDlg dialog;
  ASSERT_EQ(run(dialog, "press 204\npress 1\n"), plat::IDOK);
  EXPECT_EQ(table(), (Rows{"1|-1|0", "1|0|*"}));
  EXPECT_EQ(boxes.count(), 0u);
  const Rows comments = sqlite_file::rows(path_, "SELECT Comment FROM exRDT ORDER BY Who", "");
  ASSERT_EQ(comments.size(), 2u);
  EXPECT_EQ(comments[0], plat::cp1251_to_utf8(txt_res_field(29359, 0)));
  // Field 0 belongs to id 1: the comments are looked up by the item index that FindRdtLineId
  // gives.
  EXPECT_EQ(comments[1], plat::cp1251_to_utf8(txt_res_field(29358, 0)));
}

TEST_F(ExRdtTest, InsertAfterSixteenGivesSeventeenWithTheUnknownComment) {
  lines("(16, 0, 'a', 'c')");
  ordel_test::HeadlessBoxes boxes({plat::IDNO});
  CExRDTDlg dialog;
  // Row 1 is focused first, so the new line follows it with id 16 + 1 and takes over its text. The
  // answer No to the question about id 17 still lets OK write the line.
  ASSERT_EQ(run(dialog, "gridclick 531 1 2\npress 204\npress 1\n"), plat::IDOK);
  EXPECT_EQ(table(), (Rows{"1|-1|0", "16|0|a", "17|0|a"}));
  const Rows comments = sqlite_file::rows(path_, "SELECT Comment FROM exRDT WHERE Id = 17", "");
  EXPECT_EQ(comments, (Rows{plat::cp1251_to_utf8(plat::c_format(txt_res_field(29359, 9), 17).c_str())}));
  // Row 2's unknown id is asked once, though OK both checks and writes.
  EXPECT_EQ(boxes.count(), 1u);
}

// Each dialog opens on what the one before it saved. With no row focused the last line, c, goes;
// then row 1 is clicked and line a goes.
TEST_F(ExRdtTest, DeleteTakesTheFocusedRowElseTheLastAndRenumbers) {
  lines("(1, 0, 'a', ''), (2, 0, 'b', ''), (3, 0, 'c', '')");
  ordel_test::HeadlessBoxes boxes;
  {
    CExRDTDlg dialog;
    ASSERT_EQ(run(dialog, "press 205\npress 1\n"), plat::IDOK);
    // The heading row counts too: two lines left make three rows.
    EXPECT_EQ(dialog.Grid().GetRowCount(), 3);
  }
  EXPECT_EQ(table(), (Rows{"1|-1|0", "1|0|a", "2|0|b"}));
  {
    CExRDTDlg dialog;
    ASSERT_EQ(run(dialog, "gridclick 531 1 2\npress 205\npress 1\n"), plat::IDOK);
    // Column 0 is the row number and is renewed after the delete, while column 1 keeps the line's
    // own id 2.
    EXPECT_EQ(dialog.Grid().GetItemText(1, 0), "1");
    EXPECT_EQ(dialog.Grid().GetItemText(1, 1), "2");
  }
  EXPECT_EQ(table(), (Rows{"1|-1|0", "2|0|b"}));
  {
    // The last line deleted: a further delete has nothing to take.
    CExRDTDlg dialog;
    ASSERT_EQ(run(dialog, "press 205\npress 205\npress 1\n"), plat::IDOK);
    EXPECT_EQ(dialog.Grid().GetRowCount(), 1);
  }
  EXPECT_EQ(table(), (Rows{"1|-1|0"}));
}

TEST_F(ExRdtTest, TypingTheCurrentSetSwitchesTheGridButThePointerWaitsForOk) {
  lines("(1, 0, 'zero', ''), (1, 3, 'three', ''), (2, 3, 'four', '')");
  ordel_test::HeadlessBoxes boxes({plat::IDNO});
  {
    CExRDTDlg dialog;
    // Control 101 takes the current set. Button 204 then adds a third line to set 3, which Cancel
    // drops.
    ASSERT_EQ(run(dialog, "set 101 3\npress 204\npress 2\n"), plat::IDCANCEL);
    EXPECT_EQ(dialog.EditedSet(), 3);
    EXPECT_EQ(dialog.Grid().GetItemText(1, 2), "three");
    EXPECT_EQ(dialog.Grid().GetRowCount(), 4);  // the inserted line, cancelled
  }
  EXPECT_EQ(table(), (Rows{"1|-1|0", "1|0|zero", "1|3|three", "2|3|four"}));
  {
    CExRDTDlg dialog;
    ASSERT_EQ(run(dialog, "set 101 3\npress 1\n"), plat::IDOK);
  }
  // Saving set 3 moves the pointer and leaves the line of set 0 in place.
  EXPECT_EQ(table(), (Rows{"1|-1|3", "1|0|zero", "1|3|three", "2|3|four"}));
}

TEST_F(ExRdtTest, RepeatedIdsAreAskedOnceAndYesSavesBoth) {
  lines("(1, 0, 'a', ''), (2, 0, 'b', '')");
  ordel_test::HeadlessBoxes boxes({plat::IDYES});
  CExRDTDlg dialog;
  // The insert after row 2 copies text b into row 3, and typing 2 into its id column makes the
  // repeat.
  ASSERT_EQ(run(dialog, "gridclick 531 2 2\npress 204\ngridtype 531 3 1 enter 2\npress 1\n"), plat::IDOK);
  EXPECT_EQ(boxes.count(), 1u);
  EXPECT_EQ(table(), (Rows{"1|-1|0", "1|0|a", "2|0|b", "2|0|b"}));
}

TEST_F(ExRdtTest, AnUnknownIdInRowOneIsSavedWithoutAQuestion) {
  lines("(50, 0, 'x', '')");
  ordel_test::HeadlessBoxes boxes;
  CExRDTDlg dialog;
  ASSERT_EQ(run(dialog, "press 1\n"), plat::IDOK);
  EXPECT_EQ(boxes.count(), 0u);
  EXPECT_EQ(table(), (Rows{"1|-1|0", "50|0|x"}));
}

TEST_F(ExRdtTest, AFailedWriteKeepsTheDialogOpenAndTheTableAsAtTheLastCommit) {
  lines("(1, 0, 'a', '')");
  ordel_test::HeadlessBoxes boxes;
  CExRDTDlg dialog;
  // The table refuses a value of more than 255 characters: 202 fails, so
  // does OK; Cancel then ends the dialog.
  const std::string steps = "press 204\ngridtype 531 2 2 enter " + std::string(300, 'x') + "\npress 202\npress 1\npress 2\n";
  ASSERT_EQ(run(dialog, steps), plat::IDCANCEL);
  // One box for 202 and one for OK. The count is asserted first because the next line reads the
  // first box.
  ASSERT_EQ(boxes.count(), 2u);
  // A match at position 0 means the message starts with the resource text; what follows it is left
  // open.
  EXPECT_EQ(boxes.shown()[0].text.rfind(txt_res_field(29359, 1), 0), 0u) << boxes.shown()[0].text;
  EXPECT_EQ(table(), (Rows{"1|-1|0", "1|0|a"}));
}

TEST_F(ExRdtTest, TheContextKeyChoosesByTheLineId) {
  lines("(2, 0, 'old.ptl', 'x'), (7, 0, 'v', 'y'), (50, 0, 'w', 'z')");
  ordel_test::HeadlessBoxes boxes({plat::IDYES});
  CExRDTDlg dialog;
  // Row 1: a file for id 2; row 2: a comment put back; row 3: no chooser for
  // id 50, then the id column refused; OK (the unknown id 50 asked once).
  const std::string steps =
      "file /srv/new.ptl\ngridclick 531 1 2\ngridkey 531 apps\ngridclick 531 2 3\ngridkey 531 apps\n"
      "gridclick 531 3 2\ngridkey 531 apps\ngridclick 531 3 1\ngridkey 531 apps\npress 1\n";
  ASSERT_EQ(run(dialog, steps), plat::IDOK);
  EXPECT_EQ(table(), (Rows{"1|-1|0", "2|0|/srv/new.ptl", "7|0|v", "50|0|w"}));
  const Rows comments = sqlite_file::rows(path_, "SELECT Comment FROM exRDT WHERE Id = 7", "");
  // Id 7 has item 6, so field 6 replaces the old comment y.
  EXPECT_EQ(comments, (Rows{plat::cp1251_to_utf8(txt_res_field(29358, 6))}));
  ASSERT_EQ(boxes.count(), 3u);
  EXPECT_EQ(boxes.shown()[0].text, txt_res_field(29359, 10));
  EXPECT_EQ(boxes.shown()[1].text, txt_res_field(29359, 11));
}

TEST_F(ExRdtTest, TheModuleItemRunsTheDialog) {
  module_dialogs_install();
  ordel_test::HeadlessBoxes boxes;
  script("dialog\npress 204\npress 1\n");
  ASSERT_NE(furn_neighbours.module_dialog, nullptr);
  // The call returns 1 when the dialog ends with OK and 0 on Cancel, so the table ends up with the
  // first run's line alone.
  EXPECT_EQ(furn_neighbours.module_dialog(28489), 1);
  script("dialog\npress 2\n");
  EXPECT_EQ(furn_neighbours.module_dialog(28489), 0);
  module_dialogs_uninstall();
  EXPECT_EQ(table(), (Rows{"1|-1|0", "1|0|*"}));
}

}  // namespace
