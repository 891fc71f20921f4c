// The catalogue dialogs' database grid on a database file made here, through
// the real libDabrix.so loaded by name. Texts are Windows-1251.
#include "platform/gridkit/db/adogrid.h"

#include "platform/gridkit/db/tests/catalogue_grid_env.h"

namespace {

using namespace catalogue_grid_test;

// Opens statements on the fixture's database and checks what the grid makes of them: row and
// column counts, cell classes, captions, markers, sorting and read-only cells. Hooks are plain
// function pointers, so the lambdas capture nothing; they count and take their orders through the
// global calls object. Hooks and modes are set before the opening they should affect, and several
// tests open again to see a new setting work. Grid columns count the number column as 0, while
// field indexes start at the first field.
TEST_F(CatalogueGrid, OpeningShapesTheGridAndCallsTheHooks) {
  // Runs before there is a recordset, hence the check for null; a result of 0 refuses the opening.
  grid().m_pfnBeforeOpen = [](CADORecordset* rs, CAdoGridCtrl*, std::vector<gk::tagADO_COLFORMAT>*, int, int, int) {
    ++calls.before_open;
    return rs == nullptr && !calls.refuse_open ? 1 : 0;
  };
  // The two numbers passed after opening are the counts of records and fields, without the caption
  // row, number column or new row.
  grid().m_pfnAfterOpen = [](CADORecordset*, CAdoGridCtrl*, std::vector<gk::tagADO_COLFORMAT>*, int n, int m, int) {
    calls.after_open_records = n, calls.after_open_fields = m;
    return 1;
  };
  grid().m_pfnBeforeClose = [](CADORecordset*, CAdoGridCtrl*, std::vector<gk::tagADO_COLFORMAT>*, int, int, int) {
    return ++calls.before_close;
  };
  ASSERT_EQ(open("SELECT ID, Name, Qty, Ok, Qty * 2 AS Twice FROM Parts ORDER BY ID"), 1);
  EXPECT_EQ(calls.before_open, 1);
  EXPECT_EQ(calls.after_open_records, 3);
  EXPECT_EQ(calls.after_open_fields, 5);
  // One caption row, three records and the row for a new record; the next line counts the number
  // column and five fields.
  EXPECT_EQ(grid().GetRowCount(), 5);
  EXPECT_EQ(grid().GetColumnCount(), 6);
  EXPECT_EQ(grid().m_strSql, "SELECT ID, Name, Qty, Ok, Qty * 2 AS Twice FROM Parts ORDER BY ID");
  EXPECT_EQ(grid().GetItemImage(1, 0), gk::kMarkCurrent);
  EXPECT_EQ(grid().GetItemImage(4, 0), gk::kMarkNewRow);
  EXPECT_EQ(grid().GetItemText(2, 0), "2");
  EXPECT_EQ(column(2), "b;a;c;");
  // The counter and the expression are read-only; the expression is computed.
  gk::tagADO_COLFORMAT f;
  // Field 4 is the expression, shown in grid column 5. An index of 5 is one past the last field
  // and gives 0.
  ASSERT_EQ(grid().GetColumnFormat(4, f), 1);
  EXPECT_TRUE(f.computed && f.read_only && f.base_column == "Twice");
  EXPECT_EQ(grid().GetColumnFormat(5, f), 0);
  EXPECT_EQ(grid().m_bHasComputed, 1);
  EXPECT_TRUE(grid().GetCell(1, 1)->IsReadOnly());
  EXPECT_TRUE(grid().GetCell(4, 1)->GetText().empty());  // the counter of a new record stays empty
  EXPECT_FALSE(grid().GetCell(1, 2)->IsReadOnly());
  EXPECT_STREQ(grid().GetCell(1, 4)->GetRuntimeClass().name, "CGridCellAdoCheck");
  // Defaults of the new record's row.
  EXPECT_EQ(grid().GetItemText(4, 3), "4");
  EXPECT_TRUE(static_cast<gk::CGridCellAdoCheck*>(grid().GetCell(4, 4))->GetCheck());
  // A refusal, and an opening without a statement.
  calls.refuse_open = 1;
  // The previous recordset is closed even though the new opening is refused, so the grid is left
  // without any.
  EXPECT_EQ(open("SELECT * FROM Parts"), 0);
  EXPECT_EQ(grid().GetRecordset(), nullptr);
  EXPECT_GE(calls.before_close, 1);
  EXPECT_EQ(open(""), 0);
  // The grid shrinks to a single cell when there is nothing to open.
  EXPECT_EQ(grid().GetRowCount() * grid().GetColumnCount(), 1);
}

TEST_F(CatalogueGrid, EmptyResultsTextModeAndNoInsert) {
  ASSERT_EQ(open("SELECT * FROM Parts WHERE ID < 0"), 1);
  // Only the captions and the new-record row are left, and that row becomes the current one.
  EXPECT_EQ(grid().GetRowCount(), 2);
  EXPECT_EQ(grid().m_nCurRow, 1);
  EXPECT_EQ(grid().GetItemImage(1, 0), gk::kMarkNewRow);
  EXPECT_EQ(grid().m_bHasComputed, 0);

  // Written in lower case while the field is Qty, so the names must match whatever their case.
  const std::vector<std::string> listed{"qty"};
  grid().m_nTextMode = 1;
  grid().m_pTextColumns = &listed;
  grid().m_bNoInsert = 1;
  // Counts the calls for grid column 3 only, which is Qty. The comparison adds 0 or 1, and the
  // running count is also the hook's result.
  grid().m_pfnCellLoaded = [](CADORecordset*, CAdoGridCtrl*, std::vector<gk::tagADO_COLFORMAT>*, int, int c, int) {
    return calls.cell_loaded += c == 3;
  };
  ASSERT_EQ(open("SELECT ID, Name, Qty FROM Parts ORDER BY ID"), 1);
  EXPECT_STREQ(grid().GetCell(1, 3)->GetRuntimeClass().name, "CAdoGridCell");
  EXPECT_STREQ(grid().GetCell(1, 1)->GetRuntimeClass().name, "CGridCellNumeric");
  EXPECT_EQ(grid().GetItemText(2, 3), "7");
  EXPECT_EQ(calls.cell_loaded, 4);  // three records and the hidden new row
  EXPECT_EQ(grid().GetRowHeight(4), 0);
  EXPECT_EQ(grid().GetItemText(4, 3), "");  // no defaults for a hidden row

  // In this mode the list no longer matters: ID is not in it and still gets a text cell, where
  // mode 1 left it numeric.
  grid().m_nTextMode = -1;
  ASSERT_EQ(open("SELECT ID, Name, Qty FROM Parts ORDER BY ID"), 1);
  EXPECT_STREQ(grid().GetCell(1, 1)->GetRuntimeClass().name, "CAdoGridCell");
}

TEST_F(CatalogueGrid, CaptionsComeFromTheDictionariesByBaseTableAndColumn) {
  // Names differ in case from the database, and the two field entries share one name under
  // different table numbers. Only the number found through the table dictionary tells them apart.
  const std::vector<gk::tagM_REPTBL> tables{{1, "parts", "Детали"}, {2, "KINDS", "Виды"}};
  const std::vector<gk::tagM_REPFLD> fields{{1, "Name", 2, "Вид"}, {2, "name", 1, "Деталь"}};
  grid().m_pRepFields = &fields;
  ASSERT_EQ(open("SELECT Parts.Name, Kinds.Name, Parts.Qty FROM Parts, Kinds"), 1);
  // Without the table dictionary both take the first record of that name.
  EXPECT_EQ(grid().GetItemText(0, 1), "Вид");
  // Parts.Name also gets the caption meant for Kinds, as the entry for table 2 comes first.
  EXPECT_EQ(grid().GetItemText(0, 2), "Вид");
  EXPECT_EQ(grid().GetItemText(0, 3), "Qty");
  grid().m_pRepTables = &tables;
  ASSERT_EQ(open("SELECT Parts.Name, Kinds.Name, Parts.Qty FROM Parts, Kinds"), 1);
  EXPECT_EQ(grid().GetColumnCaption(0), "Деталь");
  EXPECT_EQ(grid().GetItemText(0, 2), "Вид");
  EXPECT_EQ(grid().GetItemFormat(0, 1) & gk::DT_CENTER, static_cast<unsigned>(gk::DT_CENTER));
}

TEST_F(CatalogueGrid, HeaderSortOnlyWhenOnAndCtrlRRestores) {
  ASSERT_EQ(open("SELECT Name, Qty FROM Parts"), 1);
  gk::CCellID header{0, 2};
  grid().OnFixedRowClick(header);
  EXPECT_EQ(column(1), "b;a;c;");  // sorting is off after construction
  grid().SetHeaderSort(true);
  grid().OnFixedRowClick(header);
  const std::string first = column(1);
  grid().OnFixedRowClick(header);
  const std::string second = column(1);
  // Qty puts c before b before a. The first click may sort either way, but the second must give
  // the reverse.
  EXPECT_TRUE((first == "c;b;a;" && second == "a;b;c;") || (first == "a;b;c;" && second == "c;b;a;")) << first;
  EXPECT_EQ(grid().GetSortColumn(), 2);
  // The current marker is on row 1 after sorting, whichever record has moved there.
  EXPECT_EQ(grid().GetItemImage(1, 0), gk::kMarkCurrent);
  grid().OnKeyDown('R', gk::MOD_CTRL);
  EXPECT_EQ(column(1), "b;a;c;");
}

TEST_F(CatalogueGrid, ReadOnlyColumnsSpareTheNewRowAndCheckCellsAskTheHooks) {
  ASSERT_EQ(open("SELECT ID, Name, Ok FROM Parts ORDER BY ID"), 1);
  // Applies to the three record rows only; row 4 must stay open so that a new record can be typed.
  grid().SetReadOnlyColumns({"Name", "Ok"}, 0);
  EXPECT_TRUE(grid().GetCell(3, 2)->IsReadOnly());
  EXPECT_FALSE(grid().GetCell(4, 2)->IsReadOnly());
  EXPECT_TRUE(static_cast<gk::CGridCellAdoCheck*>(grid().GetCell(1, 3))->IsDisabled());
  EXPECT_FALSE(static_cast<gk::CGridCellAdoCheck*>(grid().GetCell(4, 3))->IsDisabled());

  ASSERT_EQ(open("SELECT ID, Ok FROM Parts ORDER BY ID"), 1);
  grid().m_pfnBeforeEdit = [](CADORecordset*, CAdoGridCtrl*, std::vector<gk::tagADO_COLFORMAT>*, int, int, int) {
    return calls.refuse_edit ? 0 : 1;
  };
  grid().m_pfnAfterCellUpdate = [](CADORecordset*, CAdoGridCtrl*, std::vector<gk::tagADO_COLFORMAT>*, int, int,
                                   int ok) { return calls.cell_updates += ok; };
  auto* box = static_cast<gk::CGridCellAdoCheck*>(grid().GetCell(1, 2));
  grid().SetFocusCell(1, 2);
  calls.refuse_edit = 1;
  EXPECT_TRUE(box->OnKey(gk::VK_SPACE));
  EXPECT_TRUE(box->GetCheck());  // a refused change stays on screen
  EXPECT_FALSE(box->LastWriteOk());
  // After a refused write the flag is 0, the state in which the grid swallows the next key.
  EXPECT_EQ(grid().m_bAcceptKey, 0);
  EXPECT_EQ(read("SELECT Ok FROM Parts WHERE Name = 'b'"), "0");
  EXPECT_EQ(grid().m_nChanges, 0);
  calls.refuse_edit = 0;
  EXPECT_FALSE(box->OnKey('X'));
  // The refused change left the box checked while the field is still 0, so the first press
  // unchecks it and the second checks it again.
  EXPECT_TRUE(box->OnKey(gk::VK_SPACE));  // back to unchecked, written
  EXPECT_TRUE(box->OnKey(gk::VK_SPACE));  // checked, written
  EXPECT_TRUE(box->LastWriteOk());
  EXPECT_EQ(grid().GetItemImage(1, 0), gk::kMarkChanged);
  EXPECT_EQ(calls.cell_updates, 2);
  EXPECT_NE(read("SELECT Ok FROM Parts WHERE Name = 'b'"), "0");
  // Two writes were made, but both went to the same row and count as one change.
  EXPECT_EQ(grid().m_nChanges, 1);
  grid().SetEditable(false);
  EXPECT_FALSE(box->OnKey(gk::VK_SPACE));
}

TEST_F(CatalogueGrid, AnOwnerSetsDecimalsAndReloadsARow) {
  grid().m_pfnAfterOpen = [](CADORecordset*, CAdoGridCtrl*, std::vector<gk::tagADO_COLFORMAT>* formats, int, int,
                             int) {
    // The hook sets the decimals for every field, yet the texts shown after opening do not use
    // them; reloading the row turns 1.25 into 1.250.
    for (gk::tagADO_COLFORMAT& f : *formats) f.decimals = 3;
    return 1;
  };
  ASSERT_EQ(open("SELECT Qty, Weight FROM Parts ORDER BY ID"), 1);
  EXPECT_EQ(grid().GetItemText(1, 2), "1.25");
  EXPECT_EQ(grid().ReloadRow(1), 1);
  EXPECT_EQ(grid().GetItemText(1, 2), "1.250");
  EXPECT_EQ(grid().GetItemText(1, 1), "2");  // whole numbers keep theirs
}

TEST_F(CatalogueGrid, SelectRecordRowMovesTheCurrentMarker) {
  ASSERT_EQ(open("SELECT Name FROM Parts ORDER BY ID"), 1);
  // Record numbers start at 0, so record 2 is grid row 3. The old row loses its marker, and a
  // number beyond the last record gives 0.
  EXPECT_EQ(grid().SelectRecordRow(2), 1);
  EXPECT_EQ(grid().m_nCurRow, 3);
  EXPECT_EQ(grid().GetItemImage(3, 0), gk::kMarkCurrent);
  EXPECT_EQ(grid().GetItemImage(1, 0), -1);
  EXPECT_EQ(grid().SelectRecordRow(9), 0);
}

}  // namespace
