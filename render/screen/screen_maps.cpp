/*
 * Keeps the picture of the Scene window in byte maps and decides which part of it is shown.
 * Writers and fills change screen_map, and the lasting layers lie beneath it: pic_compose builds
 * screen_map again from captured overlays, preview and base drawing. Changes widen one dirty
 * rectangle in screen_maps. The end of the outermost batch, or a flush that has become due, cuts
 * that rectangle to the maps and hands it to the show seam with the colour table from the header.
 * pic_alloc must succeed before drawing has any effect; until then maps_missing turns the
 * operations away.
 */
#include "render/screen/screen_maps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/ui/ui.h"
#include "render/palette/palette.h"
#include "render/raster/raster.h"
#include "render/redraw/redraw.h"
#include "render/views/view_gl.h"
#include "render/views/view_rec.h"

SCREEN_MAPS screen_maps;
SCREEN_SEAMS screen_seams;

namespace {

// Counts down once per map_alloc call. pic_alloc asks for five maps even after one has failed, so
// a count of 1 spoils one pic_alloc, and 6 spoils two.
int g_failing_allocations = 0;

std::uint8_t* map_alloc(std::size_t size) {
  if (g_failing_allocations > 0) {
    --g_failing_allocations;
    return nullptr;
  }
  // malloc(0) may answer null, which pic_alloc would take for out of memory; an empty client area
  // therefore asks for one byte.
  return static_cast<std::uint8_t*>(std::malloc(size ? size : 1));
}

// Stores the low byte first whatever the machine's own order. A negative value goes in as two's
// complement: -12 in four bytes becomes F4 FF FF FF.
void put_field(int offset, int size, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < size; ++i) screen_maps.bitmap_header[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The width field gets the stride, because the rows in memory include their padding. The negative
// height marks a bitmap whose rows run from the top down, as the maps' rows do.
void write_header_size() {
  put_field(4, 4, screen_maps.stride);
  put_field(8, 4, -screen_maps.height);
}

// Copies the palette into the header's colour table.
void load_colour_table() { std::memcpy(screen_maps.bitmap_header + SCREEN_INFO_SIZE, pal_state.pal_entries, 256 * 4); }

// Also cleans up after a partly failed pic_alloc, since free accepts null. Nulling the pointers
// makes a second call harmless, and the zero allocation size goes with maps_missing to send
// pic_resize to pic_alloc.
void free_maps() {
  SCREEN_MAPS& m = screen_maps;
  for (std::uint8_t* p : {m.screen_map, m.base_map, m.dirty_map, m.saved_copy, m.preview_map}) std::free(p);
  m.screen_map = m.base_map = m.dirty_map = m.saved_copy = m.preview_map = nullptr;
  m.alloc_stride = m.alloc_height = 0;
  m.maps_missing = 1;
}

void record_size(int width, int height) {
  SCREEN_MAPS& m = screen_maps;
  m.width = width;
  m.height = height;
  // Rounds up to a multiple of 8: 41 becomes 48, while 40 stays 40.
  m.stride = (width + 7) & ~7;
  m.map_size = m.stride * height;
  write_header_size();
}

// The minima start above and the maxima below any pixel, so the first point added sets all four
// bounds. A maximum of -1 is what the flushes read as nothing to show.
void empty_dirty() {
  SCREEN_MAPS& m = screen_maps;
  m.dirty_min_x = m.dirty_min_y = 100000;
  m.dirty_max_x = m.dirty_max_y = -1;
}

// The rectangle cut to the maps; false when nothing is left.
bool clip_to_maps(int& x, int& y, int& w, int& h) {
  const SCREEN_MAPS& m = screen_maps;
  // The size must shrink before the corner moves to 0: x = -3 with w = 10 becomes x = 0 with w =
  // 7.
  if (x < 0) w += x, x = 0;
  if (y < 0) h += y, y = 0;
  w = std::min(w, m.width - x);
  h = std::min(h, m.height - y);
  return w > 0 && h > 0;
}

// Tests against the width, not the stride, so the padding bytes at a row's end are refused too.
bool inside_maps(int x, int y) {
  const SCREEN_MAPS& m = screen_maps;
  return !m.maps_missing && x >= 0 && y >= 0 && x < m.width && y < m.height;
}

std::size_t at(int x, int y) { return static_cast<std::size_t>(y) * screen_maps.stride + static_cast<std::size_t>(x); }

bool suppressed() { return screen_maps.maps_missing || (screen_seams.drawing_suppressed && screen_seams.drawing_suppressed()); }

}  // namespace

std::int32_t screen_header_field(int offset, int size) {
  std::uint32_t v = 0;
  for (int i = 0; i < size; ++i) v |= static_cast<std::uint32_t>(screen_maps.bitmap_header[offset + i]) << (8 * i);
  // Two-byte fields are sign-extended from 16 bits; four-byte ones, such as the negative height,
  // keep their sign through the cast.
  if (size == 2) return static_cast<std::int16_t>(v);
  return static_cast<std::int32_t>(v);
}

void pic_fail_allocations(int count) { g_failing_allocations = count; }

// Replaces the maps with fresh ones and loses the old contents. On a negative size or a failed
// allocation it answers 0 with the maps missing and no capture target.
int pic_alloc(int width, int height) {
  SCREEN_MAPS& m = screen_maps;
  // A drawing that captures may be under way (a resize arrives while it
  // polls): it follows its map to the new block.
  std::uint8_t* SCREEN_MAPS::*captured = nullptr;
  // Remembers which member was the target, not its address, because free_maps is about to end that
  // block's life.
  if (redraw_state.capture_target && redraw_state.capture_target == m.saved_copy) captured = &SCREEN_MAPS::saved_copy;
  if (redraw_state.capture_target && redraw_state.capture_target == m.dirty_map) captured = &SCREEN_MAPS::dirty_map;
  // Cleared before the old maps go, so that the early returns below cannot leave it pointing into
  // freed memory.
  redraw_state.capture_target = nullptr;
  free_maps();
  std::memset(m.bitmap_header, 0, sizeof m.bitmap_header);
  if (width < 0 || height < 0) return 0;
  put_field(0, 4, SCREEN_INFO_SIZE);
  record_size(width, height);
  put_field(12, 2, 1);    // planes
  put_field(14, 2, 8);    // bits a pixel
  put_field(32, 4, 256);  // colours used
  pal_init();
  pal_update_gdi_colors(1);
  load_colour_table();
  const auto size = static_cast<std::size_t>(m.map_size);
  m.screen_map = map_alloc(size);
  m.base_map = map_alloc(size);
  m.dirty_map = map_alloc(size);
  m.saved_copy = map_alloc(size);
  // The rubber bands' preview layer is one of the maps: it follows their size.
  m.preview_map = map_alloc(size);
  // One missing map makes the whole set useless, so the others are given back as well.
  for (std::uint8_t* p : {m.screen_map, m.base_map, m.dirty_map, m.saved_copy, m.preview_map})
    if (!p) {
      free_maps();
      return 0;
    }
  std::memset(m.screen_map, 0, size);
  std::memset(m.base_map, 0, size);
  std::memset(m.saved_copy, 0, size);
  // The two overlay layers start transparent. Zero would be a drawn colour there and would hide
  // the base drawing in pic_compose.
  std::memset(m.dirty_map, CLR_NONE, size);
  std::memset(m.preview_map, CLR_NONE, size);
  m.alloc_stride = m.stride;
  m.alloc_height = height;
  // Set only now, when all five maps exist and are filled.
  m.maps_missing = 0;
  if (captured) redraw_state.capture_target = m.*captured;
  return 1;
}

// Keeps the block when the new size fits. Maps made for 40 x 12 hold 480 bytes: 30 x 15 needs 32 x
// 15 = 480 and reuses them, 41 x 12 needs 576 and goes to pic_alloc. Reused bytes are not
// rearranged for the new stride, so the picture has to be drawn again.
int pic_resize(int width, int height) {
  SCREEN_MAPS& m = screen_maps;
  const long stride = (static_cast<long>(width) + 7) & ~7L;
  if (m.maps_missing || width < 0 || height < 0 ||
      stride * height > static_cast<long>(m.alloc_stride) * m.alloc_height)
    return pic_alloc(width, height);
  record_size(width, height);
  return 1;
}

void pic_free() {
  free_maps();
  empty_dirty();
  screen_maps.batch_depth = 0;
}

void pic_fill_rect(int x, int y, int w, int h, int colour, int into_base) {
  SCREEN_MAPS& m = screen_maps;
  if (m.maps_missing || !clip_to_maps(x, y, w, h)) return;
  const auto c = static_cast<std::uint8_t>(colour);
  for (int row = y; row < y + h; ++row) {
    const std::size_t p = at(x, row);
    std::memset(m.screen_map + p, c, static_cast<std::size_t>(w));
    // Without into_base the fill lasts only until the next pic_compose. With it, the overlays
    // above are cleared too, or they would cover the new base colour.
    if (!into_base) continue;
    std::memset(m.base_map + p, c, static_cast<std::size_t>(w));
    std::memset(m.dirty_map + p, CLR_NONE, static_cast<std::size_t>(w));
    std::memset(m.preview_map + p, CLR_NONE, static_cast<std::size_t>(w));
  }
}

void pic_recolour_rect(int x, int y, int w, int h, int from, int to) {
  SCREEN_MAPS& m = screen_maps;
  if (m.maps_missing || !clip_to_maps(x, y, w, h)) return;
  const auto f = static_cast<std::uint8_t>(from), t = static_cast<std::uint8_t>(to);
  for (int row = y; row < y + h; ++row)
    for (std::size_t p = at(x, row), end = p + static_cast<std::size_t>(w); p < end; ++p) {
      if (m.base_map[p] != f) continue;
      m.base_map[p] = t;
      // A screen pixel follows only if it showed the old colour. Going from 0 to 5, a base 0 under
      // a screen 7 becomes 5 while the 7 stays visible.
      if (m.screen_map[p] == f) m.screen_map[p] = t;
    }
}

void pic_clear(int colour) {
  SCREEN_MAPS& m = screen_maps;
  if (m.maps_missing) return;
  const auto size = static_cast<std::size_t>(m.map_size);
  std::memset(m.screen_map, static_cast<std::uint8_t>(colour), size);
  std::memset(m.base_map, static_cast<std::uint8_t>(colour), size);
  std::memset(m.dirty_map, CLR_NONE, size);
  std::memset(m.preview_map, CLR_NONE, size);
}

void pic_show_rect(int x, int y, int w, int h) {
  const SCREEN_MAPS& m = screen_maps;
  if (m.maps_missing || !clip_to_maps(x, y, w, h) || !screen_seams.show) return;
  screen_seams.show(m.screen_map, m.stride, m.height, x, y, w, h, m.bitmap_header + SCREEN_INFO_SIZE);
}

// Answers the new depth, or 0 while suppressed. Only the outermost begin resets the clock, the
// dirty rectangle and the count, so nested batches add to the same rectangle.
int draw_batch_begin() {
  SCREEN_MAPS& m = screen_maps;
  if (suppressed()) return 0;
  if (m.batch_depth == 0) {
    m.batch_time = plat::ui().tick_count();
    empty_dirty();
    m.drawn_items = 0;
  }
  return ++m.batch_depth;
}

int draw_batch_end() {
  SCREEN_MAPS& m = screen_maps;
  // The depth always drops: a batch that began unsuppressed must not stay open.
  const int old = m.batch_depth > 0 ? m.batch_depth-- : 0;
  // An inner end answers the depth still open: 2 drops to 1 and nothing is flushed. The outermost
  // end goes on to the flush, whose answer is -1.
  if (old > 1) return m.batch_depth;
  m.batch_depth = 0;
  if (suppressed()) return 0;
  return redraw_flush_dirty();
}

int redraw_flush_dirty() {
  SCREEN_MAPS& m = screen_maps;
  if (!m.maps_missing && m.dirty_max_x >= 0 && m.dirty_max_y >= 0) {
    // The dirty bounds are inclusive, hence the 1: columns 3 to 7 are 5 wide.
    const int w = std::min(m.width, m.dirty_max_x - m.dirty_min_x + 1);
    const int h = std::min(m.height, m.dirty_max_y - m.dirty_min_y + 1);
    pic_show_rect(std::max(m.dirty_min_x, 0), std::max(m.dirty_min_y, 0), w, h);
  }
  empty_dirty();
  m.drawn_items = 0;
  return -1;
}

// Lets a long drawing appear piece by piece. The clock is read only after more than
// flush_item_limit items, and the count restarts even when the interval has not passed, so the
// next look waits for as many again.
void redraw_flush_if_due() {
  SCREEN_MAPS& m = screen_maps;
  if (m.dirty_max_x < 0 || m.dirty_max_y < 0 || m.drawn_items <= m.flush_item_limit) return;
  const std::uint32_t now = plat::ui().tick_count();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 is
  // 512.
  if (now - m.batch_time > m.batch_flush_interval) {
    m.batch_time = now;
    redraw_flush_dirty();
  }
  m.drawn_items = 0;
}

// Takes the corners in any order, both inclusive, and does not clip them; the flush does that.
void redraw_add_dirty(int x0, int y0, int x1, int y1) {
  SCREEN_MAPS& m = screen_maps;
  m.dirty_max_x = std::max({m.dirty_max_x, x0, x1});
  m.dirty_min_x = std::min({m.dirty_min_x, x0, x1});
  m.dirty_max_y = std::max({m.dirty_max_y, y0, y1});
  m.dirty_min_y = std::min({m.dirty_min_y, y0, y1});
}

// Both corners belong to the fill: x from 7 to 3 starts at 3 and is 5 wide. A fill of the screen
// alone adds nothing to the dirty rectangle.
void pic_fill_rect_dirty(int x0, int y0, int x1, int y1, int colour, int into_base) {
  pic_fill_rect(std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0) + 1, std::abs(y1 - y0) + 1, colour, into_base);
  if (into_base) redraw_add_dirty(x0, y0, x1, y1);
}

