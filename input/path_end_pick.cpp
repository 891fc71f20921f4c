/*
 * Decides which end of a curve was picked by how far its two ends appear from the screen point.
 * The candidate ends are taken from the curve's record, projected into the view and compared by
 * squared distance. The outcome goes to path_end_pair_set as a flag that is 1 for the start.
 */
#include "input/path_end_pick.h"

#include "geom/curves/spline.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/curve_ends.h"
#include "render/views/view_coords.h"

namespace {

// The two candidate ends of the curve record; 0 when it has none.
int pep_candidates(const void* data, int type, D_POINT ends[2]) {
  switch (type) {
    case GEO_KIND_LINE: {
      const auto* l = static_cast<const LINE_DATA*>(data);
      ends[0] = l->start;
      ends[1] = l->end;
      return 1;
    }
    case GEO_KIND_ARC: {
      const auto* a = static_cast<const ARC_DATA*>(data);
      ends[0] = a->start;
      ends[1] = a->end;
      return 1;
    }
    case GEO_KIND_SPLINE: {
      SPLINE s;
      if (!spline_from_object_data(static_cast<const SPLINE_DATA*>(data), &s)) return 0;
      const int ok = s.fit_count > 0 && s.fit_points;
      if (ok) {
        ends[0] = s.fit_points[0];
        ends[1] = s.fit_points[s.fit_count - 1];
      }
      // The ends were copied out by value above, so the spline can be released whether or not it
      // had fit points.
      spline_free(&s);
      return ok;
    }
    default: {
      D_POINT dirs[2];
      return get_geo_endpoints_and_vectors(type, data, ends, dirs);
    }
  }
}

double pep_screen_distance2(const D_POINT* p, std::int16_t sx, std::int16_t sy) {
  std::int16_t x = 0, y = 0;
  view_project_point(p, &x, &y);
  // Taken in double, so that squares of large 16-bit differences cannot overflow.
  const double dx = static_cast<double>(x) - sx, dy = static_cast<double>(y) - sy;
  return dx * dx + dy * dy;
}

}  // namespace

int path_end_pair_pick(const void* data, int type, std::int16_t sx, std::int16_t sy) {
  D_POINT ends[2];
  if (!pep_candidates(data, type, ends)) return 0;
  const int start_nearer = pep_screen_distance2(&ends[0], sx, sy) <= pep_screen_distance2(&ends[1], sx, sy);
  // p and t are not used further: the call tests that ends and directions can be had before the
  // pair is changed.
  D_POINT p[2], t[2];
  if (!get_geo_endpoints_and_vectors(type, data, p, t)) return 0;
  path_end_pair_set(type, data, start_nearer);
  return 1;
}
