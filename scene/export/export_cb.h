// Small callbacks the drawing exports share with the extents: the widest line
// of what an export walks, and the plotter's window.
#pragma once

#include <cstdint>

struct ENT_HEADER;
struct OMOD_WALK;
struct VP2_MAP;

// A walk callback: raises the byte counter that walk->user[0] points at to
// the element's line width (the walk's width byte) when that is larger.
// Answers 3: the walk does not descend.
int exp_max_line_width(ENT_HEADER* object, OMOD_WALK* walk);

// Plotter units are 0.02488 mm.
constexpr double EXP_PLOT_UNIT_MM = 0.02488;
// Converts a window given in millimetres (x0, y0, x1, y1) to plotter units
// (rounded) and maps it: device rectangle in plotter units, world window in
// millimetres. 0, map unchanged, when a corner exceeds 32,767 units in
// magnitude or the mapping is refused; else 1.
int exp_plot_window(const double window_mm[4], VP2_MAP* map);
