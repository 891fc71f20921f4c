/*
 * Fills rectangles, bevelled boxes and polygon sets, handing pixels to a caller's plot function.
 * raster_fill_polygons works row by row: it puts record_crossing in the shared point-plot slot,
 * lets raster_line_plot walk the edges that span the row, then sorts the recorded x values and
 * fills between pairs of them with raster_line. The row being filled lives in file-level
 * variables, so one polygon fill must end before another starts. A plot function that returns 0
 * stops the drawing and the 0 is passed up; 1 means drawn or nothing to draw.
 */
#include <algorithm>
#include <cstdlib>

#include "render/raster/raster.h"
#include "render/raster/raster_step.h"

using namespace raster_detail;

namespace {

// The crossings of the scan line being filled; further ones are dropped.
constexpr int kMaxCrossings = 100;
int crossings[kMaxCrossings];
int crossing_count = 0;
int crossing_row = 0;
int edge_crossed = 0;

// Keeps the x of an edge's first pixel on the scan line, then ends the edge.
int record_crossing(int x, int y) {
  // Before the edge reaches the row edge_crossed is 0, so this answers 1 and the walk goes on;
  // after the crossing it answers 0 and the walk ends.
  if (y != crossing_row || edge_crossed) return !edge_crossed;
  edge_crossed = 1;
  if (crossing_count < kMaxCrossings) crossings[crossing_count++] = x;
  return 0;
}

// Compares instead of subtracting, because the difference of two distant ints can overflow.
int compare_ints(const void* a, const void* b) {
  const int l = *static_cast<const int*>(a), r = *static_cast<const int*>(b);
  return (l > r) - (l < r);
}

}  // namespace

// With keep_inside the rectangle is moved, not cut, and the caller gets the moved one back even if
// nothing is then plotted. With clip 0..99, a rectangle spanning 90..109 gets dx = 99 - 109 = -10
// and becomes 80..99. An overhang on the left or top is tested first and decides the move if both
// sides stick out.
int raster_fill_rect(RECT16* rect, const RECT16* clip, int keep_inside, int fill_colour, int frame_colour,
                     RASTER_PLOT plot) {
  if (keep_inside && clip) {
    int dx = 0, dy = 0;
    if (rect->left < clip->left) dx = clip->left - rect->left;
    else if (rect->right > clip->right) dx = clip->right - rect->right;
    if (rect->top < clip->top) dy = clip->top - rect->top;
    else if (rect->bottom > clip->bottom) dy = clip->bottom - rect->bottom;
    rect->left = static_cast<std::int16_t>(rect->left + dx), rect->right = static_cast<std::int16_t>(rect->right + dx);
    rect->top = static_cast<std::int16_t>(rect->top + dy), rect->bottom = static_cast<std::int16_t>(rect->bottom + dy);
  }
  if ((fill_colour == RASTER_NONE && frame_colour == RASTER_NONE) || !plot) return 1;
  int l = rect->left, t = rect->top, r = rect->right, b = rect->bottom;
  // Without a frame the fill still leaves out the one-pixel border: 0..10 fills 1..9.
  if (frame_colour == RASTER_NONE) ++l, ++t, --r, --b;
  // Kept unclipped so that a side cut off by the clip does not show a false frame line along the
  // clip's edge.
  const int bl = l, bt = t, br = r, bb = b;  // the border, before clipping
  if (clip) {
    l = std::max<int>(l, clip->left), r = std::min<int>(r, clip->right);
    t = std::max<int>(t, clip->top), b = std::min<int>(b, clip->bottom);
  }
  const bool framed = frame_colour != RASTER_NONE;
  for (int x = l; x <= r; ++x) {
    const bool side = framed && (x == bl || x == br);
    for (int y = t; y <= b; ++y) {
      const int colour = side || (framed && (y == bt || y == bb)) ? frame_colour : fill_colour;
      if (colour != RASTER_NONE && !plot(x, y, colour)) return 0;
    }
  }
  return 1;
}

// The face is inset by two pixels and two one-pixel rings surround it. For a rectangle 0..20 the
// face is 2..18, the inner ring lies at 1 and 19 and the outer at 0 and 20. Pressed swaps the
// light and dark shades.
int raster_bevel_box(const RECT16* rect, const RECT16* clip, int pressed, int face_colour, RASTER_PLOT plot) {
  const int L = rect->left + 2, T = rect->top + 2, R = rect->right - 2, B = rect->bottom - 2;
  RECT16 face{static_cast<std::int16_t>(L), static_cast<std::int16_t>(T), static_cast<std::int16_t>(R),
              static_cast<std::int16_t>(B)};
  if (!raster_fill_rect(&face, clip, 0, face_colour, face_colour, plot)) return 0;
  struct Side {
    int x0, y0, x1, y1, raised, down;
  };
  // The left and top sides stop one pixel short of the bottom and right sides of their ring, so no
  // corner is painted in two different shades.
  const Side sides[] = {
      {L - 2, B + 1, L - 2, T - 2, 251, 249}, {L - 2, T - 2, R + 1, T - 2, 251, 249},
      {L - 1, B, L - 1, T - 1, 250, 248},     {L - 1, T - 1, R, T - 1, 250, 248},
      {L - 1, B + 1, R + 1, B + 1, 249, 250}, {R + 1, B + 1, R + 1, T - 1, 249, 250},
      {L - 2, B + 2, R + 2, B + 2, 248, 251}, {R + 2, B + 2, R + 2, T - 2, 248, 251},
  };
  for (const Side& s : sides)
    if (!raster_line(s.x0, s.y0, s.x1, s.y1, clip, pressed ? s.down : s.raised, plot)) return 0;
  return 1;
}

