/*
 * Converts construction items to 2D forms and tests whether they lie in the working plane. Both
 * jobs read the shared cons_items, which the running command must fill first, and pass over
 * indexes out of range and skipped items. The plane test works on the items' untransformed
 * coordinates, while the conversion sends points through the matrix.
 */
#include "commands/modelling/cons_items.h"

#include <cmath>

#include "geom/kernel/lines.h"
#include "geom/kernel/vec.h"

CONS_ITEMS cons_items{};

namespace {

// The array and the index are tested before the flags are read; any one bit of CONS_ITEM_SKIP is
// enough to leave the item out.
bool item_usable(int i) {
  return cons_items.items && i >= 0 && i < cons_items.count &&
         !(cons_items.items[i].flags & CONS_ITEM_SKIP);
}

// Without a matrix the points are taken to be in the plane's frame already.
void xform(const D_POINT* p, D_POINT* out) {
  if (cons_items.matrix)
    mat4_xform_point(cons_items.matrix, p, out);
  else
    *out = *p;
}

// Normals along one line (either sense): their unit cross product vanishes.
bool normals_parallel(const D_POINT* a, const D_POINT* b) {
  // Copies, as normalising works in place. A normal of no length counts as not parallel; otherwise
  // the cross product's length is the sine of the angle between them.
  D_POINT u = *a, v = *b, c;
  if (!vec3_normalize(&u) || !vec3_normalize(&v)) return false;
  vec3_cross(&u, &v, &c);
  return std::sqrt(vec3_dot(&c, &c)) < geo_angle_tolerance;
}

}  // namespace

// pts and forms are indexed by the item number, so both arrays must reach at least to element i.
void pctx_item_to_2d(int i, D_POINT* pts, D_POINT* forms) {
  if (!item_usable(i)) return;
  const CONS_ITEM& item = cons_items.items[i];
  switch (item.kind) {
    case CONS_ITEM_POINT:
      xform(&item.point, &pts[i]);
      forms[i] = {pts[i].x, pts[i].y, 0};
      break;
    case CONS_ITEM_SEGMENT: {
      xform(&item.point, &pts[i]);
      D_POINT a, b;
      xform(&item.record.segment.start, &a);
      xform(&item.record.segment.end, &b);
      line2_from_points(&a, &b, &forms[i].x, &forms[i].y, &forms[i].z);
      break;
    }
    case CONS_ITEM_CIRCLE:
    // An arc is read through the circle member of the union, which relies on both records
    // beginning with the same layout. The radius is copied unscaled, so the matrix must preserve
    // lengths.
    case CONS_ITEM_ARC:
      xform(&item.point, &pts[i]);
      xform(&item.record.circle.centre, &forms[i]);
      forms[i].z = item.record.circle.radius;
      break;
    default: break;
  }
}

int pctx_points_on_plane(int n, const D_POINT* points, const double plane[4]) {
  if (n <= 0) return 1;
  const D_POINT normal{plane[0], plane[1], plane[2]};
  // Stops at the first point off the plane. The negated comparison also refuses a distance that is
  // not a number.
  for (int k = 0; k < n; ++k)
    if (!(std::fabs(plane_signed_distance(&normal, &points[k], plane[3])) < geo_tolerance)) {
      geo_error = CONS_ERR_OFF_PLANE;
      return 0;
    }
  return 1;
}

int pctx_item_on_plane(int i) {
  if (!item_usable(i)) return 1;
  const CONS_ITEM& item = cons_items.items[i];
  const double* plane = cons_items.plane;
  if (!plane) return 1;
  switch (item.kind) {
    case CONS_ITEM_POINT: return pctx_points_on_plane(1, &item.point, plane);
    case CONS_ITEM_SEGMENT: {
      const D_POINT ends[2] = {item.record.segment.start, item.record.segment.end};
      return pctx_points_on_plane(2, ends, plane);
    }
    case CONS_ITEM_CIRCLE:
    case CONS_ITEM_ARC: {
      const D_POINT normal{plane[0], plane[1], plane[2]};
      if (!pctx_points_on_plane(1, &item.record.circle.centre, plane)) return 0;
      if (!normals_parallel(&item.record.circle.normal, &normal)) {
        geo_error = CONS_ERR_OFF_PLANE;
        return 0;
      }
      // The flag is set here but not cleared, so the command must reset it. With three items, a
      // circle at index 0 or 1 sets it and one at index 2 does not.
      if (i != cons_items.count - 1 && cons_items.words) cons_items.words[1] = 1;
      return 1;
    }
    default: return 1;
  }
}
