/*
 * Lays out the status bar's cells from the current window kind's item list, answers hit tests and
 * tooltips from that layout, and draws the cells. status_layout fills bars_state.status_bar, which
 * the hit tests, tips and drawing read, so it must run again after a change of kind or size. The
 * functions that show a text, duration or sample store the value and invalidate the window; the
 * cells are painted later through status_draw_items. The scene items compare their value with
 * status_shown and skip the drawing when it is unchanged and not forced.
 */
#include "frame/bars/status_bar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/msg/txt.h"
#include "frame/bars/bars_state.h"
#include "frame/panels/panel_registry.h"
#include "frame/seams.h"
#include "frame/window/frame_state.h"
#include "platform/ui/window.h"
#include "geom/model/scene_state.h"
#include "render/palette/palette.h"
#include "scene/layers/layers.h"

namespace {

// What each scene item last drew, so that it redraws only on change.
struct StatusLastShown {
  // -1 stands for no duration, so the start value -2 makes the first unforced draw happen even
  // when there is none to show.
  long duration = -2;
  int colour = -1, line_type = -1, weight = -1, layer = -1;
  double scale1 = -1, scale2 = -1;
  std::string layer_name;
};
// There is one record, not one per bar, so it has to be cleared for a new bar; otherwise unforced
// draws would take its cells for already painted.
StatusLastShown status_shown;

constexpr double kStatusTolerance = 1e-6;
constexpr int kStatusSceneKind = 1;  // the first registered kind

std::uint32_t status_face() { return plat::ui().system_color(plat::COLOR_BTNFACE); }
std::uint32_t status_button_text() { return plat::ui().system_color(18); }

plat::Surface2D* status_surface(void* device) { return static_cast<plat::Surface2D*>(device); }

// Positions count from 1. A list that ends before the position gives 0, as an empty one does.
std::int32_t status_kind_at(int position) {
  const BLIST_HEAD* kinds = panel_list(PANEL_LIST_WINDOW_KINDS);
  if (!kinds) return 0;
  std::int32_t index = kinds->first;
  for (int n = 1; index && n < position; ++n) index = panel_rec<WINDOW_KIND>(index)->next;
  return index;
}

}  // namespace

namespace {
std::string g_sample;             // cell 1's sample text; empty: the duration
std::uint32_t g_sample_colour = 0;
}  // namespace

void status_reset() {
  status_shown = StatusLastShown{};
  bars_state.status_last_duration = -1;
  g_sample.clear();
}

void status_show_sample(const char* text, std::uint32_t colour) {
  const std::string t = text ? text : "";
  if (t == g_sample && colour == g_sample_colour) return;
  g_sample = t;
  g_sample_colour = colour;
  // status_item_duration compares durations, not sample texts, so without this an unforced draw
  // would skip the cell when only the sample changed.
  status_shown.duration = -3;  // cell 1 is drawn again
  status_items_redraw();
}

const char* status_sample_text(std::uint32_t* colour) {
  if (colour) *colour = g_sample_colour;
  // The pointer leads into g_sample and holds only until the sample next changes.
  return g_sample.c_str();
}

std::int32_t status_current_kind() {
  if (frame_state.kind_active) return frame_state.kind_active;
  const BLIST_HEAD* kinds = panel_list(PANEL_LIST_WINDOW_KINDS);
  if (!kinds) return 0;
  for (std::int32_t i = kinds->first; i;) {
    const WINDOW_KIND* kind = panel_rec<WINDOW_KIND>(i);
    if (!kind) break;
    // Mode 0 means none: without the first test a kind without a mode would match whenever the
    // current mode is 0 too.
    if (kind->mode && kind->mode == menucmd_current_mode) return i;
    i = kind->next;
  }
  return 0;
}

