// The grid kit's grid: a store of cells in rows and columns, the first ones
// fixed (headers), with heights and widths (0 hides a row or column), the
// focus cell and the selection, sorting, clipboard and automatic sizes, and
// the operations a derived grid overrides (clicks on fixed cells, editing,
// validation, cell destruction, selection, keys, double clicks). It needs no
// window: a view (platform/qt/gridkit) shows it and feeds it mouse and keys;
// without one it draws on any 2D surface and tests drive it directly.
//
// Owner notifications (NM_GRIDVIEW through the owner callback):
// GVN_SELCHANGING and GVN_SELCHANGED around every move of the focus cell,
// GVN_BEGINLABELEDIT before an edit (a negative answer refuses it),
// GVN_ENDLABELEDIT after one, NM_DBLCLK after a double click.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gridkit/gridcell.h"
#include "platform/gridkit/inplace.h"

namespace gridkit {

enum : int {
  GVN_SELCHANGING = -100,
  GVN_SELCHANGED = -101,
  GVN_BEGINLABELEDIT = -105,
  GVN_ENDLABELEDIT = -106,
  NM_DBLCLK = -3,
};

// Virtual keys and modifier bits the kit handles.
enum : unsigned {
  VK_LBUTTON = 0x01,
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_F2 = 0x71,
};
enum : unsigned { MOD_SHIFT = 1, MOD_CTRL = 2, MOD_ALT = 4 };

struct CCellID {
  int row = -1, col = -1;
  bool IsValid() const { return row >= 0 && col >= 0; }
  bool operator==(const CCellID&) const = default;
};

struct CCellRange {
  int minRow = -1, minCol = -1, maxRow = -1, maxCol = -1;
  bool IsValid() const { return minRow >= 0 && minCol >= 0 && maxRow >= minRow && maxCol >= minCol; }
  bool InRange(int row, int col) const { return row >= minRow && row <= maxRow && col >= minCol && col <= maxCol; }
  int Count() const { return IsValid() ? (maxRow - minRow + 1) * (maxCol - minCol + 1) : 0; }
  bool operator==(const CCellRange&) const = default;
};

struct NM_GRIDVIEW {
  int code = 0;
  int row = -1, col = -1;
  unsigned key = 0;   // GVN_ENDLABELEDIT: the key that ended the edit
  std::string text;   // GVN_ENDLABELEDIT: the editor's text
};

// The window that shows a grid; the grid tells it what changed.
class GridView {
 public:
  virtual ~GridView() = default;
  virtual void Invalidate() = 0;
  // Scrolls so that the cell shows (the view then sets the grid's viewport).
  virtual void EnsureVisible(int row, int col) = 0;
  virtual bool HasFocus() const = 0;
  virtual void TakeFocus() {}
};

// A strip of pictures of one size (row markers, item images).
struct GridImageList {
  int width = 0, height = 0;
  long transparent = -1;  // a colour left out, or -1
  std::vector<std::vector<std::uint32_t>> images;  // 0x00BBGGRR, row by row
};

class CGridCtrl {
 public:
  CGridCtrl(int rows = 0, int cols = 0, int fixed_rows = 0, int fixed_cols = 0);
  virtual ~CGridCtrl();
  CGridCtrl(const CGridCtrl&) = delete;
  CGridCtrl& operator=(const CGridCtrl&) = delete;

  virtual const char* GetRuntimeClassName() const { return "CGridCtrl"; }

  // --- Size ---
  bool SetRowCount(int rows);
  bool SetColumnCount(int cols);
  bool SetFixedRowCount(int rows);
  bool SetFixedColumnCount(int cols);
  int GetRowCount() const { return static_cast<int>(rows_.size()); }
  int GetColumnCount() const { return static_cast<int>(widths_.size()); }
  int GetFixedRowCount() const { return fixed_rows_; }
  int GetFixedColumnCount() const { return fixed_cols_; }
  // A row of fresh cells before row (at the end for -1); its index.
  int InsertRow(const char* heading, int row = -1);
  bool DeleteRow(int row);
  // Every cell goes; no rows or columns are left.
  void DeleteAllItems();
  // Empties every cell's text and state (the sizes stay).
  void DeleteNonFixedRows();

