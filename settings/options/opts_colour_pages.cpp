/*
 * Two options pages edit the program's colours on working copies: one shows numbered buttons and a
 * painted preview of four views, the other an owner-drawn table. OnInitDialog copies the variables
 * through opts_colour_read, OnMessage changes only the copies, and ApplyPage writes them back with
 * opts_colour_write if the page was shown. opts_colour_table ties both pages to the variables. The
 * table page adds rows supplied by a hook and must be applied before it is closed, since closing
 * empties its entries.
 */
#include "settings/options/opts_colour_pages.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/app/hooks.h"
#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "core/text/resfield.h"
#include "furniture/state/module_state.h"
#include "render/palette/palette.h"
#include "render/redraw/redraw.h"
#include "scene/params/colours.h"
#include "ui/dialogs/color_pair.h"

namespace {
constexpr int kRowCaptions = 5415, kRgbCaptions = 5416, kHeaderTexts = 5414;
// The view buttons have consecutive ids: button 201 + i edits row i of the colour table.
constexpr int kFirstViewButton = 201, kPreviewArea = 302, kBlinkTimer = 9999;
constexpr int kColourGrid = 1017;
CORE_COLOURS& opts_cc = core_colours;
}  // namespace

// The order of the rows matters. The view page takes the first OPTS_VIEW_COLOURS rows as bytes, so
// these must stay of the index kind, and the preview addresses rows 0 to 12 by number. The caption
// field is given in each row, so the captions may be in another order: row 2, for instance, shows
// field 5.
const OPTS_COLOUR_ROW opts_colour_table[OPTS_COLOUR_ROWS] = {
    {&opts_cc.clr_curr_vp, kRowCaptions, 0, OPTS_COLOUR_INDEX, "ClrIdxCurrVP"},
    {&opts_cc.clr_others_vp, kRowCaptions, 1, OPTS_COLOUR_INDEX, "ClrIdxOthersVP"},
    {&opts_cc.clr_screen_bg, kRowCaptions, 5, OPTS_COLOUR_INDEX, "ClrIdxScreenBg"},
    {&opts_cc.clr_curr_vp_border, kRowCaptions, 3, OPTS_COLOUR_INDEX, "ClrIdxCurrVpBorder"},
    {&opts_cc.clr_rubber, kRowCaptions, 10, OPTS_COLOUR_INDEX, "ClrIdxRubber"},
    {&opts_cc.clr_cursor, kRowCaptions, 19, OPTS_COLOUR_INDEX, "ClrIdxCursor"},
    {&opts_cc.clr_grid, kRowCaptions, 4, OPTS_COLOUR_INDEX, "ClrIdxGrid"},
    {&opts_cc.clr_axis_bright, kRowCaptions, 6, OPTS_COLOUR_INDEX, "ClrIdxAxisBright"},
    {&opts_cc.clr_axis_dull, kRowCaptions, 7, OPTS_COLOUR_INDEX, "ClrIdxAxisDull"},
    {&opts_cc.clr_rubber_blink1, kRowCaptions, 17, OPTS_COLOUR_INDEX, "ClrIdxRubberBlink1"},
    {&opts_cc.clr_rubber_blink2, kRowCaptions, 18, OPTS_COLOUR_INDEX, "ClrIdxRubberBlink2"},
    {&opts_cc.clr_blink1, kRowCaptions, 8, OPTS_COLOUR_INDEX, "ClrIdxBlink1"},
    {&opts_cc.clr_blink2, kRowCaptions, 9, OPTS_COLOUR_INDEX, "ClrIdxBlink2"},
    {&opts_cc.clr_edit_obj, kRowCaptions, 2, OPTS_COLOUR_INDEX, "ClrIdxEditObj"},
    {&opts_cc.clr_edit_obj2, kRowCaptions, 22, OPTS_COLOUR_INDEX, "ClrIdxEditObj2"},
    {&opts_cc.clr_rubber_border, kRowCaptions, 11, OPTS_COLOUR_INDEX, "ClrIdxRubberBorder"},
    {&opts_cc.clr_rubber_info, kRowCaptions, 12, OPTS_COLOUR_INDEX, "ClrIdxRubberInfo"},
    {&opts_cc.clr_rubber_info_bg, kRowCaptions, 13, OPTS_COLOUR_INDEX, "ClrIdxRubberInfoBg"},
    {&opts_cc.clr_rubber_err_info, kRowCaptions, 14, OPTS_COLOUR_INDEX, "ClrIdxRubberErrInfo"},
    {&opts_cc.clr_rubber_err_bg, kRowCaptions, 15, OPTS_COLOUR_INDEX, "ClrIdxRubberErrBg"},
    {&opts_cc.clr_rubber_err_border, kRowCaptions, 16, OPTS_COLOUR_INDEX, "ClrIdxRubberErrBorder"},
    {&opts_cc.clr_visible_box_on, kRowCaptions, 20, OPTS_COLOUR_INDEX, "ClrIdxVisibleBoxOn"},
    {&opts_cc.clr_visible_box_off, kRowCaptions, 21, OPTS_COLOUR_INDEX, "ClrIdxVisibleBoxOff"},
    {&opts_cc.clr_odd_rgb, kRgbCaptions, 0, OPTS_COLOUR_RGB, "rgbOddEven[0]"},
    {&opts_cc.clr_even_rgb, kRgbCaptions, 1, OPTS_COLOUR_RGB, "rgbOddEven[1]"},
};

