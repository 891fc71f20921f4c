// Small device-space figures the views draw in software: clipped segments,
// point markers, arrow heads and arrows, the coordinate-axes icon and the
// edges of a box with the back ones left out. Everything plots through the
// software raster (render/raster).
//
// Device coordinates are pixels, y downwards. Segments are clipped in 32-bit
// integers before they reach the raster, so ends far outside the 16-bit range
// never wrap round. World points are projected by the view's projection and
// mapped by its viewport mapping (vp2_world_to_device). A view is a slot
// number 0..3 of view_array; its clip rectangle is view_screen_rects.
//
// Answers: 1 drawn (or nothing to draw), 0 when a plot or the redraw control
// refused (the drawing stops there).
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "render/raster/raster.h"

// --- Segments ---------------------------------------------------------------

// Bits: 1 left of the rectangle, 2 right, 4 above (y < top), 8 below.
int ras_clip_outcode(std::int32_t x, std::int32_t y, const RECT16* rect);
// Cohen-Sutherland in integers; the ends are clipped in place. 1 when some
// part lies inside, 0 when the segment lies outside.
int ras_clip_segment(std::int32_t* x1, std::int32_t* y1, std::int32_t* x2, std::int32_t* y2, const RECT16* rect);
// Clipped solid line through the redraw control's plot.
int ras_segment_rect(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, const RECT16* rect,
                     int colour);
// A thick line of width pixels clipped to a usable view slot's rectangle;
// an unusable slot draws nothing. Answers the redraw continuation.
int ras_segment_view(int slot, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, int width,
                     int colour);
// The same dashed: count entries of lengths[k] pixels in colours[k] (242 a gap).
int ras_segment_view_pattern(int slot, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                             const std::uint8_t* lengths, const std::uint8_t* colours, int count);
// The same with one pixel of each colour in turn (codes resolved).
int ras_segment_view_colours(int slot, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                             const std::uint8_t* colours, int count);
// Clipped solid line in colour 240 in the current view's rectangle.
int ras_segment_current(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// Unclipped solid line (ends narrowed to 16 bits) after the redraw check.
int ras_line_plain(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, int colour);

// --- Figures ----------------------------------------------------------------

// Polygons of at most this many points.
constexpr int RAS_POLY_MAX = 64;

// The polygon (device offsets) moved to the device position of the world
// point in the view and filled (fill and outline 242 both: nothing).
int ras_polygon_at(int view, const int* xs, const int* ys, int count, const D_POINT* world, int fill, int outline,
                   RASTER_PLOT plot);
// The polygon turned so its +x axis points from `from` towards `to` on the
// screen, moved to `from` and filled. Axis-aligned directions place it exactly;
// others take the integer part of each coordinate plus 0.5. A direction
// shorter than the length tolerance draws nothing.
int ras_polygon_along(int view, const int* xs, const int* ys, int count, const D_POINT* from, const D_POINT* to,
                      int fill, int outline, RASTER_PLOT plot);
// Style bits: 1 head at from, 2 head at to, 4 solid arrow with a shaft.
// Lengths in device pixels.
int ras_arrow(int view, double head_length, double head_half_width, double shaft_half_width, int style,
              const D_POINT* from, const D_POINT* to, int fill, int outline, RASTER_PLOT plot);
// Arrow-like polygons (b head length, c head half-width, d shaft length, e
// shaft half-width): kind 1 single, 2 double, 3 or more four-way; along the
// screen direction to `towards` when given, else unrotated.
int ras_arrow_shape(int view, int kind, int b, int c, int d, int e, const D_POINT* point, const D_POINT* towards,
                    int fill, int outline, RASTER_PLOT plot);
// A marker shape (ras_marker_shape) of the kind and size placed the same way.
int ras_shape_at(int view, int kind, int size, const D_POINT* point, const D_POINT* towards, int fill, int outline,
                 RASTER_PLOT plot);

// The size of the outline markers back to 3 pixels, as at start.
void ras_marker_size_reset();
// Point markers at a device position, clipped to the rectangle (null: none).
// Types: 0 diagonal cross, 1 dot, 3 star, 4 diamond, 5 large cross, 6 small
// cross, 100 (filled only) a flag; others draw nothing.
int ras_marker_filled(int x, int y, int type, const RECT16* clip, int fill, int outline, RASTER_PLOT plot);
int ras_marker_outline(int x, int y, int type, const RECT16* clip, int colour, RASTER_PLOT plot);

// The marker polygons the filled markers are made of, about the origin: the
// number of points (at most 16) written to xs and ys.
int raster_shape_a(int count, int size, int* xs, int* ys);  // regular count-gon of radius size
int raster_shape_b(int arm, int half, int* xs, int* ys);    // diagonal cross
int raster_shape_c(int outer, int inner, int* xs, int* ys); // eight-pointed star
int raster_shape_d(int half_x, int half_y, int* xs, int* ys);  // diamond
int raster_shape_e(int pole, int height, int flag_half, int flag_length, int* xs, int* ys);  // flag on a pole
// The shape of a marker kind and size for ras_shape_at: 0 count.
int ras_marker_shape(int kind, int size, int* xs, int* ys);

// Installs the point-marker seams of the auxiliary graphics, of the light
// marking and of the display-list replay (they draw nothing while empty).
void ras_marks_install();

// --- Axis icon and boxes ----------------------------------------------------

// The labels and colours of the axis icon.
struct RAS_AXIS_STYLE {
  int colour;            // arrows pointing towards the viewer
  int back_colour;       // arrows pointing away
  int label_colour;      // the highlighted axis's label (240: the arrow's colour)
  int highlight;         // index of the highlighted axis, -1 none
  int font;              // raster font of the labels
  const char* labels[3]; // null: no label
};
// The three axes from origin towards ends[0..2] (their directions
// normalised), each size × the view's scale long, as solid arrows with
// labels; axes pointing away first. An axis seen end-on is not drawn. 1 or 0.
int view_axis_icon(int view, const D_POINT* origin, const D_POINT ends[3], double size, const RAS_AXIS_STYLE* style,
                   RASTER_PLOT plot);

// 1 when the x coordinates differ by more than the length tolerance, 2 for
// y, 4 for z.
int vec3_diff_mask(const D_POINT* a, const D_POINT* b);
// Edge 0..11 of a box: 1 when a box of extent mask `mask` needs it, with its
// two corner numbers (bits 1 x, 2 y, 4 z at the maximum).
int box_edge_of(int mask, int edge, int* from, int* to);
// The twelve edges of the box (minimum, maximum; through matrix first when
// given) in the view in colour, the back ones left out for a solid box in a
// parallel view unless whole is set. With check_break a redraw that may not
// continue stops the drawing (0).
int view_box_edges(int view, const D_POINT box[2], const MAT4* matrix, int whole, int check_break, int colour);
// What a frame box needs of the scene: the frame's box and placement (0 when
// there is no such frame) and its stored view's own drawing (null: the box
// edges are drawn). The stored views and the camera command's preview, not
// built; while empty a frame box draws nothing.
struct RAS_FRAME_SEAMS {
  int (*frame_box)(int frame, D_POINT box[2], MAT4* matrix) = nullptr;
  int (*stored_view)(int view, int frame) = nullptr;
  int (*frame_colour)() = nullptr;
};
extern RAS_FRAME_SEAMS ras_frame_seams;
int view_frame_box(int view, int frame, int stored_view);
