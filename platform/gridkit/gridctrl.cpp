/*
 * Implements a grid that owns its cells row by row in rows_, with heights_ and widths_ kept in
 * step. Keyboard and mouse handlers set mouse_mode_ and the anchor selection_start_, then
 * MoveFocusTo lets OnSelecting mark the selection in the cells' state bits and move focus_. An
 * edit starts in OnEditCell, lives as the single editor_ and comes back through EndInPlaceEdit and
 * OnEndEditCell. The owner is told through SendMessageToParent and can refuse the start of an
 * edit. A height or width of 0 hides a row or column: drawing, hit tests and arrow keys pass over
 * it.
 */
#include "platform/gridkit/gridctrl.h"

#include <algorithm>
#include <cstring>

namespace gridkit {

namespace {
constexpr int kMinWidth = 6;  // a column sized to nothing still shows
constexpr int kDividerSlop = 3;  // how near a header divider a double click counts
}  // namespace

// Rows are made first while there are no columns, so they start empty and SetColumnCount fills
// them. The fixed counts come last because they re-mark cells that must already exist; a fixed
// count larger than the grid makes the grid grow. A negative count is refused by its setter and
// leaves that size as it was.
CGridCtrl::CGridCtrl(int rows, int cols, int fixed_rows, int fixed_cols)
    : default_class_(&CGridCell::Class()), editors_(&headless_editors()) {
  SetRowCount(rows);
  SetColumnCount(cols);
  SetFixedRowCount(fixed_rows);
  SetFixedColumnCount(fixed_cols);
}

CGridCtrl::~CGridCtrl() = default;

// --- Size ---

std::unique_ptr<CGridCellBase> CGridCtrl::MakeCell(int row, int col) const {
  // A column's own class applies to data cells; header cells get the default class even in a
  // column with a class set. A null entry in column_classes_ also falls back to the default.
  const GridCellClass* cls = default_class_;
  if (row >= fixed_rows_ && col >= fixed_cols_ && col < static_cast<int>(column_classes_.size()) &&
      column_classes_[static_cast<std::size_t>(col)])
    cls = column_classes_[static_cast<std::size_t>(col)];
  std::unique_ptr<CGridCellBase> cell(cls->create());
  // The cell keeps a plain back pointer to the grid that owns it. The const_cast is needed because
  // this method is const while the cell wants a grid it can change.
  cell->SetGrid(const_cast<CGridCtrl*>(this));
  SetCellFixedState(row, col, *cell);
  return cell;
}

// Derives the three fixed bits from the cell's position and leaves the other state bits alone.
// With one fixed row and one fixed column, cell (0,0) gets 0x10 | 0x20 | 0x40 = 0x70, cell (0,3)
// gets 0x30 and cell (3,3) gets none of them.
void CGridCtrl::SetCellFixedState(int row, int col, CGridCellBase& cell) const {
  unsigned state = cell.GetState() & ~(GVIS_FIXED | GVIS_FIXEDROW | GVIS_FIXEDCOL);
  if (row < fixed_rows_) state |= GVIS_FIXED | GVIS_FIXEDROW;
  if (col < fixed_cols_) state |= GVIS_FIXED | GVIS_FIXEDCOL;
  cell.SetState(state);
}

// Grows or shrinks at the bottom. Rows that stay keep their cells and heights; new rows get
// default cells and the default height. A negative count changes nothing and returns false.
bool CGridCtrl::SetRowCount(int rows) {
  if (rows < 0) return false;
  // Any open editor is ended as if by Escape, even over a row that stays. This comes before cells
  // are destroyed, so the cell and the owner still get the normal end of the edit.
  if (editor_) EndInPlaceEdit(editor_->Request().row, editor_->Request().col, VK_ESCAPE, editor_->Request().text);
  const int old = GetRowCount();
  // DestroyCell leaves null slots behind, so the resize that drops these rows has to follow at
  // once: other methods go through rows_ without testing for null.
  for (int r = rows; r < old; ++r)
    for (int c = 0; c < GetColumnCount(); ++c) DestroyCell(r, c);
  rows_.resize(static_cast<std::size_t>(rows));
  heights_.resize(static_cast<std::size_t>(rows), default_height_);
  for (int r = old; r < rows; ++r) {
    Row& row = rows_[static_cast<std::size_t>(r)];
    row.reserve(widths_.size());
    for (int c = 0; c < GetColumnCount(); ++c) row.push_back(MakeCell(r, c));
  }
  if (fixed_rows_ > rows) fixed_rows_ = rows;
  if (focus_.row >= rows) focus_ = {};
  Invalidate();
  return true;
}

// Grows or shrinks at the right. Unlike SetRowCount, it ends an editor just when its column is
// among those removed, since the remaining cells keep their positions.
bool CGridCtrl::SetColumnCount(int cols) {
  if (cols < 0) return false;
  CancelEditorFrom(0, cols);
  const int old = GetColumnCount();
  for (int r = 0; r < GetRowCount(); ++r)
    for (int c = cols; c < old; ++c) DestroyCell(r, c);
  widths_.resize(static_cast<std::size_t>(cols), default_width_);
  // Classes of removed columns are forgotten, so a column added again later starts with the
  // default class. The list is not lengthened here; MakeCell treats a missing entry as the
  // default.
  if (column_classes_.size() > static_cast<std::size_t>(cols)) column_classes_.resize(static_cast<std::size_t>(cols));
  for (int r = 0; r < GetRowCount(); ++r) {
    Row& row = rows_[static_cast<std::size_t>(r)];
    // The row is first cut to the columns that survive. Going from 5 to 3 keeps 3 and adds none;
    // going from 3 to 5 keeps 3 and the loop then makes cells 3 and 4.
    row.resize(static_cast<std::size_t>(std::min(old, cols)));
    for (int c = old; c < cols; ++c) row.push_back(MakeCell(r, c));
  }
  if (fixed_cols_ > cols) fixed_cols_ = cols;
  if (focus_.col >= cols) focus_ = {};
  Invalidate();
  return true;
}

bool CGridCtrl::SetFixedRowCount(int rows) {
  if (rows < 0) return false;
  if (rows > GetRowCount()) SetRowCount(rows);
  // Set after a possible growth, so the new rows were made under the old count. The loop below
  // therefore re-marks the whole grid, which also clears the fixed bits of rows that are no longer
  // headers.
  fixed_rows_ = rows;
  for (int r = 0; r < GetRowCount(); ++r)
    for (int c = 0; c < GetColumnCount(); ++c) SetCellFixedState(r, c, *GetCell(r, c));
  return true;
}

bool CGridCtrl::SetFixedColumnCount(int cols) {
  if (cols < 0) return false;
  if (cols > GetColumnCount()) SetColumnCount(cols);
  fixed_cols_ = cols;
  for (int r = 0; r < GetRowCount(); ++r)
    for (int c = 0; c < GetColumnCount(); ++c) SetCellFixedState(r, c, *GetCell(r, c));
  return true;
}

// Inserts a row before the given one and returns its index; a negative or too large index appends.
// The heading goes into column 0 when there is one.
int CGridCtrl::InsertRow(const char* heading, int row) {
  if (row < 0 || row > GetRowCount()) row = GetRowCount();
  // An editor at or below the insertion point must end first, because its request stores a row
  // number that would then point at another cell. CancelEditorFrom leaves editors above it open.
  CancelEditorFrom(row, 0);
  Row cells;
  cells.reserve(widths_.size());
  for (int c = 0; c < GetColumnCount(); ++c) cells.push_back(MakeCell(row, c));
  rows_.insert(rows_.begin() + row, std::move(cells));
  heights_.insert(heights_.begin() + row, default_height_);
  if (heading && GetColumnCount() > 0) GetCell(row, 0)->SetText(heading);
  // The focus stays with the same cell, which has moved down by one: with focus on row 4,
  // inserting at 2 makes it 5. An unset focus row of -1 is not touched, as row is at least 0 here.
  if (focus_.row >= row) ++focus_.row;
  Invalidate();
  return row;
}

bool CGridCtrl::DeleteRow(int row) {
  if (row < 0 || row >= GetRowCount()) return false;
  CancelEditorFrom(row, 0);
  for (int c = 0; c < GetColumnCount(); ++c) DestroyCell(row, c);
  rows_.erase(rows_.begin() + row);
  heights_.erase(heights_.begin() + row);
  // Deleting a header row shrinks the header, so the first data row does not slide into it.
  if (row < fixed_rows_) --fixed_rows_;
  // Focus on the deleted row is dropped; focus below it follows its cell up by one.
  if (focus_.row == row) focus_ = {};
  else if (focus_.row > row) --focus_.row;
  Invalidate();
  return true;
}

void CGridCtrl::DeleteAllItems() {
  SetRowCount(0);
  SetColumnCount(0);
  column_classes_.clear();
  fixed_rows_ = fixed_cols_ = 0;
  focus_ = selection_start_ = {};
}

// Keeps the header rows and the columns with their classes, so the grid can be refilled with the
// same layout.
void CGridCtrl::DeleteNonFixedRows() {
  SetRowCount(fixed_rows_);
}

// Negative heights become 0, which hides the row without removing its cells. The getter answers -1
// for a row that does not exist, so 0 and "no such row" can be told apart.
void CGridCtrl::SetRowHeight(int row, int height) {
  if (row >= 0 && row < GetRowCount()) heights_[static_cast<std::size_t>(row)] = std::max(0, height);
  Invalidate();
}
int CGridCtrl::GetRowHeight(int row) const {
  return row >= 0 && row < GetRowCount() ? heights_[static_cast<std::size_t>(row)] : -1;
}
void CGridCtrl::SetColumnWidth(int col, int width) {
  if (col >= 0 && col < GetColumnCount()) widths_[static_cast<std::size_t>(col)] = std::max(0, width);
  Invalidate();
}
int CGridCtrl::GetColumnWidth(int col) const {
  return col >= 0 && col < GetColumnCount() ? widths_[static_cast<std::size_t>(col)] : -1;
}

// --- Cells ---

bool CGridCtrl::IsValid(int row, int col) const {
  return row >= 0 && row < GetRowCount() && col >= 0 && col < GetColumnCount();
}

// Returns null outside the grid, including for the (-1,-1) of an unset focus; callers rely on this
// instead of testing the position first. The pointer stays owned by the grid and dies when the
// cell is removed or its type is replaced.
CGridCellBase* CGridCtrl::GetCell(int row, int col) const {
  if (!IsValid(row, col)) return nullptr;
  return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)].get();
}

