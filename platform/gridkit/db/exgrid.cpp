// The extended database grid, the report dictionaries and the reload hook.
#include "platform/gridkit/db/exgrid.h"

#include "platform/types/comerror.h"

namespace gridkit::db {

// Keeps Ctrl+Tab away from the base grid's key handling, carries a selected row number over the
// base sort, appends report dictionary entries and reloads grid rows from a resynchronised
// recordset. The two dictionary functions turn null names and captions into empty strings. The
// reload walks rows and records in step and turns a ComError into 0.
void CExAdoGridCtrl::OnKeyDown(unsigned vk, unsigned mods) {
  if (vk == VK_TAB && (mods & MOD_CTRL)) return;
  CAdoGridCtrl::OnKeyDown(vk, mods);
}

void CExAdoGridCtrl::SortByColumn(const CCellID& cell, int toggle) {
  // Taken before the base sort; without a selection it is -1, which the range check below turns
  // into a plain sort.
  const int row = GetSelectedCellRange().IsValid() ? GetSelectedCellRange().minRow : -1;
  CAdoGridCtrl::SortByColumn(cell, toggle);
  if (row < GetFixedRowCount() || row >= GetRowCount()) return;
  SetSelectedRange(row, 0, row, GetColumnCount() - 1);
  // Records count from 0 below the caption row, so grid row 3 is record 2.
  SelectRecordRow(row - 1);
  if (cell.col != -1) {
    SetFocusCell(row, cell.col);
    EnsureVisible(row, cell.col);
  }
}

void AddReportTable(std::vector<tagM_REPTBL>& tables, int number, const char* name, const char* caption,
                    int first_flag, int second_flag) {
  tables.push_back({number, name ? name : "", caption ? caption : "", first_flag, second_flag});
}

void AddReportField(std::vector<tagM_REPFLD>& fields, int number, int table, const char* name, const char* caption,
                    int type, int size) {
  fields.push_back({number, name ? name : "", table, caption ? caption : "", type, size});
}

int ReloadGridFromRecordset(CADORecordset* rs, CAdoGridCtrl* grid, std::vector<tagADO_COLFORMAT>*, int success, int,
                            int) {
  if (!success || !rs || !grid) return 0;
  try {
    if (!rs->Resync()) return 0;
    if (!rs->IsBof() && !rs->IsEof()) {
      if (!rs->MoveFirst()) return 0;
      for (int row = 1; row < grid->GetRowCount() && !rs->IsEof(); ++row) {
        if (!grid->ReloadRow(row)) break;
        rs->MoveNext();
      }
    }
  } catch (const plat::ComError&) {
    return 0;
  }
  grid->Invalidate();
  return 1;
}

}  // namespace gridkit::db
