/*
 * Object walk steps pass paths, circles, splines and polylines to one grouping routine, which
 * finds the plane of a closed curve and adds the curve to the table entry for that plane, or opens
 * a new entry. The table travels in the walk's user[0] and must be initialised before the walk
 * starts. An entry owns its own contour array, so the arrays are released before the table itself.
 */
#include "commands/construct/hatch_planes.h"

#include "commands/construct/hatch/hatch_command.h"

#include <cmath>

#include "geom/kernel/vec.h"
#include "geom/model/curve_ends.h"
#include "geom/model/curve_plane.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "ui/styles/hatch_dialog.h"

namespace {

BARR* table_of(OMOD_WALK* walk) { return reinterpret_cast<BARR*>(walk->user[0]); }

// The dot product test needs unit normals. The plane z = 5 is normal (0,0,1) with offset -5, or
// (0,0,-1) with offset 5: the dot product is -1 and the offsets add up to 0, so both land in one
// entry.
bool same_plane(const HATCH_PLANE& p, const double n[3], double offset) {
  const double dot = p.normal[0] * n[0] + p.normal[1] * n[1] + p.normal[2] * n[2];
  if (std::fabs(dot - 1) < geo_angle_tolerance) return std::fabs(p.offset - offset) < geo_tolerance;
  if (std::fabs(dot + 1) < geo_angle_tolerance) return std::fabs(p.offset + offset) < geo_tolerance;
  return false;
}

int add_item(HATCH_PLANE* plane, ENT_HEADER* contour) {
  HATCH_PLANE_ITEM item{contour, {}};
  mat4_identity(&item.matrix);
  return barr_append(&plane->items, &item) ? 1 : 0;
}

}  // namespace

int hatch_planes_init(BARR* table) { return barr_init(table, sizeof(HATCH_PLANE)); }

void hatch_planes_free(BARR* table) {
  for (std::int32_t i = 0; i < table->count; ++i) barr_free(&static_cast<HATCH_PLANE*>(barr_at(table, i))->items);
  barr_free(table);
}

int hatch_group_contour(OMOD_WALK* walk, ENT_HEADER* object) {
  BARR* table = table_of(walk);
  std::uint16_t kind = 0;
  if (!table || !geo_curve_endpoints(object, &kind) || !(kind & CURVE_CLOSED)) return 3;
  double plane[4] = {}, line[6] = {};
  const int r = obj_plane_get(object, plane, line);
  if (r == 0) return 0;
  if (r != 1) return 3;
  const double offset = plane[3];
  for (std::int32_t i = 0; i < table->count; ++i) {
    auto* p = static_cast<HATCH_PLANE*>(barr_at(table, i));
    if (!same_plane(*p, plane, offset)) continue;
    if (!add_item(p, object)) return 0;
    barr_seek(table, 0);
    return 3;
  }
  // The first contour goes in before the entry joins the table. After that the table's entry owns
  // the item array, so the local one is freed only on failure.
  HATCH_PLANE entry{{plane[0], plane[1], plane[2]}, offset, {}};
  if (!barr_init(&entry.items, sizeof(HATCH_PLANE_ITEM))) return 0;
  if (!add_item(&entry, object) || !barr_append(table, &entry)) {
    barr_free(&entry.items);
    return 0;
  }
  barr_seek(table, 0);
  return 3;
}

int hatch_walk_before(ENT_HEADER* object, OMOD_WALK* walk) {
  return object->type == OT_PATH ? hatch_group_contour(walk, object) : 1;
}

int hatch_walk_geometry(ENT_HEADER* object, OMOD_WALK* walk) {
  switch (object->type) {
    case OT_CIRCLE:
    case OT_SPLINE:
    case OT_POLYLINE: return hatch_group_contour(walk, object);
    default: return 3;
  }
}

// The dialog edits local values, so a cancelled or failed dialog leaves the style untouched.
int hatch_style_from_dialog(HATCH_STYLE* style) {
  double angle = style->angle, scale = style->scale;
  std::uint16_t pattern = style->pattern;
  std::uint8_t mode = style->scale_mode;
  const int r = hatch_style_dialog(&angle, &scale, &pattern, &mode);
  if (r == 3) *style = HATCH_STYLE{angle, scale, pattern, mode};
  return r;
}