void redraw_clear_dirty_map() {
  if (!screen_maps.maps_missing)
    std::memset(screen_maps.dirty_map, CLR_NONE, static_cast<std::size_t>(screen_maps.map_size));
}

// The captured overlay wins over the preview, and the preview over the base. Whatever was drawn
// into screen_map alone is lost here.
void pic_compose() {
  SCREEN_MAPS& m = screen_maps;
  if (m.maps_missing) return;
  for (std::size_t p = 0, n = static_cast<std::size_t>(m.map_size); p < n; ++p)
    m.screen_map[p] = m.dirty_map[p] != CLR_NONE     ? m.dirty_map[p]
                      : m.preview_map[p] != CLR_NONE ? m.preview_map[p]
                                                     : m.base_map[p];
}

void scrmap_save_copy() {
  if (!screen_maps.maps_missing)
    std::memcpy(screen_maps.saved_copy, screen_maps.screen_map, static_cast<std::size_t>(screen_maps.map_size));
}

void scrmap_restore_copy() {
  if (!screen_maps.maps_missing)
    std::memcpy(screen_maps.screen_map, screen_maps.saved_copy, static_cast<std::size_t>(screen_maps.map_size));
}

void scrmap_clear_view() {
  if (screen_maps.maps_missing) return;
  pic_clear(CLR_FACE);
  empty_dirty();
  const std::int16_t* r = views_state.view_screen_rects[views_state.view_current_index & 3];
  redraw_add_dirty(r[0], r[1], r[2], r[3]);
}

