/*
 * Opens a pop-up grid of palette colours 0 to 239, with an optional by-layer box, and answers with
 * the index clicked or a negative number for a cancel. Both public pickers go through run_chooser,
 * which puts the start index and placement into g_chooser before the dialog runs. WM_INITDIALOG
 * then sets the cell size and flags that painting, hovering and clicking rely on. The grid's
 * layout is written down twice, in the row helpers for hit testing and in colorx_cell_rect for
 * drawing, and the two must agree.
 */
#include "ui/dialogs/colorx.h"

#include <algorithm>

#include "core/app/app_record.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/bars/status_bar.h"
#include "frame/helpers/ltype_sample.h"
#include "frame/window/frame_state.h"
#include "platform/gridkit/piccell.h"
#include "platform/text/numfmt.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/messages.h"
#include "render/palette/palette.h"
#include "scene/params/colours.h"
#include "ui/dialogs/dlgrun.h"

namespace {

constexpr int kRows = 21;
constexpr int kBlinkTimer = 9998;
constexpr std::uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;
constexpr int kPairNames = 13982;
constexpr int kCurrentText = 13702, kByLayerText = 13703, kNoneText = 13704, kUnderText = 13705, kColourSampleText = 13706;

// Rows 0 and 1 hold 8 cells each (0 to 15), rows 2 to 19 hold 12 each (16 to 231), and row 20
// holds 8 (232 to 239).
int cells_in_row(int row) { return row < 2 || row == kRows - 1 ? 8 : 12; }
int first_of_row(int row) { return row < 2 ? 8 * row : row == kRows - 1 ? 232 : 12 * row - 8; }

// Right and bottom are exclusive, so two touching rectangles never both claim a point.
bool inside(const plat::UiRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The chooser's state: one chooser is open at a time.
struct ColorX {
  int current = 0;     // what Enter returns
  int opened = 0;      // framed as current since the chooser opened
  bool by_layer = false;
  plat::WindowHandle placement = nullptr;
  bool place_below = false;
  int cell = 10;
  bool blink = false;
};
ColorX g_chooser;

void frame(plat::Surface2D& s, const plat::UiRect& r, std::uint32_t colour) {
  s.fill_rect({r.left, r.top, r.right, r.top + 1}, colour);
  s.fill_rect({r.left, r.bottom - 1, r.right, r.bottom}, colour);
  s.fill_rect({r.left, r.top, r.left + 1, r.bottom}, colour);
  s.fill_rect({r.right - 1, r.top, r.right, r.bottom}, colour);
}

// A negative amount shrinks the rectangle, as highlight does for its inner line.
plat::UiRect grown(const plat::UiRect& r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

// The highlight frame: two lines whose colours swap at each blink.
void highlight(plat::Surface2D& s, const plat::UiRect& r, bool blink) {
  frame(s, r, blink ? kWhite : kBlack);
  frame(s, grown(r, -1), blink ? kBlack : kWhite);
}

void paint(plat::Surface2D& s) {
  const ColorX& x = g_chooser;
  const int c = x.cell;
  // Columns 8 to 11 of the 8-cell rows have no cells and keep this colour; the by-layer box and
  // the Cancel button lie there.
  s.fill_rect({0, 0, 12 * c, kRows * c}, plat::ui().system_color(plat::COLOR_BTNFACE));
  for (int i = 0; i < 240; ++i) {
    const plat::UiRect r = colorx_cell_rect(i, c);
    s.fill_rect(r, pal_index_to_rgb_impl(i));
    frame(s, r, kBlack);
  }
  if (x.by_layer) {
    // The current colour in the top left quarter, the others at random at every paint.
    const plat::UiRect box = colorx_by_layer_rect(c);
    const int mx = (box.left + box.right) / 2, my = (box.top + box.bottom) / 2;
    const plat::UiRect quarters[4] = {{box.left, box.top, mx, my}, {mx, box.top, box.right, my},
                                      {box.left, my, mx, box.bottom}, {mx, my, box.right, box.bottom}};
    for (int q = 0; q < 4; ++q) {
      // A current index outside 0 to 239 names no cell, so the first quarter is then random as
      // well.
      const int index = q == 0 && x.current >= 0 && x.current < 240 ? x.current : plat::rand15() % 240;
      s.fill_rect(quarters[q], pal_index_to_rgb_impl(index));
      frame(s, quarters[q], kBlack);
    }
    if (x.opened == COLORX_BY_LAYER) highlight(s, box, x.blink);
  }
  // Drawn last because the enlarged cell covers part of its neighbours: with c = 10 it grows by 3
  // on each side, to 16 pixels.
  if (x.opened >= 0 && x.opened < 240) {
    const plat::UiRect r = grown(colorx_cell_rect(x.opened, c), c / 3);
    s.fill_rect(r, pal_index_to_rgb_impl(x.opened));
    highlight(s, r, x.blink);
  }
}

// Returns a copy, since the next load reuses the buffer and show_hover joins several texts in one
// expression. A missing text becomes an empty string.
std::string text(int id) {
  const char* t = txt_load(id);
  return t ? t : "";
}

// The status bar: the current index and the one under the mouse.
void show_hover(int mx, int my) {
  const ColorX& x = g_chooser;
  const int under = colorx_index_under(mx, my, x.cell, x.by_layer);
  const auto describe = [](int index) {
    return index == COLORX_BY_LAYER ? text(kByLayerText) : index < 0 ? text(kNoneText) : std::to_string(index);
  };
  const std::string line = text(kCurrentText) + describe(x.current) + text(kUnderText) + describe(under);
  status_show_text(line.c_str());
  // Over a cell the second cell shows a sample in its colour.
  if (under >= 0 && under < 240) status_show_sample(text(kColourSampleText).c_str(), pal_index_to_rgb_impl(under));
  else status_show_sample(nullptr, 0);
}

// Where the chooser opens: at the mouse, or below the middle of the
// placement window; then shifted onto the screen.
void place(plat::TmplDialog& d) {
  const int c = g_chooser.cell, w = 12 * c, h = kRows * c;
  int x = 0, y = 0;
  if (g_chooser.place_below && g_chooser.placement) {
    const plat::UiRect r = plat::ui().window_rect(g_chooser.placement);
    // The middle of the window's bottom edge, counted from its own corner, as window_to_screen
    // then adds the position on the screen.
    x = (r.right - r.left) / 2, y = r.bottom - r.top;
    plat::ui().window_to_screen(g_chooser.placement, &x, &y);
  } else {
    plat::ui().cursor_position(&x, &y);
  }
  const plat::DisplayCaps screen = plat::ui().display_caps();
  // 0 means no limit to colorx_fit, so without a main window or a document area only the screen
  // bounds the chooser.
  int right = 0, bottom = 0;
  const plat::WindowHandle main = plat::ui().main_window();
  if (main && frame_state.document_area.width > 0) {
    int top = 0;
    right = frame_state.document_area.x + frame_state.document_area.width;
    plat::ui().window_to_screen(main, &right, &top);
    const plat::UiRect f = plat::ui().window_rect(main);
    if (f.bottom > f.top) bottom = f.bottom;
  }
  colorx_fit(&x, &y, w, h, screen.width, screen.height, right, bottom);
  d.move(0, {0, 0, w, h});
  plat::ui().window_move(d.handle(), {x, y, x + w, y + h});
}

std::intptr_t colorx_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t lparam, void*) {
  ColorX& x = g_chooser;
  switch (message) {
    case plat::WM_INITDIALOG: {
      x.by_layer = lparam != 0;
      // Stays fixed while the chooser is open; a click changes only current.
      x.opened = x.current;
      x.blink = false;
      const int wanted = app_record ? app_record->colour_cell_size : 0;
      // Must come before place, which sizes the window from the cell, and before Cancel is moved
      // into the last row.
      x.cell = colorx_cell_size(wanted, plat::ui().display_caps().height);
      place(d);
      const int c = x.cell;
      d.move(plat::IDCANCEL, {8 * c, 20 * c, 12 * c, 21 * c});
      d.set_timer(kBlinkTimer, 500);
      return 1;
    }
    case plat::WM_PAINT:
      if (lparam) paint(*reinterpret_cast<plat::Surface2D*>(lparam));
      return 1;
    case plat::WM_TIMER:
      if (wparam != kBlinkTimer) return 0;
      x.blink = !x.blink;
      d.invalidate();
      return 1;
    case plat::WM_LBUTTONUP: {
      // The position is packed as two 16-bit halves. The signed cast keeps a point left of or
      // above the window negative: 0xFFFF becomes -1, not 65535.
      const int index = colorx_index_clicked(static_cast<std::int16_t>(lparam & 0xFFFF),
                                             static_cast<std::int16_t>((lparam >> 16) & 0xFFFF), x.cell, x.by_layer);
      // A click where there is no cell leaves the chooser open.
      if (index < 0) return 1;
      x.current = index;
      d.end(index);
      return 1;
    }
    case plat::WM_MOUSEMOVE:
      show_hover(static_cast<std::int16_t>(lparam & 0xFFFF), static_cast<std::int16_t>((lparam >> 16) & 0xFFFF));
      return 1;
    case plat::WM_RBUTTONUP: d.end(-1); return 1;
    // Closing the window answers as Enter does, while the right button and Cancel answer -1.
    case plat::WM_CLOSE: d.end(colorx_enter_result(x.current)); return 1;
    case plat::WM_COMMAND:
      if (plat::lo_word(wparam) == plat::IDOK) d.end(colorx_enter_result(x.current));
      else if (plat::lo_word(wparam) == plat::IDCANCEL) d.end(-1);
      return 1;
    // Stops the blink timer here, so it ends with the dialog whichever way that was closed.
    case plat::WM_DESTROY: d.kill_timer(kBlinkTimer); return 0;
    default: return 0;
  }
}

int run_chooser(int initial, int by_layer, plat::WindowHandle placement, bool place_below) {
  // Set before the dialog runs, because WM_INITDIALOG copies current and places the window;
  // by_layer travels as the dialog's parameter instead.
  g_chooser.current = initial;
  g_chooser.placement = placement;
  g_chooser.place_below = place_below;
  // A chooser that cannot run answers below 0, as a cancel does.
  return dlg_run_template_param("ColorX", plat::ui().main_window(), &colorx_proc, nullptr, by_layer ? 1 : 0, 1);
}

}  // namespace

void colorx_fit(int* x, int* y, int w, int h, int screen_w, int screen_h, int area_right, int frame_bottom) {
  *x = std::max(0, std::min(*x, screen_w - w));
  *y = std::max(0, std::min(*y, screen_h - h));
  // These limits come after the screen's and only pull the chooser further left or up. With w =
  // 120 on a screen 1024 wide, x = 1000 becomes 904, and an area ending at 800 makes it 680.
  if (area_right > 0) *x = std::min(*x, area_right - w);
  if (frame_bottom > 0) *y = std::min(*y, frame_bottom - h);
}

plat::UiRect colorx_cell_rect(int index, int c) {
  if (index < 0 || index >= 240) return {};
  int row = 0, column = 0;
  if (index < 16) row = index / 8, column = index % 8;
  else if (index >= 232) row = kRows - 1, column = index - 232;
  else row = (index + 8) / 12, column = (index + 8) % 12;
  return {column * c, row * c, (column + 1) * c, (row + 1) * c};
}

plat::UiRect colorx_by_layer_rect(int c) {
  // For c = 10 this is 90, 3, 110, 16: to the right of the 8 cells of rows 0 and 1, so it covers
  // none of them.
  return {9 * c, c / 3, 11 * c, static_cast<int>(1.67 * c)};
}

int colorx_index_clicked(int x, int y, int c, bool by_layer) {
  if (c <= 0 || x < 0 || y < 0) return -1;
  if (by_layer && inside(colorx_by_layer_rect(c), x, y)) return COLORX_BY_LAYER;
  const int row = std::min(y / c, kRows - 1), column = x / c;
  // With c = 10 the point (35, 25) is row 2, column 3, so index 16 + 3 = 19. A column past the
  // row's last cell gives -1.
  return column < cells_in_row(row) ? first_of_row(row) + column : -1;
}

int colorx_index_under(int x, int y, int c, bool by_layer) {
  if (c <= 0) return -1;
  if (by_layer && inside(colorx_by_layer_rect(c), x, y)) return COLORX_BY_LAYER;
  const int row = std::clamp(y / c, 0, kRows - 1);
  // Unlike a click, hovering takes the nearest cell of the row: with c = 10 and no by-layer box,
  // (115, 5) gives 7, where a click gives -1.
  return first_of_row(row) + std::clamp(x / c, 0, cells_in_row(row) - 1);
}

int colorx_cell_size(int wanted, int screen_height) {
  // The upper limit wins and leaves room for the 21 rows. A height of 1080 gives limits of 10 and
  // 46, so a wanted size of 0 becomes 10 and 60 becomes 46.
  return std::min(std::max(wanted, screen_height / 100), screen_height / 23);
}

std::string colour_pair_name(int pair) {
  const char* field = text_field_of(txt_load(kPairNames), pair);
  return field ? field : "";
}

void pic_cell_install() {
  gridkit::pic_cell_seams.index_rgb = &pal_index_to_rgb_impl;
  gridkit::pic_cell_seams.pair_name = &colour_pair_name;
  // Black on the current view's background, as the drawing shows it.
  gridkit::pic_cell_seams.line_sample = [](plat::Surface2D& surface, const plat::UiRect& rect, int line_type) {
    // The background colour is read at each draw, so a change shows at the next repaint.
    line_type_sample_draw(surface, rect, 0, core_colours.clr_curr_vp, line_type);
  };
}

int PickColorAtCursor(int initial, int* out, int by_layer) {
  const int r = run_chooser(initial, by_layer, nullptr, false);
  // After a cancel *out is left untouched.
  if (r < 0 || !out) return 0;
  *out = r;
  return 3;
}

// The index is both the start and the result: a cancel keeps it, and a choice is stored as its low
// 8 bits.
int PickColorIndex(plat::WindowHandle window, std::uint8_t* index, int by_layer, int place_below) {
  if (!index) return 0;
  const int r = run_chooser(*index, by_layer, window, place_below != 0);
  if (r < 0) return 0;
  *index = static_cast<std::uint8_t>(r);
  return 1;
}
