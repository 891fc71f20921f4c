/*
 * Turns a profile's outline and a plane path into a solid body and cuts its ends to mitres. The
 * entry points that start from a material, a length or an element block all end in
 * ProfileRailBuild, which places and sweeps the outline, cuts start and finish, and then sets
 * colour and length. The builder between two points works out mitres and extensions from the
 * neighbouring points, writes them into the caller's description, builds the piece along x from
 * the origin and moves it into place. A step that fails destroys the body made so far.
 */
#include "furniture/elements/profile_rail.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "commands/modelling/prim_solids.h"
#include "core/containers/barr.h"
#include "furniture/catalogue/db_records.h"
#include "furniture/catalogue/requests.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/seams.h"
#include "geom/curves/contour.h"
#include "geom/kernel/mat4.h"
#include "geom/kernel/plane2.h"
#include "geom/model/brep_boolean.h"
#include "geom/model/curve_collect.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/surface/extrude_prism.h"
#include "geom/surface/profile_sweep.h"
#include "scene/objops/objops.h"

namespace {

constexpr double kPi = std::numbers::pi;

double heading(const D_POINT& d) { return std::atan2(d.y, d.x); }

// Coinciding points give the zero vector instead of a division by zero; heading then reads it as
// 0, along x.
D_POINT unit_between(const D_POINT& from, const D_POINT& to) {
  const double dx = to.x - from.x, dy = to.y - from.y, n = std::hypot(dx, dy);
  return n > 0 ? D_POINT{dx / n, dy / n, 0} : D_POINT{};
}

// The signed angle from p to q in the plane.
double signed_angle(const D_POINT& p, const D_POINT& q) {
  // Cross over dot product, so the vectors need no unit length; the result is positive
  // counterclockwise: (1, 0) to (0, 1) gives pi/2.
  return std::atan2(p.x * q.y - p.y * q.x, p.x * q.x + p.y * q.y);
}

// The section square to the path's start direction at height lift.
MAT4 section_placement(const D_POINT& start, double angle, double lift) {
  MAT4 m;
  mat4_identity(&m);
  // The order counts: the outline is stood up first (its x becomes the height, its -z the path's
  // direction), then turned to the heading, and moved last, so that both turns are about the
  // origin.
  mat4_rotate_axis(&m, -2, -kPi / 2);
  if (std::fabs(angle) > geo_angle_tolerance) mat4_rotate_axis(&m, -3, angle);
  const D_POINT to{start.x, start.y, lift};
  mat4_translate(&m, &to);
  return m;
}

ENT_HEADER* sweep(const CONTOUR& section, const MAT4& placement, const RailPath& path) {
  ENT_HEADER* body = nullptr;
  if (path.points.size() == 2 && !path.closed) {
    // One straight piece: the section's own -z runs along the path.
    D_POINT along{0, 0, -rail_path_length(path)};
    if (!cntr_extrude_prism(&section, &placement, &along, 1, 1, &body, nullptr)) return nullptr;
    return body;
  }
  BARR points{};
  barr_init(&points, sizeof(CURVE_PT));
  for (const D_POINT& p : path.points) {
    const CURVE_PT c{p, CURVE_PT_END, 0};
    barr_append(&points, &c);
  }
  if (path.closed && path.points.front().x != path.points.back().x) {
    const CURVE_PT c{path.points.front(), CURVE_PT_END, 0};
    barr_append(&points, &c);
  }
  const int ok = sweep_profile_along_path(&section, &placement, &points, path.closed ? 1 : 0, 0, 0, 0, nullptr, 1,
                                          &body, nullptr);
  barr_free(&points);
  return ok ? body : nullptr;
}

// The number a material's id stands for in the catalogue ("PriceID").
std::int32_t material_number(const OID& id) { return db_oid_number(id); }

}  // namespace

// Measured in plan, heights ignored. A closed path adds the leg back to its start: four corners of
// a square with side 100 give 300 + 100 = 400.
double rail_path_length(const RailPath& path) {
  double length = 0;
  for (std::size_t i = 1; i < path.points.size(); ++i)
    length += std::hypot(path.points[i].x - path.points[i - 1].x, path.points[i].y - path.points[i - 1].y);
  if (path.closed && path.points.size() > 2)
    length += std::hypot(path.points.front().x - path.points.back().x, path.points.front().y - path.points.back().y);
  return length;
}