void redraw_full_flush() {
  pic_show_rect(0, 0, screen_maps.width, screen_maps.height);
  empty_dirty();
}

void redraw_full_and_overlay() {
  redraw_full_flush();
  view_gl_finish_all();
}

void view_refresh_all() {
  if (!screen_maps.maps_missing) {
    // The header's table must hold the new colours before the flush, since pic_show_rect passes
    // that table along.
    pal_update_gdi_colors(0);
    load_colour_table();
    pic_compose();
    redraw_full_flush();
  }
  view_gl_refresh_all();
  view_update_all();
}

// Blinks by exchanging colour table entries and leaves the pixels untouched. Answers 1 when the
// table changed; showing the result is left to the caller.
int pic_blink_swap() {
  SCREEN_MAPS& m = screen_maps;
  if (m.maps_missing) return 0;
  // The map is searched only when the flag does not already say that blink colours are in use.
  if (!redraw_state.blink_used) {
    const std::uint8_t* begin = m.screen_map;
    const std::uint8_t* end = begin + m.map_size;
    if (std::find_if(begin, end, [](std::uint8_t c) { return c == CLR_BLINK1 || c == CLR_BLINK2; }) == end)
      return 0;
  }
  std::uint8_t* table = m.bitmap_header + SCREEN_INFO_SIZE;
  // The blink colours as the palette's derived colours keep them.
  std::uint8_t pairs[4][4];
  for (int i = 0; i < 4; ++i) {
    const std::uint32_t rgb = pal_state.derived.blink[i];
    pairs[i][0] = pal_blue(rgb), pairs[i][1] = pal_green(rgb), pairs[i][2] = pal_red(rgb), pairs[i][3] = 0;
  }
  const std::uint8_t *first1 = pairs[0], *second1 = pairs[1], *first2 = pairs[2], *second2 = pairs[3];
  // The table itself holds the phase: entry 252 is compared with the second colour, so no separate
  // flag is needed.
  const bool shows_second = std::memcmp(table + 4 * CLR_BLINK1, second1, 4) == 0;
  // The two blink colours run in opposite phase: while entry 252 shows its second colour, 254
  // shows its first, and the PAIR entries hold the other one of each.
  const std::uint8_t* order[4] = {second1, first1, first2, second2};
  if (shows_second) order[0] = first1, order[1] = second1, order[2] = second2, order[3] = first2;
  for (int i = 0; i < 4; ++i) std::memcpy(table + 4 * (CLR_BLINK1 + i), order[i], 4);
  return 1;
}