// Affects cells made from now on; those already in the column keep their class until SetCellType
// changes them. The column need not exist yet: the list is padded with nulls up to it. A null cls
// returns the column to the default class.
void CGridCtrl::SetColumnCellType(int col, const GridCellClass* cls) {
  if (col < 0) return;
  if (static_cast<std::size_t>(col) >= column_classes_.size()) column_classes_.resize(static_cast<std::size_t>(col) + 1);
  column_classes_[static_cast<std::size_t>(col)] = cls;
}

bool CGridCtrl::SetCellType(int row, int col, const GridCellClass& cls) {
  CGridCellBase* old = GetCell(row, col);
  if (!old) return false;
  // Classes are compared by the address of their descriptor, not by name, so each class must hand
  // out one and the same GridCellClass object.
  if (&old->GetRuntimeClass() == &cls) return true;  // it is one already
  std::unique_ptr<CGridCellBase> cell(cls.create());
  if (!cell) return false;
  cell->SetGrid(this);
  cell->CopySettings(*old);
  // The old cell is destroyed by this assignment, so its settings have to be copied before it, and
  // pointers to the old cell are invalid afterwards.
  rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = std::move(cell);
  return true;
}

// Stores the text without asking ValidateEdit, marking the cell modified or repainting. Callers
// that need these do them on their own, as OnEditCut does with SetModified and Invalidate.
bool CGridCtrl::SetItemText(int row, int col, std::string_view text) {
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return false;
  cell->SetText(text);
  return true;
}
std::string CGridCtrl::GetItemText(int row, int col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->GetText() : std::string();
}
bool CGridCtrl::SetItemData(int row, int col, std::intptr_t data) {
  CGridCellBase* cell = GetCell(row, col);
  // The comma expression runs the setter and yields true; without a cell the && stops early and
  // the result is false. The setters below use the same form.
  return cell && (cell->SetData(data), true);
}
std::intptr_t CGridCtrl::GetItemData(int row, int col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->GetData() : 0;
}
bool CGridCtrl::SetItemImage(int row, int col, int image) {
  CGridCellBase* cell = GetCell(row, col);
  return cell && (cell->SetImage(image), true);
}
int CGridCtrl::GetItemImage(int row, int col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->GetImage() : -1;
}
bool CGridCtrl::SetItemFormat(int row, int col, unsigned format) {
  CGridCellBase* cell = GetCell(row, col);
  return cell && (cell->SetFormat(format), true);
}
unsigned CGridCtrl::GetItemFormat(int row, int col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->GetFormat() : 0;
}
bool CGridCtrl::SetItemState(int row, int col, unsigned state) {
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return false;
  cell->SetState(state);
  // The caller's state replaces the old one, so the fixed bits are worked out again from the
  // position. Setting 0 on a header cell clears its selection but leaves it fixed.
  SetCellFixedState(row, col, *cell);
  return true;
}
unsigned CGridCtrl::GetItemState(int row, int col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->GetState() : 0;
}
bool CGridCtrl::SetItemBkColour(int row, int col, std::uint32_t color) {
  CGridCellBase* cell = GetCell(row, col);
  return cell && (cell->SetBackClr(color), true);
}
bool CGridCtrl::SetItemFgColour(int row, int col, std::uint32_t color) {
  CGridCellBase* cell = GetCell(row, col);
  return cell && (cell->SetTextClr(color), true);
}

