// The element services of the snap modes: the nearer end, the circle centre,
// the crossing of a pair of hits and the crossings of two object trees.
#include <cmath>
#include <vector>

#include "geom/curves/contour.h"
#include "geom/curves/intersect.h"
#include "geom/curves/point_on.h"
#include "geom/curves/spline.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/lines.h"
#include "geom/model/o_entity.h"
#include "input/select/nearest.h"
#include "input/snap/osnap.h"
#include "render/views/view_coords.h"

namespace {

// Codes left in geo_error on failure; elem_polyline_ends returns 0 without setting one.
constexpr int kElemNoPoint = 13111, kElemNoCross = 13154, kElemGeneral = 13149, kElemOffElement = 13158;

// The point of the list nearest the reference in the view plane; the first without one.
const D_POINT* elem_nearest_of(const D_POINT* ref, const D_POINT* points, int n) {
  if (n <= 0) return nullptr;
  return ref ? &points[pts_nearest_index(ref, points, n)] : &points[0];
}


}  // namespace

// Without a reference point the first end is taken. Kinds without ends, an empty spline, or a
// polyline lacking exactly two marked ends give null and leave out unwritten.
D_POINT* elem_nearest_end(int kind, const void* geometry, const D_POINT* point, D_POINT* out) {
  switch (kind) {
    case OT_POINT: *out = *static_cast<const D_POINT*>(geometry); return out;
    case OT_LINE: {
      const auto* l = static_cast<const LINE_DATA*>(geometry);
      const D_POINT ends[2] = {l->start, l->end};
      *out = *elem_nearest_of(point, ends, 2);
      return out;
    }
    case OT_ARC: {
      const auto* a = static_cast<const ARC_DATA*>(geometry);
      const D_POINT ends[2] = {a->start, a->end};
      *out = *elem_nearest_of(point, ends, 2);
      return out;
    }
    case OT_SPLINE: {
      const auto* s = static_cast<const SPLINE_DATA*>(geometry);
      if (!s->points || s->point_count <= 0) break;
      const D_POINT ends[2] = {s->points[0], s->points[s->point_count - 1]};
      *out = *elem_nearest_of(point, ends, 2);
      return out;
    }
    case OT_POLYLINE: {
      D_POINT ends[2];
      if (!elem_polyline_ends(static_cast<const CONTOUR*>(geometry), ends)) break;
      *out = *elem_nearest_of(point, ends, 2);
      return out;
    }
    default: break;
  }
  geo_error = kElemNoPoint;
  return nullptr;
}

// Succeeds only with exactly two points flagged first or last, and returns them in list order,
// moved by the contour's placement.
int elem_polyline_ends(const CONTOUR* contour, D_POINT ends[2]) {
  if (!contour || !contour->points) return 0;
  int n = 0;
  for (std::int32_t i = 0; i < contour->point_count; ++i) {
    const CNT_PT& p = contour->points[i];
    if (!(p.flags & (CNT_PT_FIRST | CNT_PT_LAST))) continue;
    // A third flagged point means there is no single pair of ends, and storing it would run past
    // the array.
    if (n == 2) return 0;
    const D_POINT local{p.x, p.y, 0};
    mat4_xform_point(&contour->placement, &local, &ends[n++]);
  }
  return n == 2 ? 1 : 0;
}

D_POINT* elem_circle_centre(int kind, const void* geometry, D_POINT* out) {
  // An arc is read through its CIRCLE_DATA base, so that base has to stay at the start of
  // ARC_DATA.
  if (kind == OT_CIRCLE || kind == OT_ARC) {
    *out = static_cast<const CIRCLE_DATA*>(geometry)->centre;
    return out;
  }
  geo_error = kElemNoPoint;
  return nullptr;
}

D_POINT* elem_pair_intersection_near(const PICK_HIT pair[2], const D_POINT* point, D_POINT* out) {
  const int k1 = pair[0].geometry.kind, k2 = pair[1].geometry.kind;
  const void* d1 = pair[0].geometry.data;
  const void* d2 = pair[1].geometry.data;
  D_POINT found[2];
  std::int16_t count = 0;
  // Set beforehand to recognise a failure that gave no code of its own; that one becomes
  // kElemNoCross, as does any result with no crossings.
  geo_error = kElemGeneral;
  // The carriers meet; the point must then lie on both elements.
  if (!geo_intersect_pair(k1, d1, 0, k2, d2, 0, found, &count) || count <= 0) {
    if (geo_error == kElemGeneral || count <= 0) geo_error = kElemNoCross;
    return nullptr;
  }
  // The crossing is chosen before the test on the elements, so when the nearer one lies off either
  // element the call fails without trying the other.
  const D_POINT* p = elem_nearest_of(point, found, count);
  if (!elem_point_on(0, p, k1, d1, 1) || !elem_point_on(0, p, k2, d2, 1)) {
    geo_error = kElemOffElement;
    return nullptr;
  }
  *out = *p;
  return out;
}
