// The recordset grid on database files made here, through the real
// libDabrix.so; what it writes is read back with the sqlite3 tool. Texts are
// Windows-1251.
#include "tesmar/core/db_grid.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "dabrix/CADOXCatalog.h"
#include "platform/text/codepage.h"
#include "platform/types/comerror.h"
#include "tesmar/core/bind.h"
#include "tesmar/core/tests/fixtures.h"
#include "testing/headless_boxes.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"
#include "testing/oracle.h"

namespace {

namespace gk = gridkit;
using tesmar::ado;
using tesmar::CAdoGridCtrl;

// Each test starts with a new database of three related tables and opens the grid on it through
// open(). Cells are changed the way a user would, by focus and keys, and the result is read from
// the file by a separate tool, so a value that only reached the screen is not taken for saved.
class AdoGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(tesmar::BindAdoLibrary(), 1);
    CADOXCatalog* catalog = ado().NewADOX_Catalog();
    ASSERT_EQ(catalog->CreateDatabase(connection().c_str()), 1);
    // The catalog is needed only to create the file. It is given up before the database is opened
    // by its own object.
    catalog->Destroy(1);
    db_ = ado().NewADO_Database();
    ASSERT_EQ(db_->Open(connection().c_str(), "", ""), 1);
    // Kinds has two rows and Colours none, which gives one usable and one empty foreign key. The
    // goods are inserted as b, c, a and so get the IDs 1, 2, 3: record order and name order
    // differ, which the sorting tests need. The columns missing from the second and third INSERT
    // provide the empty cells.
    for (const char* sql :
         {"CREATE TABLE Kinds (Code LONG PRIMARY KEY, Name TEXT(20))",
          "CREATE TABLE Colours (Code LONG PRIMARY KEY)",
          "CREATE TABLE Goods (ID COUNTER PRIMARY KEY, Name TEXT(20) NOT NULL, Qty LONG DEFAULT 5, "
          "Price CURRENCY, Weight DOUBLE, Made DATETIME, Ok YESNO DEFAULT True, Note TEXT(30) DEFAULT 'none', "
          "Kind LONG REFERENCES Kinds (Code), Colour LONG REFERENCES Colours (Code), Pic LONGBINARY, Raw BINARY(4))",
          "INSERT INTO Kinds VALUES (1, 'door')", "INSERT INTO Kinds VALUES (2, 'box')",
          "INSERT INTO Goods (Name, Qty, Price, Weight, Made, Ok, Kind) "
          "VALUES ('b', 2, 1.5, 0.25, #2024-03-01 10:30:00#, True, 1)",
          "INSERT INTO Goods (Name, Qty, Kind) VALUES ('c', 3, 2)",
          "INSERT INTO Goods (Name, Qty, Ok) VALUES ('a', 1, False)"})
      ASSERT_EQ(db_->Execute(sql), 1) << sql;
  }
  // The grid goes first because it works on a recordset of db_. The check for null matters when
  // SetUp stopped early, since TearDown runs then too.
  void TearDown() override {
    grid_.reset();
    if (db_) {
      db_->Close();
      db_->Destroy(1);
    }
  }

  std::string connection() const { return "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file_; }

  // Opens as the SQL pane does with editing allowed.
  void open(const char* sql, bool editable = true) {
    grid_ = std::make_unique<CAdoGridCtrl>(0, 0, 0, 0);
    // Foreign keys and editing rights are set before Open, which builds the cells. The calls after
    // it concern selection, the question before deleting and sorting by header.
    grid_->LoadForeignKeys(db_, nullptr);
    grid_->SetEditable(editable);
    grid_->SetNoNewRecords(!editable);
    grid_->SetNoDeletions(!editable);
    ASSERT_EQ(grid_->Open(db_, sql), 1) << sql;
    grid_->SetFixedColumnSelection(true);
    grid_->SetAskDelete(true);
    grid_->SetHeaderSort(true);
  }

  // Reads past the grid and the library. In the results a bar separates columns, each row ends
  // with a line break, an empty value reads NULL and True reads -1.
  std::string sqlite(const std::string& sql) const { return tesmar_test::sqlite_read(file_, sql); }

  // Row 0 holds the field names and column 0 the row headers, so the search starts at 1. The
  // result counts that header column: the field's position in the recordset is one less.
  int col_of(const char* field) const {
    for (int c = 1; c < grid_->GetColumnCount(); ++c)
      if (grid_->GetItemText(0, c) == field) return c;
    return -1;
  }
  // Leaves out the header and the last row, which is the one for a new record. With 5 rows it
  // joins rows 1 to 3, and an empty cell shows as a bare ";".
  std::string column(const char* field) const {
    std::string out;
    const int c = col_of(field);
    for (int r = 1; r < grid_->GetRowCount() - 1; ++r) out += grid_->GetItemText(r, c) + ";";
    return out;
  }
  // Types text into a cell's editor and ends it with Enter.
  void edit(int row, int col, const std::string& text) {
    // Moving the focus matters beyond choosing the cell: leaving a half-filled new row this way
    // makes the grid insert it.
    grid_->MoveFocusTo({row, col});
    grid_->OnKeyDown(gk::VK_F2, 0);
    ASSERT_NE(grid_->GetEditor(), nullptr) << row << "," << col;
    while (!grid_->GetEditor()->Text().empty()) grid_->GetEditor()->Key(gk::VK_BACK);
    grid_->GetEditor()->Type(text);
    // With an empty text the editor is only cleared, and Enter then stores an empty cell.
    grid_->GetEditor()->Key(gk::VK_RETURN);
  }

  // Declared before file_, whose initial value is built from it.
  ordel_test::TempFolder folder_{"tesmar_grid"};
  const std::string file_ = folder_.str() + "goods.mdb";
  CADODataBase* db_ = nullptr;
  std::unique_ptr<CAdoGridCtrl> grid_;
  ordel_test::HeadlessBoxes boxes_;
};