bool CGridCtrl::IsCellEditable(int row, int col) const {
  const CGridCellBase* cell = GetCell(row, col);
  return cell && editable_ && !IsCellFixed(row, col) && !cell->IsReadOnly();
}

bool CGridCtrl::IsCellVisible(int row, int col) const {
  plat::UiRect r;
  if (!GetCellRect(row, col, r)) return false;
  // Until SetViewport has given a size there is nothing to measure against, so a cell that is not
  // hidden counts as visible.
  if (client_w_ <= 0 || client_h_ <= 0) return true;
  return r.right > 0 && r.bottom > 0 && r.left < client_w_ && r.top < client_h_;
}

void CGridCtrl::SetModified(bool modified, int row, int col) {
  if (CGridCellBase* cell = GetCell(row, col))
    cell->SetState(modified ? cell->GetState() | GVIS_MODIFIED : cell->GetState() & ~GVIS_MODIFIED);
}

// Leaving list mode also drops the sort marker and selection by row header; turning the mode on
// again does not restore them.
void CGridCtrl::SetListMode(bool on) {
  list_mode_ = on;
  if (!on) {
    sort_column_ = -1;
    fixed_col_selection_ = false;
  }
}

// --- Focus and selection ---

void CGridCtrl::SetFocusCell(int row, int col) {
  if (CGridCellBase* old = GetCell(focus_.row, focus_.col)) old->SetState(old->GetState() & ~GVIS_FOCUSED);
  focus_ = IsValid(row, col) ? CCellID{row, col} : CCellID{};
  if (CGridCellBase* cell = GetCell(focus_.row, focus_.col)) cell->SetState(cell->GetState() | GVIS_FOCUSED);
  Invalidate();
}

// SELCHANGING names the cell asked for and is sent before anything changes; its result is ignored.
// SELCHANGED names the cell that has the focus afterwards, which can differ: OnSelecting moves a
// header position to the first data cell and leaves the focus alone when selection is disabled.
void CGridCtrl::MoveFocusTo(const CCellID& cell) {
  if (!IsValid(cell)) return;
  SendMessageToParent(cell.row, cell.col, GVN_SELCHANGING);
  OnSelecting(cell);
  SendMessageToParent(focus_.row, focus_.col, GVN_SELCHANGED);
  EnsureVisible(focus_.row, focus_.col);
}

void CGridCtrl::ResetSelectedRange() {
  for (Row& row : rows_)
    for (auto& cell : row) cell->SetState(cell->GetState() & ~GVIS_SELECTED);
  Invalidate();
}

// Replaces the whole selection. Corners may come in any order and reach past the grid: (5,2) to
// (1,4) selects rows 1 to 5 of columns 2 to 4. The last parameter has no effect.
void CGridCtrl::SetSelectedRange(int min_row, int min_col, int max_row, int max_col, bool) {
  ResetSelectedRange();
  if (min_row > max_row) std::swap(min_row, max_row);
  if (min_col > max_col) std::swap(min_col, max_col);
  for (int r = std::max(0, min_row); r <= max_row && r < GetRowCount(); ++r)
    for (int c = std::max(0, min_col); c <= max_col && c < GetColumnCount(); ++c) {
      CGridCellBase* cell = GetCell(r, c);
      cell->SetState(cell->GetState() | GVIS_SELECTED);
    }
}

// The smallest rectangle around the selected cells. It may hold unselected ones, so users of the
// range still test each cell. A negative minimum means nothing was found yet.
CCellRange CGridCtrl::GetSelectedCellRange() const {
  CCellRange range;
  for (int r = 0; r < GetRowCount(); ++r)
    for (int c = 0; c < GetColumnCount(); ++c)
      if (GetCell(r, c)->IsSelected()) {
        if (range.minRow < 0 || r < range.minRow) range.minRow = r;
        if (range.minCol < 0 || c < range.minCol) range.minCol = c;
        range.maxRow = std::max(range.maxRow, r);
        range.maxCol = std::max(range.maxCol, c);
      }
  return range;
}

