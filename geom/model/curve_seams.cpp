#include "geom/model/curve_seams.h"

#include <algorithm>

#include "core/app/seams.h"
#include "geom/kernel/grid_cells.h"

namespace {

// The grid's corners may come in any order; the segment is the "rectangle" pair.
double cs_grid_coverage(const double grid_a[2], const double grid_b[2], const double rect_a[2],
                        const double rect_b[2], double* matrix, int nx, int ny) {
  const D_POINT r0 = {std::min(grid_a[0], grid_b[0]), std::min(grid_a[1], grid_b[1]), 0};
  const D_POINT r1 = {std::max(grid_a[0], grid_b[0]), std::max(grid_a[1], grid_b[1]), 0};
  const D_POINT p = {rect_a[0], rect_a[1], 0}, q = {rect_b[0], rect_b[1], 0};
  return grid_mark_segment(&r0, &r1, &p, &q, matrix, nx, ny);
}

}  // namespace

void curve_seams_install() { app_seams.rect_grid_coverage = &cs_grid_coverage; }

void curve_seams_remove() {
  if (app_seams.rect_grid_coverage == &cs_grid_coverage) app_seams.rect_grid_coverage = nullptr;
}
