/*
 * Bends points, lines and curves by taking them into the bend frame, mapping them there and
 * bringing the results back to world coordinates. bend_steps turns the record into a division of
 * the zone, and bend_map_point applies that division to one point. The line transformer cuts its
 * line at the segment boundaries before mapping, because mapping the two ends alone would leave a
 * straight chord across the zone. The curve transformer reduces its object to temporary lines,
 * sends them through the line transformer and gathers the results into one Path. Record and frame
 * must belong together, since the way back uses the record's to_world.
 */
#include "geom/surface/bend/bend_map.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/containers/barr.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/lines.h"
#include "geom/model/curve_collect.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_handlers.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/path_joints.h"

BEND_STEPS bend_steps(const BEND_RECORD* r) {
  BEND_STEPS s{};
  // With an angle of 1 radian and 48 segments per turn, turns is 7.64, so c is 8 boundaries around
  // 7 segments. A radius of 10 and a thickness of 2 then give a length of 11, h about 1.571 and t
  // about 0.143.
  const double turns = r->angle * r->segments_per_turn / GEO_TWO_PI;
  // The bound keeps the conversion to int in range, and a NaN fails the comparison too. At least 2
  // boundaries remain, so the divisions by c - 1 below never divide by zero.
  s.c = turns < 1e9 ? 1 + static_cast<int>(turns) : 2;
  if (s.c < 2) s.c = 2;
  s.length = (std::fabs(r->thickness) / 2 + r->radius) * r->angle;
  s.h = s.length / (s.c - 1);
  s.t = r->angle / (s.c - 1);
  if (r->direction == 0) s.t = -s.t;
  return s;
}

namespace {

// Turns (x, z) about the y axis by a (radians, right-handed).
void turn_about_y(D_POINT* p, double a) {
  // A positive angle swings +z towards +x: (0, y, 10) turned by a quarter turn becomes (10, y, 0).
  const double c = std::cos(a), s = std::sin(a);
  const double x = p->x * c + p->z * s, z = -p->x * s + p->z * c;
  p->x = x;
  p->z = z;
}

// The angle of a point at x inside the zone.
double zone_angle(const BEND_STEPS* s, double x, double e) {
  for (int j = 0; j + 1 < s->c; ++j) {
    const double xj = j * s->h;
    // Close to an inner boundary the angle is exactly j t, so pieces meeting there get the same
    // angle despite rounding in x.
    if (j >= 1 && std::fabs(x - xj) < e) return j * s->t;
    if (x > xj + e && x < xj + s->h - e) return j * s->t + (x - xj) * s->t / s->h;
  }
  // An x that met neither test, such as one exactly e from a boundary, gets the plain proportion;
  // a zero h gives angle 0.
  return s->h > 0 ? x * s->t / s->h : 0;
}

void to_bend(const MAT4* frame, const D_POINT* p, D_POINT* out) { mat4_xform_point(frame, p, out); }

// Maps a bend-frame point and brings it to world coordinates.
D_POINT map_back(const BEND_RECORD* r, const BEND_STEPS* s, D_POINT p) {
  bend_map_point(r, s, &p);
  D_POINT w;
  mat4_xform_point(&r->to_world, &p, &w);
  return w;
}

// An unchanged copy, brought from the source's coordinates to the world's
// (the frame followed by to_world; nothing moves when the source's are world).
ENT_HEADER* copy_of(ENT_HEADER* source, const BEND_RECORD* r, const MAT4* frame) {
  ENT_HEADER* copy = nullptr;
  if (!obj_copy_tree(source, &copy, 0, nullptr)) return nullptr;
  MAT4 m = *frame;
  mat4_premultiply(&m, &r->to_world);
  // Moving these two types is enough for the callers, bend_point_object and bend_line_object.
  if (copy->type == OT_POINT)
    omod_transform_point(ent_data(copy), &m);
  else if (copy->type == OT_LINE)
    omod_transform_line(ent_data(copy), &m);
  return copy;
}

ENT_HEADER* new_like(const ENT_HEADER* source, int type) {
  ENT_HEADER* e = obj_alloc(type);
  if (!e) return nullptr;
  omod_inherit_attrs(source, e);
  e->flags2 &= static_cast<std::uint16_t>(~(ENT2_SELECTED | ENT2_MARKER));
  attr_share(source, e);
  return e;
}

ENT_HEADER* new_line(const ENT_HEADER* source, const D_POINT& a, const D_POINT& b) {
  ENT_HEADER* e = new_like(source, OT_LINE);
  if (e) *ent_data_as<LINE_DATA>(e) = LINE_DATA{a, b};
  return e;
}

// An empty Path with identity placement and the source's attributes.
ENT_HEADER* new_path(const ENT_HEADER* source) {
  ENT_HEADER* path = new_like(source, OT_PATH);
  if (path) mat4_identity(&ent_data_as<PATH_DATA>(path)->placement);
  return path;
}

// The member must not be linked through slot 0 elsewhere. Its reversed mark is cleared because the
// pieces are built from start to end in running order.
void path_append(ENT_HEADER* path, ENT_HEADER* member) {
  member->owner = path;
  member->flags2 &= static_cast<std::uint16_t>(~ENT2_REVERSED_PATH);
  lst_append_in_slot(0, &ent_data_as<PATH_DATA>(path)->members, member);
}

// The Path's box from its members, then its joints and closed mark.
ENT_HEADER* path_finish(ENT_HEADER* path) {
  auto* pd = ent_data_as<PATH_DATA>(path);
  // The box starts inverted, so the first member with extents sets both corners.
  D_POINT box[2] = {{GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN},
                    {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX}};
  for (ENT_HEADER* m = pd->members.first; m; m = m->links[0].next) {
    D_POINT lo, hi;
    if (obj_extents(m, &lo, &hi)) {
      box_extend(&lo, box);
      box_extend(&hi, box);
    }
  }
  pd->box[0] = box[0];
  pd->box[1] = box[1];
  // Takes over the path: an empty one, or one failing the contour check, is destroyed here, so
  // callers hand on the answer and do not touch the path again.
  if (!pd->members.first || !path_check_contour(path)) {
    obj_destroy(path, nullptr);
    return nullptr;
  }
  return path;
}

}  // namespace