TEST_F(AdoGrid, NoRecordsGiveTheHeaderAndTheNewRecordRow) {
  open("SELECT * FROM Goods WHERE ID < 0");
  // The header and the row for a new record. The 13 columns are the 12 fields of Goods and the row
  // header.
  EXPECT_EQ(grid_->GetRowCount(), 2);
  EXPECT_EQ(grid_->GetColumnCount(), 13);
  EXPECT_EQ(grid_->GetItemImage(1, 0), tesmar::kMarkNewRow);
  EXPECT_GT(grid_->GetRowHeight(1), 0);
  open("SELECT * FROM Goods WHERE ID < 0", false);
  // Without editing, the new-record row is hidden by giving it no height.
  EXPECT_EQ(grid_->GetRowHeight(1), 0);
  // Nothing to open: one cell.
  EXPECT_EQ(grid_->Open(db_, ""), 0);
  EXPECT_EQ(grid_->GetRowCount() * grid_->GetColumnCount(), 1);
}

TEST_F(AdoGrid, EachTypeGetsItsCellAndFlags) {
  // Twice is an expression and not a stored column, so it must come out read-only and computed.
  open("SELECT Goods.*, Qty * 2 AS Twice FROM Goods ORDER BY ID");
  ASSERT_EQ(grid_->GetRowCount(), 5);
  struct Case {
    const char* field;
    const char* cls;
    const char* first;  // row 1's text
    bool read_only;
  } cases[] = {{"ID", "CGridCellNumeric", "1", true},      {"Name", "CGridCell", "b", false},
               {"Qty", "CGridCellNumeric", "2", false},    {"Price", "CGridCellNumeric", "1.50", false},
               {"Weight", "CGridCellNumeric", "0.25", false}, {"Made", "CGridCellDateTime", "01.03.2024 10:30:00", false},
               {"Ok", "CGridCellAdoCheck", "", false},     {"Pic", "CGridCell", "(..bin..)", true},
               {"Raw", "CGridCell", "???", false},         {"Twice", "CGridCellNumeric", "4", true}};
  // ID is read-only as a counter, Twice as an expression and Pic as a long binary. Raw is binary
  // as well but stays editable. The class name is compared as text because the expected class
  // differs from case to case.
  for (const Case& c : cases) {
    const int col = col_of(c.field);
    ASSERT_GT(col, 0) << c.field;
    EXPECT_STREQ(grid_->GetCell(1, col)->GetRuntimeClass().name, c.cls) << c.field;
    EXPECT_EQ(grid_->GetItemText(1, col), c.first) << c.field;
    EXPECT_EQ(grid_->GetCell(1, col)->IsReadOnly(), c.read_only) << c.field;
  }
  EXPECT_TRUE(grid_->HasComputedColumns());
  tesmar::tagADO_COLFORMAT f;
  // Formats are counted from the first field without the row header, hence the - 1. An index past
  // the last field returns 0.
  ASSERT_EQ(grid_->GetColumnFormat(col_of("Twice") - 1, f), 1);
  EXPECT_TRUE(f.computed && f.read_only && f.base_table.empty());
  ASSERT_EQ(grid_->GetColumnFormat(0, f), 1);
  EXPECT_TRUE(f.auto_increment);
  EXPECT_EQ(grid_->GetColumnFormat(99, f), 0);
  // The second and third records have no price, and their cells stay empty instead of showing
  // 0.00.
  EXPECT_EQ(column("Price"), "1.50;;;");
  auto* ok = static_cast<gk::CGridCellAdoCheck*>(grid_->GetCell(1, col_of("Ok")));
  EXPECT_TRUE(ok->GetCheck());
  EXPECT_FALSE(static_cast<gk::CGridCellAdoCheck*>(grid_->GetCell(3, col_of("Ok")))->GetCheck());
  // After opening, the first record is the current one and row 4 waits for a new record.
  EXPECT_EQ(grid_->GetItemImage(1, 0), tesmar::kMarkCurrent);
  EXPECT_EQ(grid_->GetItemImage(4, 0), tesmar::kMarkNewRow);
}

