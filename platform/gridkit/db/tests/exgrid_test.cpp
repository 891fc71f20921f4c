// The upgrade editor's grid, the report dictionaries and the reload hook.
#include "platform/gridkit/db/exgrid.h"
#include "platform/gridkit/db/tests/catalogue_grid_env.h"

namespace {

using namespace catalogue_grid_test;
using gk::db::CExAdoGridCtrl;

// A caption needs both the table and the field name to match. The Qty entry belongs to table 2,
// Kinds, so the Qty column of Parts keeps its own name.
TEST_F(CatalogueGrid, DictionariesCaptionOnlyFieldsOfTheColumnsTable) {
  std::vector<gk::tagM_REPTBL> tables;
  std::vector<gk::tagM_REPFLD> fields;
  gk::db::AddReportTable(tables, 1, "Parts", "Детали", 1, 1);
  gk::db::AddReportTable(tables, 2, "Kinds", "Виды", 1, 1);
  gk::db::AddReportField(fields, 1, 2, "Qty", "Чужое", 3, 0);  // the same name in another table
  gk::db::AddReportField(fields, 2, 1, "Name", "Название", 202, 255);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_EQ(tables[1].second_flag, 1);
  EXPECT_EQ(fields[1].size, 255);
  // The grid gets only addresses, and gets them before the query is opened, so both vectors must
  // stay in place while it builds the header.
  grid().m_pRepTables = &tables;
  grid().m_pRepFields = &fields;
  ASSERT_EQ(open("SELECT Name, Qty FROM Parts"), 1);
  EXPECT_EQ(grid().GetItemText(0, 1), "Название");
  EXPECT_EQ(grid().GetItemText(0, 2), "Qty");
}

TEST_F(CatalogueGrid, TheReloadHookReadsTheRecordsAgain) {
  ASSERT_EQ(open("SELECT ID, Name FROM Parts ORDER BY ID"), 1);
  // Changes the record behind the grid's back, so the old text stays until a reload.
  exec("UPDATE Parts SET Name = 'zz' WHERE ID = 2");
  auto* formats = &grid().m_arFormats;
  // With 0 as the fourth argument the hook returns 0 and the cells keep their old texts.
  EXPECT_EQ(gk::db::ReloadGridFromRecordset(grid().GetRecordset(), &grid(), formats, 0, 0, 0), 0);
  EXPECT_EQ(column(2), "b;a;c;");
  EXPECT_EQ(gk::db::ReloadGridFromRecordset(grid().GetRecordset(), &grid(), formats, 1, 0, 0), 1);
  EXPECT_EQ(column(2), "b;zz;c;");
  // No records: nothing to load, and still done.
  ASSERT_EQ(open("SELECT ID, Name FROM Parts WHERE ID < 0"), 1);
  EXPECT_EQ(gk::db::ReloadGridFromRecordset(grid().GetRecordset(), &grid(), formats, 1, 0, 0), 1);
  // Just the header row and the last row, which holds no record.
  EXPECT_EQ(grid().GetRowCount(), 2);
}

TEST_F(CatalogueGrid, TheExtendedGridSwallowsCtrlTabAndKeepsTheSelectedRowAcrossASort) {
  CExAdoGridCtrl ex(make_);
  ASSERT_EQ(ex.OpenQuery(db_, "SELECT Name, Qty FROM Parts"), 1);  // b 2, a 7, c 1
  ex.SetFocusCell(1, 1);
  // Ctrl+Tab leaves the focus where it was, while the plain Tab below moves it one column on.
  ex.OnKeyDown(gk::VK_TAB, gk::MOD_CTRL);
  EXPECT_EQ(ex.GetFocusCell(), (gk::CCellID{1, 1}));
  ex.OnKeyDown(gk::VK_TAB, 0);
  EXPECT_EQ(ex.GetFocusCell(), (gk::CCellID{1, 2}));

  ex.SetHeaderSort(true);
  ex.SetSelectedRange(2, 1, 2, 1);
  gk::CCellID header{0, 2};
  // Sorted by Qty in either direction, b with 2 lands in the middle, where a stood before. The
  // selection thus stays with the row number, not with the record, and the focus takes the clicked
  // column.
  ex.OnFixedRowClick(header);
  EXPECT_EQ(ex.GetFocusCell(), (gk::CCellID{2, 2}));
  const gk::CCellRange range = ex.GetSelectedCellRange();
  EXPECT_EQ(range.minRow, 2);
  EXPECT_EQ(range.maxRow, 2);
  EXPECT_EQ(ex.m_nCurRow, 2);
  EXPECT_EQ(ex.GetItemImage(2, 0), gk::kMarkCurrent);
}

}  // namespace