std::uint8_t opts_view_colours[OPTS_VIEW_COLOURS] = {};

// The kind decides the width: an index is one byte, every other kind four. A byte variable listed
// under another kind would be read, and later written, past its end. A row without a variable
// reads as 0.
std::uint32_t opts_colour_read(const OPTS_COLOUR_ROW& row) {
  if (!row.variable) return 0;
  if (row.kind == OPTS_COLOUR_INDEX) return *static_cast<const std::uint8_t*>(row.variable);
  std::uint32_t v = 0;
  std::memcpy(&v, row.variable, sizeof v);
  return v;
}

void opts_colour_write(const OPTS_COLOUR_ROW& row, std::uint32_t value) {
  if (!row.variable) return;
  if (row.kind == OPTS_COLOUR_INDEX) *static_cast<std::uint8_t*>(row.variable) = std::uint8_t(value);
  else std::memcpy(row.variable, &value, sizeof value);
}

std::vector<OPTS_COLOUR_ENTRY> opts_colour_entries() {
  std::vector<OPTS_COLOUR_ENTRY> list;
  for (const OPTS_COLOUR_ROW& row : opts_colour_table) list.push_back({row, opts_colour_read(row)});
  // The hook is asked twice: 1 gives the array of rows, 2 their count. If it is not installed or
  // either call fails, the list holds the built-in rows alone. The added rows keep their variable
  // pointers, which must stay valid until the page is applied.
  auto hook = hook_get<HookColourTableFn>(HOOK_MORE_COLOUR_SETTINGS);
  const COLOUR_SETTING* rows_out = nullptr;
  const COLOUR_SETTING* count_out = nullptr;
  if (!hook || !hook(1, &rows_out) || !rows_out || !hook(2, &count_out)) return list;
  const auto* rows = reinterpret_cast<const FURN_COLOUR_ROW*>(rows_out);
  // The count travels in the pointer itself, which is never dereferenced. A negative count adds
  // nothing, and at most 1000 rows are taken.
  const auto count = reinterpret_cast<std::intptr_t>(count_out);
  for (std::intptr_t i = 0; i < count && i < 1000; ++i) {
    const FURN_COLOUR_ROW& m = rows[i];
    const OPTS_COLOUR_ROW row{m.variable, m.text, m.item, m.kind, m.key};
    list.push_back({row, opts_colour_read(row)});
  }
  return list;
}

// Gives the colour to fill a swatch with. An index goes through the palette, a direct colour loses
// its top byte, and any other kind is taken as a pair code, of which this is the background half;
// draw_row adds the text half.
std::uint32_t opts_colour_rgb(std::uint8_t kind, std::uint32_t value) {
  if (kind == OPTS_COLOUR_INDEX) return pal_rgb_of_index(int(value & 0xFF));
  if (kind == OPTS_COLOUR_RGB) return value & 0x00FFFFFF;
  return pal_rgb_of_index(color_pair_of_code(int(value)).background);
}

