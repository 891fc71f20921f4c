/*
 * Computes what the command panel shows: the split between the command window and the axis
 * indicator, the prompt's option rows, and the indicator's drawing. Panel settings live in the
 * shared bars state, while option rows are derived from the UI record on each call, so no row list
 * is cached here. Hit testing turns a point into a row number, and a click resolves that number
 * through the same row lookup that supplies a row's text and state. The indicator's view comes
 * from a hook and is fetched afresh for each drawing.
 */
#include "frame/bars/command_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/app/app_record.h"
#include "core/app/post_input.h"
#include "core/files/bfs.h"
#include "core/msg/txt.h"
#include "core/text/helpers.h"
#include "frame/bars/bar_draw.h"
#include "frame/bars/bars_state.h"
#include "frame/bars/menu_subpanel.h"
#include "frame/commands/cmdreg.h"
#include "frame/panels/panel_registry.h"
#include "frame/panels/resources.h"
#include "frame/seams.h"

namespace {

// Ends the option id array; it is tested before the sign is removed, so it must be stored as a
// positive value.
constexpr std::int32_t kOptionEnd = 32767;
constexpr std::int32_t kOptionSeparator = 32766;



}  // namespace

// Measures once and then serves the cached height until the field is set to zero or less. The
// minimum of 1 keeps a failed measurement from being repeated on each call.
int cmdpanel_line_height() {
  if (bars_state.cmdpanel.line_height <= 0) {
    int cx = 0, cy = 0;
    plat::ui().text_size(ui_record ? ui_record->cmd_font_handle : nullptr, "W", &cx, &cy);
    bars_state.cmdpanel.line_height = std::max(cy, 1);
  }
  return bars_state.cmdpanel.line_height;
}

// Tries to cut a square of 20 to 100 pixels off the client area and gives up the square if too
// little is left for the command window. With placement 0 and a client of 0,0,400,80 the square is
// 2,2,78,78 and the command rectangle 82,2,398,78. Without a square the command window gets the
// whole client less 2 pixels a side, and the indicator becomes the empty -1,-1,0,0.
int cmdpanel_layout(int placement, const plat::UiRect& client, plat::UiRect* command, plat::UiRect* indicator) {
  plat::UiRect w = client, i = client;
  bool placed = false;
  if (bars_state.cmdpanel.indicator_shown) {
    i = {i.left + 2, i.top + 2, i.right - 2, i.bottom - 2};
    if (placement < 2) {
      const int side = std::min(i.bottom - i.top, 100);
      if (side >= 20) {
        i = {i.left, i.top, i.left + side, i.top + side};
        w.left = i.right + 2;
        placed = w.right - w.left >= 20;
        if (!placed) w = client;
      }
    } else {
      const int side = std::min(i.right - i.left, 100);
      if (side >= 20) {
        i = {i.left, i.bottom - side, i.left + side, i.bottom};
        w.bottom = i.top - 2;
        // The extra 4 pixels are the inset taken off below, so at least two full text lines
        // remain.
        placed = w.bottom - w.top >= 2 * cmdpanel_line_height() + 4;
        if (!placed) w = client;
      }
    }
  }
  if (!placed) i = {-1, -1, 0, 0};
  w = {w.left + 2, w.top + 2, w.right - 2, w.bottom - 2};
  if (command) *command = w;
  if (indicator) *indicator = i;
  return placed ? 1 : 0;
}

int cmdpanel_block_write(std::uint8_t* out) {
  out[0] = 1;
  bars::put_i32(out + 1, bars_state.cmdpanel.width);
  bars::put_i32(out + 5, bars_state.cmdpanel.lines);
  bars::put_i32(out + 9, bars_state.cmdpanel.indicator_shown);
  return CMDPANEL_BLOCK_SIZE;
}

// Checks the values before storing any of them, so a rejected block leaves the current settings
// untouched. The offsets 1, 5 and 9 must match the writer's.
int cmdpanel_block_read(const std::uint8_t* in, int length) {
  if (!in || length < CMDPANEL_BLOCK_SIZE) return 0;
  const std::int32_t width = bars::get_i32(in + 1), lines = bars::get_i32(in + 5), shown = bars::get_i32(in + 9);
  if (width < 0 || lines < 2 || (shown != 0 && shown != 1)) return 0;
  bars_state.cmdpanel.width = width;
  bars_state.cmdpanel.lines = lines;
  bars_state.cmdpanel.indicator_shown = shown;
  return 1;
}

int indicator_current_view(INDICATOR_VIEW* out) {
  return frame_seams.views.indicator_view && frame_seams.views.indicator_view(out);
}

// --- The prompt option list ---

namespace {

int optlist_option_count() {
  if (!ui_record || !ui_record->option_ids) return 0;
  int n = 0;
  while (ui_record->option_ids[n] != kOptionEnd && n < 4096) ++n;
  return n;
}

}  // namespace

