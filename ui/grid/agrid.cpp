/*
 * Shows a table of cells in a window, with fixed rows and columns as headers that stay in place
 * while the rest scrolls by whole rows and columns. Messages enter through grid_proc and
 * HandleMessage, which lead to layout (ResetScrollBars), drawing (OnDraw), scrolling (Scroll) or
 * the mouse (HitTest, TrackResize). These share the first scrolled cell, the pixel positions v_pos
 * and h_pos, and visible_bars, from which ClientSize derives the room for cells. A change of size
 * must go through Refresh, so that ranges and first cell are worked out again before the next
 * drawing. Contents and row heights come from overridable hooks, called with allow_draw off during
 * layout.
 */
#include "ui/grid/agrid.h"

#include <algorithm>
#include <cstdlib>

#include "frame/bars/bars_state.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/offset_surface.h"
#include "platform/ui/text_format.h"
#include "platform/ui/wnd_scrollbar.h"

AGRID_SEAMS agrid_seams;

// A null handle, or one the backend cannot describe, gives the surface's default font.
void agrid_surface_select_font(plat::Surface2D& surface, plat::FontHandle font) {
  plat::LogFont description{};
  if (font && plat::ui().font_description(font, description)) surface.select_font(description);
  else surface.select_default_font();
}

namespace {

constexpr const char* kClass = "AGRID";
constexpr int kBarWidth = plat::SCROLLBAR_THICKNESS, kBarHeight = plat::SCROLLBAR_THICKNESS;
constexpr int kGridHBarId = 1, kGridVBarId = 2;
// The smallest size a drag can give, so that a row or column cannot be dragged out of sight;
// SetRowHeight and SetColumnWidth do not apply it.
constexpr int kMinTrackSize = 3;
constexpr int kColorWindowText = 8, kColorAppWorkspace = 12;
constexpr int kRowEdgeCursor = 7, kColumnEdgeCursor = 8;  // "HWideCur", "VWideCur" of the named cursors

// A negative index, or a named cursor that was not loaded, gives the arrow.
void set_cursor(int named) {
  plat::CursorHandle c = named >= 0 ? bars_state.named_resources.cursors[named] : nullptr;
  plat::ui().set_cursor(c ? c : plat::ui().stock_cursor(plat::CURSOR_ARROW));
}

// The window's user value holds the grid. A message that comes before Create has stored the
// handle, or after the destructor has cleared the user value, is answered with 0.
std::intptr_t grid_proc(plat::WindowHandle window, unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  auto* grid = reinterpret_cast<AGRID*>(plat::wnd_user(window));
  return grid && grid->window() == window ? grid->HandleMessage(message, wparam, lparam) : 0;
}

}  // namespace

// The colours must be set before InitClassFormats, which copies them into the class formats.
AGRID::AGRID() {
  plat::UiBackend& ui = plat::ui();
  background_colour = ui.system_color(kColorAppWorkspace);
  text_colour = ui.system_color(kColorWindowText);
  window_colour = ui.system_color(plat::COLOR_WINDOW);
  face_colour = ui.system_color(plat::COLOR_BTNFACE);
  InitClassFormats();
}

AGRID::~AGRID() {
  if (window_ && plat::wnd_exists(window_)) {
    // Cleared first, so that messages sent while the window is destroyed no longer reach this
    // half-destroyed object.
    plat::wnd_set_user(window_, 0);
    plat::wnd_destroy(window_);
  }
}

// The index is 2 for a fixed row plus 1 for a fixed column: 0 is the body, 1 a row header, 2 a
// column header, 3 the corner. The formats hold copies of the colours, so a later change of
// text_colour or face_colour shows in them after another call.
void AGRID::InitClassFormats() {
  for (int k = 0; k < 4; ++k) {
    AGRID_ITEM& f = formats_[k];
    f = AGRID_ITEM{};
    f.text_colour = text_colour;
    f.background = k == 0 ? window_colour : face_colour;
  }
}

bool AGRID::Create(plat::WindowHandle parent, const plat::UiRect& rect, int id) {
  plat::wnd_register_class(kClass, &grid_proc);
  window_ = plat::wnd_create(kClass, parent, rect, id, reinterpret_cast<std::intptr_t>(this));
  if (!window_) return false;
  // The bars start empty and hidden behind no layout; PlaceScrollBars gives them their places, and
  // the first paint or size message their ranges.
  hbar_ = plat::scrollbar_create(window_, false, {0, 0, 0, 0}, kGridHBarId);
  vbar_ = plat::scrollbar_create(window_, true, {0, 0, 0, 0}, kGridVBarId);
  PlaceScrollBars();
  return true;
}

// ---- sizes ------------------------------------------------------------------

int AGRID::GetRowHeight(int row) {
  // -1 marks a row that is not there, and a hidden row may have height 0, which is why the sums in
  // this code take max(height, 0). A positive uniform height wins over the row's own.
  if (row < 0 || row >= GetRowCount()) return -1;
  const int uniform = GetUniformRowHeight(row < GetFixedRowCount() ? 1 : 0);
  return uniform > 0 ? uniform : QueryRowHeight(row);
}

int AGRID::GetColumnWidth(int column) {
  if (column < 0 || column >= GetColumnCount()) return -1;
  // Widths are filled in on demand: asking for column 2 of an empty list stores the defaults of
  // columns 0, 1 and 2. Columns added later get their default the same way, while widths already
  // stored stay.
  for (int i = static_cast<int>(widths_.size()); i <= column; ++i)
    widths_.push_back(GetDefaultColumnWidth(i < GetFixedColumnCount() ? 1 : 0));
  return widths_[static_cast<std::size_t>(column)];
}

int AGRID::SetRowHeight(int row, int height) {
  if (row < 0 || row >= GetRowCount()) return 0;
  // StoreRowHeight is asked just for a real change, and its 0 refuses the new height; the layout
  // is then left alone.
  if (height != GetRowHeight(row) && !StoreRowHeight(row, height)) return 0;
  Refresh();
  return 1;
}