int CGridCtrl::GetSelectedCount() const {
  int n = 0;
  for (const Row& row : rows_)
    for (const auto& cell : row) n += cell->IsSelected() ? 1 : 0;
  return n;
}

void CGridCtrl::SelectAllCells() {
  if (!selection_enabled_ || single_row_) return;
  SetSelectedRange(fixed_rows_, fixed_cols_, GetRowCount() - 1, GetColumnCount() - 1);
}

void CGridCtrl::SelectRows(const CCellID& cell) {
  if (!IsValid(cell)) return;
  SetSelectedRange(cell.row, fixed_cols_, cell.row, GetColumnCount() - 1);
}

void CGridCtrl::SelectColumns(const CCellID& cell) {
  if (!IsValid(cell)) return;
  SetSelectedRange(fixed_rows_, cell.col, GetRowCount() - 1, cell.col);
}

void CGridCtrl::OnSelecting(const CCellID& cell) {
  if (!IsValid(cell)) return;
  switch (mouse_mode_) {
    case MouseMode::SelectAll:
      SelectAllCells();
      break;
    case MouseMode::SelectCol:
      SelectColumns(cell);
      break;
    case MouseMode::SelectRow:
      SelectRows(cell);
      break;
    // In list mode the whole row is selected. Otherwise the range runs from the anchor
    // selection_start_ to the cell, unless a single-row or single-column setting or a missing
    // anchor reduces it to the cell itself.
    default:
      if (list_mode_) {
        SelectRows(cell);
      } else if (selection_start_.IsValid() && !single_row_ && !single_col_) {
        SetSelectedRange(selection_start_.row, selection_start_.col, cell.row, cell.col);
      } else {
        SetSelectedRange(cell.row, cell.col, cell.row, cell.col);
      }
      break;
  }
  if (selection_enabled_)
    SetFocusCell(std::max(cell.row, fixed_rows_), std::max(cell.col, fixed_cols_));
}

// --- Sorting ---

bool CGridCtrl::SortTextItems(int col, bool ascending) {
  if (col < 0 || col >= GetColumnCount() || GetRowCount() <= fixed_rows_) return false;
  std::vector<std::pair<Row, int>> moved;
  for (int r = fixed_rows_; r < GetRowCount(); ++r)
    moved.emplace_back(std::move(rows_[static_cast<std::size_t>(r)]), heights_[static_cast<std::size_t>(r)]);
  const auto key = [col](const std::pair<Row, int>& p) { return p.first[static_cast<std::size_t>(col)]->GetText(); };
  std::stable_sort(moved.begin(), moved.end(), [&](const auto& a, const auto& b) {
    // Descending swaps the operands instead of negating the test: equal texts must compare as not
    // less in both directions, or the sort's ordering rule breaks. Rows with equal texts keep
    // their previous order either way.
    return ascending ? key(a) < key(b) : key(b) < key(a);
  });
  for (std::size_t i = 0; i < moved.size(); ++i) {
    rows_[static_cast<std::size_t>(fixed_rows_) + i] = std::move(moved[i].first);
    heights_[static_cast<std::size_t>(fixed_rows_) + i] = moved[i].second;
  }
  sort_column_ = col;
  sort_ascending_ = ascending;
  Invalidate();
  return true;
}

// --- Clipboard ---

std::string CGridCtrl::CopyTextFromGrid() const {
  const CCellRange range = GetSelectedCellRange();
  if (!range.IsValid()) return {};
  std::string out;
  for (int r = range.minRow; r <= range.maxRow; ++r) {
    for (int c = range.minCol; c <= range.maxCol; ++c) {
      const CGridCellBase* cell = GetCell(r, c);
      if (cell->IsSelected()) out += cell->GetText();
      if (c < range.maxCol) out += '\t';
    }
    out += "\r\n";
  }
  return out;
}

void CGridCtrl::OnEditCopy() {
  const std::string text = CopyTextFromGrid();
  // With nothing selected the clipboard keeps its previous content.
  if (!text.empty()) plat::ui().set_clipboard_text(text);
}

// Copies the full selection but empties just the editable cells, so header and read-only cells are
// copied and keep their text.
void CGridCtrl::OnEditCut() {
  if (!editable_) return;
  OnEditCopy();
  const CCellRange range = GetSelectedCellRange();
  if (!range.IsValid()) return;
  for (int r = range.minRow; r <= range.maxRow; ++r)
    for (int c = range.minCol; c <= range.maxCol; ++c)
      if (GetCell(r, c)->IsSelected() && IsCellEditable(r, c)) {
        SetItemText(r, c, "");
        SetModified(true, r, c);
      }
  Invalidate();
}

void CGridCtrl::OnEditPaste() {
  if (focus_.IsValid()) PasteTextToGrid(focus_, plat::ui().clipboard_text());
}

// Fills cells to the right of and below the given one. "a", tab, "b", newline, "c" pasted at (2,1)
// sets (2,1), (2,2) and (3,1). The grid does not grow: lines and fields past its edge are dropped.
// True means the paste was allowed, not that a cell changed.
bool CGridCtrl::PasteTextToGrid(const CCellID& at, std::string_view text) {
  if (!editable_ || !IsValid(at)) return false;
  int r = at.row;
  std::size_t start = 0;
  while (start < text.size() && r < GetRowCount()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    int c = at.col;
    std::size_t from = 0;
    while (c < GetColumnCount()) {
      std::size_t tab = line.find('\t', from);
      const std::string_view piece = line.substr(from, tab == std::string_view::npos ? line.npos : tab - from);
      // A cell that cannot be edited loses its field, but the column still advances, so later
      // fields land where they belong.
      if (IsCellEditable(r, c)) {
        SetItemText(r, c, piece);
        SetModified(true, r, c);
      }
      if (tab == std::string_view::npos) break;
      from = tab + 1;
      ++c;
    }
    // Steps over the newline. After the last line this passes the end of the text, so a trailing
    // newline does not add an empty row.
    start = end + 1;
    ++r;
  }
  Invalidate();
  return true;
}