  void SetRowHeight(int row, int height);
  int GetRowHeight(int row) const;
  void SetColumnWidth(int col, int width);
  int GetColumnWidth(int col) const;
  void SetDefaultRowHeight(int height) { default_height_ = height; }
  int GetDefaultRowHeight() const { return default_height_; }

  // --- Cells ---
  bool IsValid(int row, int col) const;
  bool IsValid(const CCellID& cell) const { return IsValid(cell.row, cell.col); }
  CGridCellBase* GetCell(int row, int col) const;
  // Replaces the cell by one of class cls, which takes over its settings.
  bool SetCellType(int row, int col, const GridCellClass& cls);
  // The class of cells made from now on (existing cells keep theirs).
  void SetDefaultCellType(const GridCellClass& cls) { default_class_ = &cls; }
  // The class of the cells made from now on in a column's scrolled rows
  // (null: the default class); a grid whose columns hold one kind each makes
  // its cells once instead of replacing them.
  void SetColumnCellType(int col, const GridCellClass* cls);
  const GridCellClass& GetDefaultCellType() const { return *default_class_; }

  bool SetItemText(int row, int col, std::string_view text);
  std::string GetItemText(int row, int col) const;
  bool SetItemData(int row, int col, std::intptr_t data);
  std::intptr_t GetItemData(int row, int col) const;
  bool SetItemImage(int row, int col, int image);
  int GetItemImage(int row, int col) const;
  bool SetItemFormat(int row, int col, unsigned format);
  unsigned GetItemFormat(int row, int col) const;
  bool SetItemState(int row, int col, unsigned state);
  unsigned GetItemState(int row, int col) const;
  bool SetItemBkColour(int row, int col, std::uint32_t color);
  bool SetItemFgColour(int row, int col, std::uint32_t color);
  bool IsCellEditable(int row, int col) const;
  bool IsCellFixed(int row, int col) const { return row < fixed_rows_ || col < fixed_cols_; }
  bool IsCellVisible(int row, int col) const;
  void SetModified(bool modified, int row, int col);

  // --- Look ---
  void SetGridLineColor(std::uint32_t color) { line_color_ = color; }
  std::uint32_t GetGridLineColor() const { return line_color_; }
  void SetTextColor(std::uint32_t c) { text_color_ = c; }
  std::uint32_t GetTextColor() const { return text_color_; }
  void SetTextBkColor(std::uint32_t c) { back_color_ = c; }
  std::uint32_t GetTextBkColor() const { return back_color_; }
  void SetFixedBkColor(std::uint32_t c) { fixed_back_ = c; }
  std::uint32_t GetFixedBkColor() const { return fixed_back_; }
  void SetFixedShadowColor(std::uint32_t c) { fixed_shadow_ = c; }
  std::uint32_t GetFixedShadowColor() const { return fixed_shadow_; }
  std::uint32_t GetSelectedBkColor() const { return 0x00D77800; }
  void SetImageList(std::shared_ptr<const GridImageList> images) { images_ = std::move(images); }
  const GridImageList* GetImageList() const { return images_.get(); }

  // --- Switches ---
  void SetEditable(bool on) { editable_ = on; }
  bool IsEditable() const { return editable_; }
  void EnableSelection(bool on) { selection_enabled_ = on; }
  bool IsSelectable() const { return selection_enabled_; }
  // List mode: a click selects whole rows. Leaving it clears the sort marker
  // and turns row selection by a row-header click off.
  void SetListMode(bool on);
  bool GetListMode() const { return list_mode_; }
  void SetSingleRowSelection(bool on) { single_row_ = on; }
  bool GetSingleRowSelection() const { return single_row_; }
  void SetSingleColSelection(bool on) { single_col_ = on; }
  bool GetSingleColSelection() const { return single_col_; }
  // A click in the header row selects the column / in the row-header column the row.
  void SetFixedRowSelection(bool on) { fixed_row_selection_ = on; }
  bool GetFixedRowSelection() const { return fixed_row_selection_; }
  void SetFixedColumnSelection(bool on) { fixed_col_selection_ = on; }
  bool GetFixedColumnSelection() const { return fixed_col_selection_; }
  void SetHeaderSort(bool on) { header_sort_ = on; }
  bool GetHeaderSort() const { return header_sort_; }
  void SetSortColumn(int col) { sort_column_ = col; }
  int GetSortColumn() const { return sort_column_; }
  void SetSortAscending(bool on) { sort_ascending_ = on; }
  bool GetSortAscending() const { return sort_ascending_; }

