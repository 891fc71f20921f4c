// Auxiliary graphics in the views: segments, boxes, arcs, markers, polylines,
// texts and distance labels that commands and prompts draw over the scene.
//
// Each function takes world points and a view selector (-1 each usable view,
// the current first; 4 the current view; 0..3 that view), projects and clips
// for each selected view, and draws with the software raster through the
// current plot function of redraw control, clipped to the view's rectangle.
// Colour codes are resolved first; 242 draws nothing. The answer is the
// redraw continuation (1 go on, 0 stop): a drawing step that answers 0 ends
// the function with 0, and callers stop drawing further graphics.
#pragma once

#include <cstdint>

#include "geom/kernel/arc_frame.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/vp2.h"
#include "render/raster/raster.h"
#include "render/views/view_rec.h"

// The text settings of the auxiliary texts: the ordinary and the large font
// numbers of the raster's table, the current colours and margin.
struct AUX_TEXT {
  int font = 1;
  int large_font = 2;
  std::uint8_t text_colour = 0, fill_colour = 242, frame_colour = 242;
  int margin = 1;
};
extern AUX_TEXT aux_text;

// Drawings of other parts that these functions call; empty slots draw nothing
// and answer 1. (The standard and symbol markers; a point marker filled or
// outlined, filled by render/marks; a device segment with its style, which
// while empty is drawn as a plain line in its first colour: the markers and
// styled segments are the projections' drawing, not built.)
struct AUX_SEAMS {
  int (*styled_segment)(const std::int16_t ends[4], int style, const int* colours, const RECT16* clip,
                        RASTER_PLOT plot) = nullptr;
  int (*marker)(int x, int y, int kind, int size, const std::uint8_t* colours, const RECT16* clip,
                RASTER_PLOT plot) = nullptr;
  int (*point_marker)(int x, int y, int kind, int size, int filled, const std::uint8_t* colours, const RECT16* clip,
                      RASTER_PLOT plot) = nullptr;
};
extern AUX_SEAMS aux_seams;

// The segment (x1, y1)-(x2, y2) in view coordinates clipped to the mapping's
// world window, its ends in device pixels (truncated); 0 when nothing is left.
int view_clip_to_device(const VP2_MAP* map, double x1, double y1, double x2, double y2, std::int16_t out[4]);
// Device ends of the infinite line through line[0] in the direction line[1]
// across the view's window; 0 when no line can be formed.
int view_construction_line_device(const VIEW_REC* view, const D_POINT line[2], std::int16_t out[4]);
int view_draw_view_segment(const VP2_MAP* map, double x1, double y1, double x2, double y2, int colour);
int view_mark_segment_all(int selector, const D_POINT* p1, const D_POINT* p2, int colour);
// Dashed when both lengths are nonzero (the first length in the first colour,
// then the second in the second); else the width in the first colour and, wider
// than 2 and with a second colour, a line of width - 2 in it over the first.
int view_draw_segment(const D_POINT* p1, const D_POINT* p2, int selector, int width, std::uint8_t dash1,
                      std::uint8_t dash2, int colour1, int colour2);
int view_draw_object_all(const D_POINT line[2], int selector, int colour);
// The box of corners p and q (optionally transformed) edge by edge; a flat
// box leaves out its degenerate edges.
int view_draw_box(int selector, const D_POINT* p, const D_POINT* q, const MAT4* matrix, int width, std::uint8_t dash1,
                  std::uint8_t dash2, int colour1, int colour2);
// 24 chords of the arc (or with full set the whole circle), each point through
// the matrix (null: none); the last chord ends at the end point exactly.
void view_rubber_arc_points(const MAT4* matrix, const ARC_DATA* arc, int full, D_POINT out[25]);
int inp_rubber_arc(int selector, const MAT4* matrix, const ARC_DATA* arc, int full, int colour);
int view_draw_edge_list(int selector, const D_POINT* points, const int* first, const int* second, int count,
                        int colour);
