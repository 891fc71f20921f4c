/*
 * Shows the records of an ADO recordset in a grid and writes the user's edits, additions and
 * deletions back through that recordset. Open reads the column formats, turns foreign key columns
 * into lookups and fills one row per record between a heading row and a blank last row for new
 * records. Column 0 carries the row number, a marker image and the record's bookmark, and the
 * bookmark ties a grid row to its record. An edit of an existing row is written at once, while a
 * new row is collected in the grid and saved when the selection leaves it. LoadForeignKeys has to
 * run before Open, since lookups are built while the columns load.
 */
#include "tesmar/core/db_grid.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "dabrix/CADOXCatalog.h"
#include "dabrix/CADOXKey.h"
#include "dabrix/CADOXTable.h"
#include "platform/com/varops.h"
#include "platform/libraries/export.h"
#include "platform/text/codepage.h"
#include "platform/text/numfmt.h"
#include "platform/types/calendar.h"
#include "platform/types/comerror.h"
#include "tesmar/core/bind.h"

namespace tesmar {

namespace gk = gridkit;

namespace {

constexpr int kSchemaForeignKeys = 27;
// The foreign key rowset is read by field position, so LoadForeignKeys refuses a rowset with any
// other field count.
constexpr int kForeignKeyFields = 18;
constexpr int kEditorId = 8;


std::string text_of(const plat::Variant& v) { return ValueText(v); }

// The value changed to vt; the change's COM error when it does not convert.
plat::Variant changed(const plat::Variant& v, plat::VarType vt) {
  // Throws instead of returning a failure, so callers can chain straight into integer(), real() or
  // cy().
  plat::Variant out;
  if (const HRESULT hr = v.change_type(vt, out); hr != S_OK) throw plat::ComError(hr);
  return out;
}

// Strips trailing spaces only; tabs and leading spaces stay, and a text of nothing but spaces
// becomes empty.
std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The class of a column's record cells.
const gk::GridCellClass* CellClassOf(const tagADO_COLFORMAT& f) {
  // Lookups are tested first: an integer foreign key column would otherwise get a numeric cell.
  // Type 6 is currency and 11 is boolean; types not matched here return null and name no special
  // class.
  if (f.pairs) return &gk::CGridCellAdoCombo::Class();
  if (gk::ado_is_int_type(f.type) || gk::ado_is_real_type(f.type) || f.type == 6) return &gk::CGridCellNumeric::Class();
  if (gk::ado_is_date_type(f.type)) return &gk::CGridCellDateTime::Class();
  if (f.type == 11) return &gk::CGridCellAdoCheck::Class();
  return nullptr;
}

// These three casts give null both for a null cell and for a cell of another class, so one test of
// the result covers both.
gk::CGridCellNumeric* numeric(gk::CGridCellBase* c) { return dynamic_cast<gk::CGridCellNumeric*>(c); }
gk::CGridCellAdoCombo* combo(gk::CGridCellBase* c) { return dynamic_cast<gk::CGridCellAdoCombo*>(c); }
gk::CGridCellAdoCheck* check(gk::CGridCellBase* c) { return dynamic_cast<gk::CGridCellAdoCheck*>(c); }

}  // namespace

CAdoGridCtrl::CAdoGridCtrl(int rows, int cols, int fixed_rows, int fixed_cols)
    : CGridCtrl(rows, cols, fixed_rows, fixed_cols) {
  SetGridLineColor(0x00C0C0C0);
  SetImageList(RowMarkerImages());
  SetTextColor(plat::ui().system_color(8));  // COLOR_WINDOWTEXT
  SetTextBkColor(plat::ui().system_color(plat::COLOR_WINDOW));
  SetFixedBkColor(plat::ui().system_color(plat::COLOR_BTNFACE));
  SetFixedShadowColor(plat::ui().system_color(plat::COLOR_BTNSHADOW));
  SetSortColumn(-1);
  SetHeaderSort(false);
  SetFixedColumnSelection(true);
}

CAdoGridCtrl::~CAdoGridCtrl() { Close(1); }

// Open passes 0 so that the foreign keys read earlier survive a change of statement; the
// destructor passes 1. Clearing rs_ makes a repeated call harmless, and with formats_ empty
// GetColumnFormat answers 0.
void CAdoGridCtrl::Close(int drop_links) {
  if (rs_) {
    rs_->Close();
    rs_->Destroy(1);
    rs_ = nullptr;
  }
  formats_.clear();
  if (drop_links && links_read_) links_.reset();
  ResetAdding();
}

// Takes the zero-based field number, not the grid column, which is one higher. On failure the
// output is left untouched.
int CAdoGridCtrl::GetColumnFormat(int field, tagADO_COLFORMAT& out) const {
  if (formats_.empty() || field < 0 || field >= FieldCount()) return 0;
  out = formats_[static_cast<std::size_t>(field)];
  return 1;
}

// Row 0 is the heading and takes no marker; rows outside the grid are ignored, though the grid is
// repainted in either case.
void CAdoGridCtrl::SetRowMarker(int row, int image) {
  if (row >= 1 && row < GetRowCount()) SetItemImage(row, 0, image);
  Invalidate();
}

// --- Foreign keys ---

int CAdoGridCtrl::LoadForeignKeys(CADODataBase* db, const char* show_column) {
  // Replaces links_ only once a rowset of the expected shape is open. A schema that cannot be
  // opened still returns 1 and leaves the list as it was, so columns without links simply stay
  // plain; an empty or differently shaped rowset returns 0.
  if (!db) return 0;
  plat::Owned<CADORecordset> rs(ado().NewADO_RecordsetD(db));
  if (!rs) return 0;
  rs->SetShowErrors(0);
  if (!rs->OpenSchema(kSchemaForeignKeys, "")) {
    links_read_ = true;
    return 1;
  }
  const int count = rs->GetRecordCount();
  if (count <= 0 || rs->GetFieldCount() != kForeignKeyFields) {
    links_read_ = false;
    rs->Close();
    return 0;
  }
  links_ = std::make_unique<std::vector<tagM_REPLNK>>();
  rs->MoveFirst();
  for (int i = 1; !rs->IsEof(); ++i, rs->MoveNext()) {
    // Null and empty values become an empty string, and padding is cut so that names can later be
    // compared with a column's base table and base column.
    const auto field = [&](int f) {
      plat::Variant v;
      rs->GetFieldValue(f, v);
      return rtrim(v.is_null() || v.is_empty() ? std::string() : text_of(v));
    };
    tagM_REPLNK link;
    link.index = i;
    link.pk_table = field(2);
    link.pk_column = field(3);
    link.fk_table = field(8);
    link.fk_column = field(9);
    // Without a show_column the lookup displays the key itself. A given one applies to every link,
    // so it must exist in each referenced table for that table's lookup query to open.
    link.show_column = show_column && *show_column ? rtrim(show_column) : link.pk_column;
    links_->push_back(std::move(link));
  }
  links_read_ = true;
  rs->Close();
  return 1;
}

// --- Opening and loading ---

int CAdoGridCtrl::Open(CADODataBase* db, const char* statement) {
  if (!db || !statement || !*statement) {
    SetRowCount(1);
    SetColumnCount(1);
    return 0;
  }
  if (rs_) Close(0);
  db_ = db;
  rs_ = ado().NewADO_Recordset();
  if (!rs_) return 0;
  if (!rs_->Open(db, statement, 0)) return 0;
  const int records = rs_->GetRecordCount();
  const int fields = rs_->GetFieldCount();
  LoadColumnInfo(records, fields);
  if (fields > 0) SetFocusCell(1, 1);
  return 1;
}

// The order matters: formats first, then lookups, which fill in the formats, then cell classes,
// which depend on the lookups, and only then the rows made from those classes.
void CAdoGridCtrl::LoadColumnInfo(int records, int fields) {
  SetRowCount(0);
  SetColumnCount(0);
  formats_.clear();
  has_computed_ = false;
  ResetAdding();
  Invalidate();
  SetColumnCount(fields + 1);
  SetRowCount(1);
  SetFixedRowCount(1);
  SetFixedColumnCount(1);
  SetSingleRowSelection(true);
  SetSingleColSelection(true);
  SetListMode(false);
  for (int i = 0; i < fields; ++i) {
    tagADO_COLFORMAT f = gk::ReadColumnFormat(*rs_, i);
    if (f.computed) has_computed_ = true;
    formats_.push_back(std::move(f));
  }
  for (int i = 0; i < fields; ++i) {
    SetItemText(0, i + 1, formats_[static_cast<std::size_t>(i)].name);
    SetItemFormat(0, i + 1, GetItemFormat(0, i + 1) | gk::DT_CENTER);
  }
  for (int i = 0; i < fields; ++i) BuildLookup(i);
  // The record rows are made with each column's kind of cell at once.
  for (int i = 0; i < fields; ++i) SetColumnCellType(i + 1, CellClassOf(formats_[static_cast<std::size_t>(i)]));
  // One heading row and one blank row are added: 3 records give 5 rows, with records in rows 1 to
  // 3 and the new row at 4. Other methods rely on the last row being the blank one.
  SetRowCount(records + 2);
  SetItemImage(1, 0, kMarkCurrent);
  SetItemImage(GetRowCount() - 1, 0, kMarkNewRow);
  FillRows(records, fields);
  PrepareNewRow(records + 1, fields);
  FillDefaults(records + 1);
  current_row_ = 1;
  // Columns of zero width are hidden, and sizing them to their contents would bring them back into
  // view.
  for (int c = 0; c < GetColumnCount(); ++c)
    if (GetColumnWidth(c) > 0) AutoSizeColumn(c);
  SetFocusCell(current_row_, 1);
}

// Finds the first link whose foreign key table and column match the field's base table and column,
// letter case ignored, and loads the referenced table as key and text pairs. On any early return
// the field keeps no pairs and is shown as an ordinary cell.
void CAdoGridCtrl::BuildLookup(int field) {
  if (!links_) return;
  tagADO_COLFORMAT& f = formats_[static_cast<std::size_t>(field)];
  const tagM_REPLNK* link = nullptr;
  for (const tagM_REPLNK& l : *links_)
    if (!f.base_table.empty() && plat::cp1251_equal_nocase(l.fk_table, f.base_table) && plat::cp1251_equal_nocase(l.fk_column, f.base_column)) {
      link = &l;
      break;
    }
  if (!link) return;
  const std::optional<std::string> key = dabrix_quoted(ado().VDB_QuoteName, link->pk_column);
  const std::optional<std::string> shown = dabrix_quoted(ado().VDB_QuoteName, link->show_column);
  const std::optional<std::string> table = dabrix_quoted(ado().VDB_QuoteName, link->pk_table);
  // A name that cannot be quoted gives up the lookup rather than putting a raw name into the
  // statement.
  if (!key || !shown || !table) return;
  const std::string sql = "SELECT " + *key + "," + *shown + " FROM " + *table;
  plat::Owned<CADORecordset> rs(ado().NewADO_RecordsetD(db_));
  if (!rs) return;
  // A lookup table that cannot be read is no error for the user, so messages are off just while
  // the query opens.
  rs->SetShowErrors(0);
  const int opened = rs->Open(sql.c_str(), 0);
  rs->SetShowErrors(1);
  if (!opened) return;
  // Both lists grow together, so index i means the same entry in each. SetFieldFromCell uses the
  // combo's selected index to pick the key, which breaks if one list is sorted or filtered alone.
  auto pairs = std::make_shared<std::vector<tagADO_UPFLD>>();
  auto texts = std::make_shared<std::vector<std::string>>();
  const int n = rs->GetRecordCount();
  rs->MoveFirst();
  for (int i = 0; i < n && !rs->IsEof(); ++i, rs->MoveNext()) {
    tagADO_UPFLD pair;
    rs->GetFieldValue(0, pair.key);
    rs->GetFieldValue(1, pair.value);
    // Texts pass through the program's code page, as everything shown does.
    if (pair.key.vt() == plat::VT_BSTR) pair.key = plat::Variant::from_text(plat::cp1251_to_utf16(text_of(pair.key)));
    if (pair.value.vt() == plat::VT_BSTR)
      pair.value = plat::Variant::from_text(plat::cp1251_to_utf16(text_of(pair.value)));
    if (pair.value.vt() == plat::VT_BOOL) pair.value = plat::Variant::from_utf8(pair.value.integer() ? "yes" : "no");
    pair.tag = link->tag;
    texts->push_back(text_of(pair.value));
    pairs->push_back(std::move(pair));
  }
  rs->Close();
  f.pairs = std::move(pairs);
  f.texts = std::move(texts);
}

// Walks the recordset in step with the rows, so record k lands in row k + 1, and leaves the cursor
// on the first record. With no records the cursor is not moved at all.
int CAdoGridCtrl::FillRows(int records, int fields) {
  if (records <= 0) return 0;
  rs_->MoveFirst();
  for (int k = 0; k < records; ++k) {
    FillRow(k, fields);
    rs_->MoveNext();
  }
  rs_->MoveFirst();
  return 1;
}

// Reads whatever record the cursor is on; the caller must have positioned it. Record 0 goes to row
// 1 and is numbered "1".
void CAdoGridCtrl::FillRow(int record, int fields) {
  const int row = record + 1;
  char number[16];
  std::snprintf(number, sizeof number, "%d", row);
  SetItemText(row, 0, number);
  // PositionRow goes back to the record through this bookmark, so the row number need not match
  // the record's position.
  SetItemData(row, 0, rs_->GetBookmarkValue());
  for (int j = 0; j < fields; ++j) {
    const tagADO_COLFORMAT& f = formats_[static_cast<std::size_t>(j)];
    if (f.read_only || f.computed) SetItemState(row, j + 1, GetItemState(row, j + 1) | gk::GVIS_READONLY);
    plat::Variant value;
    rs_->GetFieldValue(j, value);
    if (f.pairs) gk::SetLookupFieldCell(*this, row, j + 1, f, value, false, this);
    else gk::SetFieldCell(*this, row, j + 1, f, value, this);
  }
}

// Lookup cells start from an empty value, other cells from their format's initial state.
void CAdoGridCtrl::PrepareNewRow(int row, int fields) {
  for (int j = 0; j < fields && j < FieldCount(); ++j) {
    const tagADO_COLFORMAT& f = formats_[static_cast<std::size_t>(j)];
    if (f.pairs) {
      if (f.read_only || f.computed) SetItemState(row, j + 1, GetItemState(row, j + 1) | gk::GVIS_READONLY);
      gk::SetLookupFieldCell(*this, row, j + 1, f, plat::Variant(), true, this);
    } else {
      gk::InitFieldCell(*this, row, j + 1, f, this);
    }
  }
  // When adding is off the blank row is hidden, not removed, so code that treats the last row as
  // the new row still holds.
  if (no_new_) SetRowHeight(row, 0);
}

void CAdoGridCtrl::FillDefaults(int row) {
  if (no_new_ || !db_) return;
  const std::optional<gk::ColumnDefaults> defaults =
      gk::ReadColumnDefaults(*db_, formats_, {ado().NewADOX_Catalog, ado().NewADOX_TableS, ado().NewADOX_ColumnS});
  // Two levels of optional: the outer one is empty when the defaults could not be read at all, the
  // inner one when a single column has none. Defaults put into the cells here are saved with the
  // new record, since SaveNewRecord reads the cells.
  if (!defaults) return;
  for (int j = 0; j < FieldCount(); ++j) {
    const tagADO_COLFORMAT& f = formats_[static_cast<std::size_t>(j)];
    if (!(*defaults)[static_cast<std::size_t>(j)]) continue;
    gk::ApplyFieldDefault(*this, row, j + 1, f, *(*defaults)[static_cast<std::size_t>(j)]);
  }
}

// --- Sorting and marking ---

void CAdoGridCtrl::SortByCell(int row, int col) {
  // Sorts on the recordset and then refills the existing rows in place, so bookmarks, texts and
  // numbers are all replaced. Cell (0, 0) stands for no sorting and passes an empty sort.
  if (col > FieldCount() || !GetHeaderSort() || !rs_ || rs_->GetRecordCount() <= 0 || !IsValid(row, col)) return;
  const plat::CursorHandle old = plat::ui().set_cursor(plat::ui().wait_cursor());
  std::string sort;
  if (!(row == 0 && col == 0)) {
    // The direction flips on each sort, also when another column is chosen: after "Name ASC" a
    // click on Price gives "Price DESC".
    SetSortAscending(!GetSortAscending());
    ResetSelectedRange();
    SetFocusCell(-1, -1);
    sort = formats_[static_cast<std::size_t>(col - 1)].name + (GetSortAscending() ? " ASC" : " DESC");
  }
  rs_->SetSort(sort.c_str());
  const int records = rs_->GetRecordCount(), fields = rs_->GetFieldCount();
  rs_->MoveFirst();
  current_row_ = 1;
  SetFocusCell(1, col);
  FillRows(records, fields);
  SetSortColumn(col);
  // Stops before the last row so that the blank row keeps its own marker.
  for (int r = 1; r < GetRowCount() - 1; ++r) SetItemImage(r, 0, -1);
  if (GetListMode()) SetSelectedRange(1, 0, 1, GetColumnCount() - 1);
  else SetSelectedRange(1, col, 1, col);
  SetItemImage(1, 0, kMarkCurrent);
  Invalidate();
  plat::ui().set_cursor(old);
}

void CAdoGridCtrl::OnFixedRowClick(gk::CCellID& cell) { SortByCell(cell.row, cell.col); }

void CAdoGridCtrl::OnFixedColumnClick(gk::CCellID& cell) {
  if (!GetFixedColumnSelection() || !IsValid(cell)) return;
  if (cell.row == 0 && cell.col == 0) SetSelectedRange(0, 0, GetRowCount() - 1, GetColumnCount() - 1);
  else SelectRows(cell);
  // Column 0 holds markers and numbers, so the focus goes to the first field column at the least.
  SetFocusCell(cell.row, std::max(cell.col, 1));
}

// Moves the current-row marker. The last row is skipped on both sides because it shows the new-row
// marker instead.
void CAdoGridCtrl::MarkCurrent(int row) {
  if (row == current_row_) return;
  const int last = GetRowCount() - 1;
  if (current_row_ != last) SetItemImage(current_row_, 0, -1);
  if (row != last) SetItemImage(row, 0, kMarkCurrent);
  current_row_ = row;
  Invalidate();
}

void CAdoGridCtrl::OnSelecting(const gk::CCellID& cell) {
  // Leaving the row being added is the moment it is saved; moving between cells of that row saves
  // nothing.
  if (adding_ && cell.row != adding_row_) {
    const int saved = SaveNewRecord();
    // SaveNewRecord returns without resetting the adding state when AddNew is refused, so it is
    // reset here for every outcome.
    ResetAdding();
    if (!saved) {
      // Undoes StartNewRecord's extra row. If row 4 was being added and blank row 5 appended, row
      // 5 goes and row 4 becomes the new row again with its typed texts, and the requested
      // selection is dropped.
      DeleteRow(GetRowCount() - 1);
      SetItemImage(GetRowCount() - 1, 0, kMarkNewRow);
      SetFocusCell(GetRowCount() - 1, std::max(1, cell.col));
      current_row_ = GetRowCount() - 1;
      Invalidate();
      return;
    }
  }
  MarkCurrent(cell.row);
  if (GetMouseMode() == MouseMode::SelectAll && current_row_ != GetRowCount() - 1) SetItemImage(current_row_, 0, -1);
  CGridCtrl::OnSelecting(cell);
}

void CAdoGridCtrl::OnLButtonDblClk(gk::GridPoint point) { CGridCtrl::OnLButtonDblClk(point); }

// --- Editing ---

void CAdoGridCtrl::OnEditCell(int row, int col, gk::GridPoint point, unsigned ch) {
  if (!IsCellEditable(row, col) || GetEditor()) return;
  EnsureVisible(row, col);
  plat::UiRect rect{};
  if (!GetCellRect(row, col, rect)) return;
  // A negative answer from the parent vetoes the edit, so it is asked before StartNewRecord
  // changes the grid.
  if (SendMessageToParent(row, col, gk::GVN_BEGINLABELEDIT) < 0) return;
  StartNewRecord();
  GetCell(row, col)->Edit(row, col, rect, point, kEditorId, ch);
}

// Acts only when the focus is on the blank last row. With 5 rows, row 4 becomes the record being
// added and is numbered "4", and a fresh blank row 5 follows it. The recordset gets no record yet;
// that waits for SaveNewRecord.
void CAdoGridCtrl::StartNewRecord() {
  const int n = GetRowCount();
  if (GetFocusCell().row != n - 1 || !rs_ || adding_) return;
  if (!rs_->IsEof()) {
    rs_->MoveLast();
    rs_->MoveNext();
  }
  if (no_new_) return;
  SetRowCount(n + 1);
  PrepareNewRow(n, FieldCount());
  char number[16];
  std::snprintf(number, sizeof number, "%d", n - 1);
  SetItemText(n - 1, 0, number);
  SetItemImage(n, 0, kMarkNewRow);
  SetItemImage(n - 1, 0, kMarkAdding);
  FillDefaults(n);
  Invalidate();
  adding_ = true;
  adding_row_ = n - 1;
}

void CAdoGridCtrl::OnEndEditCell(int row, int col, const std::string& text) {
  gk::CGridCellBase* cell = GetCell(row, col);
  if (!cell) return;
  const std::string old = cell->GetText();
  bool changed_text = text != old;
  if (gk::CGridCellNumeric* n = numeric(cell)) {
    double v = 0;
    // Numbers are compared by value, not by text. A change is a value appearing or vanishing, a
    // different number, or the editor itself reporting one.
    const bool is_number = gk::CGridCellNumeric::ParseNumber(text, v);
    // A text that is no number is refused; an empty one clears the value.
    changed_text = !(!is_number && !text.empty()) &&
                   (is_number != n->HasValue() || (is_number && v != n->GetNumber()) || n->EditorChanged());
  }
  // An empty date passes unchecked because it is written as null later.
  if (dynamic_cast<gk::CGridCellDateTime*>(cell) && changed_text && !text.empty()) {
    double d = 0;
    if (!gk::CGridCellDateTime::ParseDateTime(text, d)) {
      ShowMessage(plat::c_format("Неверная дата: %s", text.c_str()));
      changed_text = false;
    }
  }
  if (changed_text) {
    const int old_current = combo(cell) ? combo(cell)->GetCurSel() : -1;
    // The cell must hold the new text before ValidateEdit runs, because the write takes its value
    // from the cell and not from the text argument.
    cell->SetText(text);
    bool ok = true;
    // In a row being added only the parent can refuse the text; the database sees it when the
    // whole record is saved.
    if (adding_)
      ok = SendMessageToParent(row, col, gk::GVN_ENDLABELEDIT, GetEditEndKey(), text) >= 0;
    else
      ok = ValidateEdit(row, col, text) &&
           SendMessageToParent(row, col, gk::GVN_ENDLABELEDIT, GetEditEndKey(), text) >= 0;
    if (ok) {
      if (gk::CGridCellNumeric* n = numeric(cell); n && !text.empty()) n->ClearNoValue();
      SetModified(true, row, col);
    } else {
      cell->SetText(old);
      if (gk::CGridCellAdoCombo* c = combo(cell)) c->SetCurSel(old_current);
    }
  }
  cell->EndEdit();
  Invalidate();
}

bool CAdoGridCtrl::ValidateEdit(int row, int col, const std::string&) {
  if (!GetCell(row, col)) return true;
  // The marker is set before the write, and the blank last row keeps its own.
  if (current_row_ != GetRowCount() - 1) SetRowMarker(current_row_, kMarkChanged);
  const gk::CCellID focus = GetFocusCell();
  // The write goes to the focused cell, which must be a field cell of a record row; focus on a
  // heading or on column 0 fails the edit.
  if (focus.row < 1 || focus.col < 1) return false;
  SetEditPos(focus.row, focus.col);
  return WriteCell() != 0;
}

// A bookmark of 0 or less means that the row has no record, as with a row still being added, and
// the cursor is then not moved.
int CAdoGridCtrl::PositionRow(int row) {
  if (!rs_ || row < 1 || row >= GetRowCount()) return 0;
  const int bookmark = static_cast<int>(GetItemData(row, 0));
  return bookmark > 0 && rs_->GoToBookmark(bookmark) == 1 ? 1 : 0;
}

int CAdoGridCtrl::WriteNullIfEmpty(int row, int col, const char* field) {
  // Here -1 means the cell has text and the caller must write the value itself; any other result
  // is that of writing null.
  if (!GetItemText(row, col).empty()) return -1;
  if (!inserting_) rs_->Edit();  // a record being added is being edited already
  return rs_->SetFieldValue(field, plat::Variant::null());
}

// Writes one cell into the current record's field: 0 means failure, -1 that there was nothing to
// set, anything else is the result of the write. With insert set the record is already open from
// AddNew, so Edit is skipped. The column must lie between 1 and FieldCount().
int CAdoGridCtrl::SetFieldFromCell(int row, int col, bool insert) {
  const tagADO_COLFORMAT& f = formats_[static_cast<std::size_t>(col - 1)];
  const char* name = f.name.c_str();
  gk::CGridCellBase* cell = GetCell(row, col);
  const int t = f.type;
  if (gk::CGridCellAdoCombo* c = combo(cell)) {
    // A lookup without keys to choose is a read-only column: a new record
    // leaves it out rather than failing.
    if (!f.pairs || f.pairs->empty()) return insert ? -1 : 0;
    const int i = c->GetCurSel();
    if (i < 0 || i >= static_cast<int>(f.pairs->size())) return -1;
    // The key is written, not the text on show: choosing the pair 7 / "North" stores 7, converted
    // to the field's own type.
    const plat::Variant& key = (*f.pairs)[static_cast<std::size_t>(i)].key;
    if (!insert) rs_->Edit();
    if (gk::ado_is_int_type(t))
      return rs_->SetFieldValue(name, static_cast<int>(t == 3 ? changed(key, plat::VT_I4).integer()
                                                              : static_cast<std::int16_t>(changed(key, plat::VT_I4).integer())));
    if (t == 4) return rs_->SetFieldValue(name, static_cast<float>(changed(key, plat::VT_R8).real()));
    if (gk::ado_is_real_type(t)) return rs_->SetFieldValue(name, changed(key, plat::VT_R8).real());
    if (t == 6) return rs_->SetFieldValue(name, OleCurrency{changed(key, plat::VT_CY).cy(), kOleValid});
    if (gk::ado_is_date_type(t)) return rs_->SetFieldValue(name, OleDateTime{changed(key, plat::VT_DATE).real(), kOleValid});
    if (gk::ado_is_text_type(t)) return rs_->SetFieldValue(name, text_of(key).c_str());
    // A true VT_BOOL holds -1, not 1, hence the comparison.
    if (t == 11) return rs_->SetFieldValue(name, key.vt() == plat::VT_BOOL && key.integer() == -1);
    return insert ? -1 : 0;
  }
  const std::string text = cell->GetText();
  if (!insert) rs_->Edit();
  if (gk::ado_is_int_type(t) || gk::ado_is_real_type(t) || (t == 6 && !insert)) {
    // An empty cell ends here with null stored, so a cleared number does not turn into 0.
    if (const int r = WriteNullIfEmpty(row, col, name); r != -1) return r;
    const gk::CGridCellNumeric* n = numeric(cell);
    const double v = n ? n->GetNumber() : 0.0;
    // The cast drops the fraction: 2.9 is stored as 2.
    if (gk::ado_is_int_type(t)) return rs_->SetFieldValue(name, static_cast<int>(v));
    if (t == 4) return rs_->SetFieldValue(name, static_cast<float>(v));
    return rs_->SetFieldValue(name, v);
  }
  // Only a record being added gets here; edits of currency cells have returned from the branch
  // above.
  if (t == 6) {
    const gk::CGridCellNumeric* n = numeric(cell);
    return rs_->SetFieldValue(name, n ? n->GetNumber() : 0.0);
  }
  if (gk::ado_is_date_type(t)) {
    if (const int r = WriteNullIfEmpty(row, col, name); r != -1) return r;
    double d = 0;
    if (!gk::CGridCellDateTime::ParseDateTime(text, d)) {
      ShowMessage(plat::c_format("Неверная дата: %s", text.c_str()));
      return 0;
    }
    return rs_->SetFieldValue(name, OleDateTime{d, kOleValid});
  }
  // Empty text is passed on as it is, without the null step used for numbers and dates.
  if (gk::ado_is_text_type(t)) return rs_->SetFieldValue(name, text.c_str());
  if (t == 11) {
    const gk::CGridCellAdoCheck* c = check(cell);
    return rs_->SetFieldValue(name, c && c->GetCheck());
  }
  // A type with no conversion is left out of a new record but makes the edit of an existing one
  // fail.
  return insert ? -1 : 0;
}

// Works on edit_row_ and edit_col_, so the edit position must be set first. Returns 1 also when
// there is nothing to write, such as for a read-only column.
int CAdoGridCtrl::WriteCell() {
  const int r = edit_row_, c = edit_col_;
  if (!PositionRow(r)) {
    // A record that cannot be found again is marked lost, except for the blank row and the row
    // being added, which have no record yet.
    if (r >= 1 && r < GetRowCount() - 1 && !(adding_ && r == adding_row_)) SetRowMarker(r, kMarkLost);
    return 0;
  }
  if (c < 1 || c > FieldCount()) return 1;
  const tagADO_COLFORMAT& f = formats_[static_cast<std::size_t>(c - 1)];
  if (f.read_only || f.computed) return 1;
  const int set = SetFieldFromCell(r, c, false);
  if (set == -1) return 1;  // a lookup cell without a choice sets nothing
  if (set == 0) {
    // Edit has already opened the record, so the pending change has to be cancelled before the
    // cursor moves on.
    rs_->CancelUpdate();
    return 0;
  }
  if (rs_->Update() != 1) {
    if (gk::CGridCellAdoCombo* cb = combo(GetCell(r, c))) {
      SetRowMarker(r, kMarkCurrent);
      cb->RestoreSavedItem();
    }
    return 0;
  }
  // Computed fields may depend on the value just stored, so the record is read again and only
  // those cells are refreshed. If that fails the row is marked lost, yet the result stays 1
  // because the update itself succeeded.
  if (has_computed_) {
    IDbxVariantArray* values = rs_->RequeryOneRow(-1);
    if (values) {
      const plat::Variant* data = values->GetData();
      for (int k = 0; k < values->GetCount() && k < FieldCount(); ++k)
        if (formats_[static_cast<std::size_t>(k)].computed) SetItemText(r, k + 1, text_of(data[k]));
      values->Release();
    } else {
      SetRowMarker(r, kMarkLost);
    }
    Invalidate();
  }
  return 1;
}

int CAdoGridCtrl::SaveNewRecord() {
  if (no_new_ || !rs_) return 0;
  if (rs_->AddNew() != 1) return 0;
  // Kept in a local because ResetAdding runs before the bookmark is stored in the row.
  const int a = adding_row_;
  // Tells WriteNullIfEmpty not to call Edit on the record that AddNew has opened.
  inserting_ = true;
  for (int j = 0; j < GetColumnCount() - 1 && j < FieldCount(); ++j) {
    const tagADO_COLFORMAT& f = formats_[static_cast<std::size_t>(j)];
    // The database supplies these values itself, so writing them is not attempted.
    if (f.auto_increment || f.computed) continue;
    if (SetFieldFromCell(a, j + 1, true) == 0) {
      inserting_ = false;
      rs_->CancelUpdate();
      ResetAdding();
      return 0;
    }
  }
  inserting_ = false;
  const int updated = rs_->Update();
  ResetAdding();
  if (updated != 1) return 0;
  // From here on PositionRow can find the record, and the row behaves like any loaded one.
  SetItemData(a, 0, rs_->GetBookmarkValue());
  return 1;
}

int CAdoGridCtrl::DeleteSelectedRows() {
  if (no_delete_ || !rs_) return 0;
  gk::CCellRange range = GetSelectedCellRange();
  // The blank last row has no record to delete, so it is cut from the selection.
  if (range.IsValid() && range.maxRow == GetRowCount() - 1) --range.maxRow;
  if (!range.IsValid() || range.minRow < 1) return 0;
  if (ask_delete_) {
    const bool yes = AskYesNo(std::string("Вы уверены?"));
    if (GetView()) GetView()->TakeFocus();
    if (!yes) return 0;
  }
  std::vector<bool> selected;
  // Selection is noted before anything is deleted, because DeleteRow shifts later rows up. One
  // cell per row, in the range's first column, decides for the whole row.
  for (int r = range.minRow; r <= range.maxRow; ++r) selected.push_back(GetCell(r, range.minCol)->IsSelected());
  // d advances only past rows that are kept. For rows 3, 4 and 5 with 3 and 5 selected, row 3 is
  // deleted, d passes the old row 4, now at 3, and then deletes row 4, which was row 5.
  int d = range.minRow;
  int result = 1;
  deleted_any_ = false;
  for (bool sel : selected) {
    if (!sel) {
      ++d;
      continue;
    }
    if (!PositionRow(d)) {
      SetRowMarker(d, kMarkLost);
      result = 0;
      break;
    }
    // Taken before the deletion, while the record still has a position; RenumberRows selects this
    // row afterwards.
    current_row_ = rs_->GetAbsolutePosition();
    if (!rs_->Delete()) {
      ShowMessage(std::string("Ошибка удаления (Возможно есть связанные записи)!"));
      result = 0;
      break;
    }
    DeleteRow(d);
    deleted_any_ = true;
  }
  Invalidate();
  return result;
}

// Restores the number sequence after deletions and brings current_row_ back into the grid, since
// the deleted rows may have been the last ones.
void CAdoGridCtrl::RenumberRows() {
  const int m = rs_ ? rs_->GetRecordCount() : 0;
  char number[16];
  for (int r = 1; r <= m && r < GetRowCount(); ++r) {
    std::snprintf(number, sizeof number, "%d", r);
    SetItemText(r, 0, number);
  }
  if (current_row_ < 1) current_row_ = 1;
  if (current_row_ >= GetRowCount()) current_row_ = GetRowCount() - 1;
  SetSelectedRange(current_row_, 0, current_row_, GetColumnCount() - 1);
  // With no records left the current row is the blank one and gets its marker; with records, row m
  // + 1 is the blank row and is left alone.
  if (m <= 0) SetItemImage(current_row_, 0, kMarkNewRow);
  else if (current_row_ != m + 1) SetItemImage(current_row_, 0, kMarkCurrent);
  SetFocusCell(current_row_, 0);
  Invalidate();
}

void CAdoGridCtrl::OnKeyDown(unsigned vk, unsigned mods) {
  const bool ctrl = (mods & gk::MOD_CTRL) != 0;
  if (vk == gk::VK_DELETE || (ctrl && vk == 'Y')) {
    const int deleted = DeleteSelectedRows();
    // Rows deleted before a refusal are gone too: the rest are numbered again.
    if (deleted == 1 || deleted_any_) RenumberRows();
    // After a deletion that did not complete, Delete is still consumed, while Ctrl+Y goes on to
    // the base grid's handling.
    if (deleted == 1) return;
    if (vk == gk::VK_DELETE) return;
  }
  // Ctrl+R asks SortByCell for cell (0, 0), which drops the sort order and refills the rows; the
  // header sort setting is put back afterwards.
  if (ctrl && vk == 'R') {
    const bool sort = GetHeaderSort();
    SortByCell(0, 0);
    SetHeaderSort(sort);
    return;
  }
  CGridCtrl::OnKeyDown(vk, mods);
}

void CAdoGridCtrl::DestroyCell(int row, int col) { CGridCtrl::DestroyCell(row, col); }

}  // namespace tesmar