int AGRID::SetColumnWidth(int column, int width) {
  // Besides the range check, this call makes widths_ long enough for the index used below.
  if (GetColumnWidth(column) < 0) return 0;
  if (widths_[static_cast<std::size_t>(column)] == width) return 1;
  widths_[static_cast<std::size_t>(column)] = width;
  Refresh();
  return 1;
}

// The height of the header strip, where the scrolled rows begin.
int AGRID::GetFixedRowHeight() {
  const int uniform = GetUniformRowHeight(1);
  if (uniform > 0) return uniform * GetFixedRowCount();
  int sum = 0;
  for (int r = 0; r < GetFixedRowCount(); ++r) sum += std::max(GetRowHeight(r), 0);
  return sum;
}

int AGRID::GetFixedColumnWidth() {
  int sum = 0;
  for (int c = 0; c < GetFixedColumnCount(); ++c) sum += std::max(GetColumnWidth(c), 0);
  return sum;
}

int AGRID::GetVirtualWidth() {
  int sum = 0;
  for (int c = 0; c < GetColumnCount(); ++c) sum += std::max(GetColumnWidth(c), 0);
  return sum;
}

// Header and body together. With a uniform height no row is visited, so the cost does not grow
// with the number of rows; otherwise each body row is queried.
int AGRID::GetVirtualHeight() {
  const int fixed = GetFixedRowCount(), rows = GetRowCount(), uniform = GetUniformRowHeight(0);
  if (uniform > 0) return GetFixedRowHeight() + uniform * std::max(rows - fixed, 0);
  int sum = GetFixedRowHeight();
  for (int r = fixed; r < rows; ++r) sum += std::max(QueryRowHeight(r), 0);
  return sum;
}

// The layout comes first because it may move the first shown cell, which the repaint then uses.
// With allow_draw off neither the ranges nor the window are updated, so a caller that turns it off
// must refresh after turning it on again.
void AGRID::Refresh() {
  ResetScrollBars(0);
  if (window_ && allow_draw) plat::wnd_invalidate(window_, nullptr);
}

void AGRID::SetImageList(const AGRID_IMAGES* images) {
  images_ = images ? *images : AGRID_IMAGES{};
  Refresh();
}

// ---- cell formats -----------------------------------------------------------

int AGRID::GetCellFormat(int fixed_row, int fixed_column, AGRID_ITEM* item) {
  // The class format fills the fields named by the mask, and the others keep what the caller put
  // there. FormatCell may then replace them for the whole class.
  const AGRID_ITEM& f = formats_[2 * (fixed_row ? 1 : 0) + (fixed_column ? 1 : 0)];
  const unsigned m = item->mask;
  if (m & AGRID_TEXT) item->text = f.text;
  if (m & AGRID_PARAM) item->param = f.param;
  if (m & AGRID_STATE) item->state = f.state;
  if (m & AGRID_FORMAT) item->format = f.format;
  if (m & AGRID_IMAGE) item->image = f.image;
  if (m & AGRID_BKCOLOR) item->background = f.background;
  if (m & AGRID_FGCOLOR) item->text_colour = f.text_colour;
  if (m & AGRID_FONT) item->font = f.font;
  if (m & AGRID_MARGIN) item->margin = f.margin;
  if (m & AGRID_DRAWMODE) item->draw_mode = f.draw_mode;
  const int r = FormatCell(fixed_row, fixed_column, item);
  // FormatCell may answer AGRID_CLASS_COLOR for "as the class has it"; that mark is turned back
  // into a real colour here, before anyone draws with it.
  if ((m & AGRID_BKCOLOR) && item->background == AGRID_CLASS_COLOR) item->background = f.background;
  if ((m & AGRID_FGCOLOR) && item->text_colour == AGRID_CLASS_COLOR) item->text_colour = f.text_colour;
  return r;
}

// Values are laid over each other: class format, then FormatCell, then FillCell for the single
// cell. A cell outside the table keeps the class values and gives 0.
int AGRID::GetCellInfo(AGRID_ITEM* item) {
  GetCellFormat(item->row < GetFixedRowCount(), item->column < GetFixedColumnCount(), item);
  return ValidCell(item->row, item->column) ? FillCell(item) : 0;
}

std::uint32_t AGRID::GetClassBkColor(int fixed_row, int fixed_column) {
  AGRID_ITEM item;
  item.mask = AGRID_BKCOLOR;
  GetCellFormat(fixed_row, fixed_column, &item);
  return item.background;
}

// ---- drawing ----------------------------------------------------------------

void AGRID::AddClientEdge() {
  if (edge_) return;
  // The edge is two pixels wide on each side. From here on ClientSize, the bars, painting and
  // mouse positions all count from inside it.
  edge_ = 2;
  PlaceScrollBars();
  Refresh();
}

plat::UiRect AGRID::ScreenArea() {
  // The area of the cells in screen coordinates, without edge and bars, which the resize drag and
  // the cursor test subtract from pointer positions.
  plat::UiRect r = plat::wnd_screen_rect(window_);
  int w = 0, h = 0;
  ClientSize(&w, &h);
  r.left += edge_, r.top += edge_;
  r.right = r.left + w, r.bottom = r.top + h;
  return r;
}

// The room for cells, headers included. In visible_bars the value 1 is the horizontal bar, which
// takes height, and 2 the vertical bar, which takes width. A window 200 wide with an edge of 2 and
// a vertical bar of 16 would leave 200 - 4 - 16 = 180. The results do not fall below 0.
void AGRID::ClientSize(int* width, int* height) {
  *width = *height = 0;
  if (window_) plat::wnd_client_size(window_, width, height);
  *width = std::max(*width - 2 * edge_, 0);
  *height = std::max(*height - 2 * edge_, 0);
  // The shown bars take their strips of the window.
  if (visible_bars & 2) *width = std::max(*width - kBarWidth, 0);
  if (visible_bars & 1) *height = std::max(*height - kBarHeight, 0);
}

