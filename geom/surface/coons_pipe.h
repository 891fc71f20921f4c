// Faceted bodies from curves: a Coons patch spanned by four boundary point
// lists, and a round pipe swept along a path of lines, arcs and circles, with
// an optional inner wall. Both fill a grid of points carrying edge flags and
// turn it into pieces of one body (several shells wrapped in a Group).
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/surface/surf_state.h"

struct ENT_HEADER;

// c1 and c3 are the first and last rows (ncols points each, D_POINT), c2 and
// c4 the first and last columns (nrows points each); lines drawn every
// col_step columns and row_step rows. 1 with the body in *out, else 0 and null.
int coons_make_body(const BARR* c1, const BARR* c2, const BARR* c3, const BARR* c4, int ncols, int nrows,
                    int col_step, int row_step, ENT_HEADER** out);
int coons_fill_grid(int nrows, int ncols, SURF_GRID* grid, const BARR* c1, const BARR* c2, const BARR* c3,
                    const BARR* c4, int col_step, int row_step);

// Outer radius ro, inner radius ri (0 or less: none), n ring segments, the
// path; an open tube (or two coaxial ones). 1 with the body in *out, else 0
// and null (1006 for a pipe radius not below an arc's, 1005 for n + 1 over
// 32,767).
int pipe_make_body(double ro, double ri, int n, ENT_HEADER* path, ENT_HEADER** out);
// The grid of one wall; a negative radius runs the rings the other way round.
int pipe_make_grid(double radius, int n, ENT_HEADER* path, SURF_GRID* grid);