void bend_map_point(const BEND_RECORD* r, const BEND_STEPS* s, D_POINT* p) {
  const double e = geo_tolerance;
  if (p->x < -e) return;
  if (p->x < s->length - e) {
    if (std::fabs(p->x) < e) return;
    const double a = zone_angle(s, p->x, e);
    // With x at 0 the turn keeps the distance from the axis: z = 10 at angle a ends at x = 10 sin
    // a, z = 10 cos a.
    p->x = 0;
    turn_about_y(p, a);
    return;
  }
  // The rest of x past the zone stays a straight run: with a length of 11, x = 14 is turned as 3.
  p->x -= s->length;
  turn_about_y(p, r->direction == 0 ? -r->angle : r->angle);
}

int bend_frame_from_arc(const D_POINT points[3], const D_POINT* centre, double radius, double angle,
                        BEND_RECORD* r, MAT4* frame) {
  // The negated comparison also refuses a NaN radius.
  if (!(radius > geo_tolerance) || !std::isfinite(angle)) return 0;
  D_POINT z, x, y, along;
  vec3_sub(&points[0], centre, &z);
  if (!vec3_normalize(&z)) return 0;
  vec3_sub(&points[1], &points[0], &along);
  D_POINT across;
  // Taking the radial part out of the chord leaves the tangent. With the centre at the origin,
  // first point (10, 0, 0) and second (0, 10, 0), z is (1, 0, 0), x is (0, 1, 0) and y is (0, 0,
  // 1).
  vec3_scale(&z, vec3_dot(&along, &z), &across);
  vec3_sub(&along, &across, &x);
  if (!vec3_normalize(&x)) return 0;
  // The sign of the angle goes into the x axis; the record keeps only its size, with direction 1.
  if (angle < 0) vec3_scale(&x, -1, &x);
  vec3_cross(&z, &x, &y);
  const D_POINT axes[3] = {x, y, z};
  mat4_identity(frame);
  for (int row = 0; row < 3; ++row) {
    frame->m[4 * row + 0] = axes[row].x;
    frame->m[4 * row + 1] = axes[row].y;
    frame->m[4 * row + 2] = axes[row].z;
    frame->m[4 * row + 3] = -vec3_dot(&axes[row], centre);
  }
  *r = BEND_RECORD{};
  r->angle = std::fabs(angle);
  r->radius = radius;
  r->direction = 1;
  return mat4_invert(frame, &r->to_world);
}

