// Under the spline editor: picking a control point or a fit point under the
// pointer, drawing pieces of the curve and of its control polygon as rubber
// lines (colour 240) and the drag preview that moves a point or sets a
// tangent while the cursor moves. The picks work in the current view's screen
// positions with its pick square; the drawings go to every view.
#pragma once

#include <cstdint>

#include "geom/curves/spline.h"

constexpr int SPL_PREVIEW_COLOUR = 240;

// The spline editor's process-wide state: the record being edited and the
// selection record ([0] the picked index, [1] the drag mode: 1 move the
// point, 0 the tangent at it; [2] markers shown; [3] cleared after each
// point; [4] 1 once the curve went on from an object; [5] the preview colour,
// -1 the default; [6] changed), and the join reference (an end point and a
// point along the end direction).
struct SPL_EDIT_STATE {
  SPLINE* rec = nullptr;
  std::int16_t sel[10] = {};
  D_POINT join[2] = {};
};
extern SPL_EDIT_STATE spl_edit_state;

// The point count the previews work with: control points in the
// control-point form, else fit points.
int spl_working_count(const SPLINE* s);

// The pick at screen (sx, sy): 1 with the index. A control point: on the
// first control-polygon segment under the pick square, its nearer end; a fit
// point: the one nearer along the curve to where the curve passes under the
// square. One point alone is picked when it lies in the square.
int spl_pick_control_point(std::int16_t sx, std::int16_t sy, const SPLINE* s, int* index);
int spl_pick_fit_point(std::int16_t sx, std::int16_t sy, const SPLINE* s, int* index);

// The curve between fit points from and to (straight between fit points
// while the degree is not below their count); the redraw answer.
int spl_preview_fit_range(int view, int from, int to);
// The control polygon from control point from to to; 0 when a draw was stopped.
int spl_preview_polygon(int from, int view, int to);
// Fit range b..a, or with a < b the two ranges 0..a and b..c.
int spl_preview_wrapped(int a, int b, int c);

// The pieces a drag of point i redraws: the control polygon ranges (up to
// two, from..to) and the curve range as spl_preview_wrapped takes it (a, b, c).
struct SPL_DRAG_PIECES {
  int polygon_count;
  int polygon[2][2];
  int curve[3];
};
void spl_drag_pieces(const SPLINE* s, int i, SPL_DRAG_PIECES* out);
// The request's drawing callback of a drag on spl_edit_state.
int spl_drag_preview(int x, int y);