// ---------------------------------------------------------------- the preview

namespace {

struct PreviewPoint {
  int x, y;
};

// A polyline drawn pixel by pixel, its colour changing every `dash` pixels
// (never with dash 0).
void dashed_polyline(plat::Surface2D& s, const PreviewPoint* points, int count, std::uint32_t a, std::uint32_t b, int dash) {
  // Counted over the whole polyline, so that a dash runs on around a corner. With dash 4, pixels 0
  // to 3 take colour a, 4 to 7 colour b, and 8 starts again with a.
  long drawn = 0;
  for (int i = 0; i + 1 < count; ++i) {
    int x = points[i].x, y = points[i].y;
    const int x1 = points[i + 1].x, y1 = points[i + 1].y;
    const int dx = std::abs(x1 - x), dy = -std::abs(y1 - y), sx = x < x1 ? 1 : -1, sy = y < y1 ? 1 : -1;
    int err = dx + dy;
    // Stops before the end point, which the next segment draws as its first pixel. The last point
    // of the polyline is therefore left out, unless it closes on the first.
    while (x != x1 || y != y1) {
      const bool second = dash > 0 && (drawn / dash) % 2 == 1;
      s.fill_rect({x, y, x + 1, y + 1}, second ? b : a);
      ++drawn;
      // Both tests use the same e2, so one pass can step in x and y together. From (0,0) to (3,1)
      // err starts at 3 - 1 = 2; the pixels set are (0,0), (1,0) and (2,1), the diagonal step
      // coming when e2 is 2.
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x += sx;
      if (e2 <= dx) err += dx, y += sy;
    }
  }
}

void preview_frame(plat::Surface2D& s, const plat::UiRect& r, std::uint32_t c) {
  s.fill_rect({r.left, r.top, r.right, r.top + 1}, c);
  s.fill_rect({r.left, r.bottom - 1, r.right, r.bottom}, c);
  s.fill_rect({r.left, r.top, r.left + 1, r.bottom}, c);
  s.fill_rect({r.right - 1, r.top, r.right, r.bottom}, c);
}

}  // namespace