int status_layout_widths(const plat::UiRect& client, const int* widths, int count, plat::UiRect* cells) {
  const int top = client.top + 2, bottom = client.bottom - 2;
  // Cell 0 keeps this full width when there are no items; otherwise its right edge is cut back
  // below.
  cells[0] = {2, top, client.right - 2, bottom};
  const int n = std::min(std::max(count, 0), STATUS_ITEM_CELLS_MAX);
  int x = 0;
  for (int i = 0; i < n; ++i) {
    cells[i + 1] = {x, top, x + widths[i], bottom};
    x += widths[i] + 4;
  }
  if (n > 0) {
    const int end = cells[n].right;
    // Moves the row of items to the right edge, but not so far left that cell 0 vanishes. With a
    // client 0..800 and widths 60 and 40 the row ends at 104, the shift is 694, the items lie at
    // 694..754 and 758..798, and cell 0 at 2..690. In a client 150 wide the shift is held at 100
    // and the last items run past the edge.
    const int shift = std::max(client.right - end - 2, std::min(client.right - 4, 100));
    for (int i = 1; i <= n; ++i) {
      cells[i].left += shift;
      cells[i].right += shift;
    }
    cells[0].right = cells[1].left - 4;
  }
  return 1 + n;
}

void status_layout(const plat::UiRect& client) {
  int widths[STATUS_CELLS_MAX];
  int n = 0;
  const WINDOW_KIND* kind = panel_rec<WINDOW_KIND>(status_current_kind());
  if (kind) {
    for (std::int32_t i = kind->status_items.first; i && n < STATUS_ITEM_CELLS_MAX;) {
      const STATUS_ITEM* item = panel_rec<STATUS_ITEM>(i);
      if (!item) break;
      // Slot 0 belongs to the general cell, which has no item, so items start at slot 1 while
      // widths starts at 0.
      bars_state.status_bar.items[n + 1] = i;
      widths[n++] = item->width;
      i = item->next;
    }
  }
  // The count includes cell 0, so it is at least 1 after a layout, even without a current kind;
  // status_bar_rect relies on that.
  bars_state.status_bar.cell_count = status_layout_widths(client, widths, n, bars_state.status_bar.cells);
}

// Cell 0 is not looked at, and the right and bottom edges are outside, so a point in the gap
// between two items finds nothing.
int status_cell_at_point(int x, int y, int* number, std::int32_t* item) {
  for (int i = 1; i < bars_state.status_bar.cell_count; ++i) {
    const plat::UiRect& c = bars_state.status_bar.cells[i];
    if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) {
      if (number) *number = i;
      if (item) *item = bars_state.status_bar.items[i];
      return 1;
    }
  }
  return 0;
}

int status_item_by_number(int number, std::int32_t* item) {
  if (number < 1 || number >= bars_state.status_bar.cell_count) return 0;
  if (item) *item = bars_state.status_bar.items[number];
  return 1;
}

int status_tip_text(int number, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // Emptied before the other tests, so a refusal further down leaves an empty tooltip and not the
  // buffer's old content.
  buffer[0] = '\0';
  std::int32_t item = 0;
  const PANEL* panel = panel_rec<PANEL>(bars_state.status_bar.panel);
  if (!panel || !(panel->placement & PANEL_TIPS) || !status_item_by_number(number, &item)) return 0;
  const STATUS_ITEM* rec = panel_rec<STATUS_ITEM>(item);
  return rec ? panel_item_text(rec->tip, buffer, size) : 0;
}

int status_bar_rect(plat::UiRect* out) {
  if (!bars_state.status_bar.panel || bars_state.status_bar.cell_count < 1) return 0;
  if (out) *out = bars_state.status_bar.cells[0];
  return 1;
}

int status_rect_text_draw(plat::Surface2D* surface, const plat::UiRect& rect, const char* text, std::uint32_t colour,
                          bool centred) {
  if (!surface || !text) return 0;
  surface->fill_rect(rect, status_face());
  const int length = static_cast<int>(std::strlen(text));
  int cx = 0, cy = 0;
  surface->text_extent(text, length, &cx, &cy);
  // A text wider than its cell gets an x left of the cell when centred, and the clip cuts both
  // ends; a left-aligned one loses only its end.
  const int x = centred ? rect.left + (rect.right - rect.left - cx) / 2 : rect.left + 1;
  const int y = rect.top + (rect.bottom - rect.top - cy) / 2;
  surface->set_clip(&rect);
  surface->draw_text(x, y, text, length, colour);
  // The clip has to come off again, because status_draw_items draws the following cells on the
  // same surface.
  surface->set_clip(nullptr);
  return 1;
}

