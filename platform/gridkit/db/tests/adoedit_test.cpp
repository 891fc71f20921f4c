// The catalogue grid's editing: cells written back by their field types, the
// record typed into the last row, row-write mode, deletions and refusals.
#include <sqlite3.h>

#include "platform/gridkit/db/tests/catalogue_grid_env.h"
#include "platform/text/codepage.h"

namespace {

using namespace catalogue_grid_test;

int count_update(CADORecordset*, CAdoGridCtrl*, std::vector<gk::tagADO_COLFORMAT>*, int, int, int ok) {
  return calls.cell_updates += ok;
}
int refuse_when_asked(CADORecordset*, CAdoGridCtrl*, std::vector<gk::tagADO_COLFORMAT>*, int, int, int) {
  return calls.refuse_edit ? 0 : 1;
}

TEST_F(CatalogueGrid, AnEditWritesItsFieldAtOnceByTheFieldsType) {
  exec("CREATE TABLE Notes (ID COUNTER PRIMARY KEY, Txt TEXT(30), Num LONG, Price CURRENCY, Made DATETIME, "
       "Ratio DOUBLE)");
  exec("INSERT INTO Notes (Txt, Num, Price, Ratio) VALUES ('x', 5, 2.5, 1.5)");
  grid().m_pfnAfterCellUpdate = &count_update;
  ASSERT_EQ(open("SELECT ID, Txt, Num, Price, Made, Ratio FROM Notes"), 1);
  const struct {
    int col;
    const char* text;
    const char* field;
    const char* stored;  // null: the field is null
  } cases[] = {
      {2, "hello", "Txt", "hello"}, {3, "12.9", "Num", "12"},  {6, "0.25", "Ratio", "0.25"},
      {4, "7.5", "Price", "7.5"},   {2, "", "Txt", nullptr},   {3, "", "Num", nullptr},
      {4, "", "Price", nullptr},    {6, "", "Ratio", nullptr},
  };
  int writes = 0;
  for (const auto& c : cases) {
    end_edit(1, c.col, c.text);
    EXPECT_EQ(calls.cell_updates, ++writes) << c.field << " " << c.text;
    const std::string sql = std::string("SELECT ") + c.field + " FROM Notes";
    const plat::Variant v = value(sql.c_str());
    if (c.stored) EXPECT_EQ(gk::ValueText(v), c.stored) << c.field;
    else EXPECT_TRUE(v.is_null()) << c.field << " " << gk::ValueText(v);
  }
  // A date; a text that is no date is refused and the date stays; an
  // emptied date is null.
  exec("UPDATE Notes SET Txt = 'other'");  // changed behind the grid: only the edited field is written
  end_edit(1, 5, "3.4.2021");
  EXPECT_EQ(value("SELECT Made FROM Notes").real(), 44289.0);
  EXPECT_EQ(read("SELECT Txt FROM Notes"), "other");
  const std::string shown = grid().GetItemText(1, 5);
  end_edit(1, 5, "xyz");
  EXPECT_EQ(value("SELECT Made FROM Notes").real(), 44289.0);
  EXPECT_EQ(grid().GetItemText(1, 5), shown);
  end_edit(1, 5, "");
  EXPECT_TRUE(value("SELECT Made FROM Notes").is_null());
  writes += 2;
  // The same number written differently changes nothing.
  end_edit(1, 3, "8");
  end_edit(1, 3, "8.0");
  end_edit(1, 3, " 8");
  EXPECT_EQ(calls.cell_updates, writes + 1);
  // Text that is no number leaves a number cell as it was.
  end_edit(1, 3, "eight");
  EXPECT_EQ(grid().GetItemText(1, 3), "8");
  EXPECT_EQ(grid().m_nChanges, 1);
  EXPECT_EQ(grid().GetItemImage(1, 0), gk::kMarkChanged);
}

TEST_F(CatalogueGrid, TypingIntoTheLastRowAddsARecordWhenTheFocusLeavesIt) {
  ASSERT_EQ(open("SELECT ID, Name, Qty, Ok FROM Parts ORDER BY ID"), 1);
  grid().SetFocusCell(4, 2);
  grid().OnChar('z');
  ASSERT_NE(grid().GetEditor(), nullptr);
  EXPECT_EQ(grid().GetRowCount(), 6);  // a fresh last row at once
  EXPECT_EQ(grid().m_bInsertPending, 1);
  EXPECT_EQ(grid().m_nPendingRow, 4);
  grid().GetEditor()->Key(gk::VK_RETURN);
  EXPECT_EQ(grid().GetItemText(4, 2), "z");
  EXPECT_EQ(grid().GetItemText(4, 0), "4");
  EXPECT_EQ(grid().GetItemImage(4, 0), gk::kMarkAdding);
  EXPECT_EQ(grid().GetItemImage(5, 0), gk::kMarkNewRow);
  EXPECT_EQ(grid().GetItemText(5, 3), "4");  // the fresh row has the defaults
  EXPECT_EQ(read("SELECT COUNT(*) FROM Parts"), "3");
  grid().MoveFocusTo({1, 2});
  EXPECT_EQ(read("SELECT COUNT(*) FROM Parts"), "4");
  EXPECT_EQ(read("SELECT Qty FROM Parts WHERE Name = 'z'"), "4");
  EXPECT_NE(read("SELECT Ok FROM Parts WHERE Name = 'z'"), "0");
  EXPECT_EQ(grid().m_nChanges, 2);
  EXPECT_EQ(grid().m_bInsertPending, 0);
  EXPECT_EQ(grid().m_nCurRow, 1);

  // A refused insertion: one last row again, the typed value still shown.
  grid().m_pfnBeforeInsert = &refuse_when_asked;
  calls.refuse_edit = 1;
  grid().SetFocusCell(5, 2);
  grid().OnChar('q');
  grid().GetEditor()->Key(gk::VK_RETURN);
  EXPECT_EQ(grid().GetRowCount(), 7);
  grid().MoveFocusTo({1, 2});
  EXPECT_EQ(grid().GetRowCount(), 6);
  EXPECT_EQ(grid().GetItemText(5, 2), "q");
  EXPECT_EQ(grid().GetItemImage(5, 0), gk::kMarkNewRow);
  EXPECT_EQ(grid().GetFocusCell().row, 5);
  EXPECT_EQ(read("SELECT COUNT(*) FROM Parts"), "4");
  // Allowed again, the same row becomes a record with what was typed.
  calls.refuse_edit = 0;
  grid().SetFocusCell(5, 3);
  grid().OnChar('9');
  grid().GetEditor()->Key(gk::VK_RETURN);
  grid().MoveFocusTo({2, 2});
  EXPECT_EQ(read("SELECT Qty FROM Parts WHERE Name = 'q'"), "9");

  // With new records barred the hidden last row never becomes one.
  grid().m_bNoInsert = 1;
  ASSERT_EQ(open("SELECT ID, Name FROM Parts ORDER BY ID"), 1);
  const int rows = grid().GetRowCount();
  grid().SetFocusCell(rows - 1, 2);
  grid().OnChar('w');
  grid().StartNewRow();
  EXPECT_EQ(grid().GetEditor(), nullptr);
  EXPECT_EQ(grid().GetRowCount(), rows);
  EXPECT_EQ(grid().m_bInsertPending, 0);
  EXPECT_EQ(grid().InsertNewRecord(), 0);
}

TEST_F(CatalogueGrid, RowWriteModeWritesTheRowWhenTheFocusLeavesIt) {
  grid().m_bRowWrite = 1;
  ASSERT_EQ(open("SELECT Name, Qty FROM Parts ORDER BY ID"), 1);
  end_edit(1, 1, "bb");
  end_edit(1, 2, "20");
  EXPECT_EQ(grid().m_bRowDirty, 1);
  EXPECT_EQ(read("SELECT COUNT(*) FROM Parts WHERE Name = 'bb'"), "0");
  grid().MoveFocusTo({1, 1});  // the same row: nothing yet
  EXPECT_EQ(read("SELECT COUNT(*) FROM Parts WHERE Name = 'bb'"), "0");
  grid().MoveFocusTo({2, 1});
  EXPECT_EQ(read("SELECT Qty FROM Parts WHERE Name = 'bb'"), "20");
  EXPECT_EQ(grid().m_bRowDirty, 0);
  EXPECT_EQ(grid().m_nChanges, 1);
}

TEST_F(CatalogueGrid, AValidationRefusalKeepsTheOldTextAndSwallowsTheNextKey) {
  grid().m_pfnValidateCell = &refuse_when_asked;
  calls.refuse_edit = 1;
  ASSERT_EQ(open("SELECT Name, Qty FROM Parts ORDER BY ID"), 1);
  grid().SetFocusCell(1, 1);
  grid().OnChar('q');
  grid().GetEditor()->Key(gk::VK_TAB);  // Tab ends the edit and would move on
  EXPECT_EQ(grid().GetItemText(1, 1), "b");
  EXPECT_EQ(grid().GetFocusCell(), (gk::CCellID{1, 1}));
  EXPECT_EQ(grid().m_bAcceptKey, 1);
  grid().OnKeyDown(gk::VK_TAB, 0);  // the next key moves again
  EXPECT_EQ(grid().GetFocusCell(), (gk::CCellID{1, 2}));
  EXPECT_EQ(read("SELECT COUNT(*) FROM Parts WHERE Name = 'q'"), "0");

  // An owner's commit that is refused puts the old text back.
  EXPECT_EQ(grid().SetCellValue(2, 1, "zz"), 0);
  EXPECT_EQ(grid().GetItemText(2, 1), "a");
  calls.refuse_edit = 0;
  EXPECT_EQ(grid().SetCellValue(2, 1, "zz"), 1);
  EXPECT_EQ(read("SELECT COUNT(*) FROM Parts WHERE Name = 'zz'"), "1");
  EXPECT_EQ(grid().m_nCurRow, 2);
}

TEST_F(CatalogueGrid, ACommittedCellIsInTheFileAsSqliteReadsIt) {
  ASSERT_EQ(open("SELECT Name, Qty FROM Parts ORDER BY ID"), 1);  // b, a, c
  ASSERT_EQ(grid().SetCellValue(2, 2, "31"), 1);
  sqlite3* file = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file_.c_str(), &file, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* query = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(file, "SELECT Qty FROM Parts WHERE ID = 2", -1, &query, nullptr), SQLITE_OK)
      << sqlite3_errmsg(file);
  ASSERT_EQ(sqlite3_step(query), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(query, 0), 31);
  sqlite3_finalize(query);
  sqlite3_close(file);
}