// --- Automatic sizes ---

void CGridCtrl::GetCellExtent(int row, int col, int* cx, int* cy) const {
  *cx = *cy = 0;
  if (const CGridCellBase* cell = GetCell(row, col)) cell->GetCellExtent(cx, cy);
}

void CGridCtrl::AutoSizeColumn(int col) {
  if (col < 0 || col >= GetColumnCount()) return;
  int width = 0;
  for (int r = 0; r < GetRowCount(); ++r) {
    // Hidden rows do not widen the column.
    if (GetRowHeight(r) == 0) continue;
    int cx = 0, cy = 0;
    GetCellExtent(r, col, &cx, &cy);
    width = std::max(width, cx);
  }
  SetColumnWidth(col, std::max(width, kMinWidth));
}

void CGridCtrl::AutoSizeColumns() {
  for (int c = 0; c < GetColumnCount(); ++c)
    if (GetColumnWidth(c) > 0) AutoSizeColumn(c);
}

void CGridCtrl::AutoSizeRow(int row) {
  if (row < 0 || row >= GetRowCount()) return;
  int height = 0;
  for (int c = 0; c < GetColumnCount(); ++c) {
    int cx = 0, cy = 0;
    GetCellExtent(row, c, &cx, &cy);
    height = std::max(height, cy);
  }
  SetRowHeight(row, height);
}

void CGridCtrl::AutoSize() {
  AutoSizeColumns();
  for (int r = 0; r < GetRowCount(); ++r)
    if (GetRowHeight(r) > 0) AutoSizeRow(r);
}

// --- Geometry ---

void CGridCtrl::SetViewport(int scroll_x, int scroll_y, int width, int height) {
  scroll_x_ = std::max(0, scroll_x);
  scroll_y_ = std::max(0, scroll_y);
  client_w_ = width;
  client_h_ = height;
}

int CGridCtrl::FixedRowHeight() const {
  int h = 0;
  for (int r = 0; r < fixed_rows_; ++r) h += heights_[static_cast<std::size_t>(r)];
  return h;
}
int CGridCtrl::FixedColumnWidth() const {
  int w = 0;
  for (int c = 0; c < fixed_cols_; ++c) w += widths_[static_cast<std::size_t>(c)];
  return w;
}
int CGridCtrl::VirtualWidth() const {
  int w = 0;
  for (int x : widths_) w += x;
  return w;
}
int CGridCtrl::VirtualHeight() const {
  int h = 0;
  for (int y : heights_) h += y;
  return h;
}

// The cell's rectangle in client coordinates, right and bottom exclusive. Headers ignore
// scrolling. With widths 50, 80, 80, one fixed column and scroll_x_ 30, column 2 starts at 50 + 80
// - 30 = 100 and ends at 180. A hidden or missing cell returns false and leaves rect untouched.
bool CGridCtrl::GetCellRect(int row, int col, plat::UiRect& rect) const {
  if (!IsValid(row, col) || GetRowHeight(row) == 0 || GetColumnWidth(col) == 0) return false;
  int x = 0, y = 0;
  for (int c = 0; c < col; ++c) x += widths_[static_cast<std::size_t>(c)];
  for (int r = 0; r < row; ++r) y += heights_[static_cast<std::size_t>(r)];
  if (col >= fixed_cols_) x -= scroll_x_;
  if (row >= fixed_rows_) y -= scroll_y_;
  rect = {x, y, x + GetColumnWidth(col), y + GetRowHeight(row)};
  return true;
}

// The reverse of GetCellRect. A point over the headers is taken as it is, any other is shifted by
// the scroll offset first. With widths 50, 80, 80, one fixed column and scroll_x_ 30, x = 60
// becomes 90, which lies before the edge at 130, so it is column 1.
CCellID CGridCtrl::GetCellFromPt(GridPoint point) const {
  if (point.x < 0 || point.y < 0) return {};
  CCellID id;
  const int fixed_w = FixedColumnWidth(), fixed_h = FixedRowHeight();
  int x = point.x < fixed_w ? point.x : point.x + scroll_x_;
  int y = point.y < fixed_h ? point.y : point.y + scroll_y_;
  int edge = 0;
  for (int c = 0; c < GetColumnCount(); ++c) {
    edge += widths_[static_cast<std::size_t>(c)];
    // The strict test gives a point on a border to the following column and passes over a hidden
    // one, whose width does not move the edge.
    if (x < edge) {
      id.col = c;
      break;
    }
  }
  edge = 0;
  for (int r = 0; r < GetRowCount(); ++r) {
    edge += heights_[static_cast<std::size_t>(r)];
    if (y < edge) {
      id.row = r;
      break;
    }
  }
  return id.row >= 0 && id.col >= 0 ? id : CCellID{};
}

// The column whose right edge lies within kDividerSlop of the point, inside the header rows; -1
// otherwise. For an edge at 100, x from 97 to 103 counts, so a point just inside the next column
// still finds this one.
int CGridCtrl::ColumnDividerAt(GridPoint point) const {
  if (point.y < 0 || point.y >= FixedRowHeight()) return -1;
  for (int c = 0; c < GetColumnCount(); ++c) {
    plat::UiRect r;
    if (GetCellRect(0, c, r) && std::abs(point.x - r.right) <= kDividerSlop) return c;
  }
  return -1;
}

int CGridCtrl::RowDividerAt(GridPoint point) const {
  if (point.x < 0 || point.x >= FixedColumnWidth()) return -1;
  for (int r = 0; r < GetRowCount(); ++r) {
    plat::UiRect rect;
    if (GetCellRect(r, 0, rect) && std::abs(point.y - rect.bottom) <= kDividerSlop) return r;
  }
  return -1;
}