  // --- Focus and selection ---
  CCellID GetFocusCell() const { return focus_; }
  // Moves the focus (no notifications); an invalid cell removes it.
  void SetFocusCell(int row, int col);
  void SetFocusCell(const CCellID& cell) { SetFocusCell(cell.row, cell.col); }
  // Moves the focus as the user does: GVN_SELCHANGING, OnSelecting,
  // GVN_SELCHANGED, then scrolls the cell into view.
  void MoveFocusTo(const CCellID& cell);
  void SetSelectedRange(int min_row, int min_col, int max_row, int max_col, bool force_redraw = false);
  void SetSelectedRange(const CCellRange& range) { SetSelectedRange(range.minRow, range.minCol, range.maxRow, range.maxCol); }
  void ResetSelectedRange();
  CCellRange GetSelectedCellRange() const;
  int GetSelectedCount() const;
  void SelectAllCells();
  void SelectRows(const CCellID& cell);
  void SelectColumns(const CCellID& cell);
  enum class MouseMode { Nothing, SelectAll, SelectCol, SelectRow, SelectCells };
  MouseMode GetMouseMode() const { return mouse_mode_; }
  void SetMouseMode(MouseMode mode) { mouse_mode_ = mode; }

  // --- Sorting: the data rows by the texts of a column ---
  bool SortTextItems(int col, bool ascending);

  // --- Clipboard: the selection as tab- and CR LF-separated text ---
  std::string CopyTextFromGrid() const;
  void OnEditCopy();
  void OnEditCut();
  // Pastes at the focus cell: each line a row, each tab a column; only
  // editable cells change.
  void OnEditPaste();
  bool PasteTextToGrid(const CCellID& at, std::string_view text);

  // --- Automatic sizes (from the backend's text extents) ---
  void AutoSizeColumn(int col);
  void AutoSizeColumns();
  void AutoSizeRow(int row);
  void AutoSize();
  // The size a cell's content wants.
  void GetCellExtent(int row, int col, int* cx, int* cy) const;

  // --- Geometry (pixels of the view's client area) ---
  // The viewport: the scroll offsets of the non-fixed part and the client size.
  void SetViewport(int scroll_x, int scroll_y, int width, int height);
  int ScrollX() const { return scroll_x_; }
  int ScrollY() const { return scroll_y_; }
  int ClientWidth() const { return client_w_; }
  int ClientHeight() const { return client_h_; }
  int FixedRowHeight() const;
  int FixedColumnWidth() const;
  int VirtualWidth() const;
  int VirtualHeight() const;
  // The cell's rectangle on the client area; false when it is hidden.
  bool GetCellRect(int row, int col, plat::UiRect& rect) const;
  // The cell under a point; invalid when none.
  CCellID GetCellFromPt(GridPoint point) const;
  // Draws the cells the viewport shows (the whole grid when it is 0 x 0).
  void OnDraw(plat::Surface2D& surface);

  // --- Redrawing ---
  void SetView(GridView* view) { view_ = view; }
  GridView* GetView() const { return view_; }
  void Invalidate();
  void RedrawCell(int row, int col) { (void)row, (void)col, Invalidate(); }
  void RedrawRow(int row) { (void)row, Invalidate(); }
  void EnsureVisible(int row, int col);

  // --- Editing ---
  void SetEditorFactory(EditorFactory* factory) { editors_ = factory; }
  EditorFactory& GetEditorFactory() const { return *editors_; }
  // The open in-place editor, or null.
  CInPlaceEditor* GetEditor() const { return editor_.get(); }
  // The key that ended the last in-place edit (0: the focus left it), which
  // GVN_ENDLABELEDIT carries.
  unsigned GetEditEndKey() const { return edit_end_key_; }
  // Opens an in-place editor (cells call it from their Edit).
  CInPlaceEditor* OpenEditor(const EditorRequest& request);
  // An editor ended: closes it, ends the cell's edit through OnEndEditCell
  // (Escape gives the starting text, so nothing is validated) and moves on
  // by the key (Tab, Shift+Tab, arrows).
  void EndInPlaceEdit(int row, int col, unsigned key, const std::string& text, bool shift = false);
  // Starts an edit of the focus cell as F2 does.
  void EditFocusCell(unsigned ch = VK_LBUTTON);

