/*
 * Fills a grid from a recordset and keeps the two in step. Row 0 holds the captions, column 0 the
 * row numbers and markers, record i is row i + 1, field i is column i + 1, and one more row at the
 * end takes a new record. OpenQuery opens the recordset and calls LoadColumnInfo, which builds
 * m_arFormats and the lookup lists, makes the rows and then loads them through LoadAllRows and
 * LoadRow. The formats must be complete before a row is loaded, since they decide each cell's
 * kind. Sorting reorders the recordset and loads the same rows again. Hooks of the owner run
 * around opening, closing, loading and editing.
 */
#include "platform/gridkit/db/adogrid.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/libraries/export.h"
#include "platform/text/codepage.h"
#include "platform/types/comerror.h"
#include "platform/ui/ui.h"

namespace gridkit::db {

CAdoGridCtrl::CAdoGridCtrl(const AdoGridFactories& make, int rows, int cols, int fixed_rows, int fixed_cols)
    : CGridCtrl(rows, cols, fixed_rows, fixed_cols), make_(make) {
  SetGridLineColor(0x00C0C0C0);
  SetTextColor(plat::ui().system_color(8));  // COLOR_WINDOWTEXT
  SetTextBkColor(plat::ui().system_color(plat::COLOR_WINDOW));
  SetFixedBkColor(plat::ui().system_color(plat::COLOR_BTNFACE));
  SetFixedShadowColor(plat::ui().system_color(plat::COLOR_BTNSHADOW));
  SetEditable(true);
  SetSortColumn(-1);
  SetHeaderSort(false);
  SetImageList(RowMarkerImages());
  // Cells made from now on can hold formulas; LoadRow also returns to this type for text columns.
  SetDefaultCellType(CAdoGridCell::Class());
}

// The before-close hook therefore runs during destruction as well.
CAdoGridCtrl::~CAdoGridCtrl() { Close(1); }

// An unset hook answers 1, which callers read as consent. A hook gets the live formats, not a
// copy.
int CAdoGridCtrl::Hook(AdoGridHook hook, int a, int b, int c) {
  return hook ? hook(m_pRecordset, this, &m_arFormats, a, b, c) : 1;
}

void CAdoGridCtrl::Close(int free_lookups) {
  // Runs first, while the recordset and the formats still exist for the hook to read.
  Hook(m_pfnBeforeClose);
  if (m_pRecordset) {
    m_pRecordset->Close();
    m_pRecordset->Destroy(1);
    m_pRecordset = nullptr;
  }
  m_arFormats.clear();  // the lookup lists with them
  m_bInsertPending = m_nPendingRow = 0;
  // Lookup definitions are deleted only when the grid owns them and the caller asks for it.
  // OpenQuery passes 0, because the next query still needs them.
  if (m_bOwnsLookups && m_pLookups && free_lookups) {
    delete m_pLookups;
    m_pLookups = nullptr;
  }
}

int CAdoGridCtrl::OpenQuery(CADODataBase* db, const char* statement) {
  if (m_pRecordset) Close(0);
  if (!db || !statement || !*statement) {
    SetRowCount(1);
    SetColumnCount(1);
    return 0;
  }
  m_pConnection = db;
  // Called directly with nulls, as there is no recordset and no format yet. A zero answer cancels
  // the opening before a recordset is made.
  if (m_pfnBeforeOpen && !m_pfnBeforeOpen(nullptr, this, nullptr, 0, 0, 0)) return 0;
  if (!make_.recordset) return 0;
  m_pRecordset = make_.recordset();
  if (!m_pRecordset || !m_pRecordset->Open(db, statement, 0)) return 0;
  const int records = m_pRecordset->GetRecordCount();
  const int fields = m_pRecordset->GetFieldCount();
  LoadColumnInfo(records, fields);
  Hook(m_pfnAfterOpen, records, fields);
  m_strSql = statement;
  if (fields > 0) SetFocusCell(1, 1);
  return 1;
}

int CAdoGridCtrl::LoadColumnInfo(int records, int fields) {
  DeleteAllItems();
  m_arFormats.clear();
  m_bHasComputed = 0;
  load_error_ = S_OK;
  Invalidate();
  SetColumnCount(fields + 1);
  SetRowCount(1);  // the captions; the records' rows once the columns' kinds are known
  SetFixedRowCount(1);
  SetFixedColumnCount(1);
  SetSingleRowSelection(true);
  SetSingleColSelection(true);
  SetListMode(false);
  SetEditable(true);
  for (int i = 0; i < fields; ++i) {
    tagADO_COLFORMAT f;
    try {
      // If this throws, the assignment does not happen and f keeps its initial values. The field
      // still gets an entry, so format i goes on describing column i + 1.
      f = ReadColumnFormat(*m_pRecordset, i);
    } catch (const plat::ComError& e) {
      // A provider property of no expected type: the field stays computed.
      load_error_ = e.code();
      f.name = "?";
      f.base_column = f.name;
      f.read_only = f.computed = 1;
    }
    if (m_nTextMode == 1 && m_pTextColumns)
      for (const std::string& name : *m_pTextColumns)
        if (plat::cp1251_equal_nocase(name, f.name)) f.listed = 1;
    if (f.computed) m_bHasComputed = 1;
    m_arFormats.push_back(std::move(f));
  }
  for (int i = 0; i < fields; ++i) {
    SetItemText(0, i + 1, GetColumnCaption(i));
    SetItemFormat(0, i + 1, GetItemFormat(0, i + 1) | DT_CENTER);
  }
  // Has to follow SetEditable(true) above, because an unreadable option switches editing off and
  // that must last. It also has to precede the rows, whose lookup cells use the lists.
  for (int i = 0; i < fields; ++i) LoadLookupList(i);
  // Numeric columns get numeric cells as the rows are made, not a cell each replaced as it loads.
  for (int i = 0; i < fields; ++i)
    if (NumericCellField(m_arFormats[static_cast<std::size_t>(i)]))
      SetColumnCellType(i + 1, &CGridCellNumeric::Class());
  // One row for the captions and one for a new record: three records make five rows, the records
  // in 1 to 3 and the new one in 4.
  SetRowCount(records + 2);
  // They keep the layout of the cell they would have replaced.
  const std::unique_ptr<CGridCellBase> plain(GetDefaultCellType().create());
  for (int i = 0; i < fields; ++i) {
    if (!NumericCellField(m_arFormats[static_cast<std::size_t>(i)])) continue;
    // The column type was needed only while the rows were being made, so it is taken back here.
    SetColumnCellType(i + 1, nullptr);
    for (int r = 1; r < records + 2; ++r) GetCell(r, i + 1)->SetFormat(plain->GetFormat());
  }
  // With no records both markers fall on row 1, and the new-row marker, set last, remains.
  SetItemImage(1, 0, kMarkCurrent);
  SetItemImage(records + 1, 0, kMarkNewRow);
  // The order matters: the new row's cells are set up empty before the defaults go in, otherwise
  // the setup would wipe them out.
  LoadAllRows(records, fields);
  InitNewRowCells(records + 1, fields);
  FillDefaults(records + 1);
  if (GetRowCount() > 1) m_nCurRow = 1;
  // Columns of zero width are hidden, and sizing them would bring them back.
  for (int c = 0; c < GetColumnCount(); ++c)
    if (GetColumnWidth(c) > 0) AutoSizeColumn(c);
  SetFocusCell(m_nCurRow, 1);
  return 1;
}

std::string CAdoGridCtrl::GetColumnCaption(int index) const {
  if (index < 0 || index >= static_cast<int>(m_arFormats.size())) return {};
  return ColumnCaption(m_arFormats[static_cast<std::size_t>(index)], m_pRepTables, m_pRepFields);
}

int CAdoGridCtrl::GetColumnFormat(int index, tagADO_COLFORMAT& out) const {
  if (index < 0 || index >= static_cast<int>(m_arFormats.size())) return 0;
  out = m_arFormats[static_cast<std::size_t>(index)];
  return 1;
}

int CAdoGridCtrl::LoadAllRows(int count, int fields) {
  if (count <= 0 || !m_pRecordset) return 0;
  // The recordset's position and the row index advance together, since LoadRow reads whatever
  // record is current. The first row that fails ends the loading. The result is still 1 then, and
  // load_error_ holds the reason.
  m_pRecordset->MoveFirst();
  for (int i = 0; i < count; ++i) {
    if (!LoadRow(i, fields)) break;  // the cells loaded so far stay
    m_pRecordset->MoveNext();
  }
  m_pRecordset->MoveFirst();
  return 1;
}

int CAdoGridCtrl::LoadRow(int index, int fields) {
  const int row = index + 1;
  if (!m_pRecordset || row < 1 || row >= GetRowCount()) return 0;
  char number[16];
  std::snprintf(number, sizeof number, "%d", row);
  SetItemText(row, 0, number);
  const int n = std::min(fields, static_cast<int>(m_arFormats.size()));
  for (int i = 0; i < n; ++i) {
    const tagADO_COLFORMAT& f = m_arFormats[static_cast<std::size_t>(i)];
    const int col = i + 1;
    // A formula lives until its row is loaded again.
    if (auto* cell = dynamic_cast<CAdoGridCell*>(GetCell(row, col))) cell->ClearFormula();
    // The read-only bit is only added, so other state bits survive and a cell once locked is not
    // unlocked by a reload.
    if (f.read_only || f.computed) SetItemState(row, col, GetItemState(row, col) | GVIS_READONLY);
    plat::Variant value;
    m_pRecordset->GetFieldValue(i, value);
    try {
      // The order of the tests decides. Text mode wins over a lookup list, and a list over the
      // field's type. Only the branch for text types goes through SetTextValue, so "=..." in a
      // text-mode column is shown literally and not computed.
      if (TextModeField(f)) {
        SetCellType(row, col, GetDefaultCellType());
        SetItemText(row, col, ValueText(value));
        Hook(m_pfnCellLoaded, row, col);
      } else if (f.pairs) {
        SetLookupCell(row, col, f, value, 0);
      } else if (m_bKeepCellTypes && (ado_is_int_type(f.type) || ado_is_real_type(f.type) || f.type == 6)) {
        SetItemText(row, col, ValueText(value));  // the cell's kind stays as it is
      } else if (ado_is_text_type(f.type)) {
        SetCellType(row, col, GetDefaultCellType());
        SetTextValue(row, col, ValueText(value));
      } else {
        SetFieldCell(*this, row, col, f, value, this);
      }
    } catch (const plat::ComError& e) {
      load_error_ = e.code();
      return 0;
    }
  }
  // Formulas that name fields loaded after them see those fields too.
  RecalcRowFormulas(row);
  return 1;
}

// Reads the recordset's current record into the given row without moving there, so the caller must
// have positioned it. The result is 1 even if the row does not load.
int CAdoGridCtrl::ReloadRow(int row) {
  if (!m_pRecordset) return 0;
  LoadRow(row - 1, m_pRecordset->GetFieldCount());
  Invalidate();
  return 1;
}

int CAdoGridCtrl::InitNewRowCells(int row, int fields) {
  const int n = std::min(fields, static_cast<int>(m_arFormats.size()));
  for (int i = 0; i < n; ++i) {
    const tagADO_COLFORMAT& f = m_arFormats[static_cast<std::size_t>(i)];
    const int col = i + 1;
    if (auto* cell = dynamic_cast<CAdoGridCell*>(GetCell(row, col))) cell->ClearFormula();
    if (TextModeField(f)) {
      if (f.read_only || f.computed) SetItemState(row, col, GetItemState(row, col) | GVIS_READONLY);
      SetCellType(row, col, GetDefaultCellType());
      SetItemText(row, col, "");
      Hook(m_pfnCellLoaded, row, col);
    } else if (f.pairs) {
      if (f.read_only || f.computed) SetItemState(row, col, GetItemState(row, col) | GVIS_READONLY);
      // The empty value and the final 1 ask for a list with nothing selected.
      SetLookupCell(row, col, f, plat::Variant(), 1);
    } else {
      InitFieldCell(*this, row, col, f, this);
    }
  }
  // The row is hidden, not removed, so the row count stays at the records plus two.
  if (m_bNoInsert) SetRowHeight(row, 0);
  return 1;
}

int CAdoGridCtrl::FillDefaults(int row) {
  if (m_bNoInsert || !m_pConnection) return 0;
  const std::optional<ColumnDefaults> defaults = ReadColumnDefaults(*m_pConnection, m_arFormats, make_.catalog);
  if (!defaults) return 0;
  // Defaults share the index of the formats. An empty text is still applied; only a missing one is
  // skipped.
  for (std::size_t i = 0; i < m_arFormats.size(); ++i)
    if ((*defaults)[i]) ApplyFieldDefault(*this, row, static_cast<int>(i) + 1, m_arFormats[i], *(*defaults)[i]);
  return 1;
}

int CAdoGridCtrl::SelectRecordRow(int index) {
  const CCellID cell{index + 1, 0};
  if (!IsValid(cell.row, cell.col)) return 0;
  EnsureVisible(cell.row, cell.col);
  OnSelecting(cell);
  return 1;
}

void CAdoGridCtrl::SetReadOnlyColumns(const std::vector<std::string>& names, int include_last_row) {
  // With five rows the last one locked is row 3, the last record, or row 4 when the new-record row
  // is included.
  const int last = GetRowCount() - (include_last_row ? 1 : 2);
  for (const std::string& name : names)
    for (std::size_t i = 0; i < m_arFormats.size(); ++i) {
      tagADO_COLFORMAT& f = m_arFormats[i];
      if (f.name != name) continue;
      // Kept in the format too, so that loading a row again marks the cell read-only again.
      f.read_only = 1;
      const int col = static_cast<int>(i) + 1;
      for (int r = 1; r <= last; ++r) {
        SetItemState(r, col, GetItemState(r, col) | GVIS_READONLY);
        // A check cell is also disabled itself, besides having the state bit.
        if (auto* c = dynamic_cast<CGridCellAdoCheck*>(GetCell(r, col))) {
          c->SetOwner(this);
          c->SetDisabled(true);
        }
      }
    }
}

void CAdoGridCtrl::SortByColumn(const CCellID& cell, int toggle) {
  if (cell.col > static_cast<int>(m_arFormats.size())) return;
  if (!GetHeaderSort() || !m_pRecordset || m_pRecordset->GetRecordCount() <= 0 || !IsValid(cell.row, cell.col)) return;
  const plat::CursorHandle old = plat::ui().set_cursor(plat::ui().wait_cursor());
  std::string sort;
  // The top left corner leaves the sort text empty, which takes the sorting off the recordset.
  if (!(cell.row == 0 && cell.col == 0)) {
    if (toggle) SetSortAscending(!GetSortAscending());
    ResetSelectedRange();
    SetFocusCell(-1, -1);
    // A header click on "Price" while the order is ascending gives "Price DESC"; with toggle 0 the
    // direction stays.
    sort = m_arFormats[static_cast<std::size_t>(cell.col - 1)].name + (GetSortAscending() ? " ASC" : " DESC");
  }
  m_pRecordset->SetSort(sort.c_str());
  const int records = m_pRecordset->GetRecordCount(), fields = m_pRecordset->GetFieldCount();
  m_pRecordset->MoveFirst();
  m_nCurRow = 1;
  SetFocusCell(1, cell.col);
  // The number of rows does not change, so the records are written over the existing cells in
  // their new order and the new-record row is left alone.
  LoadAllRows(records, fields);
  SetSortColumn(cell.col);
  // Clears the old markers but stops before the last row, which keeps its new-row marker.
  for (int r = 0; r < GetRowCount() - 1; ++r) SetItemImage(r, 0, -1);
  if (GetListMode()) SetSelectedRange(m_nCurRow, 0, m_nCurRow, GetColumnCount() - 1);
  else SetSelectedRange(m_nCurRow, cell.col, m_nCurRow, cell.col);
  EnsureVisible(m_nCurRow, cell.col);
  SetItemImage(m_nCurRow, 0, kMarkCurrent);
  Invalidate();
  plat::ui().set_cursor(old);
}

void CAdoGridCtrl::OnFixedRowClick(CCellID& cell) { SortByColumn(cell, 1); }

void CAdoGridCtrl::SetRowMarker(int row, int image) {
  if (row >= 1 && row < GetRowCount()) SetItemImage(row, 0, image);
  Invalidate();
}

// The verdict is stored in m_bAcceptKey as well as returned, and it starts at 1 for each edit, so
// an earlier refusal does not carry over.
int CAdoGridCtrl::BeforeCellEdit(int row, int col) {
  m_bAcceptKey = 1;
  if (m_pfnBeforeEdit) m_bAcceptKey = Hook(m_pfnBeforeEdit, row, col);
  return m_bAcceptKey;
}

int CAdoGridCtrl::ValidateCellEdit(int row, int col, int accepted) {
  // A hook's answer replaces the grid's own: with accepted at 0 and a hook returning 1, the edit
  // is accepted.
  if (m_pfnValidateCell) m_bAcceptKey = Hook(m_pfnValidateCell, row, col);
  else m_bAcceptKey = accepted;
  return m_bAcceptKey;
}

}  // namespace gridkit::db
