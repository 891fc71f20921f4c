// The catalogue upgrade script editor on the headless template host, its
// grids played by the answer script's grid steps, on a SQLite catalogue and
// upgrade database made here; every write read back through the SQLite C API.
#include "furniture/grids/upgrade_dlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/binding/dbbind.h"
#include "core/msg/tmpl_lookup.h"
#include "core/settings/opt.h"
#include "core/tests/test_env.h"
#include "core/text/textutil.h"
#include "dabrix/CADODataBase.h"
#include "furniture/tests/sqlite_file.h"
#include "platform/files/paths.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui_headless.h"
#include "testing/headless_boxes.h"
#include "testing/temp_folder.h"

namespace {

using Rows = std::vector<std::string>;

void upg_test_sql(const std::string& path, const std::string& text) { sqlite_file::exec(path, text); }

// Each row comes back as one string with its columns joined by '|', so expected values read like
// "3|2|drop table A|1"; a null column is spelled NULL.
Rows upg_test_rows(const std::string& path, const std::string& text) { return sqlite_file::rows(path, text, "NULL"); }

// Each test makes its own catalogue file in a fresh temporary folder, while the upgrade database
// appears only when a test calls make_upgrade. The catalogue connection is opened on first demand,
// so a test can lay down files before any dialog sees them. Scripts, options and the template
// finder are process-wide, hence the clearing on both sides of a test.
class UpgradeEditorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(test_env::load_language()); }
  void SetUp() override {
    text_init_tables();
    // Remembers whether this test loaded the database library itself. TearDown unloads it only in
    // that case, so a library bound earlier by other code stays bound.
    bound_here_ = !dbb_library_loaded();
    if (bound_here_) {
      ASSERT_EQ(dbb_load_ado_library(), 1);
    }
    tmpl_language_finder_install();
    opt_clear();
    catalogue_ = folder_.str() + "Cat.mdb";
    upgrade_ = folder_.str() + "CatUpgrade.mdb";
    upg_test_sql(catalogue_,
                 "create table Versions (ID integer primary key, Description varchar(255), UpgradeDate datetime);"
                 "insert into Versions values (1, 'first', null);");
  }
  // The connection is closed and destroyed before the library is unloaded, because its calls go
  // through that library. Members are destroyed only after TearDown, so the temporary folder goes
  // once the database is closed.
  void TearDown() override {
    plat::headless_ui().clear_scripts();
    opt_clear();
    plat::tmpl_set_finder(nullptr);
    if (db_) {
      db_->Close();
      db_->Destroy(1);
    }
    if (bound_here_) dbb_unload_ado_library();
  }
  // Versions 1 and 2 with their statements; check: a limit on mSQL's length.
  void make_upgrade(const char* check = "") {
    // The check text is spliced directly behind "mSQL text" and becomes a constraint of that
    // column, so it has to start with a space. Version 1 has orders 1 and 4 with a gap between
    // them: a next order of 5 can only come from the highest order plus one, since counting the
    // two statements would give 3. Version 2 has a single statement of order 1.
    upg_test_sql(upgrade_, std::string("create table Versions (ID integer primary key, Description varchar(255));"
                                       "create table SQL_Upgrades (ID integer primary key, VersionID int, "
                                       "CreateDate datetime, mSQL text") +
                               check +
                               ", ErrorIgnore int, USort int);"
                               "insert into Versions values (1, 'one');"
                               "insert into Versions values (2, 'two');"
                               "insert into SQL_Upgrades values (1, 1, null, 'create table A (X int)', 0, 1);"
                               "insert into SQL_Upgrades values (2, 1, null, 'insert into A values (1)', 0, 4);"
                               "insert into SQL_Upgrades values (3, 2, null, 'drop table A', 1, 1);");
  }
  // Opens the connection on the first call and hands out the same object afterwards. It doesn't
  // reopen a connection that a test has closed, because only a null db_ leads to Open; the
  // closed-catalogue case depends on that.
  CADODataBase* catalogue() {
    if (!db_) {
      db_ = dbb.NewADO_Database();
      db_->SetShowErrors(0);
      EXPECT_EQ(db_->Open(dbb_jet_connection(catalogue_).c_str(), "", ""), 1);
    }
    return db_;
  }
  // The loader returns an error text, so an empty result means the script was accepted. It must
  // run before DoModal, which plays the loaded steps.
  static void script(const std::string& text) {
    ASSERT_TRUE(plat::headless_ui().load_answer_script(text).empty()) << text;
  }
  // Ordered by ID, so the statement with ID n stands at index n - 1 as long as none has been
  // deleted.
  Rows statements() const {
    return upg_test_rows(upgrade_, "select ID, VersionID, mSQL, USort from SQL_Upgrades order by ID");
  }

  ordel_test::TempFolder folder_{"furn_upgrade_dlg"};
  ordel_test::HeadlessBoxes boxes_;
  std::string catalogue_, upgrade_;
  CADODataBase* db_ = nullptr;
  bool bound_here_ = false;
};