void opts_paint_view_preview(plat::Surface2D& s, const plat::UiRect& area, const std::uint8_t* colours, int dash,
                             bool swapped) {
  // The numbers given to rgb below are rows of opts_colour_table, so colours must hold at least 13
  // entries.
  const auto rgb = [&](int row) { return pal_rgb_of_index(colours[row]); };
  const int L = area.left, T = area.top, R = area.right, B = area.bottom;
  if (R - L < 8 || B - T < 8) return;
  const int X = L + (R - L) / 2, Y = T + (B - T) / 2, h = (R - L) / 2;
  const plat::UiRect current{L, Y, X, B};
  const plat::UiRect parts[4] = {{L, T, X, Y}, {X, T, R, Y}, current, {X, Y, R, B}};
  s.set_clip(&area);
  s.fill_rect(area, rgb(1));
  s.fill_rect(current, rgb(0));
  // Grid points stand every 15 pixels from the area's corner, except in the lower right view,
  // which shows the axes instead.
  for (int y = T; y < B; y += 15)
    for (int x = L; x < R; x += 15)
      if (!(x >= X && y >= Y)) s.fill_rect({x, y, x + 1, y + 1}, rgb(6));
  // The axes at the centre of the lower right view.
  const PreviewPoint c{X + h / 2, Y + h / 2};
  s.draw_line(c.x, c.y, c.x, c.y - h / 8, rgb(7), 2);
  s.draw_line(c.x, c.y, c.x + h / 16, c.y + h / 24, rgb(8), 2);
  s.draw_line(c.x, c.y, c.x - h / 8, c.y + h / 16, rgb(8), 2);
  // A mark: 5 by 5 pixels without the corners.
  const int mx = c.x - h / 4 + 1, my = c.y - h / 4 + 1;
  s.fill_rect({mx - 2, my - 1, mx + 3, my + 2}, rgb(1));
  s.fill_rect({mx - 1, my - 2, mx + 2, my + 3}, rgb(1));
  // Three nested one-pixel frames make a border three pixels wide in each view, six where two
  // views meet. The current view's own frame follows at an inset of 3, just inside that border.
  for (const plat::UiRect& p : parts)
    for (int k = 0; k < 3; ++k) preview_frame(s, {p.left + k, p.top + k, p.right - k, p.bottom - k}, rgb(2));
  preview_frame(s, {current.left + 3, current.top + 3, current.right - 3, current.bottom - 3}, rgb(3));
  // The current view's rubber band, cursor and blinking polylines.
  const int w = current.right - current.left, v = current.bottom - current.top;
  const auto at = [&](double fx, double fy) { return PreviewPoint{current.left + int(fx * w), current.top + int(fy * v)}; };
  const PreviewPoint triangle[4] = {at(5.0 / 8, 1.0 / 8), at(7.0 / 8, 5.0 / 8), at(6.0 / 8, 7.0 / 8), at(5.0 / 8, 1.0 / 8)};
  const PreviewPoint open[4] = {at(1.0 / 9, 6.0 / 7), at(1.0 / 3, 1.0 / 4), at(2.0 / 3, 2.0 / 3), at(7.0 / 8, 5.0 / 7)};
  // Each polyline has a pair of colours, rows 9 and 10 or 11 and 12. Swapping a pair makes the
  // dashes trade colours; with dash 0 the whole line changes colour instead.
  const int a1 = swapped ? 10 : 9, b1 = swapped ? 9 : 10, a2 = swapped ? 12 : 11, b2 = swapped ? 11 : 12;
  dashed_polyline(s, triangle, 4, rgb(a1), rgb(b1), dash);
  dashed_polyline(s, open, 4, rgb(a2), rgb(b2), dash);
  const PreviewPoint centre{current.left + w / 2, current.top + v / 2};
  s.draw_line(L + w / 16, Y + v / 16, centre.x, centre.y, rgb(4), 1);
  s.fill_rect({current.left, centre.y, current.right, centre.y + 1}, rgb(5));
  s.fill_rect({centre.x, current.top, centre.x + 1, current.bottom}, rgb(5));
  // The clip is lifted so that later drawing on this surface is not cut to the preview.
  s.set_clip(nullptr);
}

// ---------------------------------------------------------------- view colours

bool COptsHonouredPage::OnInitDialog() {
  for (int i = 0; i < OPTS_VIEW_COLOURS; ++i) opts_view_colours[i] = std::uint8_t(opts_colour_read(opts_colour_table[i]));
  // The control only marks the place: its rectangle is where WM_PAINT draws the preview.
  window()->show(kPreviewArea, false);
  show_buttons();
  return true;
}

void COptsHonouredPage::show_buttons() {
  for (int i = 0; i < OPTS_VIEW_COLOURS; ++i)
    window()->set_text(kFirstViewButton + i, std::to_string(opts_view_colours[i]).c_str());
  window()->invalidate();
}

void COptsHonouredPage::PageShow() {
  COptsPage::PageShow();
  window()->invalidate();
}

std::intptr_t COptsHonouredPage::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  if (message == plat::WM_PAINT) {
    if (auto* s = reinterpret_cast<plat::Surface2D*>(lparam))
      opts_paint_view_preview(*s, window()->rect(kPreviewArea), opts_view_colours, redraw_state.checker_cell, swapped_);
    // The blinking starts with the first picture, at the period the work window page sets.
    if (!blinking_ && redraw_state.blink_interval != 0) {
      // Started once, so a new interval does not change a timer already running. With an interval
      // of 0 nothing starts, and the next paint looks again.
      window()->set_timer(kBlinkTimer, redraw_state.blink_interval);
      blinking_ = true;
    }
    return 0;
  }
  if (message == plat::WM_TIMER && wparam == kBlinkTimer) {
    swapped_ = !swapped_;
    window()->invalidate();
    return 1;
  }
  if (message != plat::WM_COMMAND || plat::hi_word(wparam) != plat::BN_CLICKED) return 0;
  const int n = int(plat::lo_word(wparam)) - kFirstViewButton;
  if (n < 0 || n >= OPTS_VIEW_COLOURS) return 0;
  int index = opts_view_colours[n];
  // The range is checked before the value is cut to a byte; 256 would otherwise be stored as 0.
  if (opts_pick_colour_index(&index) && index >= 0 && index <= 255) {
    opts_view_colours[n] = std::uint8_t(index);
    show_buttons();
  }
  return 1;
}