int EndCutApply(const ElemEnd* end, const D_POINT* A, ENT_HEADER** slot, const D_POINT* B, const D_POINT* point,
                const D_POINT* direction, int finish) {
  if (!end || end->mitre != 1 || std::fabs(end->angle) < geo_tolerance) return 1;
  if (!slot || !*slot) return 0;
  // Square to the end the cutting block would have no end.
  if (std::fabs(std::fabs(end->angle) - kPi / 2) <= geo_angle_tolerance) return 0;
  // The larger of the section's width and height, so that one cube size covers both.
  const double s = std::max(A->y - B->y, A->z - B->z);
  // A slanted cut is longer than the section is wide by 1 / cos. A section 60 wide and 100 high
  // cut at 45 degrees gives a cube of about 424. Beyond a right angle the cosine is negative, and
  // the next test refuses the cut.
  const double e = 3 * s / std::cos(end->angle);
  if (!(e > geo_tolerance) || !std::isfinite(e)) return 0;
  // The cutting plane pivots on the side that keeps its full length, and the cut only eats into
  // the other side. With A.y 40, B.y -20 and +45 degrees at the start, the pivot is 40 and the cut
  // reaches 60 deep at -20. At the finish the direction points backwards, which mirrors the sides,
  // hence the swapped points and signs.
  const double shift = end->angle > 0 ? (finish ? -B->y : A->y) : (finish ? -A->y : B->y);
  MAT4 frame;
  mat4_identity(&frame);
  mat4_rotate_axis(&frame, -3, end->angle);
  const D_POINT across{0, shift, 0};
  mat4_translate(&frame, &across);
  mat4_rotate_axis(&frame, -3, heading(*direction));
  // Centred on the section's height, so that a lifted rail is reached too.
  const D_POINT to{point->x, point->y, (A->z + B->z) / 2};
  mat4_translate(&frame, &to);
  // The cube fills x from -e to 0, behind the end; its face at x = 0 is the cutting plane, and the
  // body lies on the positive side.
  const D_POINT sizes{e, e, e}, corner{-e, -e / 2, -e / 2};
  ENT_HEADER* cube = solid_make_box(&sizes, &corner, &frame);
  if (!cube) return 0;
  ENT_LIST pieces{};
  lst_init(&pieces);
  const int done = brep_boolean(*slot, cube, 2, &pieces);
  obj_destroy(cube, nullptr);
  // The slot changes only once the cut has given exactly one piece, so on failure the caller still
  // holds the uncut body.
  if (done == 1 && pieces.count == 1) {
    ENT_HEADER* piece = pieces.first;
    // Taken out of the list first, because the piece now belongs to the slot.
    lst_remove_in_slot(0, &pieces, piece);
    obj_destroy(*slot, nullptr);
    *slot = piece;
    return 1;
  }
  obj_destroy_list(&pieces);
  return 0;
}

ENT_HEADER* ProfileRailBuild(const ProfileSection& given, const OID* colour, const RailPath& path, double lift,
                             const ElemEnd* start, const ElemEnd* finish, const G2_MAT3* turn) {
  if (path.points.size() < 2) return nullptr;
  ProfileSection section = given;
  // Keeps the lower edge from sinking below height 0: H 100 at lift 30 becomes 60 and reaches from
  // 0 to 60.
  if (lift > geo_tolerance && section.kind == 1000) section.H = std::min(section.H, 2 * lift);
  CONTOUR contour{};
  if (!ProfileSectionContour(&section, &contour)) return nullptr;
  // Must come before the box is taken, since the heights of A and B are read from the turned
  // outline.
  if (turn) cnt_transform2d(turn, &contour);
  D_POINT lo{}, hi{};
  g2_bbox(contour.points, contour.point_count, &lo, &hi, 0);
  double inner = 0, offset = 0;
  ProfileSectionSizes(section, nullptr, &inner, &offset);
  // The outline's x stands upright, so its range gives the heights: x from -50 to 50 at lift 900
  // gives 950 for A and 850 for B.
  const D_POINT A{0, inner, lift + hi.x}, B{0, -offset, lo.x + lift};

  const D_POINT first = path.points[0], second = path.points[1];
  const D_POINT start_dir = unit_between(first, second);
  const MAT4 placement = section_placement(first, heading(start_dir), lift);
  ENT_HEADER* body = sweep(contour, placement, path);
  cnt_free_points(&contour);
  if (!body) return nullptr;

  bool ok = true;
  if (start) ok = EndCutApply(start, &A, &body, &B, &first, &start_dir, 0) != 0;
  if (ok && finish) {
    const std::size_t n = path.points.size();
    // A closed path finishes at its first point, arriving from the last one listed; the direction
    // is taken backwards from there, as EndCutApply expects at a finish.
    const D_POINT last = path.closed ? path.points[0] : path.points[n - 1];
    const D_POINT before = path.closed ? path.points[n - 1] : path.points[n - 2];
    const D_POINT back = unit_between(last, before);
    ok = EndCutApply(finish, &A, &body, &B, &last, &back, 1) != 0;
  }
  if (!ok) {
    obj_destroy(body, nullptr);
    return nullptr;
  }
  if (colour && !oid_is_zero(*colour) && furn_elem_seams.colour.apply_colour)
    furn_elem_seams.colour.apply_colour(body, colour, 1006, 0);
  // The path's length, not the body's: mitre cuts do not shorten it.
  elem_attr_set_number(body, "Length", rail_path_length(path));
  return body;
}

ENT_HEADER* ProfileRailStraight(const ProfileSection& section, const OID* colour, double length, double lift,
                                const ElemEnd* start, const ElemEnd* finish) {
  RailPath path;
  path.points = {{0, 0, 0}, {length, 0, 0}};
  return ProfileRailBuild(section, colour, path, lift, start, finish);
}