// Counts the optional first and last rows around the options. A missing UI record yields 0, which
// is why the row lookup can use the record freely once its range check has passed.
int optlist_row_count() {
  if (!ui_record || !ui_record->row_count || !ui_record->list_shown) return 0;
  return optlist_option_count() + (ui_record->first_row ? 1 : 0) + (ui_record->last_row ? 1 : 0);
}

// Peels the row number apart in display order. With a first row, three options and a last row, row
// 0 is the first, rows 1 to 3 take option ids 0 to 2, and row 4 falls through to the last.
int optlist_row_info(int row, int hot, OPTLIST_ROW* out) {
  const int count = optlist_row_count();
  if (row < 0 || row >= count || !out) return 0;
  *out = OPTLIST_ROW{-1, "", 1, 0, 0, 0, nullptr};
  int r = row;
  if (ui_record->first_row) {
    if (r == 0) {
      out->text = txt_load2(4174);
      out->picture = 3;
      return 1;
    }
    --r;
  }
  if (r < optlist_option_count()) {
    const std::int32_t v = ui_record->option_ids[r];
    // The sign carries the enabled state: a negative id names the same keyword but shows it
    // disabled. An id with no keyword record keeps a null keyword, which makes a click on it do
    // nothing.
    const std::int32_t id = std::abs(v);
    if (id == kOptionSeparator) {
      out->separator = 1;
      out->enabled = 0;
      return 1;
    }
    out->enabled = v > 0;
    if (const KEYWORD_RECORD* k = keyword_find(id)) {
      out->text = k->prompt ? k->prompt : "";
      out->checked = k->state & 1;
      out->picture = hot && k->image2 >= 0 ? k->image2 : k->image1;
      out->keyword = k->keyword;
    }
    return 1;
  }
  out->text = txt_load3(4175);
  out->last = 1;
  return 1;
}

int optlist_row_height() { return bars_state.subpan_row_height_px; }

// The test against the top must come before the division, which truncates toward zero: one pixel
// above the list would otherwise count as row 0.
int optlist_row_at(const plat::UiRect& client, int x, int y) {
  if (x < client.left || x >= client.right || y < client.top) return -1;
  const int row = (y - client.top) / std::max(optlist_row_height(), 1);
  return row < optlist_row_count() ? row : -1;
}

// Returns 1 when the row was acted on, and 0 for separators, disabled rows and rows without a
// keyword.
int optlist_click(int row) {
  OPTLIST_ROW info;
  if (!optlist_row_info(row, 0, &info)) return 0;
  if (ui_record->first_row && row == 0) {
    txtparam_set_string("", 1);
    return 1;
  }
  if (info.last) {
    int x = 0, y = 0;
    plat::ui().cursor_position(&x, &y);
    if (frame_seams.command_loop.prompt_menu_show) frame_seams.command_loop.prompt_menu_show(0, x, y);
    return 1;
  }
  if (info.separator || !info.enabled || !info.keyword) return 0;
  txtparam_set_string(info.keyword, 0);
  return 1;
}

// --- The indicator ---

namespace {

struct IndicatorPoint {
  double x, y, depth;
};

// Multiplies a row vector by the matrix, with the translation in row 3 and no perspective
// division. Values under 1e-6 become exact zeros, so rounding noise does not tilt an axis.
IndicatorPoint indicator_transform(const double m[4][4], double x, double y, double z) {
  auto c = [&](int j) { return x * m[0][j] + y * m[1][j] + z * m[2][j] + m[3][j]; };
  IndicatorPoint p{c(0), c(1), c(2)};
  for (double* v : {&p.x, &p.y, &p.depth})
    if (std::fabs(*v) < 1e-6) *v = 0;
  return p;
}

}  // namespace