TEST_F(CatalogueGrid, DeletingRemovesOnlyTheSelectedRowsInOrder) {
  ASSERT_EQ(open("SELECT Name FROM Parts ORDER BY ID"), 1);  // b, a, c
  grid().m_bConfirmDelete = 1;
  boxes_.ui().push_answers({plat::IDNO});
  grid().SetSelectedRange(1, 1, 4, 1);
  grid().OnKeyDown(gk::VK_DELETE, 0);
  EXPECT_EQ(read("SELECT COUNT(*) FROM Parts"), "3");
  EXPECT_EQ(boxes_.last_text(), plat::utf8_to_cp1251("Удалить выбранные записи?"));

  grid().m_bConfirmDelete = 0;
  grid().SetSelectedRange(1, 1, 3, 1);
  gk::CGridCellBase* middle = grid().GetCell(2, 1);
  middle->SetState(middle->GetState() & ~gk::GVIS_SELECTED);
  grid().OnKeyDown(gk::VK_DELETE, 0);
  EXPECT_EQ(read("SELECT COUNT(*) FROM Parts"), "1");
  EXPECT_EQ(read("SELECT Name FROM Parts"), "a");
  EXPECT_EQ(grid().GetRowCount(), 3);
  EXPECT_EQ(column(1), "a;");
  EXPECT_EQ(grid().GetItemText(1, 0), "1");
  EXPECT_EQ(grid().m_nChanges, 4);

  // Read-only grids and the last row delete nothing.
  grid().SetSelectedRange(2, 1, 2, 1);
  grid().OnKeyDown(gk::VK_DELETE, 0);
  grid().m_bReadOnly = 1;
  grid().SetSelectedRange(1, 1, 1, 1);
  grid().OnKeyDown('Y', gk::MOD_CTRL);
  EXPECT_EQ(read("SELECT COUNT(*) FROM Parts"), "1");
}

