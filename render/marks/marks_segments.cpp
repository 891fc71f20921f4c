// Clipped device segments through the software raster.
#include <algorithm>
#include <cstdint>

#include "render/marks/marks.h"
#include "render/redraw/redraw.h"
#include "render/views/view_rec.h"

namespace {

// The clipping multiplies two coordinate differences; each may need 33 bits, so their product can
// exceed 64 bits.
__extension__ typedef __int128 marks_wide;

std::uint8_t marks_resolve(int colour) {
  std::uint8_t c = static_cast<std::uint8_t>(colour);
  color_resolve_code(&c);
  return c;
}

// Returns a copy, so clipping keeps one rectangle for the whole call.
RECT16 marks_slot_rect(int slot) {
  const std::int16_t* r = views_state.view_screen_rects[slot & 3];
  return {r[0], r[1], r[2], r[3]};
}

// The segment clipped to a usable slot's rectangle; false when the slot is
// not usable or nothing is left.
bool marks_slot_segment(int slot, std::int32_t* x1, std::int32_t* y1, std::int32_t* x2, std::int32_t* y2,
                        RECT16* rect) {
  // When the slot is refused, rect is left unset, so callers must not read it after false.
  if (slot < 0 || slot >= VIEW_COUNT || !view_slot_usable(slot, 0)) return false;
  *rect = marks_slot_rect(slot);
  return ras_clip_segment(x1, y1, x2, y2, rect) != 0;
}

}  // namespace

int ras_clip_outcode(std::int32_t x, std::int32_t y, const RECT16* rect) {
  int code = 0;
  // The sides belong to the rectangle: a point on one has code 0. For a rectangle of 0..100 both
  // ways, (-5, 120) gives 1 | 8 = 9.
  if (x < rect->left)
    code |= 1;
  else if (x > rect->right)
    code |= 2;
  if (y < rect->top)
    code |= 4;
  else if (y > rect->bottom)
    code |= 8;
  return code;
}

int ras_clip_segment(std::int32_t* x1, std::int32_t* y1, std::int32_t* x2, std::int32_t* y2, const RECT16* rect) {
  int c1 = ras_clip_outcode(*x1, *y1, rect), c2 = ras_clip_outcode(*x2, *y2, rect);
  // Each pass moves one end onto a side line; four passes settle both ends.
  for (int pass = 0; (c1 | c2) != 0; ++pass) {
    // A shared bit means both ends lie beyond the same side, so no part can be inside. The pass
    // limit makes sure the loop ends. On 0 the ends may already have been moved.
    if ((c1 & c2) != 0 || pass > 8) return 0;
    const bool first = c1 != 0;
    // References, so the moved end is written straight back to the caller's variables.
    std::int32_t& xt = first ? *x1 : *x2;
    std::int32_t& yt = first ? *y1 : *y2;
    const std::int32_t xo = first ? *x2 : *x1, yo = first ? *y2 : *y1;
    const int code = first ? c1 : c2;
    // Widened before subtracting: ends far apart differ by more than 32 bits.
    const marks_wide w_xt = xt, w_yt = yt, w_xo = xo, w_yo = yo;
    // The divisor cannot be 0: the other end lacks this bit, so it lies on or across the side
    // line. For 0..100, (-50, 0) to (150, 100) first becomes (0, 25), then the other end becomes
    // (100, 75).
    if (code & 3) {
      const std::int32_t xn = (code & 1) ? rect->left : rect->right;
      yt = static_cast<std::int32_t>(w_yo + (xn - w_xo) * (w_yt - w_yo) / (w_xt - w_xo));
      xt = xn;
    } else {
      const std::int32_t yn = (code & 4) ? rect->top : rect->bottom;
      xt = static_cast<std::int32_t>(w_xo + (yn - w_yo) * (w_xt - w_xo) / (w_yt - w_yo));
      yt = yn;
    }
    (first ? c1 : c2) = ras_clip_outcode(xt, yt, rect);
  }
  return 1;
}

int ras_segment_rect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const RECT16* rect,
                     int colour) {
  // A segment wholly outside answers 1 before the redraw control is asked, so it never stops a
  // drawing.
  if (!ras_clip_segment(&x1, &y1, &x2, &y2, rect)) return 1;
  if (!redraw_select_plot()) return 0;
  return raster_line_solid(x1, y1, x2, y2, marks_resolve(colour), redraw_state.plot);
}

int ras_segment_view(int slot, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, int width,
                     int colour) {
  RECT16 rect;
  // With nothing to draw, the answer still comes from the redraw control, so a long run of hidden
  // segments can be interrupted.
  if (!marks_slot_segment(slot, &x1, &y1, &x2, &y2, &rect)) return wnd_redraw_may_continue();
  if (!redraw_select_plot()) return 0;
  // The rectangle is passed on although the ends are clipped, because the width spreads pixels to
  // either side of the line.
  if (!raster_line_thick(x1, y1, x2, y2, &rect, width, marks_resolve(colour), redraw_state.plot)) return 0;
  return wnd_redraw_may_continue();
}

int ras_segment_view_pattern(int slot, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                             const std::uint8_t* lengths, const std::uint8_t* colours, int count) {
  RECT16 rect;
  if (count <= 0 || !marks_slot_segment(slot, &x1, &y1, &x2, &y2, &rect)) return wnd_redraw_may_continue();
  // The codes are resolved in a local copy, since colours is the caller's constant data; entries
  // after the sixteenth are ignored.
  std::uint8_t resolved[16];
  count = std::min(count, 16);
  std::copy(colours, colours + count, resolved);
  color_resolve_codes(resolved, count);
  if (!redraw_select_plot()) return 0;
  if (!raster_line_dashed(x1, y1, x2, y2, &rect, lengths, resolved, count, redraw_state.plot)) return 0;
  return wnd_redraw_may_continue();
}

int ras_segment_view_colours(int slot, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                             const std::uint8_t* colours, int count) {
  // One length for each of the sixteen colours the pattern accepts, so the limit on count below
  // must not exceed this array.
  static const std::uint8_t ones[16] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  return ras_segment_view_pattern(slot, x1, y1, x2, y2, ones, colours, std::min(count, 16));
}

int ras_segment_current(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  // The stored view number is masked to 0..3 by marks_slot_rect; whether the slot is usable is not
  // tested here.
  const RECT16 rect = marks_slot_rect(views_state.view_current_index);
  return ras_segment_rect(x1, y1, x2, y2, &rect, 240);
}

int ras_line_plain(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, int colour) {
  // Asked before clipping, unlike in ras_segment_rect, so a refused redraw answers 0 even for a
  // line that would be clipped away.
  if (!redraw_select_plot()) return 0;
  // Clipped to what 16-bit points can hold, so far ends never wrap round.
  static const RECT16 whole{-32767, -32767, 32767, 32767};
  if (!ras_clip_segment(&x1, &y1, &x2, &y2, &whole)) return 1;
  return raster_line_solid(x1, y1, x2, y2, marks_resolve(colour), redraw_state.plot);
}
