/*
 * Edits the entry lists of the dock table's rows, lays them out as rectangles and maps screen
 * points back to bands and entries. Inserting or removing only shifts entries; rectangles and row
 * numbers stay stale until band_update runs band_thickness over the band. band_at then picks a
 * band for a point and band_row_position an entry in it, both relying on that last layout. The
 * searches answer the count for "not found", which band_row_insert takes as the end and
 * band_row_remove refuses.
 */
#include "frame/panels/band_layout.h"

#include <algorithm>

#include "frame/settings_file/acf.h"

namespace {

// Right and bottom edges are exclusive, so a point on the border of two adjoining rectangles
// belongs to one of them only.
bool band_inside(int x, int y, int left, int top, int right, int bottom) {
  return x >= left && x < right && y >= top && y < bottom;
}

bool band_inside(int x, int y, const plat::UiRect& r) { return band_inside(x, y, r.left, r.top, r.right, r.bottom); }

// A rectangle of a row at `position` along the band: for the top band x runs
// along and y across; the bottom band stacks rows from its bottom edge; the
// left and right bands swap the axes.
void band_place(int band, int band_thickness, int position, int length, int offset, int row_thickness,
           std::int32_t* left, std::int32_t* top, std::int32_t* right, std::int32_t* bottom) {
  int across = offset;
  // Mirrors the offset for the bands that stack inward: in a band 50 thick, a row 20 thick at
  // offset 0 lands at 30 to 50.
  if (band == 1 || band == 3) across = band_thickness - row_thickness - offset;
  if (band <= 1) {
    *left = position, *top = across, *right = position + length, *bottom = across + row_thickness;
  } else {
    *left = across, *top = position, *right = across + row_thickness, *bottom = position + length;
  }
}

}  // namespace

int band_row_insert(DOCK_ROW_ENTRY* entries, std::int16_t* count, int position, std::int32_t dock, int length,
                    int thickness) {
  if (*count >= DOCK_ROW_MAX || position < 0 || position > *count) return 0;
  // Needs one free slot past the last entry, which the DOCK_ROW_MAX check guarantees.
  std::move_backward(entries + position, entries + *count, entries + *count + 1);
  entries[position] = DOCK_ROW_ENTRY{};
  entries[position].dock = dock;
  entries[position].length = static_cast<std::int16_t>(length);
  entries[position].thickness = static_cast<std::int16_t>(thickness);
  ++*count;
  return 1;
}

int band_row_append(int band, std::int32_t dock, int length, int thickness) {
  if (!panel_store || band < 0 || band > 5) return 0;
  DOCK_ROW& row = panel_store->docks[band];
  return band_row_insert(row.entries, &row.count, row.count, dock, length, thickness);
}

int band_row_remove(DOCK_ROW_ENTRY* entries, std::int16_t* count, int position) {
  if (position < 0 || position >= *count) return 0;
  std::move(entries + position + 1, entries + *count, entries + position);
  --*count;
  return 1;
}

int band_row_find(const DOCK_ROW* row, std::int32_t dock) {
  for (int n = 0; n < row->count; ++n)
    if (row->entries[n].dock == dock) return n;
  return row->count;
}

int band_row_position(const DOCK_ROW* row, int x, int y) {
  const int px = x - row->origin_x, py = y - row->origin_y;
  for (int n = 0; n < row->count; ++n) {
    const DOCK_ROW_ENTRY& e = row->entries[n];
    if (band_inside(px, py, e.left, e.top, e.right, e.bottom)) return n;
    // A hit on the free tail of the row before answers this entry, so inserting at that position
    // puts the new panel ahead of it. The second rectangle is only valid when rect_count is 2.
    if (e.rect_count == 2 && band_inside(px, py, e.left2, e.top2, e.right2, e.bottom2)) return n;
  }
  return row->count;
}

// The count must not exceed DOCK_ROW_MAX, which sizes the per-row arrays. Example: length 100 with
// entries 60 by 20 and 50 by 30 gives two rows, the second at offset 20, and answers 50.
int band_thickness(int band, DOCK_ROW_ENTRY* entries, int count, int length) {
  // First pass: rows, positions and offsets; the row thicknesses come with it.
  int row_thickness[DOCK_ROW_MAX] = {};
  int row_filled[DOCK_ROW_MAX] = {};
  int row = -1, filled = 0, offset = 0, index = 0;
  for (int n = 0; n < count; ++n) {
    DOCK_ROW_ENTRY& e = entries[n];
    // The index test keeps an entry longer than the band alone in its row instead of opening an
    // empty row before it.
    if (row < 0 || (index > 0 && filled + e.length > length)) {
      if (row >= 0) offset += row_thickness[row];
      ++row, filled = 0, index = 0;
    }
    e.row = static_cast<std::int16_t>(row);
    e.index_in_row = static_cast<std::int16_t>(index++);
    e.position = filled;
    e.offset = offset;
    filled += e.length;
    row_filled[row] = filled;
    row_thickness[row] = std::max<int>(row_thickness[row], e.thickness);
  }
  const int total = row < 0 ? 0 : offset + row_thickness[row];
  // Second pass: the rectangles, and the free tail of the row before for each
  // row's first entry after the first row.
  for (int n = 0; n < count; ++n) {
    DOCK_ROW_ENTRY& e = entries[n];
    // Needs a pass of its own: mirrored bands place rows from the total, and a later entry can
    // still thicken a row.
    band_place(band, total, e.position, e.length, e.offset, row_thickness[e.row], &e.left, &e.top, &e.right, &e.bottom);
    e.rect_count = 1;
    if (e.row > 0 && e.index_in_row == 0) {
      const int before = e.row - 1;
      const int tail = length - row_filled[before];
      if (tail > 0) {
        // Taking the previous row's thickness off this entry's offset gives that row's own offset.
        // In the example above the tail is 40 long, at position 60 and offset 0.
        band_place(band, total, row_filled[before], tail, e.offset - row_thickness[before], row_thickness[before],
              &e.left2, &e.top2, &e.right2, &e.bottom2);
        e.rect_count = 2;
      }
    }
  }
  return total;
}

int band_length(int band) {
  if (!panel_store || band < 0 || band > 3) return 0;
  const plat::UiRect& r = panel_store->docks[band].rect;
  return band <= 1 ? r.right - r.left : r.bottom - r.top;
}

void band_update(int band, int* changed) {
  if (!panel_store || band < 0 || band > 3) return;
  DOCK_ROW& row = panel_store->docks[band];
  const int thickness = band_thickness(band, row.entries, row.count, band_length(band));
  // The flag is only ever set, so one variable can gather changes over several bands; the caller
  // clears it first.
  if (thickness != row.thickness) *changed = 1;
  row.thickness = static_cast<std::int16_t>(thickness);
}

int band_at(int x, int y) {
  if (!panel_store) return 4;
  for (const std::int32_t band : dock_band_order) {
    if (band < 0 || band > 3) continue;
    const DOCK_ROW& row = panel_store->docks[band];
    // Screen to the frame's client pixels through the band's own corner.
    const int cx = x - (row.origin_x - row.rect.left), cy = y - (row.origin_y - row.rect.top);
    if (band_inside(cx, cy, row.rect) || band_inside(cx, cy, row.strip)) return band;
  }
  return 4;
}
