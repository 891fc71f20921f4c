#include "geom/model/curve_seams.h"

#include <algorithm>

#include "core/app/seams.h"
#include "geom/curves/egraph.h"
#include "geom/curves/g2_tangent.h"
#include "geom/curves/tangent_line.h"
#include "geom/kernel/grid_cells.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_types.h"
#include "geom/model/path_arcs.h"

namespace {

// The grid's corners may come in any order; the segment is the "rectangle" pair.
double cs_grid_coverage(const double grid_a[2], const double grid_b[2], const double rect_a[2],
                        const double rect_b[2], double* matrix, int nx, int ny) {
  const D_POINT r0 = {std::min(grid_a[0], grid_b[0]), std::min(grid_a[1], grid_b[1]), 0};
  const D_POINT r1 = {std::max(grid_a[0], grid_b[0]), std::max(grid_a[1], grid_b[1]), 0};
  const D_POINT p = {rect_a[0], rect_a[1], 0}, q = {rect_b[0], rect_b[1], 0};
  return grid_mark_segment(&r0, &r1, &p, &q, matrix, nx, ny);
}

// The arc approximation: the new path and its member count, or no path and a
// count of 0 when nothing was converted.
int cs_path_arcs(void* path, void** made, std::int32_t* count, double length_tolerance, double angle_tolerance) {
  ENT_HEADER* result = nullptr;
  int converted = 0;
  *made = nullptr;
  *count = 0;
  if (!path_to_arcs(static_cast<ENT_HEADER*>(path), &result, &converted, length_tolerance, angle_tolerance)) return 0;
  if (result) {
    *made = result;
    *count = lst_count(&ent_data_as<PATH_DATA>(result)->members);
  }
  return 1;
}

// A circle turning counter-clockwise (1) is touched by the line running
// along it, so its orientation is the sign of its radius.
int cs_tangent_segment(const double circle1[3], int dir1, const double circle2[3], int dir2, D_POINT* start,
                       D_POINT* end) {
  const D_POINT circles[2] = {{circle1[0], circle1[1], circle1[2]}, {circle2[0], circle2[1], circle2[2]}};
  const std::int16_t signs[2] = {static_cast<std::int16_t>(dir1 < 0 ? -1 : 1),
                                 static_cast<std::int16_t>(dir2 < 0 ? -1 : 1)};
  D_POINT t[2];
  if (!tangent_two_circles(circles, signs, t)) return 0;
  *start = t[0];
  *end = t[1];
  return 1;
}

}  // namespace

void curve_seams_install() {
  app_seams.rect_grid_coverage = &cs_grid_coverage;
  app_seams.path_arc_approximate = &cs_path_arcs;
  g2_tangent_seams.dim_build_geometry = &cs_tangent_segment;
  egraph_contour_seams_install();
}

void curve_seams_remove() {
  if (app_seams.rect_grid_coverage == &cs_grid_coverage) app_seams.rect_grid_coverage = nullptr;
  if (app_seams.path_arc_approximate == &cs_path_arcs) app_seams.path_arc_approximate = nullptr;
  if (g2_tangent_seams.dim_build_geometry == &cs_tangent_segment) g2_tangent_seams.dim_build_geometry = nullptr;
  egraph_contour_seams_remove();
}