TEST_F(AdoGrid, ForeignKeysGiveCombosOfTheReferencedKeys) {
  open("SELECT * FROM Goods ORDER BY ID");
  const int kind = col_of("Kind"), colour = col_of("Colour");
  auto* c = dynamic_cast<gk::CGridCellAdoCombo*>(grid_->GetCell(1, kind));
  ASSERT_NE(c, nullptr);
  // The choices are the Code values of Kinds. Row 1 holds Kind 1, the first of them, so its
  // selected index is 0.
  EXPECT_EQ(c->GetOptions(), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(c->GetCurSel(), 0);
  EXPECT_EQ(column("Kind"), "1;2;;");
  // The referenced table of Colour is empty: that column alone is read-only.
  EXPECT_TRUE(grid_->GetCell(1, colour)->IsReadOnly());
  EXPECT_TRUE(grid_->IsEditable());
  EXPECT_FALSE(grid_->GetCell(1, kind)->IsReadOnly());

  // Choosing a key writes it.
  grid_->MoveFocusTo({2, kind});
  grid_->OnKeyDown(gk::VK_F2, 0);
  ASSERT_NE(grid_->GetEditor(), nullptr);
  // Row 2 had Kind 2. Choosing entry 0 stores 1 at once, with no Enter after it.
  grid_->GetEditor()->Choose(0);
  EXPECT_EQ(sqlite("SELECT Kind FROM Goods WHERE ID = 2"), "1\n");
}

TEST_F(AdoGrid, DefaultsFillTheNewRecordRow) {
  open("SELECT * FROM Goods ORDER BY ID");
  const int row = grid_->GetRowCount() - 1;
  EXPECT_EQ(grid_->GetItemText(row, col_of("Qty")), "5");
  EXPECT_EQ(grid_->GetItemText(row, col_of("Note")), "none");
  // Price has no DEFAULT in the table and still shows 0.00 here, while Qty, Note and Ok show the
  // defaults declared in CREATE TABLE.
  EXPECT_EQ(grid_->GetItemText(row, col_of("Price")), "0.00");
  EXPECT_TRUE(static_cast<gk::CGridCellAdoCheck*>(grid_->GetCell(row, col_of("Ok")))->GetCheck());
}

TEST_F(AdoGrid, HeaderClicksSortAscendingThenDescendingAndTheCornerRestores) {
  open("SELECT * FROM Goods");
  gk::CCellID header{0, col_of("Name")};
  grid_->OnFixedRowClick(header);
  EXPECT_EQ(column("Name"), "a;b;c;");
  grid_->OnFixedRowClick(header);
  EXPECT_EQ(column("Name"), "c;b;a;");
  // Sorting twice must not add rows: still the header, three records and the new-record row.
  EXPECT_EQ(grid_->GetRowCount(), 5);
  gk::CCellID corner{0, 0};
  grid_->OnFixedRowClick(corner);
  // Back to the order the query gave, which is the order of insertion.
  EXPECT_EQ(column("Name"), "b;c;a;");
  grid_->OnFixedRowClick(header);  // and Ctrl+R too
  grid_->OnKeyDown('R', gk::MOD_CTRL);
  EXPECT_EQ(column("Name"), "b;c;a;");
}

// Rows find their records by bookmark: after sorting, row 1 is record "c".
TEST_F(AdoGrid, EditsReachTheFileByTheRowsRecord) {
  open("SELECT * FROM Goods");
  gk::CCellID header{0, col_of("Name")};
  grid_->OnFixedRowClick(header);
  grid_->OnFixedRowClick(header);  // c, b, a
  // Row 1 now shows the record with ID 2. An edit placed by row number would have changed b.
  edit(1, col_of("Qty"), "30");
  EXPECT_EQ(sqlite("SELECT Name, Qty FROM Goods ORDER BY ID"), "b|2\nc|30\na|1\n");
  EXPECT_EQ(grid_->GetItemImage(1, 0), tesmar::kMarkChanged);
  edit(2, col_of("Note"), "");  // already empty: nothing written
  // Fills Note first, so that clearing it on the next line is a real change. The cleared text is
  // stored as NULL and not as an empty string.
  edit(1, col_of("Note"), "x");
  edit(1, col_of("Note"), "");
  EXPECT_EQ(sqlite("SELECT Note FROM Goods WHERE ID = 2"), "NULL\n");
  edit(3, col_of("Qty"), "");
  EXPECT_EQ(sqlite("SELECT Qty FROM Goods WHERE ID = 3"), "NULL\n");

  // A check box writes when clicked in its box.
  grid_->SetEditPos(-1, -1);
  const int ok = col_of("Ok");
  // Row 3 is "a", the record with Ok = False. Press and release fall on the same point, 2 pixels
  // inside the box, and the file must then hold -1.
  plat::UiRect r{};
  ASSERT_TRUE(grid_->GetCellRect(3, ok, r));
  const plat::UiRect box = gk::CGridCellCheck::BoxRect(r);
  grid_->OnLButtonDown({box.left + 2, box.top + 2});
  grid_->OnLButtonUp({box.left + 2, box.top + 2});
  EXPECT_EQ(sqlite("SELECT Ok FROM Goods WHERE ID = 3"), "-1\n");

  // A date that reads as none is refused and the text comes back.
  const int made = col_of("Made");
  const std::string before = grid_->GetItemText(2, made);
  edit(2, made, "32.13.2024");
  EXPECT_EQ(grid_->GetItemText(2, made), before);
  EXPECT_EQ(boxes_.last_text(), std::string("Неверная дата: 32.13.2024"));
  edit(2, made, "5.6.2020 7:08");
  // Dates are stored as days since 30.12.1899 with the time as a fraction. 5 June 2020 is day
  // 43987, and 7:08 is 428 of 1440 minutes, or 0.29722. Day and month are read in that order.
  // Rounding to five places avoids comparing the last digits of a double.
  EXPECT_EQ(sqlite("SELECT round(Made, 5) FROM Goods WHERE ID = 1"), "43987.29722\n");  // 5.6.2020 7:08

  // A record deleted behind the grid's back: its row is refused, marker 4.
  ASSERT_EQ(db_->Execute("DELETE FROM Goods WHERE ID = 1"), 1);
  // The DELETE went around the grid's recordset, which learns of it here. Row 2 is "b", the record
  // with ID 1.
  grid_->GetRecordset()->Resync();
  edit(2, col_of("Qty"), "7");
  // The typed 7 is taken back and the old quantity shown again.
  EXPECT_EQ(grid_->GetItemText(2, col_of("Qty")), "2");
  EXPECT_EQ(grid_->GetItemImage(2, 0), tesmar::kMarkLost);
}

TEST_F(AdoGrid, TheNewRecordRowInsertsWhenLeftAndKeepsTypedValuesOnFailure) {
  open("SELECT * FROM Goods ORDER BY ID");
  const int name = col_of("Name"), qty = col_of("Qty");
  // Name is NOT NULL: leaving the row without it fails and keeps the typed values.
  edit(4, qty, "9");
  EXPECT_EQ(grid_->GetRowCount(), 6);
  EXPECT_EQ(grid_->GetItemImage(4, 0), tesmar::kMarkAdding);
  EXPECT_EQ(grid_->GetItemImage(5, 0), tesmar::kMarkNewRow);
  const std::size_t boxes = boxes_.count();
  // Leaving the row triggers the insert, which fails for want of a Name. The extra row goes away,
  // row 4 is the new-record row again with its 9 kept, and the focus returns to it. The count
  // taken before shows that a box appeared during this move.
  grid_->MoveFocusTo({1, 1});
  EXPECT_GT(boxes_.count(), boxes);  // the library says why
  EXPECT_EQ(grid_->GetRowCount(), 5);
  EXPECT_EQ(grid_->GetItemText(4, qty), "9");
  EXPECT_EQ(grid_->GetItemImage(4, 0), tesmar::kMarkNewRow);
  EXPECT_EQ(grid_->GetFocusCell().row, 4);
  EXPECT_EQ(sqlite("SELECT COUNT(*) FROM Goods"), "3\n");

  edit(4, name, "d");
  grid_->MoveFocusTo({1, 1});
  // The 9 typed before the failure is stored with the name, and Note and Ok come from the
  // defaults. The ID is 4, so the failed attempt used up no number.
  EXPECT_EQ(sqlite("SELECT Name, Qty, Note, Ok FROM Goods WHERE ID = 4"), "d|9|none|-1\n");
  EXPECT_FALSE(grid_->IsAdding());
  // The new row is a record now: an edit reaches it.
  edit(4, qty, "10");
  EXPECT_EQ(sqlite("SELECT Qty FROM Goods WHERE ID = 4"), "10\n");
}

TEST_F(AdoGrid, DeletionAsksAndRenumbers) {
  open("SELECT * FROM Goods ORDER BY ID");
  // The answer must be queued before the Delete key, which asks at once. The first round answers
  // No and has to leave all three records.
  boxes_.ui().push_answers({plat::IDNO});
  grid_->SetSelectedRange(2, 1, 2, grid_->GetColumnCount() - 1);
  grid_->OnKeyDown(gk::VK_DELETE, 0);
  EXPECT_EQ(sqlite("SELECT COUNT(*) FROM Goods"), "3\n");
  EXPECT_EQ(boxes_.last_text(), std::string("Вы уверены?"));

  // Rows 2 and 3 with the new-record row, which is ignored.
  boxes_.ui().push_answers({plat::IDYES});
  // The range is given as first row, first column, last row, last column. Spanning all the data
  // columns selects whole rows.
  grid_->SetSelectedRange(2, 1, 4, grid_->GetColumnCount() - 1);
  grid_->OnKeyDown(gk::VK_DELETE, 0);
  EXPECT_EQ(sqlite("SELECT Name FROM Goods ORDER BY ID"), "b\n");
  // The header, the record "b" and the new-record row.
  EXPECT_EQ(grid_->GetRowCount(), 3);
  EXPECT_EQ(grid_->GetItemText(1, 0), "1");
  EXPECT_EQ(column("Name"), "b;");
}

// Kind 3 has no goods and goes; kind 1 is referenced and stays; the rows left
// are numbered again all the same.
TEST_F(AdoGrid, ADeletionARelationRefusesIsReportedAndTheRestRenumbered) {
  ASSERT_EQ(db_->Execute("INSERT INTO Kinds VALUES (0, 'none')"), 1);
  open("SELECT * FROM Kinds ORDER BY Code");
  boxes_.ui().push_answers({plat::IDYES});
  // Code 0 sorts first, so rows 1 and 2 are the kinds 0 and 1. No goods refer to 0 and it is
  // deleted. The goods record "b" refers to 1, so that deletion is refused.
  grid_->SetSelectedRange(1, 1, 2, grid_->GetColumnCount() - 1);
  grid_->OnKeyDown(gk::VK_DELETE, 0);
  EXPECT_EQ(boxes_.last_text(), std::string("Ошибка удаления (Возможно есть связанные записи)!"));
  EXPECT_EQ(sqlite("SELECT Code FROM Kinds ORDER BY Code"), "1\n2\n");
  EXPECT_EQ(column("Code"), "1;2;");
  // The row headers "1" and "2" joined. They number the rows and are not the codes.
  EXPECT_EQ(grid_->GetItemText(1, 0) + grid_->GetItemText(2, 0), "12");
}

// The same edits on a folder of dBase tables, read back with dbfread.
TEST(AdoGridDbase, EditsInsertsAndDeletionsReachTheTableFile) {
  ASSERT_EQ(tesmar::BindAdoLibrary(), 1);
  ordel_test::HeadlessBoxes boxes;
  ordel_test::TempFolder folder("tesmar_grid_dbf");
  CADODataBase* db = ado().NewADO_Database();
  // For dBase the data source is the folder, and each table is a file in it, here goods.dbf.
  const std::string conn =
      "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + folder.str() + ";Extended Properties=dBase IV";
  ASSERT_EQ(db->Open(conn.c_str(), "", ""), 1);
  for (const char* sql : {"CREATE TABLE goods (NAME char(10), QTY int, DONE bit)",
                          "INSERT INTO goods VALUES ('a', 1, 0)", "INSERT INTO goods VALUES ('b', 2, 1)",
                          "INSERT INTO goods VALUES ('c', 3, 0)"})
    ASSERT_EQ(db->Execute(sql), 1) << sql;
  {
    // The block ends the grid before the database is closed below.
    CAdoGridCtrl grid(0, 0, 0, 0);
    grid.LoadForeignKeys(db, nullptr);
    ASSERT_EQ(grid.Open(db, "SELECT * FROM goods"), 1);
    grid.SetAskDelete(true);
    ASSERT_EQ(grid.GetRowCount(), 5);
    const auto edit = [&](int row, int col, const std::string& text) {
      grid.MoveFocusTo({row, col});
      grid.OnKeyDown(gk::VK_F2, 0);
      ASSERT_NE(grid.GetEditor(), nullptr);
      while (!grid.GetEditor()->Text().empty()) grid.GetEditor()->Key(gk::VK_BACK);
      grid.GetEditor()->Type(text);
      grid.GetEditor()->Key(gk::VK_RETURN);
    };
    // Columns 1 to 3 are NAME, QTY and DONE. Record a gets the quantity 10, b loses its name, and
    // row 4 becomes a new record d with 4.
    edit(1, 2, "10");
    edit(2, 1, "");
    edit(4, 1, "d");
    edit(4, 2, "4");
    // Leaving row 4 inserts d.
    grid.MoveFocusTo({1, 1});
    boxes.ui().push_answers({plat::IDYES});
    // Row 3 is record c. With d added there were 6 rows, and after the deletion 5 are left.
    grid.SetSelectedRange(3, 1, 3, 3);
    grid.OnKeyDown(gk::VK_DELETE, 0);
    EXPECT_EQ(grid.GetRowCount(), 5);
  }
  db->Close();
  db->Destroy(1);
  // Exit code 77 means that dbfread could not be imported, which the check below tells apart from
  // a failed read.
  const std::string script =
      "import sys\ntry:\n    from dbfread import DBF\nexcept ImportError:\n    sys.exit(77)\n"
      "for r in DBF(sys.argv[1], encoding='cp866'):\n"
      "    print('%s|%s|%s' % (r['NAME'], r['QTY'], r['DONE']))\n";
  const auto run = ordel_test::run_program("/usr/bin/python3", {"-c", script, folder.str() + "goods.dbf"}, {});
  ORDEL_REQUIRE_ORACLE(run.status != 77) << "python3-dbfread is not installed";
  ASSERT_EQ(run.status, 0) << run.output;
  // c is gone, and d's DONE, never typed, reads as False.
  EXPECT_EQ(run.output, "a|10|False\n|2|True\nd|4|False\n");  // a cleared text is blanks
}

}  // namespace