TEST_F(UpgradeEditorTest, UpgradeFileBesideTheCatalogueInAnyLetterCase) {
  const std::string folder = folder_.str() + "Base Dir/";
  ASSERT_TRUE(plat::make_folders(folder));
  std::string connection, file;
  // This text has a Path but no Data Source, so there is no catalogue file to derive a name from:
  // the call fails and the file name is empty.
  EXPECT_FALSE(UpgradeConnectionFor("Provider=X;Path=" + folder + "Cat.mdb", connection, file));
  EXPECT_EQ(file, "");

  // Not there yet: the name made from the catalogue's, the folder's case kept.
  const std::string text = "Provider=X;Data Source=" + folder + "Cat.MDB;Mode=Share";
  EXPECT_TRUE(UpgradeConnectionFor(text, connection, file));
  // Only the file name inside the connection text is replaced. The upper-case .MDB is recognised,
  // the new name ends in .mdb, and the Mode part behind it survives.
  EXPECT_EQ(file, folder + "CatUpgrade.mdb");
  EXPECT_EQ(connection, "Provider=X;Data Source=" + folder + "CatUpgrade.mdb;Mode=Share");

  // An older file in lower case is found and named in the connection text.
  upg_test_sql(folder + "catupgrade.mdb", "create table T (X int);");
  EXPECT_TRUE(UpgradeConnectionFor(text, connection, file));
  EXPECT_EQ(file, folder + "catupgrade.mdb");
  EXPECT_EQ(connection, "Provider=X;Data Source=" + folder + "catupgrade.mdb;Mode=Share");

  // The exact name wins when both are there.
  upg_test_sql(folder + "CatUpgrade.mdb", "create table T (X int);");
  // Needs a file system that tells letter case apart, where catupgrade.mdb and CatUpgrade.mdb are
  // two files. The search in any case must then give way to the exact match.
  EXPECT_TRUE(UpgradeConnectionFor(text, connection, file));
  EXPECT_EQ(file, folder + "CatUpgrade.mdb");
}

TEST_F(UpgradeEditorTest, WithoutCatalogueOrUpgradeDatabaseTheDialogClosesCancelled) {
  {
    // No upgrade database beside the catalogue: nothing to show, no box.
    CTObjUpgradeDlg dialog(catalogue());
    // No answer script is loaded here: the dialog has to end by itself before it would need any
    // input.
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
    EXPECT_EQ(boxes_.count(), 0u);
  }
  {
    // A closed catalogue connection.
    make_upgrade();
    // The upgrade database exists this time, so the closed connection is the only thing that can
    // make the dialog give up. The next catalogue() call returns this same closed object.
    catalogue()->Close();
    CTObjUpgradeDlg dialog(catalogue());
    EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
  }
}

TEST_F(UpgradeEditorTest, OpensOnTheLastVersionWithItsStatementsAndTheCatalogueVersions) {
  make_upgrade();
  CTObjUpgradeDlg dialog(catalogue());
  script("dialog\nesc\n");
  EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
  // Version 2 is the last one, and 1 is the order of its only statement; version 1 would have
  // given 4.
  EXPECT_EQ(dialog.CurrentVersion(), 2);
  EXPECT_EQ(dialog.HighestOrder(), 1);
  EXPECT_EQ(dialog.EditMode(), 0);
  auto& versions = dialog.VersionsGrid();
  ASSERT_EQ(versions.GetRowCount(), 4);  // captions, two versions, the new record's row
  // Outside edit mode the new record's row exists but has no height, so the user can't see it or
  // type into it.
  EXPECT_EQ(versions.GetRowHeight(3), 0);
  EXPECT_EQ(versions.GetItemText(0, 1), "Код");
  EXPECT_EQ(versions.GetItemText(0, 2), "Описание");
  EXPECT_EQ(versions.GetFocusCell().row, 2);
  // Grid columns count from 1 in the table's column order, so column 4 is mSQL.
  EXPECT_EQ(dialog.StatementsGrid().GetItemText(1, 4), "drop table A");
  EXPECT_EQ(dialog.StatementsGrid().GetColumnWidth(4), 300);
  EXPECT_EQ(dialog.CatalogueVersionsGrid().GetItemText(1, 2), "first");
}

TEST_F(UpgradeEditorTest, ANewStatementTakesTheSelectedVersionAndTheNextOrderWhateverWasTyped) {
  make_upgrade();
  CTObjUpgradeDlg dialog(catalogue());
  // Version 1 (highest order 4); the new record's row is row 3.
  script(
      "dialog\ncheck 431 1\ngridclick 531 1 1\n"
      "gridtype 532 3 6 enter 99\ngridtype 532 3 4 enter select 1\ngridclick 532 1 1\npress 1\n");
  // The script turns editing on with 431, picks version 1 in grid 531, then types order 99 and a
  // statement into the new row of grid 532. Clicking row 1 moves the focus off the new row before
  // OK. The stored record has version 1 and order 4 + 1 = 5, not 99.
  EXPECT_EQ(dialog.DoModal(), plat::IDOK);
  EXPECT_EQ(statements(), (Rows{"1|1|create table A (X int)|1", "2|1|insert into A values (1)|4",
                                "3|2|drop table A|1", "4|1|select 1|5"}));
  EXPECT_EQ(dialog.HighestOrder(), 5);
  // The default of -1 tells a stored 0 from an option never written; SetUp has cleared the
  // options.
  EXPECT_EQ(opt_get_int("TObjUpgradeDlg.CurrGuide", -1), 0);
}

