// The program's own grid window: fixed header rows and columns, grid lines,
// per-cell colours and texts, scroll positions, the wheel and row-height and
// column-width dragging. It keeps no cell data: counts, sizes and contents
// come from virtual operations a derived grid overrides (the base is an empty
// grid of 100 columns). It is a window of the window layer (class "AGRID")
// drawing on the 2D surface, so both backends show it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/ui.h"
#include "platform/ui/window.h"

// The fields of a cell query; `mask` says which are asked for.
enum : unsigned {
  AGRID_TEXT = 0x01, AGRID_IMAGE = 0x02, AGRID_PARAM = 0x04, AGRID_STATE = 0x08, AGRID_BKCOLOR = 0x10,
  AGRID_FGCOLOR = 0x20, AGRID_FORMAT = 0x40, AGRID_FONT = 0x80, AGRID_MARGIN = 0x100, AGRID_DRAWMODE = 0x200,
};
// Draw mode bits: no frame, drawn by OwnerDrawCell, keep the surface's font.
enum : unsigned { AGRID_NO_FRAME = 0x01, AGRID_OWNER_DRAW = 0x02, AGRID_KEEP_FONT = 0x10 };
// A colour that stands for the cell class's own.
constexpr std::uint32_t AGRID_CLASS_COLOR = 0xFF000000;
// OnCellEvent: the left button pressed on a cell.
constexpr int AGRID_EVENT_LBUTTONDOWN = 17;
// HitTest's answer bits.
enum : int { AGRID_HIT_CELL = 0x01, AGRID_HIT_TOP = 0x02, AGRID_HIT_LEFT = 0x04, AGRID_HIT_BOTTOM = 0x08, AGRID_HIT_RIGHT = 0x10 };

struct AGRID_ITEM {
  int row = 0, column = 0;
  unsigned mask = 0;
  unsigned state = 0;
  unsigned draw_mode = 0;
  unsigned format = 0;
  int image = -1;
  std::uint32_t background = AGRID_CLASS_COLOR;
  std::uint32_t text_colour = AGRID_CLASS_COLOR;
  int param = 0;
  plat::LogFont font{};
  int margin = 0;
  std::string text;  // Windows-1251
};

struct AGRID_CELL {
  int row, column;
};
struct AGRID_POINT {
  int x, y;
};

// An image list as the grid draws from it (the shared one's image_list_draw fits).
struct AGRID_IMAGES {
  void (*draw)(int image, plat::Surface2D& surface, int x, int y, bool disabled, void* context) = nullptr;
  void* context = nullptr;
  int width = 0, height = 0;  // the pictures' size; 0 unknown
};

// What the grid needs of the 2D surface beyond its one font, filled where
// the surface offers a choice of fonts. Empty: cell texts are drawn in the
// surface's font.
struct AGRID_SEAMS {
  // The surface draws its texts from now on in this font (null: the system's).
  void (*select_font)(plat::Surface2D& surface, plat::FontHandle font);
};
extern AGRID_SEAMS agrid_seams;
// The grid's font on a 2D surface through the backend's description of it;
// a null or unknown font gives the surface's own. Fills select_font.
void agrid_surface_select_font(plat::Surface2D& surface, plat::FontHandle font);

struct AGRID_RANGE {
  int top_row, left_column, bottom_row, right_column;
};

class AGRID {
 public:
  AGRID();
  virtual ~AGRID();
  AGRID(const AGRID&) = delete;
  AGRID& operator=(const AGRID&) = delete;

  // The window, a child of parent; false when it cannot be made.
  bool Create(plat::WindowHandle parent, const plat::UiRect& rect, int id);
  plat::WindowHandle window() const { return window_; }
  // A sunken edge two pixels wide round the grid (a grid placed on a dialog
  // has one); the cells, the bars and the mouse keep inside it.
  void AddClientEdge();
  bool HasClientEdge() const { return edge_ > 0; }

  // The operations a derived grid overrides.
  virtual int OnDraw(plat::Surface2D& surface, const plat::UiRect* clip);
  virtual void DrawCell(plat::Surface2D& surface, int row, int column, plat::UiRect rect, int erase);
  virtual void DrawCellFrame(plat::Surface2D& surface, int fixed_row, int fixed_column, int pressed, plat::UiRect* rect);
  virtual void DrawCellContent(plat::Surface2D& surface, int row, int column, plat::UiRect* rect);
  virtual int GetDefaultColumnWidth(int /*fixed_column*/) { return 0; }
  virtual int GetFixedRowCount() { return 0; }
  virtual int GetFixedColumnCount() { return 0; }
  virtual int GetRowCount() { return 0; }
  virtual int GetColumnCount() { return 100; }
  virtual int GetUniformRowHeight(int /*fixed*/) { return 0; }
  virtual int QueryRowHeight(int /*row*/) { return 0; }
  virtual int StoreRowHeight(int /*row*/, int /*height*/) { return 0; }
  virtual int FillCell(AGRID_ITEM*) { return 0; }
  virtual int FormatCell(int /*fixed_row*/, int /*fixed_column*/, AGRID_ITEM*) { return 0; }
  virtual int OwnerDrawCell(plat::Surface2D&, int /*row*/, int /*column*/, plat::UiRect, int /*flag*/) { return 0; }
  virtual void OnBeforeLayout(int /*sizing*/) {}
  virtual void OnAfterLayout(int /*sizing*/) {}
  virtual void OnBeforeDraw(plat::Surface2D&, AGRID_RANGE) {}
  virtual void OnAfterDraw(plat::Surface2D&) {}
  virtual int OnCellEvent(int /*event*/, int /*row*/, int /*column*/, const AGRID_POINT* /*point*/) { return 0; }

