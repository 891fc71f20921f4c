/*
 * Geometry and lookup helpers for placing furniture: plan overlap and push-out, point and segment
 * alignment, contact matching, the default height and a solid test against wall pieces. Many work
 * on their arguments alone, while others read the shared run state, the placement table or the two
 * globals below. A few also change shared state: CollectFreeContacts marks contacts in the table,
 * DefaultPlacementHeight refreshes the moved object's description, and BodyHitsWallPieces swaps
 * body matrices for the length of a test.
 */
#include "furniture/room/placement/place_helpers.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "furniture/options/option_records.h"
#include "furniture/room/furniture_defaults.h"
#include "furniture/room/placement/place_math.h"
#include "furniture/room/placement/place_table.h"
#include "furniture/room/room_object.h"
#include "furniture/room/wall_geometry.h"
#include "geom/kernel/vec.h"
#include "geom/model/brep_boolean.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_types.h"
#include "input/cursor_filter.h"
#include "render/aux/aux_draw.h"

// Read by AxisLockPoint; the zero vector locks no axis.
D_POINT placement_guide_dir{0, 0, 0};
// Below 1 means nothing is remembered yet; DefaultPlacementHeight then stores 1700.
double placement_remembered_hang = 0;

namespace {

constexpr double kHuge = std::numeric_limits<double>::max();

using place_math::dot;
using place_math::sub;
using place_math::xf;

// Signed distance of a point from a face plane.
double plane_distance(const PLACE_PLANE& pl, const D_POINT& p) { return dot(pl.normal, p) + pl.offset; }

// Tests the four side faces and leaves out 0 and 5. The point must lie at least 0.01 behind each
// side, so boxes that merely touch do not count.
bool corner_inside_sides(const PLACE_DESC* box, const D_POINT& p) {
  for (int f = 1; f <= 4; ++f)
    if (plane_distance(box->planes[f], p) > -0.01) return false;
  return true;
}

double distance_to_segment_2d(const D_POINT& p, const D_POINT& a, const D_POINT& b) {
  const D_POINT p2{p.x, p.y, 0}, a2{a.x, a.y, 0}, b2{b.x, b.y, 0};
  return vec3_segment_distance(&p2, &a2, &b2);
}

// Every body of the tree with the transform that takes it to the world.
void bodies_of(ENT_HEADER* e, const MAT4& outer, std::vector<std::pair<ENT_HEADER*, MAT4>>* out) {
  if (e->type == OT_BREP) {
    MAT4 m = ent_data_as<BREP_DATA>(e)->xform;
    mat4_premultiply(&m, &outer);
    out->emplace_back(e, m);
  } else if (e->type == OT_GROUP) {
    // Members are stored where they stand; the group's placement is its frame only.
    for (ENT_HEADER* p = ent_data_as<COMPOSITE_DATA>(e)->members.first; p; p = p->links[0].next)
      bodies_of(p, outer, out);
  }
}

}  // namespace

// Reads corners 0 and 2 as the low and high ends in x and y, so it holds for boxes lined up with
// the axes. Touching counts as apart: with a ending at x = 100 and b starting there, 100 - t < 100
// is true.
int PlanBoxesApart(const D_POINT a[8], const D_POINT b[8]) {
  const double t = geo_tolerance;
  return a[2].x - t < b[0].x || a[0].x + t > b[2].x || a[2].y - t < b[0].y || a[0].y + t > b[2].y ? 1 : 0;
}

// Overlap here means that a corner of one box lies within the sides of the other. Both directions
// are needed: when b encloses a, only the second loop finds it.
int BoxesOverlapInPlan(const PLACE_DESC* a, const PLACE_DESC* b) {
  for (const D_POINT& p : b->corners)
    if (corner_inside_sides(a, p)) return 1;
  for (const D_POINT& p : a->corners)
    if (corner_inside_sides(b, p)) return 1;
  return 0;
}