// The modulo closes the ring from the last point to the first. Sloping edges are drawn from the
// smaller y to the larger, the same direction in which raster_fill_polygons walks them, whatever
// the winding of the points.
int raster_polygon_outline(const int* xs, const int* ys, int count, const RECT16* clip, int colour,
                           RASTER_PLOT plot) {
  if (colour == RASTER_NONE || count < 2) return 1;
  for (int i = 0; i < count; ++i) {
    const int j = (i + 1) % count;
    const bool down = ys[j] < ys[i];
    const int a = down ? j : i, b = down ? i : j;
    if (!raster_line(xs[a], ys[a], xs[b], ys[b], clip, colour, plot)) return 0;
  }
  return 1;
}

int raster_fill_polygons(const int* const* xs, const int* const* ys, const int* counts, int polygons,
                         const RECT16* clip, int fill_colour, int edge_colour, RASTER_PLOT plot) {
  if (polygons <= 0) return 1;
  if (fill_colour != RASTER_NONE) {
    // The fill alone leaves out horizontal edges and an edge's last row, so without an edge colour
    // the outline is drawn in the fill colour to complete the shape.
    if (edge_colour == RASTER_NONE) edge_colour = fill_colour;
    int left = 0, top = 0, right = -1, bottom = -1;
    bool any = false;
    for (int p = 0; p < polygons; ++p)
      for (int i = 0; i < counts[p]; ++i) {
        const int x = xs[p][i], y = ys[p][i];
        if (!any) left = right = x, top = bottom = y, any = true;
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
      }
    if (clip) {
      // Only the rows and the final spans are limited to this box. Crossings outside it are still
      // recorded, because dropping one would shift the pairing of the rest.
      left = std::max<int>(left, clip->left), right = std::min<int>(right, clip->right);
      top = std::max<int>(top, clip->top), bottom = std::min<int>(bottom, clip->bottom);
    }
    // Returning here skips the outline as well, as no point box is left inside the clip.
    if (!any || left > right || top > bottom) return 1;
    // The slot is process-wide, so the former function is put back on both ways out of the fill.
    const RASTER_POINT_PLOT saved = raster_point_plot();
    raster_set_point_plot(record_crossing);
    for (int y = top; y <= bottom; ++y) {
      crossing_count = 0;
      crossing_row = y;
      for (int p = 0; p < polygons; ++p) {
        const int n = counts[p];
        if (n < 3) continue;
        for (int j = 0; j < n; ++j) {
          const int k = (j + 1) % n;
          const bool k_low = ys[p][k] < ys[p][j];
          const int lo = k_low ? k : j, hi = k_low ? j : k;
          // Half-open in y: an edge owns its smaller y but not its larger. Where edges 0..5 and
          // 5..10 meet, row 5 counts only the second, so a vertex passed through gives one
          // crossing and the pairs stay in step. Horizontal edges fail the test.
          if (!(ys[p][lo] <= y && y < ys[p][hi])) continue;
          // Must be cleared for each edge, or record_crossing would end the walk at its first
          // pixel.
          edge_crossed = 0;
          raster_line_plot(xs[p][lo], ys[p][lo], xs[p][hi], ys[p][hi]);
        }
      }
      if (crossing_count == 0 || crossing_count % 2) continue;
      std::qsort(crossings, static_cast<std::size_t>(crossing_count), sizeof(int), compare_ints);
      for (int c = 0; c < crossing_count; c += 2) {
        // Sorted crossings 3, 8, 12, 20 fill 3..8 and 12..20; with left at 5 the first span
        // becomes 5..8. The trimming is why raster_line needs no clip here.
        const int a = std::max(crossings[c], left), b = std::min(crossings[c + 1], right);
        if (a > b) continue;
        if (!raster_line(a, y, b, y, nullptr, fill_colour, plot)) {
          raster_set_point_plot(saved);
          return 0;
        }
      }
    }
    raster_set_point_plot(saved);
  }
  if (edge_colour != RASTER_NONE)
    for (int p = 0; p < polygons; ++p)
      if (!raster_polygon_outline(xs[p], ys[p], counts[p], clip, edge_colour, plot)) return 0;
  return 1;
}

int raster_fill_polygons_rec(const int* xs, const int* ys, int count, const RECT16* clip, int fill_colour,
                             int edge_colour, RASTER_PLOT plot) {
  // The addresses of the parameters serve as arrays of one element, valid for the length of the
  // call.
  return raster_fill_polygons(&xs, &ys, &count, 1, clip, fill_colour, edge_colour, plot);
}