  // Sizes: -1 for a row or column that is not there; setters 0 then.
  int GetRowHeight(int row);
  int GetColumnWidth(int column);
  int SetRowHeight(int row, int height);
  int SetColumnWidth(int column, int width);
  int GetFixedRowHeight();
  int GetFixedColumnWidth();
  int GetVirtualWidth();
  int GetVirtualHeight();
  void Refresh();
  // Cells with an image (0 and above) draw it before their text; null: none.
  void SetImageList(const AGRID_IMAGES* images);
  const AGRID_IMAGES* GetImageList() const { return images_.draw ? &images_ : nullptr; }

  int GetCellInfo(AGRID_ITEM* item);
  int GetCellFormat(int fixed_row, int fixed_column, AGRID_ITEM* item);
  std::uint32_t GetClassBkColor(int fixed_row, int fixed_column);
  AGRID_ITEM& ClassFormat(int fixed_row, int fixed_column) { return formats_[2 * fixed_row + fixed_column]; }

  // The scroll state and bars (a bar is shown when its part of the grid does
  // not fit) and the first non-fixed cell shown.
  void ResetScrollBars(int sizing);
  // Shows or hides the bars of `which` (bit 0 horizontal, bit 1 vertical)
  // that are enabled; the visible bits follow.
  void ShowScrollBars(unsigned which, bool show);
  // The bar windows (children of the grid); null before Create.
  plat::WindowHandle HorizontalBar() const { return hbar_; }
  plat::WindowHandle VerticalBar() const { return vbar_; }
  void SetTopLeft(int row, int column);
  void GetTopLeft(int* row, int* column);
  int RowAtOffset(int y);
  int ColumnAtOffset(int x);
  int RowsHeightBefore(int row);
  int ColumnsWidthBefore(int column);
  void EnsureVisible(int row, int column);
  int HitTest(int x, int y, AGRID_CELL* cell, AGRID_CELL* edge);
  // Follows the mouse while the button is down and sets the edge's new size.
  void TrackResize(int x, int y, int edge_row, int edge_column);

  std::intptr_t HandleMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam);

  // Fields a derived grid sets.
  std::uint32_t background_colour, grid_line_colour = 0xC0C0C0;
  std::uint32_t text_colour, window_colour, face_colour;
  int allow_draw = 1;
  unsigned grid_lines = 3;  // bit 0 horizontal, bit 1 vertical
  int frame_style = 0;      // 0 lines, 1 sunken, 2 raised
  int header_highlight = 1;
  AGRID_CELL focus_cell{-1, -1};
  int resize_range = 3;
  int allow_row_resize = 1, allow_column_resize = 1, allow_fixed_row_resize = 1, allow_fixed_column_resize = 1;
  int wheel_lines = 3;  // lines a notch; -1 a page
  unsigned visible_bars = 0;  // bit 0 horizontal, bit 1 vertical
  unsigned enabled_bars = 3;  // the bars the grid may show; without one its position is only kept
  int v_max = 0, v_pos = 0, v_page = 0, h_max = 0, h_pos = 0, h_page = 0;
  plat::FontHandle font = nullptr;

 private:
  void InitClassFormats();
  bool ValidCell(int row, int column) {
    return row >= 0 && row < GetRowCount() && column >= 0 && column < GetColumnCount();
  }
  void ClientSize(int* width, int* height);
  AGRID_RANGE GetVisibleRange(int* right, int* bottom);
  void Scroll(bool vertical, unsigned code, int position);
  void PlaceScrollBars();
  // The grid's own area (inside the client edge) on the screen.
  plat::UiRect ScreenArea();

  plat::WindowHandle window_ = nullptr;
  plat::WindowHandle hbar_ = nullptr, vbar_ = nullptr;
  int edge_ = 0;  // the client edge's width
  AGRID_ITEM formats_[4];
  int top_row_ = -1, left_column_ = -1;
  std::vector<int> widths_;
  AGRID_IMAGES images_;
  bool laid_out_ = false, in_layout_ = false, in_hooks_ = false;
};