// The bars lie directly against the area ClientSize gives, so visible_bars must be up to date
// before this is called.
void AGRID::PlaceScrollBars() {
  int w = 0, h = 0;
  ClientSize(&w, &h);
  const int e = edge_;
  if (hbar_) {
    plat::wnd_move(hbar_, {e, e + h, e + w, e + h + kBarHeight});
    plat::wnd_show(hbar_, (visible_bars & 1) != 0);
  }
  if (vbar_) {
    plat::wnd_move(vbar_, {e + w, e, e + w + kBarWidth, e + h});
    plat::wnd_show(vbar_, (visible_bars & 2) != 0);
  }
}

void AGRID::ShowScrollBars(unsigned which, bool show) {
  const unsigned before = visible_bars;
  // A bar that is not enabled keeps its bit, whatever the caller asks. The bars are moved just
  // when a bit has changed, because that changes the client size.
  for (const unsigned bit : {1u, 2u})
    if ((which & bit) && (enabled_bars & bit)) visible_bars = show ? visible_bars | bit : visible_bars & ~bit;
  if (visible_bars != before) PlaceScrollBars();
}

// The cells on show, counted from the first scrolled one; a last row or column that is partly cut
// belongs to the range. right and bottom are where the cells end in pixels, held to the client
// size. With a height of 100, a header of 20 and rows of 30, the sums are 50, 80 and 110, so the
// third row is the last and bottom becomes 100.
AGRID_RANGE AGRID::GetVisibleRange(int* right, int* bottom) {
  int w = 0, h = 0;
  ClientSize(&w, &h);
  int top = 0, left = 0;
  GetTopLeft(&top, &left);
  AGRID_RANGE range{top, left, top, left};
  int y = GetFixedRowHeight();
  const int rows = GetRowCount();
  // Without scrolled rows this names a row that does not exist, so users of the range must still
  // compare it with the row count, as OnDraw does.
  range.bottom_row = std::max(top, rows - 1);
  for (int r = top; r < rows; ++r) {
    y += std::max(GetRowHeight(r), 0);
    if (y >= h) {
      range.bottom_row = r;
      y = h;
      break;
    }
  }
  int x = GetFixedColumnWidth();
  const int columns = GetColumnCount();
  range.right_column = std::max(left, columns - 1);
  for (int c = left; c < columns; ++c) {
    x += std::max(GetColumnWidth(c), 0);
    if (x >= w) {
      range.right_column = c;
      x = w;
      break;
    }
  }
  *right = x;
  *bottom = y;
  return range;
}

int AGRID::OnDraw(plat::Surface2D& s, const plat::UiRect* clip_in) {
  if (!allow_draw) return -1;
  const plat::UiRect clip = clip_in ? *clip_in : plat::UiRect{0, 0, s.width(), s.height()};
  int right = 0, bottom = 0;
  const AGRID_RANGE range = GetVisibleRange(&right, &bottom);
  // While a hook runs, HandleMessage ignores paint messages, so a hook that causes a repaint does
  // not start the drawing again inside itself.
  in_hooks_ = true;
  OnBeforeDraw(s, range);
  in_hooks_ = false;
  const int fixed_w = GetFixedColumnWidth(), fixed_h = GetFixedRowHeight();
  // The class backgrounds are laid down in whole blocks before the cells. DrawCellContent relies
  // on this and fills just the cells whose colour differs.
  if (clip.left < fixed_w && clip.top < fixed_h) s.fill_rect({clip.left, clip.top, fixed_w, fixed_h}, GetClassBkColor(1, 1));
  if (fixed_w > 0) s.fill_rect({0, clip.top, fixed_w, bottom}, GetClassBkColor(0, 1));
  if (fixed_h > 0) s.fill_rect({std::max(fixed_w - 1, 0), 0, right, fixed_h}, GetClassBkColor(1, 0));
  const plat::UiRect body{std::max(clip.left, fixed_w), std::max(clip.top, fixed_h), std::min(clip.right, right),
                          std::min(clip.bottom, bottom)};
  if (body.left < body.right && body.top < body.bottom) s.fill_rect(body, GetClassBkColor(0, 0));
  // What the cells do not cover gets the workspace colour: first the strip on the right at full
  // height, then the one below, which stops at right so that the corner is not painted twice.
  if (right < clip.right) s.fill_rect({right, clip.top, clip.right, clip.bottom}, background_colour);
  if (bottom < clip.bottom) s.fill_rect({clip.left, bottom, std::min(right, clip.right), clip.bottom}, background_colour);
  if ((visible_bars & 3) == 3) {  // the square between the two bars
    int w = 0, h = 0;
    ClientSize(&w, &h);
    s.fill_rect({w, h, w + kBarWidth, h + kBarHeight}, face_colour);
  }

  // Fixed rows first, then the visible ones; likewise the columns.
  std::vector<int> rows, columns;
  // The first scrolled row is not below the fixed count, so no header appears twice in the lists.
  for (int r = 0; r < GetFixedRowCount(); ++r) rows.push_back(r);
  for (int r = range.top_row; r <= range.bottom_row && r < GetRowCount(); ++r) rows.push_back(r);
  for (int c = 0; c < GetFixedColumnCount(); ++c) columns.push_back(c);
  for (int c = range.left_column; c <= range.right_column && c < GetColumnCount(); ++c) columns.push_back(c);
  int top = 0;
  for (const int r : rows) {
    const int h = GetRowHeight(r);
    if (h <= 0) continue;
    // Cell rectangles hold their last pixels, not the ones after. Heights 20, 0 and 18 give rows
    // at 0 to 19 and 20 to 37, with the hidden one between them skipped.
    const int row_bottom = top + h - 1;
    // Cells past the clip end the loop; those before it just move the position on.
    if (top > clip.bottom) break;
    if (row_bottom >= clip.top) {
      int left = 0;
      for (const int c : columns) {
        const int w = GetColumnWidth(c);
        if (w <= 0) continue;
        const int column_right = left + w - 1;
        if (left > clip.right) break;
        if (column_right >= clip.left) DrawCell(s, r, c, {left, top, column_right, row_bottom}, 0);
        left = column_right + 1;
      }
    }
    top = row_bottom + 1;
  }
  in_hooks_ = true;
  OnAfterDraw(s);
  in_hooks_ = false;
  return 1;
}