// Each copy is compared with the variable as it is now, not as it was when the page opened. Only
// rows that differ are written and mark the page as changed.
bool COptsHonouredPage::ApplyPage() {
  if (!was_shown()) return true;
  for (int i = 0; i < OPTS_VIEW_COLOURS; ++i)
    if (opts_colour_read(opts_colour_table[i]) != opts_view_colours[i]) {
      opts_colour_write(opts_colour_table[i], opts_view_colours[i]);
      mark_changed();
    }
  return true;
}

void COptsHonouredPage::OnPageClose() {
  if (blinking_ && window()) window()->kill_timer(kBlinkTimer);
  // Lets a later paint start the timer again.
  blinking_ = false;
}

// ---------------------------------------------------------------- the colour table

namespace {
const char* const kColourWidthKeys[3] = {"OptsX.Color.Num", "OptsX.Color.Idx", "OptsX.Color.Using"};
constexpr int kColourWidthDefaults[3] = {30, 50, 320};
constexpr std::uint32_t kHeaderFace = 0x00F0F0F0, kCellText = 0x00000000, kCurrentFrame = 0x00000000;

std::string colour_caption(const OPTS_COLOUR_ROW& row) {
  const char* field = text_field_of(txt_load(row.text), row.field);
  return field ? field : "";
}
}  // namespace

bool COptsColorsPage::OnInitDialog() {
  plat::TmplDialog& w = *window();
  entries_ = opts_colour_entries();
  for (int i = 0; i < 3; ++i) widths_[i] = opt_get_int(kColourWidthKeys[i], kColourWidthDefaults[i]);
  w.list_reset(kColourGrid);
  w.list_add(kColourGrid, "");  // the header row
  for (const OPTS_COLOUR_ENTRY& e : entries_) w.list_add(kColourGrid, colour_caption(e.row).c_str());
  // The saved row can lie beyond the end when the hook now supplies fewer rows. List row n is
  // entries_[n - 1]; row 0 is the header and gets no frame.
  row_ = std::clamp(opt_get_int("OptsX.Color.Row", 0), 0, int(entries_.size()));
  column_ = 1;
  w.list_select(kColourGrid, row_);
  return true;
}

