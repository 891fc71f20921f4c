// The raster a view's lines are drawn into outside OpenGL: two 8-bit planes of
// colour indices, the line and colour hooks through which the display-list
// replay and the view line draw, the two pixel writers and the wide patterned
// lines. State is process-wide, main thread only; the hooks stay installed
// until the next caller replaces them (a picture maker puts the defaults back
// with raster_hooks_default).
#pragma once

#include <cstdint>

#include "geom/kernel/vp2.h"
#include "render/raster/raster.h"

// Pixel coordinates, 16-bit.
using RASTER_LINE_HOOK = void (*)(int x0, int y0, int x1, int y1);
using RASTER_COLOUR_HOOK = void (*)(int colour);
void raster_set_colour(int colour);
void raster_line_hook(int x0, int y0, int x1, int y1);

struct RASTER_STATE {
  std::uint8_t* plane_a = nullptr;  // width x height, row-major; writers write both
  std::uint8_t* plane_b = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  RECT16 clip{0, 0, -1, -1};        // pixels outside are not written
  std::uint8_t colour = 0;          // drawing colour
  std::uint8_t requested = 0;       // what the colour hook was asked for
  std::int32_t off = 1;             // while set the line hook draws nothing
  std::int32_t wide_width = 2;
  std::int32_t checker = 0;         // cell size of special colours' checker; 0 off
  std::uint8_t width_class = 0;     // set by the replay from each object
  RASTER_LINE_HOOK line_hook_fn = &raster_line_hook;
  RASTER_COLOUR_HOOK colour_hook_fn = &raster_set_colour;
};
extern RASTER_STATE raster_state;
// Installs raster_line_hook and raster_set_colour.
void raster_hooks_default();
// The planes become the Scene window's screen and base maps (none while the
// maps are missing), the clip their whole area.
void raster_bind_screen_maps();
// The view line: world to the view's pixels, the clip to its device
// rectangle, drawn through the line hook.
void raster_view_line(const VP2_MAP* view, double x1, double y1, double x2, double y2);

// The default colour hook: 240, 241 and 244 draw in 245; the request is kept.
void raster_set_colour(int colour);
// The default line hook: thin in the drawing colour, or wide for the special
// colours 252..255 and width classes above the application's thin-line
// threshold; counts the line (the screen maps' drawn items) and marks it
// dirty for the redraw, which shows it when due.
void raster_line_hook(int x0, int y0, int x1, int y1);
// Wide (the wide width when the width class is above the threshold, else 1)
// through the checker writer for special colours when the checker is on.
int raster_line_wide(int x0, int y0, int x1, int y1, int colour);

// The pixel writers over both planes; pixels outside the clip are skipped.
// raster_plot_checker writes c + 1 where exactly one of the cell tests holds.
int raster_plot(int x, int y, int colour);
int raster_plot_checker(int x, int y, int colour);

// A wide line with a repeating dash pattern (m entries of lengths and colours,
// 242 a gap), square caps of half the width. 1 drawn or nothing to draw, 0
// when the writer stopped.
int raster_line_pattern(int x0, int y0, int x1, int y1, const RECT16* clip, int width, const std::uint8_t* lengths,
                        const std::uint8_t* colours, int m, RASTER_PLOT plot);
// Dash and gap of one colour; either length 0 draws solid.
int raster_line_dashed(int x0, int y0, int x1, int y1, const RECT16* clip, int width, int dash, int gap, int colour,
                       RASTER_PLOT plot);
// k Bresenham steps from the centre along (dx, dy), each pixel and its mirror
// through the centre, filling beside minor-axis steps; outside box skipped.
int raster_span_symmetric(int cx, int cy, int dx, int dy, const RECT16* box, int k, int colour, RASTER_PLOT plot);
// The point k Bresenham steps from (x, y) towards (tx, ty), or away from it
// when away is set.
void raster_line_advance(int* x, int* y, int tx, int ty, int k, int away);
