// spline (1003) makes a Spline through entered points (or with them as its
// control points), converts a picked Line, Arc or Circle into a Spline, or
// continues from the end of a picked curve along its tangent; it hands over
// to the spline editor for `edit`. mesh (1012) builds a surface through a
// grid of points entered row by row. Both add their result in one undo step
// of their number and leave the scene as it was on a failure or a cancel.
#pragma once

#include <cstdint>
#include <vector>

#include "geom/curves/spline.h"
#include "geom/kernel/vec.h"
#include "ui/editors/spl_pick.h"

// The answers kept for the run: the spline degree (2 at start; 2..9) and
// point mode (0x100: the points are control points), the last mesh size.
struct SPLINE_MESH_SETTINGS {
  std::int16_t degree = 2;
  std::int16_t point_mode = 0x100;
  std::int32_t mesh_rows = 2;
  std::int32_t mesh_cols = 2;
};
extern SPLINE_MESH_SETTINGS spline_mesh_settings;

// Empties the spline record and the preview state and makes the record the
// one the preview draws: not gone on from an object, the default preview
// colour (-1), nothing changed yet. The record must hold nothing allocated.
void spline_preview_reset(SPL_EDIT_STATE* slot, SPLINE* s);

// The grid's neighbours of point (i, j), cols points a row: the point
// itself (unless only_neighbours), the one above and the one to the left,
// as far as they are in the grid; their count, 0 when one is missing.
int mesh_grid_neighbours(const std::vector<D_POINT>& grid, int cols, int i, int j, int only_neighbours,
                         D_POINT* out);
// Takes the grid's preview off the views when it was drawn.
void mesh_preview_clear(int* drawn);

int cmd_spline();
int cmd_mesh();
void spline_mesh_commands_set_handlers();
