// The control-net operations of a spline surface held in a surface builder:
// moving points, rows and columns, weights, knot refinement and insertion,
// deleting a row or column, closing and opening a direction, raising a
// degree and collapsing a border into a pole. Rows run along the first
// direction (fixed j), columns along the second (fixed i); point (i, j) is
// element i + j N1 of the net. A picked row is (-(N1 / 2), j), a picked
// column (i, -(N2 / 2)).
//
// Operations that go through the rows or columns copy each into a curve
// record, change it with the spline operations, and replace the net, knots
// and parameters only at the end, so a failure leaves the builder as it was.
// A collapsed border (flags2: 1 row 0, 2 the last row, 4 column 0, 8 the last
// column) takes part as its one point repeated. Without SURF_NET the
// refinements and the insertion answer 0, the others 1, nothing changed.
// When both densities exceed 2 a change refreshes the sampled grid.
#pragma once

#include "geom/curves/spline.h"
#include "geom/surface/surf_builder.h"

enum SurfNetBorder : std::uint16_t {
  SURF_POLE_ROW0 = 1,
  SURF_POLE_ROW_LAST = 2,
  SURF_POLE_COL0 = 4,
  SURF_POLE_COL_LAST = 8,
};

// Row j or column i as a control-point curve record (spline_init'ed here; the
// caller frees it): the direction's degree, points, parameters and knots,
// closed when the builder is closed that way.
int surf_net_row_curve(const SURF_BUILDER* b, int j, SPLINE* out);
int surf_net_column_curve(const SURF_BUILDER* b, int i, SPLINE* out);
// A new net from the points of every row (column) in turn, each of the curve
// record's control count, taking the record's knots, parameters and degree.
int surf_net_rebuild_rows(SURF_BUILDER* b, const HPOINT* points, const SPLINE* curve);
int surf_net_rebuild_columns(SURF_BUILDER* b, const HPOINT* points, const SPLINE* curve);

int surf_net_move_point(SURF_BUILDER* b, int i, int j, const D_POINT* point);
int surf_net_move_line(SURF_BUILDER* b, int i, int j, double distance, const D_POINT* direction);
int surf_net_set_weight(double weight, SURF_BUILDER* b, int i, int j);
int surf_net_set_line_weight(SURF_BUILDER* b, int i, int j, double weight);
// a >= 0: the first direction at control index a; else the second at b_index.
int surf_net_refine(SURF_BUILDER* b, int a, int b_index);
int surf_net_refine_point(SURF_BUILDER* b, int i, int j);
// A knot where the picked point lies on the net segment of the line `line`
// between controls second - 1 and second: direction 1 along rows, 0 along columns.
int surf_net_insert_at(SURF_BUILDER* b, int direction, int near_index, int second, int line, const D_POINT* point);
int surf_net_delete_line(SURF_BUILDER* b, int i, int j);
// i >= 0 closes the first direction, i < 0 the second.
int surf_net_close(SURF_BUILDER* b, int i);
// Direction 1 the first, 0 the second: opened so that control index - 1 comes first.
int surf_net_open(SURF_BUILDER* b, int direction, int index);
int surf_net_set_degree(SURF_BUILDER* b, int direction, int degree);
int surf_net_make_pole(SURF_BUILDER* b, int i, int j);
