// The object-snap option page's list of modes: one item per usable mode, its
// check state the mode being on, drawn by the owner: the marker of the mode
// on the view background, the check picture and the name.
#include <algorithm>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "core/msg/txt.h"
#include "core/settings/opt.h"
#include "core/text/helpers.h"
#include "frame/panels/resources.h"
#include "render/palette/palette.h"
#include "render/raster/raster.h"
#include "ui/snap/snap_modes.h"

namespace {

constexpr int kCheckSize = 18;
constexpr int kItemHeight = 20;
constexpr std::uint32_t kWindowColour = 0x00FFFFFF, kTextColour = 0x00000000;
constexpr std::uint32_t kHighlightColour = 0x00D77800, kHighlightText = 0x00FFFFFF;
constexpr int kViewBackgroundIndex = 0;

// Keyed by dialog handle and control id, so lists of different dialogs keep separate checks.
std::map<std::pair<plat::WindowHandle, int>, std::vector<OSNAP_LIST_ROW>> g_lists;

// Creates an empty list on first access. Map elements do not move, so the reference stays good
// while other lists are added.
std::vector<OSNAP_LIST_ROW>& rows_of(plat::WindowHandle dialog, int list) { return g_lists[{dialog, list}]; }

// The three check pictures (none, clear, ticked), read once.
const PICTURE* check_pictures() {
  static PICTURE picture;
  // Set before the lookup, so a missing or unreadable picture is not searched for again at each
  // drawn item.
  static bool tried = false;
  if (!tried) {
    tried = true;
    const void* data = nullptr;
    int length = 0;
    if (res_find(res_language_module(), "CHECKSTATE", LANG_RES_BITMAP, &data, &length))
      picture_from_png(data, static_cast<std::size_t>(length), &picture);
  }
  // The strip must hold three pictures side by side, at least 54 x 18 pixels. The copy loop in
  // osnap_list_draw_item relies on this; on null it draws no check.
  return picture.width >= 3 * kCheckSize && picture.height >= kCheckSize ? &picture : nullptr;
}

// The surface and colour the marker's pixels go to.
plat::Surface2D* g_marker_surface = nullptr;
std::uint32_t g_marker_rgb = 0;
// Right and bottom edges are exclusive, so this rectangle is exactly one pixel.
int list_marker_pixel(int x, int y, int) {
  g_marker_surface->fill_rect({x, y, x + 1, y + 1}, g_marker_rgb);
  return 1;
}
// Inclusive bounds, set by osnap_list_draw_item before the marker function runs.
RECT16 g_marker_clip{};
int list_marker_line(int x0, int y0, int x1, int y1) {
  return raster_line(x0, y0, x1, y1, &g_marker_clip, 0, list_marker_pixel);
}

}  // namespace

// The pointer goes into the vector's own storage; fetch it again after osnap_list_fill, which may
// move the rows.
OSNAP_LIST_ROW* osnap_list_rows(plat::WindowHandle dialog, int list, int* count) {
  std::vector<OSNAP_LIST_ROW>& rows = rows_of(dialog, list);
  *count = static_cast<int>(rows.size());
  return rows.data();
}

void osnap_list_fill(plat::WindowHandle dialog, int list) {
  std::vector<OSNAP_LIST_ROW>& rows = rows_of(dialog, list);
  rows.clear();
  // Row and mode numbers part ways once a mode is skipped: if mode 1 of 0 to 2 is unusable, rows 0
  // and 1 carry modes 0 and 2. Hence each row stores its mode.
  for (int i = 0; i < osnap_state.count; ++i) {
    const OSNAP_MODE* m = osnap_mode(i);
    if (m && m->usable) rows.push_back({i, m->off ? 0 : 1});
  }
}

void osnap_list_check_rect(plat::WindowHandle, int, int item, int marker_column, int rect[4]) {
  const int left = marker_column ? kItemHeight + 1 : 0;
  // Item 2 gives 2 * 20 + 1 = 41, so its box spans 41 to 59. With the marker column, left is 21.
  const int top = item * kItemHeight + (kItemHeight - kCheckSize) / 2;
  rect[0] = left;
  rect[1] = top;
  rect[2] = left + kCheckSize;
  rect[3] = top + kCheckSize;
}

