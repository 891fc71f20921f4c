// The control-net editor of spline surfaces: a keyword menu through which the
// user picks control points, rows and columns of the net of a surface
// builder and changes their positions and weights, the degrees, the closure,
// the poles and the sample counts; with the picks on the net as the current
// view shows it, the net drawn as rubber lines, and the previews of the
// surface piece a drag changes. The operations are geom/surface/surf_net.h's.
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"
#include "geom/surface/surf_builder.h"

constexpr int SURF_NET_COLOUR = 240;
constexpr int SURF_PATCH_COLOUR = 241;

// The editor's state: the builder, the selection record ([0] i, [7] j: a
// picked row is (-(N1 / 2), row), a column (column, -(N2 / 2)); [1] the drag
// mode, 1 a point, 2 a row or column; [2] net shown; [6] changed; [8] the
// row, [9] the column shown alone), the display mode (1 the whole net, 4 one
// row or column) and the submenu (1 points, 2 rows and columns). Cleared
// before each run.
struct SURF_EDIT_STATE {
  SURF_BUILDER* builder = nullptr;
  std::int16_t sel[10] = {};
  std::int16_t display_mode = 1;
  std::int16_t submenu = 0;
};
extern SURF_EDIT_STATE surf_edit_state;

// The picks at screen (sx, sy) on the net: a point (the nearer end of the
// first net segment under the pick square, with the index of its other end
// along the segment's direction) or a row or column (in display mode 4 the
// one shown, wherever the pointer is). 1 when found.
int surf_net_pick_point(std::int16_t sx, std::int16_t sy, const SURF_BUILDER* b, int* i, int* j, int* second);
int surf_net_pick_row(std::int16_t sx, std::int16_t sy, const SURF_BUILDER* b, int* i, int* j);
// The sampled grid of the surface piece over control ranges i0..i1 x j0..j1
// in colour 241; the redraw answer.
int surf_net_preview_patch(int i0, int i1, int j0, int j1);
// The request's drawing callback of a drag on surf_edit_state.
int surf_net_drag_preview(int x, int y);

// The menu loop: 3 when something changed and the user left, else the last
// request result. The caller rebuilds the body from the builder on 3.
int surf_edit_menu(SURF_BUILDER* b);
int surf_edit_point_menu();
int surf_edit_row_menu();
// Picks by pointing (a point also by its number 1..N1): 3 with the selection set.
int surf_pick_point(const std::int32_t* options, const char* prompt);
int surf_pick_row(const std::int32_t* options, const char* prompt, D_POINT* picked);
int surf_show_net();
void surf_hide_net();
// The preview box of an object from its two corners in each usable view: in
// a shaded view a box with depth on every axis is rendered over the scene,
// else its edges are drawn in the two colours. 0 when the redraw must stop.
int surf_preview_views(const D_POINT* low, const D_POINT* high, int colour1, int colour2);