// Returns 0 when no edge spans y, and then max and min keep their inside-out start values. For a
// square from 0 to 10, y = 5 gives 0 and 10.
int QuadSpanAtY(double y, double* max, double* min, const D_POINT quad[4]) {
  *max = -kHuge;
  *min = kHuge;
  int found = 0;
  for (int i = 0; i < 4; ++i) {
    const D_POINT& p = quad[(i + 3) % 4];
    const D_POINT& q = quad[i];
    const double lo = std::fmin(p.y, q.y), hi = std::fmax(p.y, q.y);
    // Flat edges are skipped, which keeps the division below away from zero. The range includes
    // its low end but not its high end, so y at the very top of the quad finds nothing.
    if (hi - lo <= geo_tolerance || y < lo || y >= hi) continue;
    const double x = p.x + (y - p.y) / (q.y - p.y) * (q.x - p.x);
    *max = std::fmax(*max, x);
    *min = std::fmin(*min, x);
    found = 1;
  }
  return found;
}

// Builds the shift that moves b clear of a along x or y, whichever separates the centres more.
// With a from 0 to 100 in both axes, and b from 80 to 180 in x and 10 to 90 in y, the direction is
// +x, the depth 20, and b moves by (20, 0).
int PushOutMatrix(const D_POINT a[4], const D_POINT b[4], MAT4* out) {
  const D_POINT ca{(a[0].x + a[2].x) / 2, (a[0].y + a[2].y) / 2, 0};
  const D_POINT cb{(b[0].x + b[2].x) / 2, (b[0].y + b[2].y) / 2, 0};
  const D_POINT d = sub(cb, ca);
  const D_POINT u = std::fabs(d.x) > std::fabs(d.y) ? D_POINT{d.x < 0 ? -1.0 : 1.0, 0, 0}
                                                     : D_POINT{0, d.y < 0 ? -1.0 : 1.0, 0};
  // u turned a quarter left. Along it the quads are sliced, so QuadSpanAtY can work on them as if
  // the push always went along +x.
  const D_POINT v{-u.y, u.x, 0};
  D_POINT la[4], lb[4];
  for (int i = 0; i < 4; ++i) {
    const D_POINT ra = sub(a[i], cb), rb = sub(b[i], cb);
    la[i] = {dot(ra, u), dot(ra, v), 0};
    lb[i] = {dot(rb, u), dot(rb, v), 0};
  }
  // The deepest overlap is sought at the corners of both quads: b's corners against the far side
  // of a, then a's corners against the near side of b. Corners beyond the other quad's width add
  // nothing.
  double depth = -kHuge, hi = 0, lo = 0;
  for (const D_POINT& p : lb)
    if (QuadSpanAtY(p.y, &hi, &lo, la)) depth = std::fmax(depth, hi - p.x);
  for (const D_POINT& p : la)
    if (QuadSpanAtY(p.y, &hi, &lo, lb)) depth = std::fmax(depth, p.x - lo);
  // Nothing found, or nothing to push: they do not overlap.
  if (depth < -1e35 || depth <= 0) return 0;
  mat4_identity(out);
  const D_POINT shift{u.x * depth, u.y * depth, 0};
  mat4_translate(out, &shift);
  return 1;
}

// Weighs by the sizes of a and b and ignores their signs, so the caller must know that they differ
// in sign. With a = -1 and b = 3 the point lies a quarter of the way from p to q; when both are 0
// it is p.
void PointAtZeroCrossing(const D_POINT* p, const D_POINT* q, double a, double b, D_POINT* out) {
  const double sum = std::fabs(a) + std::fabs(b);
  const double s = sum > 0 ? std::fabs(a) / sum : 0;
  *out = {p->x + s * (q->x - p->x), p->y + s * (q->y - p->y), p->z + s * (q->z - p->z)};
}

// Works only for a guide along a single axis. A direction of (0, 1, 0) copies the reference
// point's y into the point; a slanted or zero direction returns 0 and changes nothing.
int AxisLockPoint(D_POINT* point) {
  const double t = geo_tolerance;
  const double g[3] = {placement_guide_dir.x, placement_guide_dir.y, placement_guide_dir.z};
  for (int axis = 0; axis < 3; ++axis) {
    if (std::fabs(g[axis]) <= t || std::fabs(g[(axis + 1) % 3]) >= t || std::fabs(g[(axis + 2) % 3]) >= t) continue;
    const D_POINT& r = place_run.reference_point;
    if (axis == 0) point->x = r.x;
    if (axis == 1) point->y = r.y;
    if (axis == 2) point->z = r.z;
    return 1;
  }
  return 0;
}