TEST_F(CatalogueGrid, ADeletionARelationRefusesDeletesNothing) {
  exec("CREATE TABLE Uses (ID COUNTER PRIMARY KEY, PartID LONG)");
  exec("INSERT INTO Uses (PartID) VALUES (3)");
  exec("ALTER TABLE Uses ADD CONSTRAINT UsesPart FOREIGN KEY (PartID) REFERENCES Parts (ID)");
  ASSERT_EQ(open("SELECT ID, Name FROM Parts ORDER BY ID"), 1);  // b, a, c; c is held
  grid().SetSelectedRange(1, 1, 3, 1);
  grid().OnKeyDown(gk::VK_DELETE, 0);
  EXPECT_EQ(boxes_.last_text(), plat::utf8_to_cp1251("Ошибка удаления (Возможно есть связанные записи)!"));
  EXPECT_EQ(read("SELECT COUNT(*) FROM Parts"), "3");
  EXPECT_EQ(grid().GetRowCount(), 5);
  EXPECT_EQ(column(2), "b;a;c;");
  EXPECT_EQ(grid().m_nChanges, 0);
  // The grid still stands on the records: an edit reaches the right one.
  ASSERT_EQ(grid().SetCellValue(2, 2, "aa"), 1);
  EXPECT_EQ(read("SELECT Name FROM Parts WHERE ID = 2"), "aa");
  // Without the held record the rest goes.
  grid().SetSelectedRange(1, 1, 2, 1);
  grid().OnKeyDown(gk::VK_DELETE, 0);
  EXPECT_EQ(read("SELECT COUNT(*) FROM Parts"), "1");
  EXPECT_EQ(column(2), "c;");
}

}  // namespace

TEST_F(CatalogueGrid, SettingABooleanCellIsRefused) {
  exec("CREATE TABLE Flags (ID COUNTER PRIMARY KEY, Name TEXT(20), Done YESNO)");
  exec("INSERT INTO Flags (Name, Done) VALUES ('a', 0)");
  ASSERT_EQ(open("SELECT Name, Done FROM Flags"), 1);
  gk::tagADO_COLFORMAT format{};
  ASSERT_EQ(grid().GetColumnFormat(1, format), 1);
  ASSERT_EQ(format.type, 11);  // adBoolean
  const std::string before = grid().GetItemText(1, 2);
  EXPECT_EQ(grid().SetCellValue(1, 2, "1"), 0);
  EXPECT_EQ(grid().GetItemText(1, 2), before);
  EXPECT_EQ(read("SELECT Done FROM Flags"), "0");
  EXPECT_EQ(grid().SetCellValue(1, 1, "b"), 1);  // the text column beside it takes its value
  EXPECT_EQ(read("SELECT Name FROM Flags"), "b");
}