void CGridCtrl::OnDraw(plat::Surface2D& surface) {
  const int w = client_w_ > 0 ? client_w_ : surface.width();
  const int h = client_h_ > 0 ? client_h_ : surface.height();
  surface.set_clip(nullptr);
  surface.fill_rect({0, 0, w, h}, back_color_);
  const int fixed_w = FixedColumnWidth(), fixed_h = FixedRowHeight();
  // Scrolled cells first, kept out of the headers; then the headers over them.
  const auto draw_cells = [&](bool fixed_rows, bool fixed_cols, const plat::UiRect& area) {
    const int r0 = fixed_rows ? 0 : fixed_rows_, r1 = fixed_rows ? fixed_rows_ : GetRowCount();
    const int c0 = fixed_cols ? 0 : fixed_cols_, c1 = fixed_cols ? fixed_cols_ : GetColumnCount();
    for (int r = r0; r < r1; ++r)
      for (int c = c0; c < c1; ++c) {
        plat::UiRect rect{};
        if (!GetCellRect(r, c, rect)) continue;
        if (rect.right <= area.left || rect.left >= area.right || rect.bottom <= area.top || rect.top >= area.bottom)
          continue;
        surface.set_clip(&area);
        GetCell(r, c)->Draw(surface, r, c, rect);
        // Clip again after Draw, which may have set its own clip; otherwise the grid lines could
        // be cut off or run over the headers. The lines use the cell's last pixel row and column,
        // so they have to come after its content.
        surface.set_clip(&area);
        surface.fill_rect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, line_color_);
        surface.fill_rect({rect.right - 1, rect.top, rect.right, rect.bottom}, line_color_);
        if (r < fixed_rows_ && c == sort_column_ && c >= fixed_cols_) {
          // The sort marker: a small triangle at the header's right, up when ascending.
          const int x = rect.right - 12, y = (rect.top + rect.bottom) / 2 - 2;
          // Four bars 1, 3, 5 and 7 pixels wide, all centred on x + 3. Going down from y they form
          // a triangle pointing up; the descending case stacks them from the bottom, pointing
          // down.
          for (int i = 0; i < 4; ++i) {
            const int row_y = sort_ascending_ ? y + i : y + 3 - i;
            surface.fill_rect({x + 3 - i, row_y, x + 4 + i, row_y + 1}, fixed_shadow_);
          }
        }
      }
  };
  draw_cells(false, false, {fixed_w, fixed_h, w, h});
  draw_cells(true, false, {fixed_w, 0, w, fixed_h});
  draw_cells(false, true, {0, fixed_h, fixed_w, h});
  draw_cells(true, true, {0, 0, fixed_w, fixed_h});
  surface.set_clip(nullptr);
}

void CGridCtrl::Invalidate() {
  if (view_) view_->Invalidate();
}

void CGridCtrl::EnsureVisible(int row, int col) {
  if (view_ && IsValid(row, col)) view_->EnsureVisible(row, col);
}

// --- Navigation ---

int CGridCtrl::FirstVisibleRow(int from, int step) const {
  for (int r = from; r >= fixed_rows_ && r < GetRowCount(); r += step)
    if (GetRowHeight(r) > 0) return r;
  return -1;
}

int CGridCtrl::FirstVisibleCol(int from, int step) const {
  for (int c = from; c >= fixed_cols_ && c < GetColumnCount(); c += step)
    if (GetColumnWidth(c) > 0) return c;
  return -1;
}

// The nearest visible cell in one direction, or an invalid one at the grid's edge. A row step
// takes precedence; dcol counts when drow is 0.
CCellID CGridCtrl::NextVisible(CCellID from, int drow, int dcol) const {
  if (drow != 0) {
    const int r = FirstVisibleRow(from.row + drow, drow);
    return r < 0 ? CCellID{} : CCellID{r, from.col};
  }
  const int c = FirstVisibleCol(from.col + dcol, dcol);
  return c < 0 ? CCellID{} : CCellID{from.row, c};
}

// Estimated from the default height, not the real ones: a client height of 200 with 20 of headers
// and a default of 18 gives 10. At least 1, so the page keys still move in a tiny or unknown
// viewport.
int CGridCtrl::RowsPerPage() const {
  const int h = client_h_ > 0 ? client_h_ - FixedRowHeight() : 0;
  return std::max(1, h / std::max(1, default_height_));
}