void AGRID::DrawCell(plat::Surface2D& s, int row, int column, plat::UiRect rect, int erase) {
  AGRID_ITEM info;
  // Just the draw mode is asked for here; the rest of the cell is fetched when DrawCellContent
  // needs it.
  info.row = row, info.column = column, info.mask = AGRID_DRAWMODE;
  GetCellInfo(&info);
  const int fixed_row = row < GetFixedRowCount(), fixed_column = column < GetFixedColumnCount();
  // fill_rect stops before its right and bottom, while rect holds the last pixels, hence the added
  // 1.
  if (erase) s.fill_rect({rect.left, rect.top, rect.right + 1, rect.bottom + 1}, GetClassBkColor(fixed_row, fixed_column));
  if (!(info.draw_mode & AGRID_NO_FRAME)) {
    const bool fixed = fixed_row || fixed_column;
    // The headers of the focus cell look pressed. With the focus at row 5, column 3, these are row
    // 5 in the fixed columns and column 3 in the fixed rows.
    const int pressed = fixed && header_highlight &&
                        ((fixed_column && row == focus_cell.row) || (fixed_row && column == focus_cell.column));
    DrawCellFrame(s, fixed_row, fixed_column, pressed, &rect);
  }
  // DrawCellFrame has already moved the rectangle inside the frame, so either way of drawing the
  // content leaves the frame intact.
  if (info.draw_mode & AGRID_OWNER_DRAW) OwnerDrawCell(s, row, column, rect, 0);
  else DrawCellContent(s, row, column, &rect);
}

void AGRID::DrawCellFrame(plat::Surface2D& s, int fixed_row, int fixed_column, int pressed, plat::UiRect* r) {
  // The rectangle comes in with its last pixels and goes out as the area for the content, with
  // right and bottom one past its end. An edge or line on the last pixel is thereby left out of
  // later fills.
  plat::UiBackend& ui = plat::ui();
  const std::uint32_t light = ui.system_color(plat::COLOR_BTNHIGHLIGHT), shade = ui.system_color(plat::COLOR_BTNSHADOW),
                      dark = ui.system_color(plat::COLOR_3DDKSHADOW);
  // Bottom and right edge in one colour, left and top in another; the inside shrinks by one.
  const auto edges = [&](std::uint32_t bottom_right, std::uint32_t top_left) {
    s.draw_line(r->left, r->bottom, r->right, r->bottom, bottom_right, 1);
    s.draw_line(r->right, r->bottom, r->right, r->top, bottom_right, 1);
    s.draw_line(r->left, r->bottom - 1, r->left, r->top, top_left, 1);
    s.draw_line(r->left, r->top, r->right - 1, r->top, top_left, 1);
    ++r->left, ++r->top;
  };
  // Light on top and left with dark below looks raised; the pressed header swaps the two and looks
  // sunken.
  if (fixed_row || fixed_column) return pressed ? edges(light, dark) : edges(dark, light);
  // Style 1 sinks the cell and style 2 raises it. Grid lines are drawn for the other styles.
  if (frame_style == 1) return edges(light, shade);
  if (frame_style == 2) return edges(shade, light);
  // Without a line the content may use the last pixel too. For a row at 20 to 37, the fill stops
  // at 36 above a line, and reaches 37 when bottom grows to 38.
  if (grid_lines & 1) s.draw_line(r->left, r->bottom, r->right, r->bottom, grid_line_colour, 1);
  else ++r->bottom;
  if (grid_lines & 2) s.draw_line(r->right, r->bottom, r->right, r->top, grid_line_colour, 1);
  else ++r->right;
}

void AGRID::DrawCellContent(plat::Surface2D& s, int row, int column, plat::UiRect* rect) {
  AGRID_ITEM info;
  info.row = row, info.column = column, info.mask = 0x37B;
  GetCellInfo(&info);
  // Compared with the cell's own colour, so that a cell of the class colour is not filled a second
  // time.
  const std::uint32_t class_bk = GetClassBkColor(row < GetFixedRowCount(), column < GetFixedColumnCount());
  // The rectangle's right and bottom are its last pixels.
  if (info.background != class_bk) s.fill_rect({rect->left, rect->top, rect->right, rect->bottom}, info.background);
  // The margin is kept at the left, top and right but not at the bottom. A cell too small for its
  // margins shows neither image nor text.
  plat::UiRect text{rect->left + info.margin, rect->top + info.margin, rect->right - info.margin, rect->bottom};
  if (text.right <= text.left || text.bottom <= text.top) return;
  if (images_.draw && info.image >= 0) {
    s.set_clip(&text);
    images_.draw(info.image, s, text.left, text.top, false, images_.context);
    s.set_clip(nullptr);
    // The text starts after the image and one more margin: with a margin of 2 and an image 16 wide
    // it moves 18 pixels to the right. With a width of 0 it stays where the image begins.
    if (images_.width > 0) text.left += images_.width + info.margin;
  }
  if (info.text.empty() || text.right <= text.left) return;
  s.set_clip(&text);
  // With AGRID_KEEP_FONT the font already selected in the surface stays, so a hook can choose it
  // beforehand.
  if (!(info.draw_mode & AGRID_KEEP_FONT) && agrid_seams.select_font) agrid_seams.select_font(s, font);
  plat::draw_text_formatted(s, text, info.text, info.format, info.text_colour);
  s.set_clip(nullptr);
}

// ---- scrolling --------------------------------------------------------------