ENT_HEADER* bend_point_object(ENT_HEADER* point, const BEND_RECORD* r, const MAT4* frame) {
  D_POINT p;
  to_bend(frame, ent_data_as<D_POINT>(point), &p);
  if (p.x < -geo_tolerance) return copy_of(point, r, frame);
  ENT_HEADER* e = new_like(point, OT_POINT);
  if (!e) return nullptr;
  const BEND_STEPS s = bend_steps(r);
  *ent_data_as<D_POINT>(e) = map_back(r, &s, p);
  return e;
}

ENT_HEADER* bend_line_object(ENT_HEADER* line, const BEND_RECORD* r, const MAT4* frame) {
  const LINE_DATA* l = ent_data_as<LINE_DATA>(line);
  D_POINT a, b;
  to_bend(frame, &l->start, &a);
  to_bend(frame, &l->end, &b);
  const double e = geo_tolerance;
  if (a.x < -e && b.x < -e) return copy_of(line, r, frame);
  const bool swapped = b.x < a.x;
  // Ordering the ends by x lets the ascending boundaries below yield their cut points already in
  // running order.
  if (swapped) std::swap(a, b);
  const BEND_STEPS s = bend_steps(r);
  std::vector<D_POINT> run{a};
  for (int i = 0; i < s.c; ++i) {
    const double xi = i * s.h;
    // Passing this test means the ends are at least 2e apart in x, so the division is sound. With
    // h = 1.571, a line from x = -1 to 2 is cut at 0 and 1.571 and becomes three Lines.
    if (a.x <= xi - e && b.x >= xi + e) {
      D_POINT cross;
      vec3_lerp(&a, &b, (xi - a.x) / (b.x - a.x), &cross);
      // Storing the exact boundary value removes the interpolation's rounding, so zone_angle finds
      // the boundary.
      cross.x = xi;
      run.push_back(cross);
    }
  }
  run.push_back(b);
  for (D_POINT& p : run) p = map_back(r, &s, p);
  if (swapped) std::reverse(run.begin(), run.end());
  if (run.size() == 2) return new_line(line, run[0], run[1]);
  ENT_HEADER* path = new_path(line);
  if (!path) return nullptr;
  for (std::size_t i = 0; i + 1 < run.size(); ++i) {
    ENT_HEADER* m = new_line(line, run[i], run[i + 1]);
    if (!m) {
      obj_destroy(path, nullptr);
      return nullptr;
    }
    path_append(path, m);
  }
  return path_finish(path);
}

ENT_HEADER* bend_curve_object(ENT_HEADER* object, const BEND_RECORD* r, const MAT4* frame) {
  BARR pts;
  if (!obj_collect_curves(&pts, object, 0)) return nullptr;
  ENT_HEADER* path = new_path(object);
  if (!path) {
    barr_free(&pts);
    return nullptr;
  }
  bool ok = pts.count >= 2;
  for (std::int32_t i = 0; ok && i + 1 < pts.count; ++i) {
    const CURVE_PT a = curve_pt_at(&pts, i), b = curve_pt_at(&pts, i + 1);
    // Coincident neighbours would give a line without length; if all points coincide, the Path
    // stays empty and path_finish answers null.
    if (vec3_equal_tol(&a.p, &b.p, geo_tolerance)) continue;
    ENT_HEADER* piece = new_line(object, a.p, b.p);
    ENT_HEADER* bent = piece ? bend_line_object(piece, r, frame) : nullptr;
    if (piece) obj_destroy(piece, nullptr);
    if (!bent) {
      ok = false;
      break;
    }
    if (bent->type == OT_PATH) {
      auto* bd = ent_data_as<PATH_DATA>(bent);
      // Each member is unlinked before it is appended, as both lists use the same link slot; the
      // emptied Path is then destroyed.
      while (ENT_HEADER* m = bd->members.first) {
        lst_remove_in_slot(0, &bd->members, m);
        path_append(path, m);
      }
      obj_destroy(bent, nullptr);
    } else {
      path_append(path, bent);
    }
  }
  barr_free(&pts);
  if (!ok) {
    obj_destroy(path, nullptr);
    return nullptr;
  }
  return path_finish(path);
}
