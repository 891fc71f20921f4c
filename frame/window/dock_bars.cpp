/*
 * Lays out the four bands of docked panels along the edges of the frame's client area. The bands
 * live in panel_store, and nothing is laid out without it. The band_row functions edit a band's
 * list of entries, band_thickness breaks that list into rows and gives each entry its rectangles,
 * and dockbars_layout cuts the bands from the client area until their thicknesses settle. The
 * expected order is dockbars_create, then filling the bands, then dockbars_layout and
 * dockbars_show. Entry rectangles are relative to their band, band rectangles to the parent's
 * client area, and the origins are on the screen.
 */
#include "frame/window/dock_bars.h"

#include <algorithm>
#include <cstring>

#include "frame/window/window_seams.h"
#include "platform/ui/window.h"

namespace {

constexpr const char* kBandClass = "DockBar";
plat::WindowHandle g_parent = nullptr;

// The flags used while the dock_item_flags seam is empty. They are reached from the dock entry
// through its panel; a missing link on the way gives 0, that is, no flags.
std::uint16_t panel_flags_of(std::int32_t dock) {
  const DOCK_ENTRY* entry = panel_rec<DOCK_ENTRY>(dock);
  const PANEL* panel = entry ? panel_rec<PANEL>(entry->panel) : nullptr;
  return panel ? panel->style : 0;
}

bool horizontal(int band) { return band == DOCK_BAR_TOP || band == DOCK_BAR_BOTTOM; }

// The right and bottom edges are outside, so two rectangles that touch never both claim a point.
bool holds(const plat::UiRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// A rectangle of the band from its place along it and across it. Inline: out
// of line its result makes a round trip through the stack on every entry.
inline plat::UiRect place(int band, int total, int along, int length, int offset, int row_thickness) {
  switch (band) {
    case DOCK_BAR_TOP:
      return {along, offset, along + length, offset + row_thickness};
    // Row 0 lies at the outer edge of the frame on every band, so here the offset counts up from
    // the bottom. With rows 20 and 30 thick the total is 50: row 0 gets 30 to 50 and row 1, at
    // offset 20, gets 0 to 30.
    case DOCK_BAR_BOTTOM: {
      const int y = total - row_thickness - offset;
      return {along, y, along + length, y + row_thickness};
    }
    case DOCK_BAR_LEFT:
      return {offset, along, offset + row_thickness, along + length};
    default: {
      const int x = total - row_thickness - offset;
      return {x, along, x + row_thickness, along + length};
    }
  }
}

int band_length(int band, const plat::UiRect& r) {
  return horizontal(band) ? r.right - r.left : r.bottom - r.top;
}

std::intptr_t band_proc(plat::WindowHandle window, unsigned message, std::uintptr_t, std::intptr_t lparam) {
  (void)window;
  // The paint message carries the surface to draw on in lparam. The other messages are ignored.
  if (message == plat::WM_PAINT) {
    auto* surface = reinterpret_cast<plat::Surface2D*>(lparam);
    surface->fill_rect({0, 0, surface->width(), surface->height()}, plat::ui().system_color(plat::COLOR_BTNFACE));
  }
  return 0;
}

}  // namespace

DOCK_ROW* band_row(int band) {
  // Indexes 4 and 5 are valid records but not edge bands, so band_update and dockbars_thickness
  // narrow the range to 0 to 3 before they call this.
  if (!panel_store || band < 0 || band > 5) return nullptr;
  return &panel_store->docks[band];
}

int band_row_insert(DOCK_ROW_ENTRY* entries, std::int16_t* count, int position, std::int32_t dock, int length,
                    int thickness) {
  // A position equal to the count is allowed and appends. A full list is refused, which also keeps
  // the row arrays in band_thickness large enough.
  if (*count >= DOCK_ROW_MAX || position < 0 || position > *count) return 0;
  std::memmove(&entries[position + 1], &entries[position], sizeof(DOCK_ROW_ENTRY) * (*count - position));
  // The slot still holds a copy of the entry that moved up, so it is cleared first. The rectangles
  // stay empty until the next band_thickness.
  entries[position] = DOCK_ROW_ENTRY{};
  entries[position].dock = dock;
  entries[position].length = static_cast<std::int16_t>(length);
  entries[position].thickness = static_cast<std::int16_t>(thickness);
  ++*count;
  return 1;
}

int band_row_append(DOCK_ROW* row, std::int32_t dock, int length, int thickness) {
  return row ? band_row_insert(row->entries, &row->count, row->count, dock, length, thickness) : 0;
}

void band_row_remove(DOCK_ROW_ENTRY* entries, std::int16_t* count, int position) {
  // A position equal to the count is ignored, so the "not found" result of band_row_find can be
  // passed straight in.
  if (position < 0 || position >= *count) return;
  std::memmove(&entries[position], &entries[position + 1], sizeof(DOCK_ROW_ENTRY) * (*count - position - 1));
  --*count;
}

int band_row_find(const DOCK_ROW* row, std::int32_t dock) {
  int i = 0;
  while (i < row->count && row->entries[i].dock != dock) ++i;
  // Equal to the count when the dock is not in the row.
  return i;
}

int band_row_position(const DOCK_ROW* row, int x, int y) {
  // The point comes in screen coordinates and the entries are relative to the band, so the origin
  // set by dockbars_layout must be current.
  const int bx = x - row->origin_x, by = y - row->origin_y;
  for (int i = 0; i < row->count; ++i) {
    const DOCK_ROW_ENTRY& e = row->entries[i];
    if (holds({e.left, e.top, e.right, e.bottom}, bx, by) || (e.rects == 2 && holds(e.second, bx, by))) return i;
  }
  // Outside every entry the answer is the count, the position at which an insert appends.
  return row->count;
}

// Returns the thickness of the whole band. For a length of 100 and entries 60, 30 and 40 long and
// 20, 25 and 20 thick, row 0 takes the first two (90 filled, 25 thick), the third would reach 130
// and starts row 1 at offset 25, and the result is 45.
int band_thickness(int band, DOCK_ROW_ENTRY* entries, int count, int length) {
  // First the rows: which entry goes where along the band and how thick each row is.
  // Each row's slots are set as the row starts and ends (clearing the whole
  // arrays on every pass was a fair part of a layout pass).
  int row_thickness[DOCK_ROW_MAX];
  int row_filled[DOCK_ROW_MAX];
  row_thickness[0] = 0;
  int row = 0, filled = 0, offset = 0, in_row = 0;
  for (int i = 0; i < count; ++i) {
    DOCK_ROW_ENTRY& e = entries[i];
    // A full-length panel is stretched to the band, so it shares a row with nothing that has a
    // length. The new length is written into the entry itself and stays there.
    if ((frame_window_seams.dock_item_flags ? frame_window_seams.dock_item_flags : panel_flags_of)(e.dock) &
        PANEL_FULL_LENGTH)
      e.length = static_cast<std::int16_t>(length);
    // An entry longer than the whole band stays in a row by itself. Without the test on in_row it
    // would leave an empty row before it, and the row number could run past the arrays.
    if (in_row > 0 && filled + e.length > length) {
      row_filled[row] = filled;
      offset += row_thickness[row];
      row_thickness[++row] = 0;
      filled = 0;
      in_row = 0;
    }
    e.row = static_cast<std::int16_t>(row);
    e.row_index = static_cast<std::int16_t>(in_row++);
    e.position = filled;
    e.row_offset = offset;
    filled += e.length;
    row_thickness[row] = std::max(row_thickness[row], static_cast<int>(e.thickness));
  }
  row_filled[row] = filled;
  const int total = count ? offset + row_thickness[row] : 0;
  // Then the rectangles, which the bottom and right bands measure from the far side.
  for (int i = 0; i < count; ++i) {
    DOCK_ROW_ENTRY& e = entries[i];
    // This needs a second pass, since neither the total nor a row's final thickness is known until
    // all its entries have been placed.
    const plat::UiRect r = place(band, total, e.position, e.length, e.row_offset, row_thickness[e.row]);
    e.left = r.left;
    e.top = r.top;
    e.right = r.right;
    e.bottom = r.bottom;
    e.rects = 1;
    e.second = {};
    // The first entry of a row also owns the gap left at the end of the row before. With 90 of 100
    // filled that gap runs from 90 to 100, and a drop there finds this entry's position. If the
    // earlier row is overfull the rectangle is inverted and holds no point.
    if (e.row > 0 && e.row_index == 0) {
      const int prev = e.row - 1;
      const int prev_offset = e.row_offset - row_thickness[prev];
      e.second = place(band, total, row_filled[prev], length - row_filled[prev], prev_offset, row_thickness[prev]);
      e.rects = 2;
    }
  }
  return total;
}

int band_update(int band, int* changed) {
  DOCK_ROW* row = band < 0 || band > 3 ? nullptr : band_row(band);
  if (!row) return 0;
  const int thickness = band_thickness(band, row->entries, row->count, row->thickness_arg);
  // The flag is only ever set here, so one variable can collect the changes of several bands; the
  // caller clears it.
  if (thickness != row->thickness) *changed = 1;
  row->thickness = static_cast<std::int16_t>(thickness);
  return 1;
}

int band_at(int x, int y) {
  // Drop areas can overlap near the corners. The first band in this order wins.
  static constexpr int kOrder[] = {DOCK_BAR_TOP, DOCK_BAR_RIGHT, DOCK_BAR_BOTTOM, DOCK_BAR_LEFT};
  for (int band : kOrder) {
    const DOCK_ROW* row = band_row(band);
    if (!row) break;
    // The origin is the band rectangle's corner on the screen.
    const int cx = x - row->origin_x + row->rect.left, cy = y - row->origin_y + row->rect.top;
    if (holds(row->rect, cx, cy) || holds(row->drop, cx, cy)) return band;
  }
  return DOCK_BAR_NONE;
}

int dockbars_create(plat::WindowHandle parent) {
  // Creating twice is allowed: the old band windows go first, before their handles are overwritten
  // below.
  dockbars_destroy();
  if (!panel_store) return 0;
  plat::wnd_register_class(kBandClass, band_proc);
  g_parent = parent;
  for (int band = 0; band < 4; ++band) {
    DOCK_ROW& row = panel_store->docks[band];
    // This also empties the list of entries, so panels must be docked after the bands are created.
    row = DOCK_ROW{};
    row.window = plat::wnd_create(kBandClass, parent, {0, 0, 0, 0}, band);
    if (!row.window) return 0;
  }
  return 1;
}

void dockbars_destroy() {
  if (!panel_store) return;
  for (int band = 0; band < 4; ++band) {
    DOCK_ROW& row = panel_store->docks[band];
    if (row.window) plat::wnd_destroy(row.window);
    // Only the window is given up; the entries and the sizes stay in the store.
    row.window = nullptr;
  }
}

void dockbars_layout(plat::UiRect* client) {
  if (!panel_store) return;
  static constexpr int kOrder[] = {DOCK_BAR_TOP, DOCK_BAR_RIGHT, DOCK_BAR_BOTTOM, DOCK_BAR_LEFT};
  plat::UiRect left{};
  // The bands depend on each other: a thicker top band shortens the side bands, whose entries may
  // then break into more rows and grow thicker in turn. So the cutting and the measuring repeat
  // until no thickness changes.
  for (int pass = 0;; ++pass) {
    left = *client;
    for (int band : kOrder) {
      DOCK_ROW& row = panel_store->docks[band];
      const int t = row.thickness;
      // Each band is cut from what the earlier ones left. In 800 by 600 with a top of 30 and a
      // right of 50, the top spans the full width, the right runs from 30 to 600 and the bottom is
      // 750 wide.
      switch (band) {
        case DOCK_BAR_TOP:
          row.rect = {left.left, left.top, left.right, left.top + t};
          left.top += t;
          break;
        case DOCK_BAR_RIGHT:
          row.rect = {left.right - t, left.top, left.right, left.bottom};
          left.right -= t;
          break;
        case DOCK_BAR_BOTTOM:
          row.rect = {left.left, left.bottom - t, left.right, left.bottom};
          left.bottom -= t;
          break;
        default:
          row.rect = {left.left, left.top, left.left + t, left.bottom};
          left.left += t;
          break;
      }
    }
    for (int band : kOrder) {
      DOCK_ROW& row = panel_store->docks[band];
      const int inside = row.thickness > 0;
      // An occupied band accepts drops some way into the free area beyond it. An empty band has no
      // area of its own, so it gets a strip lying half on each side of its edge; otherwise nothing
      // could ever be dropped there.
      const int near = inside ? 0 : DOCK_DROP_EMPTY / 2;
      const int far = inside ? DOCK_DROP_INSIDE : DOCK_DROP_EMPTY / 2;
      switch (band) {
        case DOCK_BAR_TOP:
          row.drop = {left.left, left.top - near, left.right, left.top + far};
          break;
        case DOCK_BAR_BOTTOM:
          row.drop = {left.left, left.bottom - far, left.right, left.bottom + near};
          break;
        case DOCK_BAR_LEFT:
          row.drop = {left.left - near, left.top, left.left + far, left.bottom};
          break;
        default:
          row.drop = {left.right - far, left.top, left.right + near, left.bottom};
          break;
      }
    }
    // The limit stops bands that keep changing each other's thickness. It is tested after the
    // rectangles are built, so they match the last thicknesses even when the limit ends the loop.
    if (pass == DOCKBARS_MAX_PASSES) break;
    int changed = 0;
    for (int band : kOrder) {
      DOCK_ROW& row = panel_store->docks[band];
      // Must be set before band_update, which breaks the rows at this length.
      row.thickness_arg = static_cast<std::int16_t>(band_length(band, row.rect));
      if (row.count) band_update(band, &changed);
    }
    if (!changed) break;
  }
  int sx = 0, sy = 0;
  // Without a parent the origins stay relative to the client area.
  if (g_parent) plat::wnd_client_to_screen(g_parent, &sx, &sy);
  for (int band = 0; band < 4; ++band) {
    DOCK_ROW& row = panel_store->docks[band];
    row.origin_x = sx + row.rect.left;
    row.origin_y = sy + row.rect.top;
  }
  *client = left;
}

void dockbars_show() {
  if (!panel_store) return;
  for (int band = 0; band < 4; ++band) {
    const DOCK_ROW& row = panel_store->docks[band];
    if (!row.window) continue;
    // A band without area is hidden and keeps its old place.
    const bool has_area = row.rect.right > row.rect.left && row.rect.bottom > row.rect.top;
    if (has_area) plat::wnd_move(row.window, row.rect);
    plat::wnd_show(row.window, has_area);
  }
  // Called last, so the panels are moved once their bands are in place.
  if (frame_window_seams.dockbars_move_panels) frame_window_seams.dockbars_move_panels();
}

int dockbars_thickness(int band) {
  const DOCK_ROW* row = band < 0 || band > 3 ? nullptr : band_row(band);
  return row ? row->thickness : 0;
}