void AGRID::ResetScrollBars(int sizing) {
  // The hooks may change sizes and so call this again through Refresh. in_layout_ keeps such an
  // inner call from running the hooks once more, and allow_draw at 0 makes it skip the computing
  // below. The outer call does that work once, after OnBeforeLayout.
  const bool was_in_layout = in_layout_;
  if (!in_layout_) {
    in_layout_ = true;
    const int draw = allow_draw;
    allow_draw = 0;
    OnBeforeLayout(sizing);
    allow_draw = draw;
  }
  int w = 0, h = 0;
  ClientSize(&w, &h);
  if (allow_draw && window_ && w > 0 && h > 0) {
    // The client as if no bar were shown.
    if (visible_bars & 2) w += kBarWidth;
    if (visible_bars & 1) h += kBarHeight;
    const int fixed_w = GetFixedColumnWidth(), fixed_h = GetFixedRowHeight();
    // The headers fill the whole window, so nothing is left to scroll and both bars go.
    if (fixed_w >= w || fixed_h >= h) {
      ShowScrollBars(3, false);
      v_max = h_max = v_page = h_page = 0;
    } else {
      const int body_h = GetVirtualHeight() - fixed_h, body_w = GetVirtualWidth() - fixed_w;
      // One bar can make the other necessary, so the need is tested, the strips taken off, and the
      // need tested again. With 100 by 100 free, bars of 16 and a body 120 wide and 90 high, the
      // rows fit at first; the horizontal bar leaves 84, and then the vertical one is needed as
      // well.
      if (body_h > h - fixed_h) w -= kBarWidth;
      if (body_w > w - fixed_w) h -= kBarHeight;
      const int last_row = GetRowHeight(GetRowCount() - 1), last_column = GetColumnWidth(GetColumnCount() - 1);
      const bool vertical = body_h > h - fixed_h, horizontal = body_w > w - fixed_w;
      // The range lets the last row come to the top. For a body of 300, 100 visible and a last row
      // of 20, v_max is 300 + 100 - 20 - 1 = 379; by the usual Windows rule the thumb ends at 379
      // - 100 + 1 = 280, where the last row starts.
      v_max = vertical ? body_h + (h - fixed_h) - std::max(last_row, 0) - 1 : 0;
      h_max = horizontal ? body_w + (w - fixed_w) - std::max(last_column, 0) - 1 : 0;
      v_page = v_max > 0 ? h - fixed_h : 0;
      h_page = h_max > 0 ? w - fixed_w : 0;
      ShowScrollBars(1, horizontal);
      ShowScrollBars(2, vertical);
      if ((enabled_bars & 1) && hbar_) plat::scrollbar_set_range(hbar_, 0, h_max, h_page);
      if ((enabled_bars & 2) && vbar_) plat::scrollbar_set_range(vbar_, 0, v_max, v_page);
      // Rows may have gone or the window grown since the last layout, so the old positions are
      // brought into the new range.
      v_pos = std::clamp(v_pos, 0, v_max);
      h_pos = std::clamp(h_pos, 0, h_max);
    }
    // ShowScrollBars moves the bars just when one appears or goes; this call also covers a window
    // that changed its size with the same bars.
    PlaceScrollBars();
    // Turns the pixel positions back into a whole first row and column. in_layout_ is set here, so
    // SetTopLeft leaves OnAfterLayout to the code below.
    SetTopLeft(RowAtOffset(v_pos), ColumnAtOffset(h_pos));
  }
  // The outermost call alone runs the closing hook and ends the layout.
  if (!was_in_layout) {
    const int draw = allow_draw;
    allow_draw = 0;
    OnAfterLayout(sizing);
    allow_draw = draw;
    in_layout_ = false;
  }
}

// The scroll position at which this column comes first; fixed columns do not count, as they do not
// scroll. ColumnAtOffset goes the other way.
int AGRID::ColumnsWidthBefore(int column) {
  int sum = 0;
  for (int c = GetFixedColumnCount(); c < column; ++c) sum += std::max(GetColumnWidth(c), 0);
  return sum;
}

int AGRID::RowsHeightBefore(int row) {
  const int fixed = GetFixedRowCount();
  if (row < fixed) return 0;
  // A positive uniform height needs no walk over the rows: row 8 with one fixed row and a height
  // of 20 starts at 140.
  const int uniform = GetUniformRowHeight(0);
  if (uniform > 0) return uniform * (row - fixed);
  int sum = 0;
  for (int r = fixed; r < row; ++r) sum += std::max(QueryRowHeight(r), 0);
  return sum;
}

int AGRID::ColumnAtOffset(int x) {
  // The scrolled column that covers pixel x, or the last one for anything beyond. With body widths
  // 40, 60 and 50, x = 39 gives the first and x = 40 the second, because a sum equal to x does not
  // stop the loop.
  int c = GetFixedColumnCount();
  const int last = GetColumnCount() - 1;
  for (int sum = 0; c < last; ++c) {
    sum += std::max(GetColumnWidth(c), 0);
    if (sum > x) break;
  }
  return c;
}

int AGRID::RowAtOffset(int y) {
  const int fixed = GetFixedRowCount(), last = GetRowCount() - 1, uniform = GetUniformRowHeight(0);
  // With one fixed row and a height of 20, y = 45 gives row 1 + 2 = 3. The upper bound is at least
  // fixed, so clamp gets a valid range even when the table has no body rows.
  if (uniform > 0) return std::clamp(fixed + y / uniform, fixed, std::max(last, fixed));
  int r = fixed;
  for (int sum = 0; r < last; ++r) {
    sum += std::max(QueryRowHeight(r), 0);
    if (sum > y) break;
  }
  return r;
}