// Returns 0 without drawing when there is no surface or no view. Both later exits remove the clip
// set here, so drawing that follows on the surface is not cut off.
int indicator_draw(plat::Surface2D* s, const plat::UiRect& rect, int greyed) {
  INDICATOR_VIEW view{};
  if (!s || !indicator_current_view(&view)) return 0;
  const std::uint32_t text_colour = plat::ui().system_color(bars::SYS_BTNTEXT);
  int cx = 0, cy = 0;
  s->text_extent("9", 1, &cx, &cy);
  const bool room = cy < (rect.bottom - rect.top) / 2;
  const plat::UiRect inner{rect.left + 4, rect.top, rect.right - 4, rect.bottom};
  s->set_clip(&rect);
  if (room) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", view.number);
    int w = 0, h = 0;
    s->text_extent(number, static_cast<int>(std::strlen(number)), &w, &h);
    s->draw_text(inner.right - w, inner.top, number, static_cast<int>(std::strlen(number)), text_colour);
  }
  if (view.camera) {
    // The camera icon, at 48 pixels or the smaller side of the rectangle.
    static PICTURE icon;
    static bool loaded = false;
    if (!loaded) {
      // Set before the attempt, so an icon that cannot be loaded is not looked up at each redraw.
      loaded = true;
      const void* data = nullptr;
      int length = 0;
      if (res_find(res_language_module(), "CameraIcon", LANG_RES_ICON, &data, &length))
        picture_from_png(data, static_cast<std::size_t>(length), &icon);
    }
    const int side = std::min({48, rect.right - rect.left, rect.bottom - rect.top});
    const int x = (rect.left + rect.right - side) / 2, y = (rect.top + rect.bottom - side) / 2;
    if (icon.width > 0) s->draw_image(icon.pixels.data(), icon.width, icon.height, {x, y, x + side, y + side}, 0);
    s->set_clip(nullptr);
    return 1;
  }
  plat::UiRect area = rect;
  if (room) {
    const char* name = txt_load(13196 + view.code);
    s->draw_text(inner.left, inner.top, name, static_cast<int>(std::strlen(name)), text_colour);
    area.top += cy;
  }
  const IndicatorPoint origin = indicator_transform(view.axes, 0, 0, 0);
  IndicatorPoint ends[3];
  double x0 = origin.x, x1 = origin.x, y0 = origin.y, y1 = origin.y;
  for (int a = 0; a < 3; ++a) {
    ends[a] = indicator_transform(view.axes, a == 0, a == 1, a == 2);
    x0 = std::min(x0, ends[a].x), x1 = std::max(x1, ends[a].x);
    y0 = std::min(y0, ends[a].y), y1 = std::max(y1, ends[a].y);
  }
  // Adds a tenth of the extent on each side; the tiny constant keeps the divisions below from
  // hitting zero when the points share a coordinate.
  const double mx = (x1 - x0) / 10 + 1e-9, my = (y1 - y0) / 10 + 1e-9;
  x0 -= mx, x1 += mx, y0 -= my, y1 += my;
  // The world window keeps its aspect inside the device rectangle.
  const double scale = std::min((area.right - area.left) / (x1 - x0), (area.bottom - area.top) / (y1 - y0));
  const double ox = area.left + ((area.right - area.left) - (x1 - x0) * scale) / 2;
  const double oy = area.top + ((area.bottom - area.top) - (y1 - y0) * scale) / 2;
  auto device = [&](const IndicatorPoint& p, int* x, int* y) {
    *x = static_cast<int>(std::lround(ox + (p.x - x0) * scale));
    *y = static_cast<int>(std::lround(oy + (y1 - p.y) * scale));
  };
  int px0 = 0, py0 = 0;
  device(origin, &px0, &py0);
  // Smaller depth is farther from the viewer. The tolerance keeps an axis level with the origin
  // from counting as hidden.
  const double threshold = origin.depth - 0.0001;
  static const char* const kLabels[3] = {" x ", " y ", " z "};
  // The first pass draws the hidden axes and the second the others, so nearer axes and their
  // labels cover the farther ones.
  for (int pass = 0; pass < 2; ++pass) {
    for (int a = 0; a < 3; ++a) {
      const bool hidden = ends[a].depth <= threshold;
      if (hidden != (pass == 0)) continue;
      int px = 0, py = 0;
      device(ends[a], &px, &py);
      if (px == px0 && py == py0) continue;  // pointing at the viewer
      const std::uint32_t colour = greyed ? 0 : hidden ? view.hidden_colour : view.axis_colour;
      bars::line(s, py == py0 ? px0 - 1 : px0, py0, px, py, colour, 2);
      int w = 0, h = 0;
      s->text_extent(kLabels[a], 3, &w, &h);
      // The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
      // requires, when a label is wider than the rectangle.
      const int lx = std::clamp(px - w / 2, rect.left, std::max(rect.left, rect.right - w));
      const int ly = std::clamp(py - h / 2, rect.top, std::max(rect.top, rect.bottom - h));
      if (!greyed) s->fill_rect({lx, ly, lx + w, ly + h}, plat::ui().system_color(plat::COLOR_BTNFACE));
      s->draw_text(lx, ly, kLabels[a], 3, colour);
    }
  }
  // Joins the half-way points of the two axes other than the normal. For normal 2, u is 0 and v is
  // 1, so the line runs from (0.5,0,0) to (0,0.5,0).
  const int n = std::clamp(view.plane_normal, 0, 2);
  int ax = 0, ay = 0, bx = 0, by = 0;
  const int u = (n + 1) % 3, v = (n + 2) % 3;
  device(indicator_transform(view.axes, u == 0 ? 0.5 : 0, u == 1 ? 0.5 : 0, u == 2 ? 0.5 : 0), &ax, &ay);
  device(indicator_transform(view.axes, v == 0 ? 0.5 : 0, v == 1 ? 0.5 : 0, v == 2 ? 0.5 : 0), &bx, &by);
  bars::line(s, ax, ay, bx, by, greyed ? 0 : view.axis_colour, 1);
  s->set_clip(nullptr);
  return 1;
}