ENT_HEADER* ProfileRailFromMaterial(const OID* material, const RailPath& path, double lift, const ElemEnd* start,
                                    const ElemEnd* finish) {
  ProfileSection section;
  OID colour{};
  if (!ProfileSectionOfMaterial(material, &section, &colour)) return nullptr;
  ENT_HEADER* body = ProfileRailBuild(section, &colour, path, lift, start, finish);
  if (body) elem_attr_set_number(body, "PriceID", material_number(*material));
  return body;
}

ENT_HEADER* ProfileRailStraightFromMaterial(const OID* material, double length, double lift, const ElemEnd* start,
                                            const ElemEnd* finish) {
  RailPath path;
  path.points = {{0, 0, 0}, {length, 0, 0}};
  return ProfileRailFromMaterial(material, path, lift, start, finish);
}

ENT_HEADER* ElemStraightProfileBuild(const ElemProfileBlock& block) {
  const OID id = oid_of(block.profile);
  return ProfileRailStraightFromMaterial(&id, block.length, 0, &block.start, &block.finish);
}

ENT_HEADER* ElemStraightProfileBetween(ElemDesc* d, const D_POINT* prev, const D_POINT* a, const D_POINT* b,
                                       const D_POINT* next, double z) {
  if (!d || d->kind != ELEM_PROFILE || !a || !b) return nullptr;
  const double t = geo_angle_tolerance;
  double u = 0, v = 0;
  const OID id = oid_of(d->profile.profile);
  DbBridgeGetProfileSizes(&id, nullptr, &u, &v);
  ElemProfileBlock& p = d->profile;
  // Cleared first, so that a description used before does not keep a mitre on an end that has no
  // neighbour now.
  p.start = ElemEnd{};
  p.finish = ElemEnd{};
  double ext0 = 0, ext1 = 0;
  const D_POINT ab{b->x - a->x, b->y - a->y, 0}, ba{a->x - b->x, a->y - b->y, 0};
  if (prev) {
    const double phi = signed_angle({prev->x - a->x, prev->y - a->y, 0}, ab);
    // No mitre when the neighbour carries straight on (pi) or folds back onto the piece (0), where
    // the tangent below would be 0.
    if (std::fabs(phi) > t && std::fabs(std::fabs(phi) - kPi) > t) {
      p.start.mitre = 1;
      // The outer side of the corner has to reach further to meet the mitre line, and EndCutApply
      // pivots on that same side. At a right angle tan is 1: with phi +90 degrees and u 40 the
      // start moves out by 40 and is cut at 45 degrees, the plane passing through a.
      ext0 = (phi < -t ? v : u) / std::tan(std::fabs(phi) / 2);
      p.start.angle = phi > t ? (kPi - phi) / 2 : -(phi + kPi) / 2;
    }
  }
  if (next) {
    const double phi = signed_angle(ba, {next->x - b->x, next->y - b->y, 0});
    if (std::fabs(phi) > t && std::fabs(std::fabs(phi) - kPi) > t) {
      p.finish.mitre = 1;
      ext1 = (phi < -t ? v : u) / std::tan(std::fabs(phi) / 2);
      // Signs are opposite to the start's, because the finish is cut looking back along the piece.
      p.finish.angle = phi > t ? (phi - kPi) / 2 : (phi + kPi) / 2;
    }
  }
  p.length = std::hypot(ab.x, ab.y) + ext0 + ext1;
  ENT_HEADER* body = ElemStraightProfileBuild(p);
  if (!body) return nullptr;
  MAT4 m;
  mat4_identity(&m);
  // Shifted back before turning, so that a, not the extended end, is the turning point. A distance
  // of 1000 with 40 added at both ends gives a length of 1080, starting 40 before a.
  const D_POINT back{-ext0, 0, 0};
  mat4_translate(&m, &back);
  mat4_rotate_axis(&m, -3, heading(ab));
  const D_POINT to{a->x, a->y, z};
  mat4_translate(&m, &to);
  obj_transform_tree(body, &m);
  return body;
}

ENT_HEADER* ElemStraightProfileBetweenAt(ElemDesc* d, const D_POINT* prev, const D_POINT* a, const D_POINT* b,
                                         const D_POINT* next) {
  return b ? ElemStraightProfileBetween(d, prev, a, b, next, b->z) : nullptr;
}

ENT_HEADER* ElemStraightProfilePlaced(ElemDesc* d, const D_POINT* prev, const D_POINT* a, const D_POINT* b,
                                      const D_POINT* next) {
  ENT_HEADER* body = ElemStraightProfileBetweenAt(d, prev, a, b, next);
  if (!body) return nullptr;
  ENT_HEADER* group = ElemWrapInGroup(body, nullptr);
  if (!group) {
    obj_destroy(body, nullptr);
    return nullptr;
  }
  // Packed only now, because building has just written the final length and mitres into the
  // description.
  if (ElemDescToBlob(group, d)) return group;
  obj_destroy(group, nullptr);
  return nullptr;
}

namespace {
ENT_HEADER* build_straight(ElemDesc* d) { return ElemStraightProfileBuild(d->profile); }
}  // namespace

// Until this has run, elem_builders has no straight builder from here.
void profile_rail_install() { elem_builders.profile = &build_straight; }