void CGridCtrl::OnKeyDown(unsigned vk, unsigned mods) {
  const bool ctrl = (mods & MOD_CTRL) != 0, shift = (mods & MOD_SHIFT) != 0;
  // Clipboard keys come before the focus test, since copying and cutting work on the selection and
  // need no focus cell.
  if (ctrl && (vk == 'C' || vk == VK_INSERT)) return OnEditCopy();
  if (ctrl && vk == 'X') return OnEditCut();
  if ((ctrl && vk == 'V') || (shift && vk == VK_INSERT)) return OnEditPaste();
  if (ctrl && vk == 'A') {
    mouse_mode_ = MouseMode::SelectAll;
    SelectAllCells();
    return;
  }
  // Without a focus, Down, Right, Tab and Home enter the grid at the first visible data cell;
  // other keys do nothing.
  if (!focus_.IsValid()) {
    const int r = FirstVisibleRow(fixed_rows_, 1), c = FirstVisibleCol(fixed_cols_, 1);
    if (r >= 0 && c >= 0 && (vk == VK_DOWN || vk == VK_RIGHT || vk == VK_TAB || vk == VK_HOME)) {
      mouse_mode_ = MouseMode::Nothing;
      MoveFocusTo({r, c});
    }
    return;
  }
  if (vk == VK_F2) return EditFocusCell(VK_LBUTTON);
  if (CGridCellBase* cell = GetCell(focus_.row, focus_.col); cell && vk == VK_SPACE && cell->OnKey(vk)) return;
  CCellID next;
  switch (vk) {
    case VK_DOWN: next = NextVisible(focus_, 1, 0); break;
    case VK_UP: next = NextVisible(focus_, -1, 0); break;
    case VK_RIGHT: next = NextVisible(focus_, 0, 1); break;
    case VK_LEFT: next = NextVisible(focus_, 0, -1); break;
    case VK_TAB:
      next = NextVisible(focus_, 0, shift ? -1 : 1);
      if (!next.IsValid()) {
        // Past the row's end: the next (or previous) row's first (last) data column.
        const int r = FirstVisibleRow(focus_.row + (shift ? -1 : 1), shift ? -1 : 1);
        const int c = shift ? FirstVisibleCol(GetColumnCount() - 1, -1) : FirstVisibleCol(fixed_cols_, 1);
        if (r >= 0 && c >= 0) next = {r, c};
      }
      break;
    case VK_NEXT:
    case VK_PRIOR: {
      const int step = vk == VK_NEXT ? 1 : -1;
      int r = focus_.row;
      // Counts visible rows, so hidden ones do not shorten the page. Near the edge it stops at the
      // last row reached, and if that is the focus row itself the test below ends the move.
      for (int n = RowsPerPage(); n > 0; --n) {
        const int v = FirstVisibleRow(r + step, step);
        if (v < 0) break;
        r = v;
      }
      next = {r, focus_.col};
      break;
    }
    case VK_HOME:
      next = ctrl ? CCellID{FirstVisibleRow(fixed_rows_, 1), FirstVisibleCol(fixed_cols_, 1)}
                  : CCellID{focus_.row, FirstVisibleCol(fixed_cols_, 1)};
      break;
    case VK_END:
      next = ctrl ? CCellID{FirstVisibleRow(GetRowCount() - 1, -1), FirstVisibleCol(GetColumnCount() - 1, -1)}
                  : CCellID{focus_.row, FirstVisibleCol(GetColumnCount() - 1, -1)};
      break;
    default:
      return;
  }
  if (!next.IsValid() || next == focus_) return;
  // Without Shift the anchor moves along and one cell is selected. With Shift it stays, so
  // OnSelecting spans from it: anchor (2,1) and Shift+Down to (3,1) select both cells.
  if (!shift) selection_start_ = next;
  // Resets a mode left by Ctrl+A or a header click; otherwise OnSelecting would repeat that
  // selection instead of following the focus.
  mouse_mode_ = MouseMode::Nothing;
  MoveFocusTo(next);
}

void CGridCtrl::OnChar(unsigned ch) {
  // Control characters do not start an edit. A printable one is handed on to the editor as the
  // character that opened it.
  if (!focus_.IsValid() || ch < 0x20 || ch == 0x7F) return;
  if (CGridCellBase* cell = GetCell(focus_.row, focus_.col); cell && ch == ' ' && cell->OnKey(VK_SPACE)) return;
  if (IsCellEditable(focus_.row, focus_.col)) OnEditCell(focus_.row, focus_.col, {}, ch);
}

// --- Mouse ---

void CGridCtrl::OnLButtonDown(GridPoint point, unsigned mods) {
  CCellID cell = GetCellFromPt(point);
  left_down_ = true;
  // Remembered even when no cell was hit, so OnLButtonUp can tell whether the button is released
  // over the cell where it went down.
  click_down_ = cell;
  if (!IsValid(cell)) return;
  if (view_) view_->TakeFocus();
  if (cell.row < fixed_rows_ && cell.col >= fixed_cols_) {
    OnFixedRowClick(cell);
    return;
  }
  // The corner above the row headers also lands here; OnFixedColumnClick treats it as select all.
  if (cell.col < fixed_cols_) {
    OnFixedColumnClick(cell);
    return;
  }
  // A second click on the focus cell edits it.
  if (cell == focus_ && IsCellEditable(cell.row, cell.col) && !dynamic_cast<CGridCellCheck*>(GetCell(cell.row, cell.col))) {
    GetCell(cell.row, cell.col)->OnClickDown(point);
    OnEditCell(cell.row, cell.col, point, VK_LBUTTON);
    return;
  }
  mouse_mode_ = MouseMode::SelectCells;
  // Shift+click keeps the earlier anchor and extends the selection from it. The anchor must be set
  // before MoveFocusTo, which reads it in OnSelecting.
  if (!(mods & MOD_SHIFT) || !selection_start_.IsValid()) selection_start_ = cell;
  MoveFocusTo(cell);
  GetCell(cell.row, cell.col)->OnClickDown(point);
}

void CGridCtrl::OnLButtonUp(GridPoint point) {
  left_down_ = false;
  const CCellID cell = GetCellFromPt(point);
  // A click needs press and release over the same data cell; dragging away before the release
  // cancels it.
  if (IsValid(cell) && cell == click_down_ && !IsCellFixed(cell.row, cell.col))
    GetCell(cell.row, cell.col)->OnClick(point);
  mouse_mode_ = MouseMode::Nothing;
}

void CGridCtrl::OnMouseMove(GridPoint point, bool left_down) {
  // A drag counts when the press also came to this grid and started on a data cell that did not
  // open an editor. The selection is updated when the pointer enters another cell, not on each
  // pixel.
  if (!left_down || !left_down_ || mouse_mode_ != MouseMode::SelectCells || single_row_) return;
  const CCellID cell = GetCellFromPt(point);
  if (IsValid(cell) && !IsCellFixed(cell.row, cell.col) && !(cell == focus_)) MoveFocusTo(cell);
}

void CGridCtrl::OnFixedRowClick(CCellID& cell) {
  if (!IsValid(cell)) return;
  // Sorting takes precedence over column selection. A first click on a column sorts ascending, a
  // further click on the same one reverses it, and another column starts ascending again.
  if (header_sort_) {
    const bool ascending = cell.col == sort_column_ ? !sort_ascending_ : true;
    SortTextItems(cell.col, ascending);
    return;
  }
  if (fixed_row_selection_) {
    mouse_mode_ = MouseMode::SelectCol;
    SelectColumns(cell);
    // Keeps the focus row but lifts it out of the headers; an unset focus row of -1 becomes the
    // first data row.
    SetFocusCell(std::max(fixed_rows_, focus_.row), cell.col);
  }
}

