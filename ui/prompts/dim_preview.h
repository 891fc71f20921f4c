// Rubber bands of the dimension commands and of the sheet-frame scale command
// while their point prompts wait: the dimension line, the whole dimension as
// the cursor would place it, and the sheet frame. They draw 2D rubber lines in
// the current view (colour 240) and change nothing in the scene.
//
// Every callback clears the rubber layer's erase-first flag on entry and ends
// with the redraw's may-continue answer, so a waiting mouse move stops a long
// preview; a line the view refuses stops it at once with 0.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"
#include "scene/drafting/draft_types.h"

// The dimension under construction, kept by its command while the prompt
// runs. Its record's frame is the placement; objects are the measured points,
// centre the arc centre of an angular dimension (kind 1).
struct DIM_PREVIEW_STATE {
  DIM_REC dim{};
  std::uint32_t flags = 0;  // DIM_PREVIEW_* bits
};
// The cursor comes through the request's drawing converter (view
// coordinates) instead of its point converter (world coordinates).
constexpr std::uint32_t DIM_PREVIEW_CURSOR_BY_DRAW = 0x1;
extern DIM_PREVIEW_STATE dim_preview_state;

// The sheet frame of the scale command: the first corner (world) and the
// second (view coordinates) that sheet_frame_fit fills in.
struct SHEET_FRAME_STATE {
  D_POINT first{0, 0, 0};
  D_POINT second{0, 0, 0};
};
extern SHEET_FRAME_STATE sheet_frame_state;

// The ends of the dimension line of the dimension under construction with
// its line through the world point: for an angular dimension in its own
// coordinates on the arc about its centre, else carried by its frame into the
// current view. Answers the value the dimension would measure.
double dim_line_at_point(const D_POINT* cursor, D_POINT* start, D_POINT* end);
// Moves the dimension line of d (in d's own coordinates) to pass through the
// world point; 0, d unchanged, when the point gives no line (on the centre, a
// degenerate measured direction).
int dim_points_from_cursor(const D_POINT* cursor, DIM_REC* d);

// Fits an A4 frame (297 by 210, landscape when the cursor's move across is the
// larger) from the first corner to the cursor (view coordinates), the scale
// the larger of the two ratios, rounded up to 1, 2, 2.5, 4, 5, 10, 15, 20, 25,
// 40, 50, 75, 100 or a multiple of 100 when snapping is on; stores the second
// corner. 0 when the cursor lies within the length tolerance of the first corner.
int sheet_frame_fit(const D_POINT* cursor, double* scale);

// Prompt callbacks (screen position of the cursor; 1 go on, 0 stop).
int dim_preview_line_cb(int x, int y);
int dim_preview_cb(int x, int y);
int sheet_frame_preview_cb(int x, int y);
// One segment of the dimension's drawing (its own coordinates; user is the
// DIM_REC) as a rubber line.
int dim_preview_segment_cb(const D_POINT* a, const D_POINT* b, void* dimension);
// Draws the dimension under construction through its geometry generator.
int dim_preview_all();