// Makes the cell the first scrolled one and is where the first cell, the positions and the bars
// are brought together. A wanted column or row that is hidden (size below 1) gives way to the next
// one shown, or else to one before it, at worst the first after the fixed ones.
void AGRID::SetTopLeft(int row, int column) {
  const int fixed_c = GetFixedColumnCount(), columns = GetColumnCount();
  int c = std::clamp(column, fixed_c, std::max(columns - 1, fixed_c));
  int found = -1;
  for (int i = c; i < columns && found < 0; ++i)
    if (GetColumnWidth(i) >= 1) found = i;
  for (int i = c; found < 0 && i >= fixed_c; --i)
    if (GetColumnWidth(i) >= 1 || i == fixed_c) found = i;
  c = found < 0 ? c : found;
  const int fixed_r = GetFixedRowCount(), rows = GetRowCount();
  int r = std::clamp(row, fixed_r, std::max(rows - 1, fixed_r));
  found = -1;
  for (int i = r; i < rows && found < 0; ++i)
    if (GetRowHeight(i) >= 1) found = i;
  for (int i = r; found < 0 && i >= fixed_r; --i)
    if (GetRowHeight(i) >= 1 || i == fixed_r) found = i;
  r = found < 0 ? r : found;
  const bool column_changed = c != left_column_, row_changed = r != top_row_;
  left_column_ = c, top_row_ = r;
  // A position is rewritten just when its row or column changed; then it is exactly where that one
  // starts.
  if (column_changed) h_pos = ColumnsWidthBefore(c);
  if (row_changed) v_pos = RowsHeightBefore(r);
  // Set even when nothing changed, which brings a thumb dragged within one row back to the kept
  // position.
  if ((enabled_bars & 1) && hbar_) plat::scrollbar_set_pos(hbar_, h_pos);
  if ((enabled_bars & 2) && vbar_) plat::scrollbar_set_pos(vbar_, v_pos);
  // Outside a layout the hook is told here of the new first cell; inside one ResetScrollBars does
  // it at its end.
  if (!in_layout_) {
    const int draw = allow_draw;
    allow_draw = 0;
    OnAfterLayout(0);
    allow_draw = draw;
  }
  if ((column_changed || row_changed) && window_ && allow_draw) plat::wnd_invalidate(window_, nullptr);
}

void AGRID::GetTopLeft(int* row, int* column) {
  // The stored first cell can fall out of the table when rows or columns are removed. Both indexes
  // then go back to the first scrolled cell, so callers should fetch them here and not read the
  // fields.
  if (!ValidCell(top_row_, left_column_)) {
    top_row_ = GetFixedRowCount();
    left_column_ = GetFixedColumnCount();
  }
  *row = top_row_, *column = left_column_;
}

// Scrolls as little as it can to bring the cell into view. A partly cut last row or column counts
// as visible and does not scroll, and a header index leaves its own direction alone.
void AGRID::EnsureVisible(int row, int column) {
  if (!allow_draw || !ValidCell(row, column)) return;
  const int fixed_r = GetFixedRowCount(), fixed_c = GetFixedColumnCount();
  if (row < fixed_r && column < fixed_c) return;
  int top = 0, left = 0, right = 0, bottom = 0;
  const AGRID_RANGE range = GetVisibleRange(&right, &bottom);
  GetTopLeft(&top, &left);
  int w = 0, h = 0;
  ClientSize(&w, &h);
  if (column >= fixed_c) {
    if (column < range.left_column) {
      left = column;
    } else if (column > range.right_column) {
      left = column;
      // Takes in as many columns before the wanted one as fit, so that it ends up last. With 100
      // free and widths of 30, space goes 70, 40, 10, -20: two columns stay before it. A column
      // wider than the space comes first.
      for (int space = w - GetFixedColumnWidth() - GetColumnWidth(column); left > fixed_c;) {
        space -= std::max(GetColumnWidth(left - 1), 0);
        if (space < 0) break;
        --left;
      }
    }
  }
  if (row >= fixed_r) {
    if (row < range.top_row) {
      top = row;
    } else if (row > range.bottom_row) {
      top = row;
      for (int space = h - GetFixedRowHeight() - GetRowHeight(row); top > fixed_r;) {
        space -= std::max(GetRowHeight(top - 1), 0);
        if (space < 0) break;
        --top;
      }
    }
  }
  SetTopLeft(top, left);
}

void AGRID::Scroll(bool vertical, unsigned code, int position) {
  int top = 0, left = 0;
  GetTopLeft(&top, &left);
  int w = 0, h = 0;
  ClientSize(&w, &h);
  // One reference stands for the index being scrolled, so both directions share the code and the
  // other index goes back unchanged. SetTopLeft holds the result to the table.
  int& at = vertical ? top : left;
  const int last = vertical ? GetRowCount() - 1 : GetColumnCount() - 1;
  const auto by_offset = [&](int offset) { return vertical ? RowAtOffset(offset) : ColumnAtOffset(offset); };
  switch (code) {
    case plat::SB_LINEUP: at -= 1; break;
    case plat::SB_LINEDOWN: at += 1; break;
    case plat::SB_PAGEUP:
    case plat::SB_PAGEDOWN: {
      // A page is the client without its headers, in pixels. From position 40 with a page of 100
      // and rows of 20, the new offset 140 makes the eighth body row the first.
      const int page = vertical ? h - GetFixedRowHeight() : w - GetFixedColumnWidth();
      const int max = vertical ? v_max : h_max;
      const int pos = std::clamp((vertical ? v_pos : h_pos) + (code == plat::SB_PAGEUP ? -page : page), 0, max);
      at = by_offset(pos);
      break;
    }
    case plat::SB_THUMBPOSITION:
    case plat::SB_THUMBTRACK: at = by_offset(position); break;
    case plat::SB_TOP: at = by_offset(0); break;
    case plat::SB_BOTTOM: at = last; break;
    default: break;
  }
  SetTopLeft(top, left);
}

// ---- the mouse --------------------------------------------------------------