void CGridCtrl::OnFixedColumnClick(CCellID& cell) {
  if (!IsValid(cell) || !fixed_col_selection_) return;
  if (cell.row < fixed_rows_) {
    mouse_mode_ = MouseMode::SelectAll;
    SelectAllCells();
    return;
  }
  mouse_mode_ = MouseMode::SelectRow;
  SelectRows(cell);
  SetFocusCell(cell.row, std::max(fixed_cols_, focus_.col));
}

void CGridCtrl::OnLButtonDblClk(GridPoint point) {
  // Dividers are tested before cells, because the points near them also lie inside a header cell.
  if (const int col = ColumnDividerAt(point); col >= 0) {
    AutoSizeColumn(col);
    return;
  }
  if (const int row = RowDividerAt(point); row >= 0) {
    AutoSizeRow(row);
    return;
  }
  const CCellID cell = GetCellFromPt(point);
  if (!IsValid(cell)) return;
  if (IsCellEditable(cell.row, cell.col) && !editor_) OnEditCell(cell.row, cell.col, point, VK_LBUTTON);
  if (CGridCellBase* c = GetCell(cell.row, cell.col)) c->OnDblClick(point);
  SendMessageToParent(cell.row, cell.col, NM_DBLCLK);
}

// --- Editing ---

void CGridCtrl::EditFocusCell(unsigned ch) {
  if (focus_.IsValid() && IsCellEditable(focus_.row, focus_.col)) OnEditCell(focus_.row, focus_.col, {}, ch);
}

void CGridCtrl::OnEditCell(int row, int col, GridPoint point, unsigned ch) {
  if (!IsCellEditable(row, col) || editor_) return;
  // Must come before GetCellRect: scrolling the cell into view changes its rectangle, and the
  // editor is placed by that.
  EnsureVisible(row, col);
  plat::UiRect rect{};
  if (!GetCellRect(row, col, rect)) return;
  // A negative answer from the owner refuses the edit. Without an owner the result is 0, so the
  // edit goes on.
  if (SendMessageToParent(row, col, GVN_BEGINLABELEDIT) < 0) return;
  GetCell(row, col)->Edit(row, col, rect, point, 8, ch);
}

// One editor at a time: null when one is already open. The grid keeps ownership, and the returned
// pointer stays usable until a later editor has been retired in its place.
CInPlaceEditor* CGridCtrl::OpenEditor(const EditorRequest& request) {
  if (editor_) return nullptr;
  editor_ = editors_->Create(*this, request);
  return editor_.get();
}

void CGridCtrl::EndInPlaceEdit(int row, int col, unsigned key, const std::string& text, bool shift) {
  if (!editor_) return;
  // Clearing editor_ first makes a nested call return at the test above and lets a new editor open
  // during the notifications. The old object is kept in retired_editor_ because text may refer to
  // its own request, as in CancelEditorFrom.
  retired_editor_ = std::move(editor_);
  retired_editor_->Retire();
  edit_end_key_ = key;
  // Escape discards the typed text in favour of the one in the editor's request. edit_end_key_ is
  // set just before, as OnEndEditCell reports it to the owner.
  OnEndEditCell(row, col, key == VK_ESCAPE ? retired_editor_->Request().text : text);
  // Tab and the arrow keys continue as navigation from the focus cell once the text is stored.
  // Other keys, Enter and Escape among them, leave the focus where it is.
  switch (key) {
    case VK_TAB:
      OnKeyDown(VK_TAB, shift ? unsigned{MOD_SHIFT} : 0u);
      break;
    case VK_DOWN:
    case VK_UP:
    case VK_LEFT:
    case VK_RIGHT:
      OnKeyDown(key, 0);
      break;
    default:
      break;
  }
}

// Stores a changed text if the grid and then the cell accept it; a refused one leaves the old
// text. The owner is notified in each case, with the cell's own text, which may differ from what
// was typed because SetText can reformat it.
void CGridCtrl::OnEndEditCell(int row, int col, const std::string& text) {
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return;
  const std::string old = cell->GetText();
  if (text != old) {
    if (ValidateEdit(row, col, text) && cell->ValidateEdit(text)) {
      cell->SetText(text);
      SetModified(true, row, col);
    }
  }
  // Before the message, so the owner already finds the cell out of editing when it is told.
  cell->EndEdit();
  SendMessageToParent(row, col, GVN_ENDLABELEDIT, edit_end_key_, cell->GetText());
  Invalidate();
}

bool CGridCtrl::ValidateEdit(int row, int col, const std::string& text) {
  (void)row, (void)col, (void)text;
  return true;
}

// Ends an editor at or beyond both row and col, as if by Escape. InsertRow and DeleteRow pass
// column 0 to cover whole rows, SetColumnCount passes row 0 to cover whole columns.
void CGridCtrl::CancelEditorFrom(int row, int col) {
  if (!editor_) return;
  const EditorRequest& r = editor_->Request();
  if (r.row >= row && r.col >= col) EndInPlaceEdit(r.row, r.col, VK_ESCAPE, r.text);
}

// Frees the cell but leaves its slot null; the caller must erase or resize the slot away before
// anything walks over the cells again.
void CGridCtrl::DestroyCell(int row, int col) {
  // An editor over a cell that goes goes with it, unended: nothing is left to take its text.
  if (editor_ && editor_->Request().row == row && editor_->Request().col == col) {
    retired_editor_ = std::move(editor_);
    retired_editor_->Retire();
  }
  if (CGridCellBase* cell = GetCell(row, col)) {
    cell->SetState(0);
    rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)].reset();
  }
}

// Packs the event for the owner's callback and returns its answer. 0 without an owner is a neutral
// result, which OnEditCell takes as consent.
std::intptr_t CGridCtrl::SendMessageToParent(int row, int col, int code, unsigned key, const std::string& text) {
  if (!owner_) return 0;
  NM_GRIDVIEW nm;
  nm.code = code;
  nm.row = row;
  nm.col = col;
  nm.key = key;
  nm.text = text;
  return owner_(nm);
}

}  // namespace gridkit
