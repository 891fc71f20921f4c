// The cells of a rectangular grid that a plane segment passes through.
//
// The rectangle runs from R0 (its minimum x and y) to R1 (its maximum); it is
// cut into n columns along x and m rows along y. The grid is n × m doubles,
// column by column (cell (i, j) at i·m + j), allocated by the caller; a
// marked cell holds 1. Only x and y of the points are read. Nothing
// allocates or reports.
#pragma once

#include "geom/kernel/vec.h"

// Clears the grid and marks the cells the segment P-Q passes through; the
// number marked. -1 with the grid untouched when P or Q lies outside the
// rectangle, when the rectangle has no width or height, or when a coordinate
// or count is unusable; 0 when the segment would need 16384 halvings.
double grid_mark_segment(const D_POINT* r0, const D_POINT* r1, const D_POINT* p, const D_POINT* q, double* grid,
                         int n, int m);
// Marks the cells of the piece from B to A; the number of cells it newly marked.
int grid_mark_piece(const D_POINT* a, const D_POINT* b, const D_POINT* r0, const D_POINT* r1, double* grid, int n,
                    int m);
// 1 when R0.x <= x <= R1.x and R0.y <= y <= R1.y.
int pt_in_rect(const D_POINT* p, const D_POINT* r0, const D_POINT* r1);
// The product of the sides of A and B against the line through s → e (the
// value a x + b y + c of its normal form); B's side into *side_b.
double side_product(const D_POINT* a, const D_POINT* b, const D_POINT* s, const D_POINT* e, double* side_b);