int AGRID::HitTest(int x, int y, AGRID_CELL* cell, AGRID_CELL* edge) {
  // Takes coordinates from the corner of the cell area, inside the edge. cell gets the cell hit,
  // and edge the row or column whose border can be dragged there; -1 means none.
  cell->row = cell->column = edge->row = edge->column = -1;
  int top = 0, left = 0;
  GetTopLeft(&top, &left);
  const int fixed_r = GetFixedRowCount(), fixed_c = GetFixedColumnCount();
  int flags = 0, cell_left = 0, cell_top = 0, cell_right = 0, cell_bottom = 0;
  for (int c = 0, at = 0; c < GetColumnCount(); ++c) {
    // After the headers the walk jumps to the first scrolled column, following the order in which
    // OnDraw places the cells.
    if (c == fixed_c && left > c) c = left;
    const int w = GetColumnWidth(c);
    if (w <= 0) continue;
    if (x >= at && x < at + w) {
      cell->column = c, cell_left = at, cell_right = at + w;
      break;
    }
    at += w;
  }
  for (int r = 0, at = 0; r < GetRowCount(); ++r) {
    if (r == fixed_r && top > r) r = top;
    const int h = GetRowHeight(r);
    if (h <= 0) continue;
    if (y >= at && y < at + h) {
      cell->row = r, cell_top = at, cell_bottom = at + h;
      break;
    }
    at += h;
  }
  if (cell->row < 0 || cell->column < 0) return 0;
  flags = AGRID_HIT_CELL;
  // With a resize_range of 3, a row at 20 to 39 has its top zone at 20 to 22 and its bottom zone
  // at 37 to 39. In a small cell the zones overlap, and the bottom or right one is tried first.
  if (y < cell_top + resize_range) flags |= AGRID_HIT_TOP;
  if (y >= cell_bottom - resize_range) flags |= AGRID_HIT_BOTTOM;
  if (x < cell_left + resize_range) flags |= AGRID_HIT_LEFT;
  if (x >= cell_right - resize_range) flags |= AGRID_HIT_RIGHT;
  // The edge before a cell: the previous one shown (the last fixed before the first scrolled).
  const auto before = [](int i, int fixed, int first) { return i == first && i > fixed ? fixed - 1 : i - 1; };
  if (cell->column < fixed_c) {  // a row header
    const int r = cell->row;
    const bool fixed = r < fixed_r;
    if ((flags & AGRID_HIT_BOTTOM) && ((fixed && allow_fixed_row_resize) || (!fixed && allow_row_resize))) edge->row = r;
    else if ((flags & AGRID_HIT_TOP) && r > 0) {
      // The top zone of a header belongs to the row above it. With one fixed row and row 5
      // scrolled to the top, the edge over row 5 is that of row 0; over row 6 it is that of row 5.
      const int b = before(r, fixed_r, top);
      if (b >= 0 && ((b < fixed_r && allow_fixed_row_resize) || (b >= fixed_r && allow_row_resize))) edge->row = b;
    }
  }
  // A corner cell goes through both blocks and can give both edges; TrackResize and the cursor
  // then prefer the column.
  if (cell->row < fixed_r) {  // a column header
    const int c = cell->column;
    const bool fixed = c < fixed_c;
    if ((flags & AGRID_HIT_RIGHT) && ((fixed && allow_fixed_column_resize) || (!fixed && allow_column_resize)))
      edge->column = c;
    else if ((flags & AGRID_HIT_LEFT) && c > 0) {
      const int b = before(c, fixed_c, left);
      if (b >= 0 && ((b < fixed_c && allow_fixed_column_resize) || (b >= fixed_c && allow_column_resize)))
        edge->column = b;
    }
  }
  return flags;
}

void AGRID::TrackResize(int x, int y, int edge_row, int edge_column) {
  // Runs the whole drag in a loop of its own and returns when it has ended. The table keeps its
  // sizes meanwhile, and just an outline moves; the new size is set once, at the end.
  const bool rows = edge_column < 0;
  if (rows && edge_row < 0) return;
  // The edge's cell origin along the drag, as drawn.
  int top = 0, left = 0;
  GetTopLeft(&top, &left);
  int origin = 0;
  const int index = rows ? edge_row : edge_column;
  const int fixed = rows ? GetFixedRowCount() : GetFixedColumnCount();
  const int first = rows ? top : left;
  if (index >= fixed && index < first) return;  // scrolled out of sight
  for (int i = 0; i < index; ++i) {
    // Skips the rows scrolled away, as HitTest does. The jump can land on index itself, so it is
    // tested again before its own size would be added.
    if (i == fixed && first > i) i = first;
    if (i >= index) break;
    origin += std::max(rows ? GetRowHeight(i) : GetColumnWidth(i), 0);
  }
  const int size = rows ? GetRowHeight(edge_row) : GetColumnWidth(edge_column);
  // How far from the edge the pointer took hold, kept during the drag so that the edge does not
  // jump. With origin 60, size 40 and a press at 98, grab is -2; moving to 118 gives 118 - 60 + 2
  // = 60, the same 20 pixels more.
  const int grab = (rows ? y : x) - (origin + size);
  int w = 0, h = 0;
  ClientSize(&w, &h);
  // A size may reach the end of the client area but not go beyond it, so the dragged edge stays in
  // view.
  const int extent = (rows ? h : w) - origin;
  plat::wnd_set_capture(window_);
  // Without the capture a release outside the window could go unseen and the loop would not end.
  if (plat::wnd_capture() != window_) return;
  set_cursor(rows ? kRowEdgeCursor : kColumnEdgeCursor);
  const plat::UiRect screen = ScreenArea();
  int right = 0, bottom = 0;
  GetVisibleRange(&right, &bottom);
  // A one-pixel line across the drawn cells at the edge's place.
  const auto line = [&](int edge) -> plat::UiRect {
    return rows ? plat::UiRect{screen.left, screen.top + edge, screen.left + right, screen.top + edge + 1}
                : plat::UiRect{screen.left + edge, screen.top, screen.left + edge + 1, screen.top + bottom};
  };
  plat::wnd_outline_show(line(origin + size), 1);
  bool accepted = false;
  int new_size = size;
  for (;;) {
    const plat::WndEvent e = plat::wnd_next_event();
    if (e.kind == plat::WndEvent::Quit) {
      // The loop took the quit event out of the queue, so it is posted again for the outer message
      // loop.
      plat::ui().post_quit(0);
      break;
    }
    // Losing the capture cancels the drag and leaves the size as it was.
    if (e.kind == plat::WndEvent::CaptureLost) break;
    const int at = rows ? e.y - screen.top : e.x - screen.left;
    // Computed before the buttons are looked at, so the place of the release itself counts. Event
    // positions are on the screen, hence the subtraction of the cell area's corner.
    new_size = std::clamp(at - origin - grab, kMinTrackSize, std::max(extent, kMinTrackSize));
    if (e.kind == plat::WndEvent::ButtonDown || e.kind == plat::WndEvent::ButtonUp) {
      accepted = true;
      break;
    }
    plat::wnd_outline_move(line(origin + new_size));
  }
  plat::wnd_outline_hide();
  // After a lost capture another window may hold it, and it must not be taken away from there.
  if (plat::wnd_capture() == window_) plat::wnd_release_capture();
  set_cursor(-1);
  if (!accepted) return;
  // Row edges are found in the fixed columns and column edges in the fixed rows, so index 0 is a
  // header here and just the dragged direction can scroll.
  if (rows ? SetRowHeight(edge_row, new_size) : SetColumnWidth(edge_column, new_size))
    rows ? EnsureVisible(edge_row, 0) : EnsureVisible(0, edge_column);
}