void osnap_list_toggle(plat::WindowHandle dialog, int list, int item) {
  std::vector<OSNAP_LIST_ROW>& rows = rows_of(dialog, list);
  // Changes the row alone; the mode follows in osnap_list_store. An item outside the list is
  // ignored.
  if (item >= 0 && item < static_cast<int>(rows.size())) rows[static_cast<std::size_t>(item)].checked ^= 1;
}

void osnap_list_set_all(plat::WindowHandle dialog, int list, int on) {
  for (OSNAP_LIST_ROW& r : rows_of(dialog, list)) r.checked = on ? 1 : 0;
}

void osnap_list_store(plat::WindowHandle dialog, int list) {
  // Modes without a row keep their off state, as nothing here visits them.
  for (const OSNAP_LIST_ROW& r : rows_of(dialog, list))
    if (OSNAP_MODE* m = osnap_mode(r.mode)) m->off = r.checked ? 0 : 1;
  osnap_store();
}

void osnap_list_draw_item(plat::WindowHandle dialog, int control, const OSNAP_LIST_ITEM_DRAW* draw, int marker_column) {
  plat::Surface2D* s = draw->surface;
  if (!s) return;
  const std::vector<OSNAP_LIST_ROW>& rows = rows_of(dialog, control);
  // The item number comes from the draw record and may not match a row, for instance in an empty
  // list.
  if (draw->item < 0 || draw->item >= static_cast<int>(rows.size())) return;
  const OSNAP_LIST_ROW& row = rows[static_cast<std::size_t>(draw->item)];
  const OSNAP_MODE* m = osnap_mode(row.mode);
  if (!m) return;
  const plat::UiRect item{draw->left, draw->top, draw->right, draw->bottom};
  const bool lit = draw->selected || draw->focused;
  s->fill_rect(item, lit ? kHighlightColour : kWindowColour);
  const int height = draw->bottom - draw->top;
  int x = draw->left;
  if (marker_column) {
    const plat::UiRect cell{x, draw->top, x + height, draw->bottom};
    s->fill_rect(cell, pal_rgb_of_index(kViewBackgroundIndex));
    if (m->marker) {
      g_marker_surface = s;
      g_marker_rgb = pal_rgb_of_index(reg_settings.reg_osnap_marker_colour);
      // The cell's right and bottom are exclusive while the clip includes its last pixel, hence
      // the minus 1.
      g_marker_clip = {static_cast<std::int16_t>(cell.left), static_cast<std::int16_t>(cell.top),
                       static_cast<std::int16_t>(cell.right - 1), static_cast<std::int16_t>(cell.bottom - 1)};
      // Keeps the marker inside the row: at height 20 a setting of 30 is cut to 18.
      const int size = std::min<int>(reg_settings.reg_osnap_marker_size, height - 2);
      m->marker(m->id, x + height / 2, draw->top + height / 2, size, list_marker_line);
      // The surface belongs to this draw call, so the pointer is not kept past it.
      g_marker_surface = nullptr;
    }
    x += height + 1;
  }
  if (const PICTURE* checks = check_pictures()) {
    // Clear starts at column 18 of the strip, ticked at column 36.
    const int image = row.checked ? 2 : 1;
    std::vector<std::uint32_t> part(static_cast<std::size_t>(kCheckSize * kCheckSize));
    for (int y = 0; y < kCheckSize; ++y)
      for (int i = 0; i < kCheckSize; ++i)
        part[static_cast<std::size_t>(y * kCheckSize + i)] =
            checks->pixels[static_cast<std::size_t>(y * checks->width + image * kCheckSize + i)];
    const int top = draw->top + (height - kCheckSize) / 2;
    s->draw_image(part.data(), kCheckSize, kCheckSize, {x, top, x + kCheckSize, top + kCheckSize},
                  static_cast<long>(part[0]));
  }
  // Advances even when no check picture was drawn, so the names stay in one column.
  x += kCheckSize + 2;
  const char* name = txt_load(m->name_text);
  int cx = 0, cy = 0;
  s->text_extent(name, static_cast<int>(std::strlen(name)), &cx, &cy);
  s->draw_text(x, draw->top + (height - cy) / 2, name, static_cast<int>(std::strlen(name)),
               lit ? kHighlightText : kTextColour);
}
