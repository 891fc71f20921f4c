// The software raster: integer lines, rectangles, bevels, polygons and bitmap
// text drawn pixel by pixel into the screen colour maps.
//
// Pixels are ints, x to the right and y downwards. Colours are palette index
// bytes or the redraw codes; 242 means "nothing" and is never plotted. Every
// primitive but raster_line_xy writes through a plot function the caller
// gives: an answer of 0 stops the primitive at once and it answers 0, leaving
// what it drew. Otherwise primitives answer 1, also when there is nothing to
// draw. Nothing here allocates per call; the state (point plot slot, crossing
// list, font table, last text box) belongs to the main thread.
#pragma once

#include <cstdint>

#include "platform/ui/ui.h"

// A clip rectangle; all four edges inclusive.
struct RECT16 {
  std::int16_t left, top, right, bottom;
};

// Writes one pixel; 0 stops the drawing.
using RASTER_PLOT = int (*)(int x, int y, int colour);
// The point plot slot's function: a pixel without a colour.
using RASTER_POINT_PLOT = int (*)(int x, int y);

constexpr int RASTER_NONE = 242;

// Lines (both end points inclusive), Bresenham stepping with a tie rule that
// makes a line and its reverse cover the same pixels.
int raster_line_solid(int x0, int y0, int x1, int y1, int colour, RASTER_PLOT plot);
// Without a clip as raster_line_solid; with one only the pixels inside it, and
// the first pixel outside after some were inside ends the line.
int raster_line(int x0, int y0, int x1, int y1, const RECT16* clip, int colour, RASTER_PLOT plot);
// A dash pattern of count entries repeated from (x0, y0): entry k is lengths[k]
// pixels in colours[k] (242 a gap). Entries of length 0 are skipped; a pattern
// of no length draws nothing. A null clip draws unclipped.
int raster_line_dashed(int x0, int y0, int x1, int y1, const RECT16* clip, const std::uint8_t* lengths,
                       const std::uint8_t* colours, int count, RASTER_PLOT plot);
// A square brush of width pixels swept along the centre line.
int raster_line_thick(int x0, int y0, int x1, int y1, const RECT16* clip, int width, int colour, RASTER_PLOT plot);
// The point plot slot (one per process) and the line through it: the last
// answer of the slot's function, 0 when the slot is empty.
void raster_set_point_plot(RASTER_POINT_PLOT fn);
RASTER_POINT_PLOT raster_point_plot();
int raster_line_plot(int x0, int y0, int x1, int y1);
// Straight into the screen and base maps, pixels outside them left out; the
// maps' frames are drawn with it.
void raster_line_xy(int x0, int y0, int x1, int y1, int colour);

// Areas.
// Border pixels in the frame colour, inner ones in the fill colour. keep_inside
// moves the rectangle into the clip first and writes the moved one back. A
// frame colour of 242 leaves the border row out.
int raster_fill_rect(RECT16* rect, const RECT16* clip, int keep_inside, int fill_colour, int frame_colour,
                     RASTER_PLOT plot);
// A raised or pressed box in the palette's 3D shades 248..251 around the face;
// it reaches to the rectangle's edges.
int raster_bevel_box(const RECT16* rect, const RECT16* clip, int pressed, int face_colour, RASTER_PLOT plot);
// Several closed polygons filled together (even-odd) and outlined. An edge
// colour of 242 outlines in the fill colour; a fill colour of 242 only outlines.
int raster_fill_polygons(const int* const* xs, const int* const* ys, const int* counts, int polygons,
                         const RECT16* clip, int fill_colour, int edge_colour, RASTER_PLOT plot);
int raster_fill_polygons_rec(const int* xs, const int* ys, int count, const RECT16* clip, int fill_colour,
                             int edge_colour, RASTER_PLOT plot);
int raster_polygon_outline(const int* xs, const int* ys, int count, const RECT16* clip, int colour,
                           RASTER_PLOT plot);

// Fonts live in the drawing layer's font table (font_table_alloc and _free of
// render/ops; room for 10), numbered from 1 in the order added: each a glyph
// height (at most 32 rows) and the 224 characters 32..255 as columns of bits
// (bit j set: row j is ink). Characters below 32 are drawn as 32. Without the
// table no font can be added.
constexpr int RASTER_FONT_MAX = 10;
constexpr int RASTER_GLYPH_ROWS = 32;
struct RASTER_FONT {
  int height;
  int widths[224];   // advance of each character
  int offsets[224];  // its first column in `columns`
  int column_count;
  std::uint32_t* columns;  // column_count words
};
int font_count();
// The font of a number 1..font_count(); null otherwise.
const RASTER_FONT* font_get(int number);
// Rasterises a logical font (monochrome; characters through Windows-1251) from
// the file fontconfig matches to it: the new font's number, or 0 when the table
// is full, no font file answers, or a glyph is taller than 32 rows.
int font_add_from_handle(const plat::LogFont* font);
// A font given as its bits: height rows, the 224 widths and their columns one
// after the other. Same answers as font_add_from_handle.
int font_add_bitmap(int height, const int* widths, const std::uint32_t* columns);

// Texts. align 0..8 picks the anchor of the text box that lies at (x, y):
// left/centre/right by align % 3, top/middle/bottom by align / 3; above 9
// the box is kept inside the clip with align - 10 as the anchor.
int raster_text(int font, int x, int y, int align, int margin, const RECT16* clip, const char* text,
                int text_colour, int fill_colour, int frame_colour, RASTER_PLOT plot);
// Lines of text one below the other. A byte 1..font_count switches to
// fonts[byte - 1] in font_colours[byte - 1]; a TAB (when 9 is above
// font_count) jumps to the line's next tab stop (at most 5).
int raster_text_block(int x, int y, int align, int margin, const RECT16* clip, const int* fonts,
                      const std::uint8_t* font_colours, int font_count, const char* const* lines,
                      const int* lengths, int line_count, int fill_colour, int frame_colour, RASTER_PLOT plot);
// The same for a zero-terminated text split into at most 100 lines: an empty
// text draws nothing and answers 1, a null one answers 0.
int raster_text_lines(int x, int y, int align, int margin, const RECT16* clip, const int* fonts,
                      const std::uint8_t* font_colours, int font_count, const char* text, int fill_colour,
                      int frame_colour, RASTER_PLOT plot);
// Splits at CR, LF, CR LF or LF CR and at a NUL (which ends the text) into at
// most max lines; the number of lines.
int text_split_lines(const char* text, int length, const char** starts, int* lengths, int max);
// The box of the last text drawn (for the callers' dirty regions).
RECT16 raster_last_text_box();