void COptsColorsPage::draw_row(const plat::DrawItem& item) {
  plat::Surface2D& s = *item.surface;
  const plat::UiRect& r = item.rect;
  // Column c runs from x[c] to x[c + 1], and the last one takes what is left. With widths 30 and
  // 50 in a list from 0 to 300 the edges are 0, 30, 80 and 300; in a narrow list they stop at the
  // right edge.
  int x[4] = {r.left, 0, 0, r.right};
  x[1] = std::min(r.left + widths_[0], r.right);
  x[2] = std::min(x[1] + widths_[1], r.right);
  const int row = item.item_id;
  if (row == 0) {
    s.fill_rect(r, kHeaderFace);
    for (int c = 0; c < 3; ++c) {
      const std::string text = txt_res_field(kHeaderTexts, c + 1);
      s.draw_text_centred({x[c], r.top, x[c + 1], r.bottom}, text.c_str(), int(text.size()), kCellText);
    }
    return;
  }
  if (row < 1 || row > int(entries_.size())) return;
  const OPTS_COLOUR_ENTRY& e = entries_[std::size_t(row - 1)];
  char number[16];
  std::snprintf(number, sizeof number, "%d", row);
  s.fill_rect({x[0], r.top, x[1], r.bottom}, kHeaderFace);
  s.draw_text_centred({x[0], r.top, x[1], r.bottom}, number, int(std::strlen(number)), kCellText);
  // Rows alternate between the grids' two backgrounds.
  s.fill_rect({x[1], r.top, x[3], r.bottom}, row % 2 == 0 ? core_colours.clr_odd_rgb : core_colours.clr_even_rgb);
  const plat::UiRect swatch{x[1] + 3, r.top + 2, x[2] - 3, r.bottom - 2};
  // A column of 6 pixels or less leaves no room between the insets, and the swatch is skipped.
  if (swatch.right > swatch.left && swatch.bottom > swatch.top) {
    s.fill_rect(swatch, opts_colour_rgb(e.row.kind, e.value));
    if (e.row.kind != OPTS_COLOUR_INDEX && e.row.kind != OPTS_COLOUR_RGB)
      s.draw_text_centred(swatch, "Aa", 2, pal_rgb_of_index(color_pair_of_code(int(e.value)).text));
  }
  const std::string caption = colour_caption(e.row);
  s.draw_text(x[2] + 4, r.top + 1, caption.c_str(), int(caption.size()), kCellText);
  if (row == row_) {
    // The current cell framed.
    const plat::UiRect cell{x[column_], r.top, x[column_ + 1], r.bottom};
    s.fill_rect({cell.left, cell.top, cell.right, cell.top + 1}, kCurrentFrame);
    s.fill_rect({cell.left, cell.bottom - 1, cell.right, cell.bottom}, kCurrentFrame);
    s.fill_rect({cell.left, cell.top, cell.left + 1, cell.bottom}, kCurrentFrame);
    s.fill_rect({cell.right - 1, cell.top, cell.right, cell.bottom}, kCurrentFrame);
  }
}

// Opens the chooser that fits the row's kind and changes only the entry's value. A cancelled
// chooser, a negative direct colour or an index outside 0 to 255 leaves the value as it was.
void COptsColorsPage::choose(int row) {
  if (row < 1 || row > int(entries_.size())) return;
  OPTS_COLOUR_ENTRY& e = entries_[std::size_t(row - 1)];
  if (e.row.kind == OPTS_COLOUR_INDEX) {
    int index = int(e.value);
    if (opts_pick_colour_index(&index) && index >= 0 && index <= 255) e.value = std::uint32_t(index);
  } else if (e.row.kind == OPTS_COLOUR_RGB) {
    const long chosen = dlg_choose_color(window()->handle(), long(e.value));
    if (chosen >= 0) e.value = std::uint32_t(chosen);
  } else {
    CGetColorSchemeDlg pair(colour_caption(e.row).c_str(), int(e.value));
    if (pair.Run() == 1) e.value = std::uint32_t(pair.code());
  }
  window()->invalidate();
}

std::intptr_t COptsColorsPage::OnMessage(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) {
  if (message == plat::WM_DRAWITEM && int(wparam) == kColourGrid) {
    const auto* item = reinterpret_cast<const plat::DrawItem*>(lparam);
    if (item && item->surface) draw_row(*item);
    return 1;
  }
  if (message != plat::WM_COMMAND || int(plat::lo_word(wparam)) != kColourGrid) return 0;
  const unsigned code = plat::hi_word(wparam);
  const int row = window()->list_selection(kColourGrid);
  // The header and the number column are no cells to choose.
  if (row <= 0) return 1;
  // A double click moves the frame to the row as well, then opens its chooser.
  if (code == plat::LBN_SELCHANGE || code == plat::LBN_DBLCLK) row_ = row, column_ = 1;
  if (code == plat::LBN_DBLCLK) choose(row);
  return 1;
}

bool COptsColorsPage::ApplyPage() {
  if (!was_shown()) return true;
  for (int i = 0; i < 3; ++i) opt_set_int(kColourWidthKeys[i], widths_[i]);
  opt_set_int("OptsX.Color.Row", row_);
  opt_set_int("OptsX.Color.Column", column_);
  // Every row is written, changed or not: the page always counts as changed.
  for (const OPTS_COLOUR_ENTRY& e : entries_) opts_colour_write(e.row, e.value);
  mark_changed();
  return true;
}

// draw_row and choose check against the number of entries, so a late message finds no row to use.
void COptsColorsPage::OnPageClose() { entries_.clear(); }