int plot_screen_byte(int x, int y, int colour) {
  if (inside_maps(x, y)) screen_maps.screen_map[at(x, y)] = static_cast<std::uint8_t>(colour);
  return 1;
}

int plot_capture(int x, int y, int colour) {
  if (!inside_maps(x, y)) return 1;
  const std::size_t p = at(x, y);
  screen_maps.screen_map[p] = static_cast<std::uint8_t>(colour);
  // The target is indexed like screen_map, so it must be a map of the same stride. The two marker
  // colours show on screen but are captured as transparent, which keeps them out of the composed
  // picture.
  if (redraw_state.capture_target)
    redraw_state.capture_target[p] =
        colour == CLR_MARKER_CURRENT || colour == CLR_MARKER_OTHER ? std::uint8_t{CLR_NONE}
                                                                   : static_cast<std::uint8_t>(colour);
  return 1;
}

int plot_nothing(int, int, int) { return 1; }

int screen_buffers_init() {
  int width = 0, height = 0;
  if (screen_seams.client_size) screen_seams.client_size(&width, &height);
  // At least one pixel each way, also when the seam is empty or the client area is zero.
  return pic_alloc(std::max(width, 1), std::max(height, 1));
}

void scrmap_draw_frame(int x0, int y0, int x1, int y1, int colour) {
  if (screen_maps.maps_missing) return;
  raster_line_xy(x0, y0, x1, y0, colour);
  raster_line_xy(x1, y0, x1, y1, colour);
  raster_line_xy(x1, y1, x0, y1, colour);
  raster_line_xy(x0, y1, x0, y0, colour);
  redraw_add_dirty(x0, y0, x1, y1);
}

