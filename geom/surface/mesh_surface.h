// The surface through a rectangular grid of points: a spline surface of
// degree 1 both ways whose net is the grid (rows along v, the points of a
// row along u), sampled and faceted into a body that keeps its definition.
#pragma once

#include "geom/kernel/vec.h"

struct ENT_HEADER;

// points: rows x cols, row by row. A new body (not in the scene), or null
// for fewer than two rows or columns or a failed build.
ENT_HEADER* mesh_surface_build(const D_POINT* points, int rows, int cols);
