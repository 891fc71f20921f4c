// Process-wide state of the bodies built from numbers and curves: the
// polygon counter that numbers the pieces of the body being built, the
// construction frame of the surface builders, the circle segment count of
// sweeps and primitives, and the grid of sampled surface points.
//
// Main thread only; one body is built at a time.
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/solid/cntr_grid.h"

// Rows of sampled points; the same record the grid-to-pieces conversion reads.
using SURF_GRID = PT_GRID;

struct CNTR;
struct CNTR_SET;

// The section sampler's record.
struct SECT_SAMPLER {
  std::int16_t mode;     // 0 count elements, 1 count points per element, 2 emit points
  std::int16_t n_elems;
  std::int16_t elem;
  std::int16_t* counts;  // n_elems point counts
  BARR points;           // GRID_PT emitted in mode 2
  std::int32_t first;
};

struct SURF_STATE {
  // Numbers the pieces of the body being built; a builder sets it to -32767
  // (0x8001 as unsigned) before it starts.
  std::int16_t poly_counter = -32767;
  // Where the surface builders' local frame lies in the world (identity at start).
  MAT4 construction_frame = [] {
    MAT4 m;
    mat4_identity(&m);
    return m;
  }();
  // Steps of a full turn in sweeps, pipes and rings (24 at start, at least 3).
  std::int16_t segment_count_setting = 24;
  // The guide of the running sweep in guide mode (null otherwise).
  const void* sweep_guide = nullptr;
  // The contour set the running sweep fills (null between sweeps); the rows,
  // the caps and cap_close add their pieces to it.
  CNTR_SET* sweep_set = nullptr;
  // The two guide caps of the running sweep, start and end (null outside guide
  // mode); sweep_project_row and sweep_end_row add the chain ends to them.
  CNTR* sweep_guide_caps[2] = {nullptr, nullptr};
  // Set (the default): a cylinder whose side is one piece gets its caps linked
  // directly, without assembly. Cleared, every shape goes through assembly.
  int prim_direct_cylinder = 1;
  SECT_SAMPLER sect_sampler{};  // the process-wide section sampler
};
extern SURF_STATE surf_state;
// Back to the values at start; frees nothing (the sampler's points are its caller's).
void surf_state_reset();

// Sets the segment count; below 3 (or above 32,766) shows 12561 and answers 0.
int segment_count_set(int n);

// Shows a modelling error: text 5209 then 5181..5185 for codes 1001..1005,
// 5208 for 1006, otherwise 5186 and the code.
void modcmd_error_message(int code);

// The most points one grid may hold: beyond it the grid and its faces would
// take many gigabytes, so a builder refuses before it allocates.
constexpr std::int64_t SURF_GRID_MAX_POINTS = std::int64_t{16} << 20;
// Whether rows x cols points fit in one grid (each side within 16 bits).
inline bool surf_grid_fits(std::int64_t rows, std::int64_t cols) {
  return rows > 0 && cols > 0 && rows <= 32767 && cols <= 32767 && rows * cols <= SURF_GRID_MAX_POINTS;
}

// An empty grid of the given width (rows counted by the filler).
int surf_grid_init(SURF_GRID* grid, int cols);
void surf_grid_free(SURF_GRID* grid);
// Appends one point; 0 when the array cannot grow.
int surf_grid_append(SURF_GRID* grid, const D_POINT& p, std::uint16_t flags, std::uint8_t attr);
// Point (r, c); null outside the grid.
GRID_PT* surf_grid_at(const SURF_GRID* grid, int r, int c);

// The quarter spacing of n steps, never 0 (n = 3 marks every point).
inline int surf_quarter_step(int n) { return n / 4 > 1 ? n / 4 : 1; }