// The segment clipped per view; style bits of the ends the clipping cut
// (bit 0 the first end, bit 1 the second) are removed before it is drawn
// through the styled segment slot.
int view_draw_segment_styled(int selector, const D_POINT* p1, const D_POINT* p2, int style, const int* colours);
int inp_rubber_line_default(int selector, const D_POINT* p1, const D_POINT* p2, int colour1, int colour2);
// A pixel shape of at most 200 points (the rest left out): with only the
// anchor a filled polygon at the anchor's position; with a second point a
// polyline from the first end of their projected segment, its +x turned
// along that segment (skipped when the clipping cut that end).
int view_draw_polyline_all(int selector, const int* xs, const int* ys, int count, const D_POINT* anchor,
                           const D_POINT* second, int fill_colour, int edge_colour);
int view_draw_marker_all(int selector, const D_POINT* point, int kind, int size, const std::uint8_t* colours);
int view_mark_point_all(int selector, const D_POINT* point, int kind, int size, const std::uint8_t* colours);

// Texts.
int view_draw_text_all(int selector, const D_POINT* point, const char* text, int align, const std::uint8_t colours[3],
                       int large);
int view_draw_text_device(const RECT16* clip, int x, int y, int align, int margin, int large, const char* text,
                          int text_colour, int fill_colour, int frame_colour);
int view_draw_text_current(int x, int y, int align, int large, const char* text);
int scene_draw_text(int x, int y, int align, int large, const char* text);
int view_draw_text_lines(int x, int y, int align, int margin, const RECT16* clip, const int* fonts,
                         const std::uint8_t* font_colours, int font_count, const char* text, int fill_colour,
                         int frame_colour);
int view_draw_overlay_text(int x, int y, int align, const char* text);
int view_draw_text_at_point(int selector, const D_POINT* point, int align, int margin, int large, const char* text,
                            const std::uint8_t colours[3]);
// corner 1 bottom left, 2 bottom right, 3 top right, else top left.
int view_draw_text_corner(int selector, const D_POINT* point, int corner, int margin, int large, const char* text,
                          const std::uint8_t colours[3]);

// Colour pairs: below 57600 first = code % 240 and second = code / 240 (answer
// -1); 57600 itself is the packed pair (0, 240); from 57601 one of 18 presets
// (16 + 12 i, 24 + 12 i), answering i. A negative code gives 242 twice and -2.
int color_pair_decode(int code, std::uint8_t* first, std::uint8_t* second);
// The distance of two points rounded to the decimals, in the default format.
void distance_text(const D_POINT* p1, const D_POINT* p2, char* text, int decimals);
int view_draw_measure_label(int selector, const D_POINT* point, const char* text, int pair_code);
int view_draw_measure_label_corner(int selector, const D_POINT* point, const char* text, int pair_code, int corner);
int view_mark_midpoint(const D_POINT* p1, const D_POINT* p2, int decimals, int pair_code);
void geo_error_13149();

// Per-view wrappers: choose the plot (nothing drawn when redraw control says
// no), check a named view slot, resolve the colour codes and draw one primitive.
int view_raster_rect(RECT16* rect, const RECT16* clip, int keep_inside, int fill_colour, int frame_colour);
int view_raster_bevel(const RECT16* rect, const RECT16* clip, int pressed, int face_colour);
int view_raster_polygon(const int* xs, const int* ys, int count, const RECT16* clip, int fill_colour, int edge_colour);
int view_raster_polygon_in_view(int view, const int* xs, const int* ys, int count, int fill_colour, int edge_colour);
// Device polygon, polyline and segments of view coordinates through the view's mapping.
int view_raster_polygon_view(int view, const double* xs, const double* ys, int count, int fill_colour,
                             int edge_colour);
int view_raster_polyline_view(int view, const double* xs, const double* ys, int count, int colour);
int view_raster_segment_view(int view, double x1, double y1, double x2, double y2, int style, int colour);
int view_raster_segment2_view(int view, double x1, double y1, double x2, double y2, int width, int colour1,
                              int colour2);
int view_raster_marker_view(int view, double x, double y, int kind, int size, const std::uint8_t* colours);
int view_raster_point_marker(const RECT16* clip, int x, int y, int kind, int size, int filled,
                             const std::uint8_t* colours);