void FaceCorners(const D_POINT corners[8], int face, D_POINT out[4]) {
  static const int faces[6][4] = {{0, 1, 2, 3}, {0, 1, 5, 4}, {0, 4, 7, 3}, {2, 3, 7, 6}, {1, 2, 6, 5}, {4, 5, 6, 7}};
  // A face number out of range is treated as face 0.
  if (face < 0 || face > 5) face = 0;
  for (int i = 0; i < 4; ++i) out[i] = corners[faces[face][i]];
}

// Moves the point straight along z in the space the matrix leads to, then brings it back through
// the inverse. On the plane z = x the point (2, 5, 9) drops to (2, 5, 2). Collinear points, an
// upright plane or a matrix without inverse return 0 and leave *out alone.
int DropOntoPlane(const D_POINT three[3], const D_POINT* point, const MAT4* matrix, D_POINT* out) {
  const D_POINT a = xf(matrix, three[0]), b = xf(matrix, three[1]), c = xf(matrix, three[2]);
  const D_POINT u = sub(b, a), v = sub(c, a);
  D_POINT n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  const double len = std::sqrt(dot(n, n));
  if (len <= 0) return 0;
  n = {n.x / len, n.y / len, n.z / len};
  if (std::fabs(n.z) < geo_tolerance) return 0;
  D_POINT p = xf(matrix, *point);
  p.z = a.z - (n.x * (p.x - a.x) + n.y * (p.y - a.y)) / n.z;
  MAT4 back;
  if (matrix) {
    if (!mat4_invert(matrix, &back)) return 0;
    p = xf(&back, p);
  }
  *out = p;
  return 1;
}

// 0 near an edge, 1 inside, 2 outside or with no points. The edge test comes first and uses mapped
// plan distance, so a point less than 0.5 from the outline is 0 on either side of it.
int PointInPolygon(const D_POINT* points, int count, const D_POINT* point, const MAT4* matrix) {
  if (count < 1) return 2;
  const D_POINT p = xf(matrix, *point);
  std::vector<D_POINT> q(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) q[static_cast<std::size_t>(i)] = xf(matrix, points[i]);
  for (int i = 0; i < count; ++i)
    if (distance_to_segment_2d(p, q[static_cast<std::size_t>(i)], q[static_cast<std::size_t>((i + 1) % count)]) < 0.5)
      return 0;
  bool inside = false;
  for (int i = 0, j = count - 1; i < count; j = i++) {
    const D_POINT& a = q[static_cast<std::size_t>(i)];
    const D_POINT& b = q[static_cast<std::size_t>(j)];
    // The ends must lie on different sides of p.y, so a flat edge never reaches the division, and
    // a vertex level with the point is not counted twice when the outline passes through it.
    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x)) inside = !inside;
  }
  return inside ? 1 : 2;
}

// Each 0x4000 contact of b, once mapped, must meet some 0x2000 contact of a. One contact of a may
// serve several, and a b without such contacts matches at once.
int ContactPointsMatch(const PLACE_DESC* a, const PLACE_DESC* b, const MAT4* matrix) {
  for (int i = 0; i < b->contact_count; ++i) {
    if (!(b->contacts[i].kind & 0x4000)) continue;
    const D_POINT p = xf(matrix, b->contacts[i].p1);
    bool met = false;
    for (int k = 0; k < a->contact_count && !met; ++k) {
      if (!(a->contacts[k].kind & 0x2000)) continue;
      const D_POINT d = sub(a->contacts[k].p1, p);
      met = std::sqrt(dot(d, d)) <= geo_tolerance;
    }
    if (!met) return 0;
  }
  return 1;
}