int status_text_draw(plat::Surface2D* surface, int cell, const char* text, std::uint32_t colour) {
  if (!bars_state.status_bar.panel || cell < 0 || cell >= bars_state.status_bar.cell_count || !text) return 0;
  if (!status_rect_text_draw(surface, bars_state.status_bar.cells[cell], text, colour, false)) return 0;
  // An empty text is painted too but gives 0, the same as a missing cell.
  return static_cast<int>(std::strlen(text));
}

void status_show_text(const char* text) {
  // A longer text is cut to the buffer, and null empties the cell.
  std::snprintf(bars_state.status_bar.text, sizeof bars_state.status_bar.text, "%s", text ? text : "");
  if (bars_state.status_bar.window && plat::wnd_exists(bars_state.status_bar.window))
    plat::wnd_invalidate(bars_state.status_bar.window);
}

// Items may leave an unchanged cell unpainted, so a surface that has lost its content needs force.
void status_draw_items(plat::Surface2D* surface, int force) {
  for (int i = 1; i < bars_state.status_bar.cell_count; ++i) {
    const STATUS_ITEM* item = panel_rec<STATUS_ITEM>(bars_state.status_bar.items[i]);
    if (item && item->draw) item->draw(bars_state.status_bar.items[i], surface, &bars_state.status_bar.cells[i], force);
  }
}

