// The `vport` command (2): the current view by its number, a view maximised
// or restored (`zoomvp`), the layout of the Scene window (`scheme`: by the
// number of views and their arrangement, or the "Scheme" picture dialog on
// an empty answer) and the colours of the Scene window's style (`color`).
#pragma once

#include <cstdint>

constexpr int CMD_VPORT = 2;
constexpr int CMD_RENDMODE = 233;

int cmd_vport();
// `RendMode`: a view by its number, or "all", then the mode each takes: 0
// plain, 1 OpenGL with the variant flag, 2 OpenGL without it; another mode
// changes nothing. The default mode is the view's own (0 for all).
int cmd_rendmode();
int vport_active_view();
int vport_layout();
int vport_colours();
// Check callbacks: the number typed at `vport` makes that view current
// (12512/12513 refuse it); the number of views at `scheme` is 1..4 (12512).
int vport_check_number(double value);
int check_viewport_number(double value);

// The Scene window switched to layout 0..9: the panes laid out in its client
// area, the splitters with them, the views drawn. 1, or 0 for a layout out of
// range.
int vport_layout_apply(int layout);

// The nine colours of the Scene window's style in the order of `color`'s
// words (background, margin, border, rubber, cursor, grid, bpoint, inaxis,
// outaxis); null outside 0..8.
std::uint8_t* vport_style_colour(int index);

void vport_set_handler();
