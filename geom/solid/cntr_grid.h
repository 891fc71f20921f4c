// Polygon records from rectangular point grids: a faceted surface given as
// rows of points, each with edge flags and a face tag, is cut into
// overlapping chunks of quadrilateral or triangular faces, one polygon record
// each, collected in a contour set. Collapsed first or last rows (poles)
// become fans of triangles round one vertex; a chunk that spans a grid
// closing on itself (a cylinder) gets its seam joined.
//
// One grid is converted at a time (the chunking state is process-wide), in
// the process-wide work record. Nothing is reported here but growth past the
// record's or the counter's 16-bit limits (storage error kind 12); a chunk
// that fails the record check, a refused piece, a failed compaction or
// transposition end the conversion with 0, the pieces added before staying in
// the set.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/solid/cntr.h"
#include "geom/solid/cntr_set.h"

struct ENT_LIST;

// Edge flags of a grid point: the edge to the point below it (next row) and
// the edge to the point on its right (next column).
enum GridEdgeBit : std::uint16_t {
  GRID_DOWN_FLAG2 = 0x1000,
  GRID_RIGHT_FLAG2 = 0x2000,
  GRID_DOWN_FLAG1 = 0x4000,
  GRID_RIGHT_FLAG1 = 0x8000,
};

struct GRID_PT {
  D_POINT p;
  std::uint16_t flags;
  std::uint8_t tag;  // the face tag of the cell the point starts
};

// rows x cols points row by row: point (r, c) at index r * cols + c.
struct PT_GRID {
  std::int16_t rows;
  std::int16_t cols;
  BARR points;  // GRID_PT
};

enum GridPole : std::uint8_t {
  GRID_POLE_FIRST_ROW = 1,
  GRID_POLE_LAST_ROW = 2,
  GRID_POLE_FIRST_COL = 4,
  GRID_POLE_LAST_COL = 8,
};

struct GRID_POLES {
  std::uint8_t flags;  // GridPole bits
  D_POINT first_row, last_row, first_col, last_col;
};

// Chunk modes.
constexpr int GRID_TRIANGLES = 0;
constexpr int GRID_QUADS = 1;

// The chunks added to the set, numbered from the counter, which counts on
// with every piece; a smoothing angle other than 0 turns sharp edges within
// it of flat into smooth ones. A grid with a collapsed column is transposed
// first (the caller's grid changes). 1 when every chunk was added.
int grid_to_cntr_set_quads(CNTR_SET* set, std::int16_t* counter, PT_GRID* grid, double angle);
int grid_to_cntr_set_triangles(CNTR_SET* set, std::int16_t* counter, PT_GRID* grid, double angle);
// The grid's triangles through a temporary set into bodies appended to the
// list (assembly with the smoothing angle geo_smooth_angle); 1, or 0 with
// the set ended.
int grid_to_contours(PT_GRID* grid, ENT_LIST* out);

// The steps, for callers that fill records chunk by chunk. Begin answers the
// number of chunks across a band (0 for a grid of fewer than 2 x 2 points or
// a failed transposition); each next chunk answers 1 with the record filled,
// 0 when none is left, -1 on failure.
int grid_chunk_begin(int rows, int cols, PT_GRID* grid, std::int16_t first_id, int mode);
int grid_chunk_quads(CNTR* r);
int grid_chunk_triangles(CNTR* r);
void grid_chunk_end();
GRID_POLES grid_find_poles(int cols, const PT_GRID* grid, int rows);
// Rows become columns; the down and right flags of each point change places.
int grid_transpose(PT_GRID* grid);
// Halves the larger of the chunk's rows a and columns b until the chunk keeps
// to the record limits of the mode.
void grid_fit_chunk(int* b, int* a, int mode);
// The edges, faces and loops of an a x b chunk (every edge smooth, triangle
// diagonals flat) in an emptied record whose vertex (i, k) is i * b + k + 1.
int grid_edges_quads(CNTR* r, int a, int b);
int grid_edges_triangles(CNTR* r, int a, int b);
// A fan of triangles from the chunk's first or last row to the pole point.
int grid_pole_fan_start(CNTR* r, int a, int b, int mode);
int grid_pole_fan_end(CNTR* r, int a, int b, int mode);
// Joins a closed seam (first row on last row, first column on last column):
// the vertices and edges of the last row or column become those of the
// first. 1 when a seam closed and the record wants compaction, else 0.
int grid_close_quads(CNTR* r, int a, int b, int fans);
int grid_close_triangles(CNTR* r, int a, int b, int fans);