// The lines lie one and two pixels outside the given rectangle, which is itself left unpainted.
// For x0 = 10, y0 = 10, x1 = 20, y1 = 15 the outer left-top leg runs (8,16), (8,8), (21,8).
void scrmap_draw_bevel(int x0, int y0, int x1, int y1, int pressed) {
  if (screen_maps.maps_missing) return;
  static constexpr int kRaised[4] = {CLR_HIGHLIGHT_3D, CLR_FACE, CLR_SHADOW, CLR_DARK_SHADOW};
  static constexpr int kPressed[4] = {CLR_SHADOW, CLR_DARK_SHADOW, CLR_FACE, CLR_HIGHLIGHT_3D};
  const int* c = pressed ? kPressed : kRaised;
  // Two polylines of two legs each: outer and inner left-top, then inner and
  // outer bottom-right.
  const struct {
    int ax, ay, bx, by, cx, cy;
  } legs[4] = {
      {x0 - 2, y1 + 1, x0 - 2, y0 - 2, x1 + 1, y0 - 2},
      {x0 - 1, y1, x0 - 1, y0 - 1, x1, y0 - 1},
      {x0 - 1, y1 + 1, x1 + 1, y1 + 1, x1 + 1, y0 - 1},
      {x0 - 2, y1 + 2, x1 + 2, y1 + 2, x1 + 2, y0 - 2},
  };
  for (int i = 0; i < 4; ++i) {
    raster_line_xy(legs[i].ax, legs[i].ay, legs[i].bx, legs[i].by, c[i]);
    raster_line_xy(legs[i].bx, legs[i].by, legs[i].cx, legs[i].cy, c[i]);
  }
  // Widened by the two pixels the bevel takes up outside the rectangle.
  redraw_add_dirty(x0 - 2, y0 - 2, x1 + 2, y1 + 2);
}