  // --- Input (a view or a test calls these) ---
  void OnLButtonDown(GridPoint point, unsigned mods = 0);
  void OnLButtonUp(GridPoint point);
  void OnMouseMove(GridPoint point, bool left_down);
  void OnChar(unsigned ch);

  // --- Owner ---
  using OwnerNotify = std::function<std::intptr_t(const NM_GRIDVIEW&)>;
  void SetOwner(OwnerNotify notify) { owner_ = std::move(notify); }
  std::intptr_t SendMessageToParent(int row, int col, int code, unsigned key = 0, const std::string& text = {});

  // --- The operations a derived grid overrides ---
  virtual void OnFixedRowClick(CCellID& cell);
  virtual void OnFixedColumnClick(CCellID& cell);
  virtual void OnEditCell(int row, int col, GridPoint point, unsigned ch);
  virtual void OnEndEditCell(int row, int col, const std::string& text);
  virtual bool ValidateEdit(int row, int col, const std::string& text);
  virtual void DestroyCell(int row, int col);
  // The focus moves to cell (by mouse or keys): the selection follows the
  // mouse mode, then the focus moves.
  virtual void OnSelecting(const CCellID& cell);
  virtual void OnKeyDown(unsigned vk, unsigned mods);
  virtual void OnLButtonDblClk(GridPoint point);

 protected:
  using Row = std::vector<std::unique_ptr<CGridCellBase>>;
  std::unique_ptr<CGridCellBase> MakeCell(int row, int col) const;
  // Rows or columns move or go: an open editor at or after (row, col) is
  // cancelled first, so that its text never lands in another cell.
  void CancelEditorFrom(int row, int col);
  void SetCellFixedState(int row, int col, CGridCellBase& cell) const;
  // The next visible data cell from `from` by a step, or invalid.
  CCellID NextVisible(CCellID from, int drow, int dcol) const;
  int FirstVisibleRow(int from, int step) const;
  int FirstVisibleCol(int from, int step) const;
  int RowsPerPage() const;
  // A divider of the header under a point: the column or row whose right or
  // bottom edge it is, else -1.
  int ColumnDividerAt(GridPoint point) const;
  int RowDividerAt(GridPoint point) const;

  std::vector<Row> rows_;
  std::vector<int> heights_;
  std::vector<int> widths_;
  int fixed_rows_ = 0, fixed_cols_ = 0;
  int default_height_ = 20, default_width_ = 64;
  const GridCellClass* default_class_;
  std::vector<const GridCellClass*> column_classes_;

  std::uint32_t line_color_ = 0x00C0C0C0;
  std::uint32_t text_color_ = 0x00000000, back_color_ = 0x00FFFFFF;
  std::uint32_t fixed_back_ = 0x00C8D0D4, fixed_shadow_ = 0x00808080;
  std::shared_ptr<const GridImageList> images_;

  bool editable_ = true;
  bool selection_enabled_ = true;
  bool list_mode_ = false;
  bool single_row_ = false, single_col_ = false;
  bool fixed_row_selection_ = false, fixed_col_selection_ = false;
  bool header_sort_ = false;
  int sort_column_ = -1;
  bool sort_ascending_ = false;

  CCellID focus_;
  CCellID selection_start_;
  MouseMode mouse_mode_ = MouseMode::Nothing;
  bool left_down_ = false;
  CCellID click_down_;

  int scroll_x_ = 0, scroll_y_ = 0, client_w_ = 0, client_h_ = 0;
  GridView* view_ = nullptr;
  EditorFactory* editors_;
  std::unique_ptr<CInPlaceEditor> editor_;
  std::unique_ptr<CInPlaceEditor> retired_editor_;  // kept while its own call returns
  unsigned edit_end_key_ = 0;
  OwnerNotify owner_;
};

}  // namespace gridkit