std::intptr_t AGRID::HandleMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  switch (message) {
    case plat::WM_PAINT: {
      if (in_hooks_) return 0;
      // The first layout waits for the first paint, when the window has its size and the owner has
      // had time to set up the table.
      if (!laid_out_) {
        laid_out_ = true;
        ResetScrollBars(1);
      }
      auto* s = reinterpret_cast<plat::Surface2D*>(lparam);
      if (!s) return 0;
      if (!edge_) {
        OnDraw(*s, nullptr);
        return 0;
      }
      const int w = s->width(), h = s->height();
      {
        // The offset surface lets OnDraw count from 0 inside the edge as well. The inner max keeps
        // right and bottom from falling before left and top in a tiny window.
        plat::OffsetSurface inside(*s, {edge_, edge_, std::max(w - edge_, edge_), std::max(h - edge_, edge_)});
        OnDraw(inside, nullptr);
      }
      // Sunken: shadow over highlight outside, dark shadow over the face inside.
      s->sunken_edge({0, 0, w, h});
      const std::uint32_t dark = plat::ui().system_color(plat::COLOR_3DDKSHADOW);
      s->fill_rect({1, 1, w - 1, 2}, dark);
      s->fill_rect({1, 1, 2, h - 1}, dark);
      s->fill_rect({1, h - 2, w - 1, h - 1}, face_colour);
      s->fill_rect({w - 2, 1, w - 1, h - 1}, face_colour);
      return 0;
    }
    case plat::WM_SIZE: ResetScrollBars(1); return 0;
    case plat::WM_VSCROLL:
    case plat::WM_HSCROLL: {
      const bool vertical = message == plat::WM_VSCROLL;
      int position = static_cast<std::int16_t>(plat::hi_word(wparam));
      // From the grid's own bar, the dragged thumb's place in full (the message carries 16 bits).
      const plat::WindowHandle bar = vertical ? vbar_ : hbar_;
      // A bar of the grid puts its id in lparam. The messages posted for the wheel carry 0 there
      // and keep the position from the message, which line and page codes do not use.
      if (bar && lparam == (vertical ? kGridVBarId : kGridHBarId))
        position = plat::scrollbar_info(bar).track;
      Scroll(vertical, plat::lo_word(wparam), position);
      return 0;
    }
    case plat::WM_MOUSEWHEEL: {
      // The wheel reports 120 for one notch, positive away from the user. With wheel_lines at 3, a
      // delta of -240 gives n = -6 and posts six line-down messages; a negative wheel_lines
      // scrolls one page for each notch. When n comes out 0, nothing is posted.
      const int delta = static_cast<std::int16_t>(plat::hi_word(wparam));
      const bool pages = wheel_lines < 0;
      const int n = pages ? delta / 120 : delta * wheel_lines / 120;
      const unsigned code = pages ? (n > 0 ? plat::SB_PAGEUP : plat::SB_PAGEDOWN) : (n > 0 ? plat::SB_LINEUP : plat::SB_LINEDOWN);
      for (int i = 0; i < std::abs(n); ++i) plat::wnd_post(window_, plat::WM_VSCROLL, code, 0);
      return 0;
    }
    case plat::WM_LBUTTONDOWN: {
      const int x = plat::wnd_lparam_x(lparam) - edge_, y = plat::wnd_lparam_y(lparam) - edge_;
      AGRID_CELL cell{}, edge{};
      if (!HitTest(x, y, &cell, &edge)) return 0;
      // A press on a movable edge starts the drag and is not reported as a cell event.
      if (edge.row >= 0 || edge.column >= 0) {
        TrackResize(x, y, edge.row, edge.column);
        return 0;
      }
      const AGRID_POINT point{x, y};
      OnCellEvent(AGRID_EVENT_LBUTTONDOWN, cell.row, cell.column, &point);
      return 0;
    }
    case plat::WM_SETCURSOR: {
      if ((lparam & 0xFFFF) != plat::HTCLIENT) return 0;
      int x = 0, y = 0;
      // The message carries no pointer position, so it is asked for on the screen and brought into
      // the cell area before the hit test.
      plat::wnd_cursor_pos(&x, &y);
      const plat::UiRect screen = ScreenArea();
      AGRID_CELL cell{}, edge{};
      const int hit = HitTest(x - screen.left, y - screen.top, &cell, &edge);
      set_cursor(!hit ? -1 : edge.column >= 0 ? kColumnEdgeCursor : edge.row >= 0 ? kRowEdgeCursor : -1);
      return 1;
    }
    case plat::WM_SETFONT:
      // A null font means the dialog font. The layout is done anew because the rows may take their
      // height from the font.
      font = wparam ? reinterpret_cast<plat::FontHandle>(wparam) : plat::ui().dialog_font();
      Refresh();
      return 0;
    case plat::WM_GETFONT: return reinterpret_cast<std::intptr_t>(font);
    default: return 0;
  }
}