int duration_format(long milliseconds, char* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  const long ms = std::max(milliseconds, 0L);
  // Tenths are cut off, not rounded: 12345 gives 12 and 3, and 119999 still 119 and 9. From 120000
  // on the form is "2:00", and 3725000 gives "1:02:05".
  const long seconds = ms / 1000;
  if (seconds < 120) {
    char format[64];
    // The language text is itself the format and must take two long values, seconds and tenths.
    // The doubled percent signs of the fallback come out single, leaving %ld.%ld for the next
    // call.
    if (!txt_lang_string(5306, format, sizeof format)) std::snprintf(format, sizeof format, "%%ld.%%ld");
    std::snprintf(buffer, static_cast<std::size_t>(size), format, seconds, (ms % 1000) / 100);
  } else if (seconds >= 3600) {
    std::snprintf(buffer, static_cast<std::size_t>(size), "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
  } else {
    std::snprintf(buffer, static_cast<std::size_t>(size), "%ld:%02ld", seconds / 60, seconds % 60);
  }
  return 1;
}

void status_show_duration(long milliseconds, long) {
  // Stored whatever kind is current, so the value is there when the scene kind returns; only the
  // repaint depends on the kind.
  bars_state.status_last_duration = milliseconds;
  g_sample.clear();
  if (status_current_kind() != status_kind_at(kStatusSceneKind) || !bars_state.status_bar.window) return;
  if (plat::wnd_exists(bars_state.status_bar.window)) plat::wnd_invalidate(bars_state.status_bar.window);
}

void status_clear_cell(int cell) {
  if (cell == 0) {
    status_show_text("");
    return;
  }
  if (cell == 1) {
    bars_state.status_last_duration = -1;
    g_sample.clear();
  }
  status_items_redraw();
}

void status_items_redraw() {
  if (bars_state.status_bar.window && plat::wnd_exists(bars_state.status_bar.window))
    plat::wnd_invalidate(bars_state.status_bar.window);
}

namespace {

int status_draw_editor_pane(int pane, void* device, const plat::UiRect* cell) {
  char text[128] = "";
  // Without the seam the text stays empty and the cell is painted blank. The editor panes remember
  // nothing, so they draw at each call, forced or not.
  if (frame_seams.panels.editor_status_text) frame_seams.panels.editor_status_text(pane, text, sizeof text);
  return cell ? status_rect_text_draw(status_surface(device), *cell, text, status_button_text(), false) : 0;
}

}  // namespace

int status_item_editor_place(std::int32_t, void* device, const plat::UiRect* cell, int) {
  return status_draw_editor_pane(0, device, cell);
}

int status_item_editor_mode(std::int32_t, void* device, const plat::UiRect* cell, int) {
  return status_draw_editor_pane(1, device, cell);
}

int status_item_duration(std::int32_t, void* device, const plat::UiRect* cell, int force) {
  if (!force && status_shown.duration == bars_state.status_last_duration) return 0;
  status_shown.duration = bars_state.status_last_duration;
  // The sample goes before the duration. With neither, the cell is painted with an empty text,
  // which wipes what stood there.
  if (!g_sample.empty()) return status_rect_text_draw(status_surface(device), *cell, g_sample.c_str(), g_sample_colour, false);
  char text[64] = "";
  if (bars_state.status_last_duration >= 0) duration_format(bars_state.status_last_duration, text, sizeof text);
  return status_rect_text_draw(status_surface(device), *cell, text, status_button_text(), false);
}

int status_item_colour(std::int32_t, void* device, const plat::UiRect* cell, int force) {
  const int colour = scene_state.ent_defaults.colour, line_type = scene_state.ent_defaults.line_type;
  if (!force && colour == status_shown.colour && line_type == status_shown.line_type) return 0;
  status_shown.colour = colour;
  status_shown.line_type = line_type;
  plat::Surface2D* surface = status_surface(device);
  if (!surface) return 0;
  const plat::UiRect inner{cell->left + 1, cell->top, cell->right, cell->bottom};
  surface->fill_rect(inner, plat::ui().system_color(plat::COLOR_WINDOW));
  // The sample line across the middle of the cell, two pixels in.
  const int y = (inner.top + inner.bottom) / 2;
  // For a cell 10..50 by 2..18 the inner part starts at 11, so the line runs from 13 to 48 at y
  // 10, one pixel high.
  surface->fill_rect({inner.left + 2, y, inner.right - 2, y + 1}, pal_rgb_of_index(colour));
  return 1;
}

namespace {

int status_draw_scale(void* device, const plat::UiRect* cell, int force, double value, double* shown) {
  if (!force && std::fabs(value - *shown) <= kStatusTolerance) return 0;
  *shown = value;
  char text[64];
  // The field width pads with blanks, which are taken out again: 2.5 goes through "    2.50" to
  // "2.50:1".
  std::snprintf(text, sizeof text, "%8.2f", value);
  std::string s(text);
  s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
  s += ":1";
  return status_rect_text_draw(status_surface(device), *cell, s.c_str(), status_button_text(), true);
}

// The drawing state's two scales the scale items show.
double status_scale_first = 1.0;
double status_scale_second = 1.0;

}  // namespace

int status_item_scale2(std::int32_t, void* device, const plat::UiRect* cell, int force) {
  // This scale is shown as its reciprocal: 0.02 gives "50.00:1". Zero shows as 0.00 instead of
  // being divided by.
  const double value = status_scale_second != 0 ? 1.0 / status_scale_second : 0.0;
  return status_draw_scale(device, cell, force, value, &status_shown.scale2);
}

int status_item_scale1(std::int32_t, void* device, const plat::UiRect* cell, int force) {
  return status_draw_scale(device, cell, force, status_scale_first, &status_shown.scale1);
}

int status_item_weight(std::int32_t, void* device, const plat::UiRect* cell, int force) {
  const int weight = scene_state.ent_defaults.line_width;
  if (!force && weight == status_shown.weight) return 0;
  status_shown.weight = weight;
  char text[32];
  // The stored width is shown divided by ten: 25 gives "2.50".
  std::snprintf(text, sizeof text, "%.2f", weight / 10.0);
  return status_rect_text_draw(status_surface(device), *cell, text, status_button_text(), true);
}

int status_item_layer(std::int32_t, void* device, const plat::UiRect* cell, int force) {
  const LAYER_RECORD* layer = layer_at(&layer_table, layer_current());
  const std::string name = layer ? layer->name : "";
  // Names are compared, not numbers, so a renamed layer is drawn again. The test of the layer
  // number makes the first draw happen even for an empty name, which equals the start value.
  if (!force && name == status_shown.layer_name && status_shown.layer >= 0) return 0;
  status_shown.layer = layer_current();
  status_shown.layer_name = name;
  return status_rect_text_draw(status_surface(device), *cell, name.c_str(), status_button_text(), false);
}