TEST_F(UpgradeEditorTest, OutsideEditModeNothingIsWritten) {
  make_upgrade();
  CTObjUpgradeDlg dialog(catalogue());
  // The same kinds of input as in the editing tests, but without "check 431 1": a cell, the text
  // field 101 and the save button 201 are all tried on the statement of version 2.
  script("dialog\ngridtype 532 1 4 enter changed\nset 101 changed too\npress 201\npress 1\n");
  EXPECT_EQ(dialog.DoModal(), plat::IDOK);
  EXPECT_EQ(statements()[2], "3|2|drop table A|1");
}

TEST_F(UpgradeEditorTest, VersionZeroLeavesTheStatementsEmptyAndTheTextDisabled) {
  make_upgrade();
  // The statement with VersionID 0 is there on purpose. Without it an empty grid would prove
  // nothing, as there would be no rows to leave out.
  upg_test_sql(upgrade_, "insert into Versions values (0, 'none');"
                         "insert into SQL_Upgrades values (9, 0, null, 'select 0', 0, 1);");
  CTObjUpgradeDlg dialog(catalogue());
  // Row 1 is version 0. Were 101 enabled, typing into it would lock OK and
  // the dialog would end cancelled.
  script("dialog\ncheck 431 1\ngridclick 531 1 1\nset 101 select 2\npress 1\n");
  EXPECT_EQ(dialog.DoModal(), plat::IDOK);
  EXPECT_EQ(dialog.CurrentVersion(), 0);
  // At most the caption row is left, so statement 9 isn't shown.
  EXPECT_LE(dialog.StatementsGrid().GetRowCount(), 1);
}

TEST_F(UpgradeEditorTest, TheStatementTextIsSavedIntoTheFocusRow) {
  make_upgrade();
  CTObjUpgradeDlg dialog(catalogue());
  // Clicking row 2 of grid 532 makes statement 2 the focus row; the text set in 101 goes into that
  // row when 201 is pressed. Only mSQL changes, and the order stays 4.
  script("dialog\ncheck 431 1\ngridclick 531 1 1\ngridclick 532 2 1\nset 101 insert into A values (2)\npress 201\n"
         "press 1\n");
  EXPECT_EQ(dialog.DoModal(), plat::IDOK);
  EXPECT_EQ(statements()[1], "2|1|insert into A values (2)|4");
}

TEST_F(UpgradeEditorTest, AStatementThatCannotBeStoredKeepsTheSaveButtonAndLocksOk) {
  // The limit lets the prepared statements in, the longest having 24 characters, but refuses the
  // script's new text, which has 33.
  make_upgrade(" check (length(mSQL) < 30)");
  CTObjUpgradeDlg dialog(catalogue());
  // Both presses of 201 reach it (it stays enabled), OK does not: Esc ends.
  script("dialog\ncheck 431 1\nset 101 insert into A values (1234567890)\npress 201\npress 201\npress 1\n");
  EXPECT_EQ(dialog.DoModal(), plat::IDCANCEL);
  // Each press: the database library's own error box, then the editor's.
  ASSERT_EQ(boxes_.count(), 4u);
  EXPECT_EQ(boxes_.last_text(), "Не удалось сохранить текст запроса");
  // With no version clicked, the dialog stays on version 2, so the refused text was meant for
  // statement 3, which keeps its old text.
  EXPECT_EQ(statements()[2], "3|2|drop table A|1");
}

TEST_F(UpgradeEditorTest, DeletingAStatementAsksFirst) {
  make_upgrade();
  // Both rounds work on the same database, so No has to come first: it leaves all three statements
  // for the Yes round, which then removes one. The answer is queued before the dialog runs, ready
  // for the question box.
  for (const int answer : {plat::IDNO, plat::IDYES}) {
    SCOPED_TRACE(answer);
    plat::headless_ui().push_answers({answer});
    CTObjUpgradeDlg dialog(catalogue());
    // gridrows selects rows 2 to 2, the range that the question names, and the Delete key then
    // acts on that selection.
    script("dialog\ncheck 431 1\ngridclick 531 1 1\ngridrows 532 2 2\ngridkey 532 Delete\npress 1\n");
    EXPECT_EQ(dialog.DoModal(), plat::IDOK);
    EXPECT_EQ(boxes_.last_text(), "Удалить записи с 2 по 2?");
    EXPECT_EQ(statements().size(), answer == plat::IDNO ? 3u : 2u);
  }
}

}  // namespace
