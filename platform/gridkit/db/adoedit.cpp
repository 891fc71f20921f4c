// The catalogue grid's editing: in-place edits, validation, writing a cell or
// a row back, the record being typed into the last row, deletions, and the
// kit's keys and clicks as the grid replaces them.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/gridkit/db/adogrid.h"
#include "platform/text/codepage.h"
#include "platform/types/comerror.h"
#include "platform/ui/ui.h"

namespace gridkit::db {

namespace {

constexpr int kEditorId = 8;
constexpr int kDeleteQuestion = 4913;

// Both casts give null for another kind of cell and for a null pointer, so callers need test only
// the result.
CGridCellNumeric* numeric(CGridCellBase* c) { return dynamic_cast<CGridCellNumeric*>(c); }
CGridCellAdoCombo* lookup_cell(CGridCellBase* c) { return dynamic_cast<CGridCellAdoCombo*>(c); }

// A value converted for a field, or nothing when it does not convert.
std::optional<plat::Variant> as_type(const plat::Variant& v, plat::VarType vt) {
  plat::Variant out;
  if (v.change_type(vt, out) != S_OK) return std::nullopt;
  return out;
}

// What a cell holds as a number: a number cell's value, else its text read
// as one.
std::optional<double> cell_number(CGridCellBase* cell) {
  if (CGridCellNumeric* n = numeric(cell)) {
    // A number cell without a value falls through to its text.
    if (n->HasValue()) return n->GetNumber();
  }
  double v = 0;
  if (CGridCellNumeric::ParseNumber(cell->GetText(), v)) return v;
  return std::nullopt;
}

// A number truncated toward zero as a 32-bit integer, nothing when it does not fit.
std::optional<int> whole(double v) {
  const double t = std::trunc(v);
  // Written as a negated range test so that a NaN, which fails every comparison, is refused too.
  // -2.9 gives -2, and 3000000000 gives nothing.
  if (!(t >= std::numeric_limits<int>::min() && t <= std::numeric_limits<int>::max())) return std::nullopt;
  return static_cast<int>(t);
}

bool is_small_int(int t) { return t == 2 || t == 17 || t == 18 || t == 19; }

}  // namespace

// --- Write rules ---

int CAdoGridCtrl::WriteNullIfEmpty(const tagADO_COLFORMAT& f, int row, int col) {
  (void)f;
  // -1 tells the caller that the cell is not empty and nothing was stored; any other result is
  // that of storing null.
  if (!GetItemText(row, col).empty()) return -1;
  return m_pRecordset->SetFieldValue(col - 1, plat::Variant::null());
}

// Puts one cell's value into the open record without saving it: the caller has begun an edit or an
// addition and must finish with Update or CancelUpdate. Returns 0 on failure, -1 when the field is
// left as it was, else the result of SetFieldValue. Grid column 0 holds the row's header, so
// column 1 is field 0. Columns in text mode come first, then lookups through their key, then plain
// values by type.
int CAdoGridCtrl::SetFieldFromCell(int row, int col, Writer writer) {
  const tagADO_COLFORMAT& f = m_arFormats[static_cast<std::size_t>(col - 1)];
  CADORecordset& rs = *m_pRecordset;
  const int index = col - 1, t = f.type;
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return 0;
  const bool known = ado_is_int_type(t) || ado_is_real_type(t) || t == 6 || ado_is_date_type(t) ||
                     ado_is_text_type(t) || t == 11;
  // On an insert a field of an unknown type is left out and the rest of the record can still be
  // stored; in the other writes it counts as a failure.
  if (!known) return writer == Writer::Insert ? -1 : 0;
  const std::string text = cell->GetText();

  if (TextModeField(f)) {
    if (ado_is_int_type(t) || ado_is_real_type(t)) {
      // A number cell in text mode goes on to the number rules further down; another kind of cell
      // leaves the field alone.
      if (!numeric(cell)) return -1;
    } else if (t == 6) {
      if (writer == Writer::Cell && text.empty()) return rs.SetFieldValue(index, plat::Variant::null());
      return rs.SetFieldValue(index, text.c_str());
    } else {
      return rs.SetFieldValue(index, text.c_str());  // dates, texts (also empty) and booleans as typed
    }
  } else if (f.pairs) {
    if (f.pairs->empty()) return 0;
    CGridCellAdoCombo* list = lookup_cell(cell);
    const int chosen = list ? list->GetCurSel() : -1;
    // No option chosen leaves the field untouched, unlike an empty option list, which is a
    // failure.
    if (chosen < 0 || chosen >= static_cast<int>(f.pairs->size())) return -1;
    const plat::Variant& key = (*f.pairs)[static_cast<std::size_t>(chosen)].key;
    std::optional<plat::Variant> v;
    if (ado_is_int_type(t)) {
      if (writer == Writer::Insert && is_small_int(t)) {
        if (!(v = as_type(key, plat::VT_I4))) return 0;
        return rs.SetFieldValue(index, static_cast<int>(static_cast<std::int16_t>(v->integer() & 0xFFFF)));
      }
      // Integer fields take the key as it is; the types below need it converted first, and a key
      // that does not convert fails the write.
      return rs.SetFieldValue(index, key);
    }
    if (t == 4) v = as_type(key, plat::VT_R4);
    else if (ado_is_real_type(t)) v = as_type(key, plat::VT_R8);
    else if (t == 6) v = as_type(key, plat::VT_CY);
    else if (ado_is_date_type(t)) v = as_type(key, plat::VT_DATE);
    else if (ado_is_text_type(t)) v = as_type(key, plat::VT_BSTR);
    else v = as_type(key, plat::VT_BOOL);
    if (!v) return 0;
    return rs.SetFieldValue(index, *v);
  }

  if (ado_is_int_type(t) || ado_is_real_type(t) || t == 6) {
    // An emptied number becomes null. A currency field of a new record skips this step, so its
    // empty cell is stored as 0 by the next line.
    if (!(t == 6 && writer == Writer::Insert))
      if (const int r = WriteNullIfEmpty(f, row, col); r != -1) return r;
    const std::optional<double> value = text.empty() ? std::optional<double>(0.0) : cell_number(cell);
    if (!value) return 0;
    if (ado_is_int_type(t)) {
      // Fractions are cut off, not rounded: 2.9 is stored as 2. A number outside the 32-bit range
      // fails.
      const std::optional<int> n = whole(*value);
      return n ? rs.SetFieldValue(index, *n) : 0;
    }
    if (t == 4) return rs.SetFieldValue(index, static_cast<float>(*value));
    return rs.SetFieldValue(index, *value);
  }
  if (ado_is_date_type(t)) {
    // An emptied date is null; a text that is no date is refused, so that
    // the old value stays rather than day 0 being stored.
    if (text.empty()) return rs.SetFieldValue(index, plat::Variant::null());
    double d = 0;
    if (!CGridCellDateTime::ParseDateTime(text, d)) return 0;
    return rs.SetFieldValue(index, OleDateTime{d, kOleValid});
  }
  if (ado_is_text_type(t)) {
    // A formula is stored as typed, not as its value.
    const auto* formula = dynamic_cast<const CAdoGridCell*>(cell);
    const std::string stored = formula && formula->HasFormula() ? formula->GetFormula() : text;
    if (stored.empty()) return rs.SetFieldValue(index, plat::Variant::null());
    return rs.SetFieldValue(index, stored.c_str());
  }
  // Booleans are what is left here, and they need a check box cell. Setting its owner lets the
  // box's later toggles reach this grid.
  auto* box = dynamic_cast<CGridCellAdoCheck*>(cell);
  if (!box) return 0;
  box->SetOwner(this);
  return rs.SetFieldValue(index, box->GetCheck());
}

// --- Writing back ---

int CAdoGridCtrl::WriteCell() {
  // A record being typed is written whole when it is added.
  if (m_bInsertPending && m_nEditRow == m_nPendingRow) return 1;
  // The last row has no record behind it, so there is nothing to write and this counts as success.
  // With 5 records there are 7 rows: the header 0, the records 1 to 5 and the new-record row 6.
  if (m_nEditRow >= GetRowCount() - 1) return 1;
  return WriteEditedCell();
}

// Saves the cell at the edit position: moves the recordset to the row's record, opens it, sets the
// field, asks the hook and updates. Each way out after Edit and before a successful update goes
// through CancelUpdate. The result is also 1 where nothing needs writing, such as a computed or
// read-only column, so 1 does not prove that the database was changed.
int CAdoGridCtrl::WriteEditedCell() {
  const int row = m_nEditRow, col = m_nEditCol;
  if (!m_pRecordset || row < 1 || m_pRecordset->SetAbsolutePosition(row) != row) return 0;
  if (col < 1 || col > static_cast<int>(m_arFormats.size())) return 1;
  const tagADO_COLFORMAT& f = m_arFormats[static_cast<std::size_t>(col - 1)];
  // SetCellValue raises m_bWriteReadOnly for the length of its own write, which lets a program
  // fill columns that the user may not edit.
  if (f.computed || (f.read_only && !m_bWriteReadOnly)) return 1;
  const bool lookup = f.pairs != nullptr && !TextModeField(f);
  // A lookup write that does not go through puts the list's option back.
  const auto restore_option = [&] {
    SetItemImage(row, 0, kMarkCurrent);
    if (CGridCellAdoCombo* list = lookup_cell(GetCell(row, col))) {
      list->RestoreCurSel();
      const int i = list->GetCurSel();
      const auto& options = list->GetOptions();
      // The base class's SetText is named outright so that only the shown text changes and no
      // override in the list classes acts on it.
      list->CGridCellBase::SetText(i >= 0 && i < static_cast<int>(options.size()) ? options[static_cast<std::size_t>(i)]
                                                                                  : std::string());
    }
    RedrawRow(m_nCurRow);
  };
  m_pRecordset->Edit();
  const int set = SetFieldFromCell(row, col, Writer::Cell);
  // The field was deliberately left alone, so the opened edit is closed again and the call still
  // succeeds.
  if (set == -1) {
    m_pRecordset->CancelUpdate();
    return 1;
  }
  if (set == 0) {
    // A half-set change would be stored by the next write.
    m_pRecordset->CancelUpdate();
    return 0;
  }
  if (!Hook(m_pfnBeforeCellUpdate, row, col)) {
    m_pRecordset->CancelUpdate();
    if (lookup) restore_option();
    return 0;
  }
  // A refused lookup is answered by putting the old option back, so the recordset's own error
  // display is off during the update. It is turned on again below on success and failure alike.
  if (lookup) m_pRecordset->SetShowErrors(0);
  const int ok = m_pRecordset->Update() == 1 ? 1 : 0;
  // A change the database refused must not linger in the record.
  if (!ok) m_pRecordset->CancelUpdate();
  Hook(m_pfnAfterCellUpdate, row, col, ok);
  if (lookup) m_pRecordset->SetShowErrors(1);
  if (!ok) {
    if (lookup) restore_option();
    return 0;
  }
  // Computed columns can depend on the value just saved, so the record is read again and only
  // those columns are refreshed. A numeric key takes precedence over a text key, and -1 is passed
  // when neither is set.
  if (m_bHasComputed && Hook(m_pfnBeforeRefresh)) {
    IDbxVariantArray* values = nullptr;
    try {
      if (m_nRefreshKey != -1) values = m_pRecordset->RequeryOneRow(m_nRefreshKey);
      else if (!m_strRefreshKey.empty()) values = m_pRecordset->RequeryOneRow(m_strRefreshKey.c_str());
      else values = m_pRecordset->RequeryOneRow(-1);
    } catch (const plat::ComError&) {
      values = nullptr;
    }
    if (values) {
      const plat::Variant* data = values->GetData();
      // Field k is shown in column k + 1; the smaller of the two counts keeps both arrays within
      // bounds.
      const int n = std::min(values->GetCount(), static_cast<int>(m_arFormats.size()));
      for (int k = 0; k < n; ++k) {
        const tagADO_COLFORMAT& g = m_arFormats[static_cast<std::size_t>(k)];
        if (!g.computed) continue;
        std::string shown;
        try {
          shown = ValueText(data[k]);
        } catch (const plat::ComError&) {
          // One value that cannot be shown as text leaves its cell empty instead of ending the
          // refresh.
          shown.clear();
        }
        SetItemText(row, k + 1, shown);
        if (TextModeField(g)) Hook(m_pfnCellLoaded, row, k + 1);
      }
      // The values belong to this object, so it is released only after the last of them has been
      // read.
      values->Release();
      Invalidate();
    } else {
      if (m_bResetOnRefreshFail) {
        for (int r = 0; r < GetRowCount(); ++r) SetItemImage(r, 0, -1);
        ResetSelectedRange();
        SetFocusCell(-1, -1);
      }
      // The change is already stored, only its record could not be read back. The row is marked as
      // lost, and the call still returns 1.
      SetItemImage(row, 0, kMarkLost);
      Invalidate();
    }
    Hook(m_pfnAfterRefresh);
  }
  // The bits add up over the grid's life: 1 for a changed record, 2 for an added one, 4 for
  // deletions.
  m_nChanges |= 1;
  return 1;
}

// Writes the edited row as one update: a single field that fails cancels the fields set before it.
// Fields for which SetFieldFromCell returns -1 keep their stored value and do not stop the row.
int CAdoGridCtrl::WriteEditedRow() {
  const int row = m_nEditRow;
  if (!m_pRecordset || !Hook(m_pfnBeforeRowWrite, row)) return 0;
  if (row < 1 || m_pRecordset->SetAbsolutePosition(row) != row) return 0;
  const int fields = static_cast<int>(m_arFormats.size());
  if (m_nEditCol < 1 || m_nEditCol > fields) return 1;
  m_pRecordset->Edit();
  for (int col = 1; col <= fields && col < GetColumnCount(); ++col) {
    const tagADO_COLFORMAT& f = m_arFormats[static_cast<std::size_t>(col - 1)];
    if (f.computed || f.auto_increment) continue;
    if (SetFieldFromCell(row, col, Writer::Row) == 0) {
      m_pRecordset->CancelUpdate();
      return 0;
    }
  }
  if (!Hook(m_pfnBeforeRowUpdate, row)) {
    m_pRecordset->CancelUpdate();
    return 0;
  }
  const int ok = m_pRecordset->Update() == 1 ? 1 : 0;
  if (!ok) m_pRecordset->CancelUpdate();
  if (!Hook(m_pfnAfterRowUpdate, ok) || !ok) return 0;
  m_nChanges |= 1;
  return 1;
}

// --- The record being typed ---

void CAdoGridCtrl::StartNewRow() {
  // Acts only when the focus is on the last row and no record is being typed, so callers may call
  // it without checking. With 5 records and 7 rows, row 6 becomes the record being typed and shows
  // the number 6, and a new last row 7 is added below it.
  const int n = GetRowCount();
  if (!m_pRecordset || m_bInsertPending || n < 2 || GetFocusCell().row != n - 1) return;
  // An empty recordset has no last record to move to. A grid that takes no inserts still moves
  // past the end before it returns below.
  if (m_pRecordset->GetRecordCount() > 0) {
    m_pRecordset->MoveLast();
    m_pRecordset->MoveNext();
  }
  if (m_bNoInsert) return;
  SetRowCount(n + 1);
  InitNewRowCells(n, static_cast<int>(m_arFormats.size()));
  char number[16];
  std::snprintf(number, sizeof number, "%d", n - 1);
  SetItemText(n - 1, 0, number);
  SetItemImage(n - 1, 0, kMarkAdding);
  SetItemImage(n, 0, kMarkNewRow);
  FillDefaults(n);
  Invalidate();
  m_bInsertPending = 1;
  // The hook runs while the insert already counts as pending but before m_nPendingRow holds the
  // new row.
  Hook(m_pfnNewRowStarted);
  m_nPendingRow = n - 1;
}

// Stores the pending row as a new record, 1 on success. The early returns leave m_bInsertPending
// set, so both callers, OnSelecting and CommitCellText, clear it themselves and drop the row when
// this gives 0.
int CAdoGridCtrl::InsertNewRecord() {
  if (m_bNoInsert || !m_pRecordset) return 0;
  const int row = m_nPendingRow;
  if (!Hook(m_pfnBeforeInsert, row)) return 0;
  if (m_pRecordset->AddNew() != 1) {
    Hook(m_pfnAfterInsert, 0);
    return 0;
  }
  const int n = std::min(static_cast<int>(m_arFormats.size()), GetColumnCount() - 1);
  for (int col = 1; col <= n; ++col) {
    const tagADO_COLFORMAT& f = m_arFormats[static_cast<std::size_t>(col - 1)];
    if (f.auto_increment || f.computed) continue;
    // Only 0 ends the insert; with -1 the field is simply not set in the new record.
    if (SetFieldFromCell(row, col, Writer::Insert) == 0) {
      // A half-made record would be stored by the next write: it goes.
      m_pRecordset->CancelUpdate();
      return 0;
    }
  }
  if (!Hook(m_pfnBeforeInsertUpdate, row)) {
    m_pRecordset->CancelUpdate();
    return 0;
  }
  const int ok = m_pRecordset->Update() == 1;
  m_bInsertPending = 0;
  if (ok) {
    if (!Hook(m_pfnAfterInsert, 1)) return 0;
    m_nChanges |= 2;
    return 1;
  }
  m_pRecordset->CancelUpdate();
  m_pRecordset->MoveLast();
  Hook(m_pfnAfterInsert, 0);
  return 0;
}

// Undoes what StartNewRow did to the rows: the extra last row goes and the pending row becomes the
// new-record row again. With 8 rows and row 6 pending, row 7 is deleted and row 6 loses its
// number. The other cells of the row keep what was typed. m_nPendingRow must still be set when
// this is called.
void CAdoGridCtrl::DropPendingRow() {
  const int row = m_nPendingRow;
  if (row < 1 || row >= GetRowCount()) return;
  DeleteRow(GetRowCount() - 1);
  SetItemText(row, 0, "");
  SetItemImage(row, 0, kMarkNewRow);
  Invalidate();
}

// --- Selection ---

void CAdoGridCtrl::MoveCurrentRow(int row) {
  if (row == m_nCurRow) return;
  const int last = GetRowCount() - 1;
  // The header row and the last row are left out on both lines, since the last row's mark shows
  // where a new record goes.
  if (m_nCurRow >= 1 && m_nCurRow < last) SetItemImage(m_nCurRow, 0, -1);
  if (row >= 1 && row < last) SetItemImage(row, 0, kMarkCurrent);
  m_nCurRow = row;
  Invalidate();
}

void CAdoGridCtrl::OnSelecting(const CCellID& cell) {
  CCellID target = cell;
  bool insert_failed = false;
  // Leaving the pending row is what stores its record; moving between cells of that row does not.
  if (m_bInsertPending && m_nPendingRow != target.row) {
    const int pending = m_nPendingRow;
    const int ok = InsertNewRecord();
    m_bInsertPending = 0;
    if (!ok) {
      DropPendingRow();
      // After a failed insert the selection is held on the row that was typed, whatever cell was
      // asked for.
      target.row = pending;
      insert_failed = true;
    }
    // Cleared last, because InsertNewRecord and DropPendingRow both read it.
    m_nPendingRow = 0;
  }
  if (m_bRowWrite && m_bRowDirty && target.row != m_nEditRow) {
    WriteEditedRow();
    // Cleared whatever the outcome, so a refused row is not written again on the next move.
    m_bRowDirty = 0;
  }
  // Tested only after the writes above, so that selecting no cell at all still stores what is
  // pending.
  if (!IsValid(target)) return;
  MoveCurrentRow(target.row);
  if (IsSelectable()) {
    if (insert_failed && GetMouseMode() == MouseMode::Nothing) SelectRows(target);
    else CGridCtrl::OnSelecting(target);
    if (GetMouseMode() == MouseMode::SelectAll && m_nCurRow >= 1 && m_nCurRow < GetRowCount() - 1)
      SetItemImage(m_nCurRow, 0, -1);
  }
  // A click on a header must not put the focus into it: with one fixed row and one fixed column,
  // cell 0, 3 gives the focus to 1, 3.
  SetFocusCell(std::max(target.row, GetFixedRowCount()), std::max(target.col, GetFixedColumnCount()));
}

// --- Editing ---

void CAdoGridCtrl::OnEditCell(int row, int col, GridPoint point, unsigned ch) {
  if (!IsValid(row, col) || !IsCellEditable(row, col) || GetEditor()) return;
  // Scrolling comes first, since the editor is placed by the rectangle taken after it.
  EnsureVisible(row, col);
  plat::UiRect rect{};
  if (!GetCellRect(row, col, rect)) return;
  CGridCellBase* cell = GetCell(row, col);
  auto* formula = dynamic_cast<CAdoGridCell*>(cell);
  m_strEditText = formula && formula->HasFormula() ? formula->GetFormula() : cell->GetText();
  // Both the hook and the parent can refuse, so nothing in the grid is changed before they have
  // answered.
  if (!Hook(m_pfnBeforeEdit, row, col)) return;
  if (SendMessageToParent(row, col, GVN_BEGINLABELEDIT) < 0) return;
  // The formula is edited, not its value.
  if (formula && formula->HasFormula()) formula->SetText(formula->GetFormula());
  StartNewRow();
  // StartNewRow may have added a row and set up its cells, so the cell is looked up again.
  cell = GetCell(row, col);
  if (cell) cell->Edit(row, col, rect, point, kEditorId, ch);
}

void CAdoGridCtrl::OnEndEditCell(int row, int col, const std::string& text) {
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return;
  std::string old = cell->GetText();
  bool changed = false;
  // Compares the exact class, so the field-bound CGridCellAdoCombo does not come in here. A plain
  // list counts as changed each time, because its choice is already in place.
  if (&cell->GetRuntimeClass() == &CGridCellCombo::Class()) {
    auto* list = static_cast<CGridCellCombo*>(cell);
    const int i = list->GetCurSel();
    if (i >= 0 && i < static_cast<int>(list->GetOptions().size())) {
      old = list->GetOptions()[static_cast<std::size_t>(i)];
      list->CGridCellBase::SetText(old);
    }
    changed = true;
  } else if (CGridCellNumeric* n = numeric(cell)) {
    double v = 0;
    const bool is_number = CGridCellNumeric::ParseNumber(text, v);
    // With 5 in the cell, a typed 7 is a change, a typed 5 is not and an emptied text is. An empty
    // cell counts as having no value even if the number cell still holds one.
    const bool had_value = n->HasValue() && !old.empty();
    // A text that is no number changes nothing; an emptied value does.
    changed = text.empty() ? had_value : is_number && (!had_value || v != n->GetNumber());
    changed = changed || n->EditorChanged();
  } else {
    changed = text != old;
  }
  if (changed) {
    CGridCellAdoCombo* list = lookup_cell(cell);
    const int old_choice = list ? list->GetSavedItem() : -1;
    // The typed text is what is written; the cell's end of editing makes a
    // formula of it again when it is one.
    auto* formula_cell = dynamic_cast<CAdoGridCell*>(cell);
    // Kept before ClearFormula drops it, so that a refused edit can bring back the formula and not
    // just its last value.
    const std::string old_formula = formula_cell && formula_cell->HasFormula() ? formula_cell->GetFormula() : "";
    if (formula_cell) formula_cell->ClearFormula();
    cell->SetText(text);
    bool ok = false;
    if (m_bInsertPending) {
      // The cells of a record being typed are not validated one by one, and the parent's answer is
      // not used: the record is checked and stored as a whole on leaving its row.
      SendMessageToParent(row, col, GVN_ENDLABELEDIT, GetEditEndKey(), text);
      ok = true;
    } else {
      // Outside row mode ValidateEdit also writes the cell, so the parent hears of the edit only
      // once the record has taken it.
      ok = ValidateEdit(row, col, text) &&
           SendMessageToParent(row, col, GVN_ENDLABELEDIT, GetEditEndKey(), text) >= 0;
    }
    if (ok) {
      SetModified(true, row, col);
      if (CGridCellNumeric* n = numeric(cell)) n->SetEditorChanged(false);
      RedrawCell(row, col);
    } else {
      cell->SetText(old_formula.empty() ? old : old_formula);
      if (list) list->SetCurSel(old_choice);
    }
  }
  cell->EndEdit();
  // Without the focus on the view the whole grid is redrawn, not just the edited cell.
  if (!GetView() || !GetView()->HasFocus()) Invalidate();
}

bool CAdoGridCtrl::ValidateEdit(int row, int col, const std::string& text) {
  (void)text;
  if (!GetCell(row, col)) return true;
  // The row is marked changed before the outcome is known; the header and the last row have no
  // record to mark.
  if (m_nCurRow >= 1 && m_nCurRow < GetRowCount() - 1) {
    SetItemImage(m_nCurRow, 0, kMarkChanged);
    RedrawRow(m_nCurRow);
  }
  m_bAcceptKey = 1;
  const CCellID focus = GetFocusCell();
  if (focus.row < 1 || focus.col < 1) return false;
  // The edit position follows the focus and not the row and column passed in, so callers must have
  // set the focus to the edited cell.
  m_nEditRow = focus.row;
  m_nEditCol = focus.col;
  // A refusal also stays behind in m_bAcceptKey, which makes OnKeyDown swallow the next key.
  if (m_pfnValidateCell) m_bAcceptKey = Hook(m_pfnValidateCell, focus.row, focus.col);
  if (!m_bAcceptKey) return false;
  // In row mode the edit is only noted here; OnSelecting writes the row when the selection leaves
  // it.
  if (m_bRowWrite) {
    m_bRowDirty = 1;
    return true;
  }
  if (!WriteCell()) return false;
  // Formulas of the row are worked out again only once the new value is stored.
  RecalcRowFormulas(focus.row);
  return true;
}

// Stores a text already placed in the cell. On the last row StartNewRow turns the row into a
// record, which is then inserted at once instead of waiting for the selection to leave it. On
// another row a refused edit puts the old option, text and focus back.
int CAdoGridCtrl::CommitCellText(int row, int col, const std::string& text, const std::string& old_text) {
  StartNewRow();
  if (m_bInsertPending) {
    const int ok = InsertNewRecord();
    m_bInsertPending = 0;
    if (!ok) DropPendingRow();
    m_nPendingRow = 0;
    return ok;
  }
  if (ValidateEdit(row, col, text)) return 1;
  if (CGridCellAdoCombo* list = lookup_cell(GetCell(row, col))) list->RestoreCurSel();
  SetItemText(row, col, old_text);
  SetFocusCell(row, col);
  RedrawCell(row, col);
  return 0;
}

int CAdoGridCtrl::SetCellValue(int row, int col, const std::string& text) {
  if (!IsValid(row, col) || row < 1 || col < 1 || col > static_cast<int>(m_arFormats.size())) return 0;
  const tagADO_COLFORMAT& f = m_arFormats[static_cast<std::size_t>(col - 1)];
  if (f.type == 11) return 0;
  const std::string old = GetItemText(row, col);
  if (CGridCellAdoCombo* list = lookup_cell(GetCell(row, col)); list && f.pairs) {
    const auto& options = list->GetOptions();
    const auto it = std::find(options.begin(), options.end(), text);
    // A lookup takes only a text that equals one of its options exactly.
    if (it == options.end()) return 0;
    list->SaveCurSel();  // the option a refused write puts back
    list->SetCurSel(static_cast<int>(it - options.begin()));
  }
  SetItemText(row, col, text);
  // The focus has to be set before CommitCellText, which finds the last row and the edit position
  // through it.
  SetFocusCell(row, col);
  MoveCurrentRow(row);
  m_bWriteReadOnly = 1;
  const int ok = CommitCellText(row, col, text, old);
  m_bWriteReadOnly = 0;
  return ok;
}

// --- Deleting ---

int CAdoGridCtrl::DeleteSelectedRows() {
  // Reset before the first return, because OnKeyDown reads it even when nothing was deleted.
  deleted_any_ = false;
  if (m_bReadOnly || !m_pRecordset) return 0;
  CCellRange range = GetSelectedCellRange();
  if (!range.IsValid()) return 0;
  // Neither the last row nor a record still being typed has a record to delete.
  range.maxRow = std::min(range.maxRow, GetRowCount() - 2);
  if (m_bInsertPending) range.maxRow = std::min(range.maxRow, m_nPendingRow - 1);
  range.minRow = std::max(range.minRow, 1);
  // Empty when only the new-record row was selected: with 7 rows, minRow is 6 while maxRow is cut
  // to 5.
  if (range.minRow > range.maxRow) return 0;
  if (m_bConfirmDelete) {
    char buffer[256] = "";
    std::string question;
    // The application's text is used when it is found and not empty; otherwise the built-in
    // question is converted to the code page of the interface.
    if (adogrid_seams.text && adogrid_seams.text(kDeleteQuestion, buffer, sizeof buffer) && *buffer) question = buffer;
    else question = plat::utf8_to_cp1251("Удалить выбранные записи?");
    const int answer =
        plat::ui().message_box(nullptr, question.c_str(), "", plat::MB_YESNO | plat::MB_ICONQUESTION);
    if (GetView()) GetView()->TakeFocus();
    if (answer != plat::IDYES) return 0;
  }
  if (!Hook(m_pfnBeforeDelete, range.minRow, range.maxRow)) return 0;
  std::vector<bool> selected;
  // The selection is noted before anything is deleted; one cell in the range's first column speaks
  // for its whole row.
  for (int r = range.minRow; r <= range.maxRow; ++r) selected.push_back(GetCell(r, range.minCol)->IsSelected());
  // All the selected records go, or none: a record that cannot go (a
  // relation holds it) takes the ones deleted before it back.
  const int level = m_pConnection ? m_pConnection->BeginTransaction() : 0;
  int row = range.minRow;
  bool failed = false;
  std::vector<int> gone;
  for (const bool sel : selected) {
    const int r = row++;
    if (!sel) continue;
    // The records below a deleted one have moved up in the recordset.
    const int position = r - static_cast<int>(gone.size());
    if (m_pRecordset->SetAbsolutePosition(position) != position || !m_pRecordset->Delete()) {
      failed = true;
      break;
    }
    gone.push_back(r);
  }
  if (failed) {
    // With a transaction the grid is loaded again from the restored records. Without one the
    // earlier deletions stand, so their rows are removed, and deleted_any_ reports them although
    // the result is 0.
    if (level > 0) {
      m_pConnection->RollbackTransaction();
      if (!gone.empty()) ReloadAfterRollback();
    } else {
      // From the bottom up, so that the row numbers still to come stay valid.
      for (auto it = gone.rbegin(); it != gone.rend(); ++it) DeleteRow(*it);
      deleted_any_ = !gone.empty();
    }
    if (m_pfnAfterDelete) Hook(m_pfnAfterDelete, 0);
    else
      plat::ui().message_box(nullptr, plat::utf8_to_cp1251("Ошибка удаления (Возможно есть связанные записи)!").c_str(),
                             "", plat::MB_OK);
    return 0;
  }
  // CommitTransaction gives 0 on success; another result is handled like a failed deletion.
  if (level > 0 && m_pConnection->CommitTransaction() != 0) {
    m_pConnection->RollbackTransaction();
    if (!gone.empty()) ReloadAfterRollback();
    if (m_pfnAfterDelete) Hook(m_pfnAfterDelete, 0);
    return 0;
  }
  // Each deletion shifted the rows below it up by one.
  for (auto it = gone.rbegin(); it != gone.rend(); ++it) DeleteRow(*it);
  // The first row that remained below the deleted one has moved to this number.
  if (!gone.empty()) m_nCurRow = gone.front();
  deleted_any_ = !gone.empty();
  Invalidate();
  Hook(m_pfnAfterDelete, 1);
  m_nChanges |= 4;
  return 1;
}

void CAdoGridCtrl::ReloadAfterRollback() {
  // The recordset forgot the records it deleted; the database has them back.
  m_pRecordset->Requery();
  const int records = std::max(0, m_pRecordset->GetRecordCount());
  const int fields = static_cast<int>(m_arFormats.size());
  // One row for the header and one for the new record, besides the records themselves.
  SetRowCount(records + 2);
  // Old marks go first, since a mark set before the deletion would otherwise stay on its row
  // number.
  for (int r = 1; r <= records + 1; ++r) SetItemImage(r, 0, -1);
  LoadAllRows(records, fields);
  InitNewRowCells(records + 1, fields);
  SetItemText(records + 1, 0, "");
  SetItemImage(records + 1, 0, kMarkNewRow);
  FillDefaults(records + 1);
  m_nCurRow = std::clamp(m_nCurRow, 1, records + 1);
  if (m_nCurRow <= records) SetItemImage(m_nCurRow, 0, kMarkCurrent);
  Invalidate();
}

int CAdoGridCtrl::RenumberRows() {
  const int records = m_pRecordset ? m_pRecordset->GetRecordCount() : 0;
  char number[16];
  for (int r = 1; r <= records && r < GetRowCount(); ++r) {
    std::snprintf(number, sizeof number, "%d", r);
    SetItemText(r, 0, number);
  }
  m_nCurRow = std::clamp(m_nCurRow, 1, std::max(1, GetRowCount() - 1));
  SetSelectedRange(m_nCurRow, 0, m_nCurRow, GetColumnCount() - 1);
  // Without records the current row is the new-record row 1. With 5 records a current row of 6 is
  // the new-record row and keeps the mark it has.
  if (records <= 0) SetItemImage(m_nCurRow, 0, kMarkNewRow);
  else if (m_nCurRow != records + 1) SetItemImage(m_nCurRow, 0, kMarkCurrent);
  RedrawCell(m_nCurRow, 0);
  SetFocusCell(m_nCurRow, 0);
  Invalidate();
  return 1;
}

// --- Keys and clicks ---

void CAdoGridCtrl::OnKeyDown(unsigned vk, unsigned mods) {
  const bool ctrl = (mods & MOD_CTRL) != 0;
  // One key is swallowed after a refused validation, and the flag is then set again so that the
  // following key works.
  if (!m_bAcceptKey) {
    m_bAcceptKey = 1;
    return;
  }
  if (vk == VK_DELETE || (ctrl && vk == 'Y')) {
    const int deleted = DeleteSelectedRows();
    // Rows deleted before a failure are gone too: the rest are numbered again.
    if (deleted || deleted_any_) RenumberRows();
    return;
  }
  if (ctrl && vk == 'R') return SortByColumn(CCellID{0, 0}, 1);
  CGridCtrl::OnKeyDown(vk, mods);
}

void CAdoGridCtrl::OnFixedColumnClick(CCellID& cell) {
  if (!IsValid(cell) || !GetFixedColumnSelection()) return;
  // The mode is set before OnSelecting, which reads it. A click in the corner selects everything,
  // one beside a record selects its row.
  SetMouseMode(cell.row < GetFixedRowCount() ? MouseMode::SelectAll : MouseMode::SelectRow);
  OnSelecting(cell);
  SetFocusCell(cell);
}

void CAdoGridCtrl::OnLButtonDblClk(GridPoint point) {
  const CCellID cell = GetCellFromPt(point);
  // The hook is asked only for cells outside the headers, and its refusal keeps the double click
  // from the kit altogether.
  if (IsValid(cell) && cell.row >= GetFixedRowCount() && cell.col >= GetFixedColumnCount() &&
      !Hook(m_pfnBeforeDblClickEdit, cell.row, cell.col))
    return;
  CGridCtrl::OnLButtonDblClk(point);
}

}  // namespace gridkit::db