double PlanDistance(const D_POINT* p, const D_POINT* q) {
  D_POINT a, b;
  ucs_convert_by_mode(p, &a);
  ucs_convert_by_mode(q, &b);
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Turns a about the vertical through b1 until it runs against b, then puts a1 at offset along its
// new direction from b1. With a along +x, b from (10,0) to (10,5) and offset 2, the turn is -90
// degrees and a1 lands at (10,-2), beyond b1 on the side away from b2.
void AlignSegments(const D_POINT* a1, const D_POINT* a2, const D_POINT* b1, const D_POINT* b2, double offset,
                   MAT4* out) {
  const double turn = angle_of_xy(b2->x - b1->x, b2->y - b1->y) - angle_of_xy(a2->x - a1->x, a2->y - a1->y) - M_PI;
  mat4_identity(out);
  const D_POINT up{0, 0, 1};
  mat4_rotate_about_line(out, b1, &up, turn);
  D_POINT ta, tb;
  mat4_xform_point(out, a1, &ta);
  mat4_xform_point(out, a2, &tb);
  D_POINT dir = sub(tb, ta);
  const double len = std::sqrt(dot(dir, dir));
  if (len > 0) dir = {dir.x / len, dir.y / len, dir.z / len};
  const D_POINT back{ta.x - offset * dir.x, ta.y - offset * dir.y, ta.z - offset * dir.z};
  const D_POINT shift = sub(*b1, back);
  mat4_translate(out, &shift);
}

// Writes into the caller's a1 and b1. With both at height 0, the difference in height of the two
// starts drops out of the shift.
void AlignSegmentsFlat(D_POINT* a1, const D_POINT* a2, D_POINT* b1, const D_POINT* b2, double offset, MAT4* out) {
  a1->z = 0;
  b1->z = 0;
  AlignSegments(a1, a2, b1, b2, offset, out);
}

// Appends to out the contacts whose counterpart is not already in place, walking the table from
// the last object to the first. Returns 1 only when something was added; other kinds, or a missing
// table, give 0.
int CollectFreeContacts(int kind, int position, std::vector<FREE_CONTACT>* out) {
  std::int32_t own = 0, other = 0;
  bool filter = false;
  if (kind == 0 || kind == 1) {
    own = 3;
    other = 12;
    filter = true;
  } else if (kind == 5) {
    own = 2048;
    other = 4096;
  } else if (kind == 6) {
    own = 8192;
    other = 16384;
  } else {
    return 0;
  }
  if (!place_table) return 0;
  std::vector<PLACE_DESC>& all = place_table->objects;
  const std::size_t before = out->size();
  for (std::size_t i = all.size(); i-- > 0;) {
    PLACE_DESC& d = all[i];
    // Kinds 0 and 1 also limit whose contacts are offered: same place type, different position.
    // The counterpart searched below may belong to any other object in the table.
    if (filter && (d.place_type != kind || d.position == position)) continue;
    for (int k = 0; k < d.contact_count; ++k) {
      PLACE_CONTACT& c = d.contacts[k];
      if (c.coincident || !(c.kind & own)) continue;
      bool met = false;
      for (std::size_t j = 0; j < all.size() && !met; ++j) {
        if (j == i) continue;
        for (int m = 0; m < all[j].contact_count && !met; ++m) {
          const PLACE_CONTACT& o = all[j].contacts[m];
          const D_POINT s = sub(o.p1, c.p1);
          met = (o.kind & other) && std::sqrt(dot(s, s)) <= 10;
        }
      }
      if (met) {
        // The mark stays in the table, so later calls skip this contact without searching again.
        // The counterpart is not marked here.
        c.coincident = 1;
        continue;
      }
      out->push_back(FREE_CONTACT{c.p1, c.p2, c.p3, c.vector, c.kind, c.third, d.owner});
    }
  }
  return out->size() > before ? 1 : 0;
}

// Returns 1 even when there is no moved object or no description, and *out is then not written.
// Otherwise it also leaves a fresh world-axes description in place_run.
int DefaultPlacementHeight(MAT4* out) {
  if (!place_run.moved || !GetPlacementInfoByMode(place_run.moved, &place_run.moved_desc, 1, 0)) return 1;
  const PLACE_DESC& d = place_run.moved_desc;
  double lift = 0;
  switch (d.place_type) {
    case 1: {
      const ROOM_PARAMS* room = furn_defaults ? &furn_defaults->room : nullptr;
      if (place_run.hanging_line) {
        // A hanging line uses the first hang level of the room, or 1700 without one, and leaves
        // the remembered height alone.
        lift = room && room->hang_count > 0 && room->hang_levels ? room->hang_levels[0] : 1700;
      } else {
        lift = placement_remembered_hang >= 1 ? placement_remembered_hang : 1700;
        placement_remembered_hang = lift;
      }
      break;
    }
    case 2: lift = 820; break;
    case 7: lift = 2300; break;
    default: break;
  }
  mat4_identity(out);
  // Brings corner 0 to x = y = 0 at the lift height: for place type 2 with corner 0 at (500, 300,
  // 0) the shift is (-500, -300, 820).
  const D_POINT shift{-d.corners[0].x, -d.corners[0].y, -d.corners[0].z + lift};
  mat4_translate(out, &shift);
  return 1;
}

int BodyHitsWallPieces(const PLACE_DESC* element, const D_POINT* p1, const D_POINT* p2) {
  if (!element->owner || !place_run.moved) return 0;
  MAT4 frame;
  MatrixFromOriginAndDir(&frame, p1, p2);
  const D_POINT nudge{0.25, 0.25, 0.25};
  mat4_translate(&frame, &nudge);
  // Each body of the moved object is tested at its place in the frame, its
  // own matrix swapped for the time of the test.
  std::vector<std::pair<ENT_HEADER*, MAT4>> bodies;
  MAT4 outer = frame;
  if (place_run.moved->type == OT_GROUP) {
    // The members already stand in the world, so the group's placement is undone before the frame
    // is applied. For a single body the same product cancels its own matrix in bodies_of and
    // leaves just the frame.
    MAT4 own = ent_data_as<COMPOSITE_DATA>(place_run.moved)->placement;
    MAT4 undo;
    if (!mat4_invert(&own, &undo)) return 0;
    mat4_premultiply(&undo, &frame);
    outer = undo;
    bodies_of(place_run.moved, outer, &bodies);
  } else if (place_run.moved->type == OT_BREP) {
    MAT4 own = ent_data_as<BREP_DATA>(place_run.moved)->xform;
    MAT4 undo;
    if (!mat4_invert(&own, &undo)) return 0;
    mat4_premultiply(&undo, &frame);
    bodies_of(place_run.moved, undo, &bodies);
  }
  int hit = 0;
  const ENT_LIST* pieces = element->owner->type == OT_GROUP ? &ent_data_as<COMPOSITE_DATA>(element->owner)->members : nullptr;
  for (ENT_HEADER* piece = pieces ? pieces->first : nullptr; piece && !hit; piece = piece->links[0].next) {
    if (RoomPartKind(piece) != 102 || piece->type != OT_BREP) continue;
    for (auto& [body, world] : bodies) {
      BREP_DATA* data = ent_data_as<BREP_DATA>(body);
      const MAT4 kept = data->xform;
      data->xform = world;
      ENT_LIST none{};
      const int r = brep_boolean(body, piece, 4, &none);
      // Put back before the result is looked at, so the break below cannot leave a scene body at
      // its trial place.
      data->xform = kept;
      if (r == 3) {
        hit = 1;
        break;
      }
    }
  }
  // Sets the tolerance from the extents of the whole scene again, whether or not there was a hit;
  // an empty scene is skipped.
  D_POINT lo, hi;
  scene_bbox_identity(&lo, &hi);
  if (lo.x <= hi.x) geo_set_tolerance_by_extents(&lo, &hi);
  return hit;
}

int ViewTextMarker(int views, const D_POINT* point, const char* text) {
  static const std::uint8_t colours[3] = {7, 0, 0};
  // The height is dropped, so the text is drawn at z = 0.
  const D_POINT at{point->x, point->y, 0};
  view_draw_text_all(views, &at, text, 0, colours, 10);
  return 1;
}

// Missing options and an unknown index both give 0.
double PlacementTolerance(const PlacementOptions* options, int i) {
  if (!options) return 0;
  switch (i) {
    case 0: return options->width_tolerance;
    case 1: return options->value4;
    case 2: return options->value5;
    default: return 0;
  }
}
