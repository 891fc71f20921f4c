/*
 * Builds a profile object from its description and stores that description in the object's tagged
 * blob. The path generators express a shape as line and arc pieces, and finish_path trims these
 * and turns them into rail points with an exact length. ProfileDescPath picks the generator by
 * path kind; ProfileDescMakeObject sweeps the turned section along the result, colours and wraps
 * the body, and writes attributes and blob. ObjBlob62Read and ProfileDescToBlob must keep the same
 * field order, since the blob carries no field names.
 */
#include "furniture/elements/profile_desc.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "furniture/catalogue/db_records.h"
#include "furniture/elements/blob_field.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/seams.h"
#include "geom/kernel/plane2.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_record.h"

namespace {

constexpr std::uint16_t kProfileBlobTag = 62;
constexpr std::uint16_t kProfileBlobLength = 194;

bool blob62_read_end(BlobReader* in, ElemEnd* end) {
  // The 24 bytes must equal the size of rest, which blob62_write_end writes whole; otherwise the
  // fields after it shift.
  return in->get(&end->mitre) && in->get(&end->angle) && in->bytes(end->rest.data(), 24);
}

void blob62_write_end(BlobWriter* out, const ElemEnd& end) {
  out->put(end.mitre);
  out->put(end.angle);
  out->bytes(end.rest.data(), end.rest.size());
}

constexpr double kTurnHalf = std::numbers::pi;

// One piece of a profile's path: a line from a along the heading, or an arc
// about c from angle a0 turning by sweep (left when positive).
struct PathPiece {
  bool arc = false;
  D_POINT a{};
  double heading = 0, length = 0;
  D_POINT c{};
  double r = 0, a0 = 0, sweep = 0;
  // Length along the piece: an arc of radius 100 with sweep -1 measures 100.
  double size() const { return arc ? r * std::fabs(sweep) : length; }
  D_POINT start() const { return arc ? D_POINT{c.x + r * std::cos(a0), c.y + r * std::sin(a0), 0} : a; }
  D_POINT end() const {
    if (!arc) return {a.x + length * std::cos(heading), a.y + length * std::sin(heading), 0};
    return {c.x + r * std::cos(a0 + sweep), c.y + r * std::sin(a0 + sweep), 0};
  }
};

PathPiece line_piece(const D_POINT& a, double heading, double length) {
  PathPiece p;
  p.a = a, p.heading = heading, p.length = length;
  return p;
}
PathPiece arc_piece(const D_POINT& c, double r, double a0, double sweep) {
  PathPiece p;
  p.arc = true, p.c = c, p.r = r, p.a0 = a0, p.sweep = sweep;
  return p;
}

// Takes t off the piece at its start (finish: at its end).
void shorten(PathPiece* p, double t, bool finish) {
  // A line's start moves along the heading while its length shrinks; at the finish only the length
  // changes. A negative t therefore lengthens the line.
  if (!p->arc) {
    if (!finish) p->a = {p->a.x + t * std::cos(p->heading), p->a.y + t * std::sin(p->heading), 0};
    p->length -= t;
    return;
  }
  // The turn takes the sign of the sweep, so the cut runs inwards in both directions. With r 100,
  // sweep -1 and t 20 the turn is -0.2: a start cut lowers a0 by 0.2, and either cut leaves sweep
  // -0.8.
  const double turn = std::copysign(t / p->r, p->sweep);
  if (!finish) p->a0 += turn;
  p->sweep -= turn;
}

// Trims both ends (a negative trim lengthens an end line) and turns the
// pieces into the rail's points; the exact length goes out. false when the
// trims leave nothing.
bool finish_path(std::vector<PathPiece> pieces, double t0, double t1, RailPath* path, double* length) {
  const double tol = geo_tolerance;
  // Negative trims act only on lines. On an arc the trim stays negative, the loops below do not
  // run for it, and the arc keeps its end.
  if (t0 < 0 && !pieces.empty() && !pieces.front().arc) {
    shorten(&pieces.front(), t0, false);
    t0 = 0;
  }
  if (t1 < 0 && !pieces.empty() && !pieces.back().arc) {
    shorten(&pieces.back(), t1, true);
    t1 = 0;
  }
  // A trim can use up whole pieces: 120 off pieces of 100 and 50 removes the first and leaves 30
  // of the second. A piece within the tolerance of the remaining trim is dropped whole, so no
  // sliver is left.
  while (t0 > tol && !pieces.empty()) {
    const double s = pieces.front().size();
    if (t0 >= s - tol) {
      t0 -= s;
      pieces.erase(pieces.begin());
    } else {
      shorten(&pieces.front(), t0, false);
      t0 = 0;
    }
  }
  // The finish trim works on what the start trim left, so trims that together exceed the path
  // empty the list.
  while (t1 > tol && !pieces.empty()) {
    const double s = pieces.back().size();
    if (t1 >= s - tol) {
      t1 -= s;
      pieces.pop_back();
    } else {
      shorten(&pieces.back(), t1, true);
      t1 = 0;
    }
  }
  // Summed from the pieces before they are divided into chords, so arcs count with their true
  // length.
  double total = 0;
  for (const PathPiece& p : pieces) total += p.size();
  if (pieces.empty() || total <= tol) return false;
  path->points = {pieces.front().start()};
  path->closed = false;
  // Each piece adds only its inner points and its end, so neighbouring pieces must join: the end
  // of one is the start of the next.
  for (const PathPiece& p : pieces) {
    if (p.arc) {
      // Steps of at most 5 degrees keep the swept body close to the arc.
      const int n = std::max(2, static_cast<int>(std::ceil(std::fabs(p.sweep) / (kTurnHalf / 36))));
      // A sweep of 92 degrees gives 19 steps and 18 inner points; one of 3 degrees still gets 2
      // steps and one inner point.
      for (int i = 1; i < n; ++i) {
        const double a = p.a0 + p.sweep * i / n;
        path->points.push_back({p.c.x + p.r * std::cos(a), p.c.y + p.r * std::sin(a), 0});
      }
    }
    path->points.push_back(p.end());
  }
  *length = total;
  return true;
}

// Mirrors, then the turn by minus the section angle, then the offset.
G2_MAT3 section_turn(const ProfileDesc& d) {
  // The order matters: with mirror_x and an offset of (5, 0), the point (10, 3) goes to (-10, 3)
  // and then (-5, 3); with the offset first it would end at (-15, 3).
  G2_MAT3 m;
  g2_mat3_identity(&m);
  if (d.mirror_x) {
    G2_MAT3 t;
    g2_mat3_identity(&t);
    t[0] = -1;
    g2_mat3_premultiply(&m, &t);
  }
  if (d.mirror_y) {
    G2_MAT3 t;
    g2_mat3_identity(&t);
    t[4] = -1;
    g2_mat3_premultiply(&m, &t);
  }
  if (std::fabs(d.section_angle) > geo_angle_tolerance) g2_mat3_rotate(&m, -d.section_angle);
  const D_POINT shift{d.section_offset[0], d.section_offset[1], 0};
  g2_translate_by(&m, &shift);
  return m;
}

// The colour source (its colour id, else the material) applied as its
// profile colour, textures along the profile or across it.
void apply_profile_colour(ENT_HEADER* body, const ProfileDesc& d) {
  // Colouring is optional: without the hook, or when the source has no profile colour, the body is
  // left as built and the object is still made.
  if (!furn_elem_seams.colour.apply_colour) return;
  const OID source = db_oid_of(d.colour >= 1 ? d.colour : d.material);
  ProfileSection section;
  OID colour{};
  if (!ProfileSectionOfMaterial(&source, &section, &colour) || oid_is_zero(colour)) return;
  furn_elem_seams.colour.apply_colour(body, &colour, 1006, d.texture_along ? 0 : 90);
}

ENT_HEADER* wrap_twice(ENT_HEADER* body) {
  // Takes over the body: when either wrapping fails, what exists so far is destroyed, so the
  // caller has nothing to free after a null.
  ENT_HEADER* inner = ElemWrapInGroup(body, nullptr);
  if (!inner) {
    obj_destroy(body, nullptr);
    return nullptr;
  }
  ENT_HEADER* outer = ElemWrapInGroup(inner, nullptr);
  if (!outer) obj_destroy(inner, nullptr);
  return outer;
}

}  // namespace

ENT_HEADER* FindObjWithBlob62(ENT_HEADER* first) {
  // Only the list itself is walked; members of groups on it are not entered.
  for (ENT_HEADER* e = first; e; e = e->links[0].next)
    if (IsObjBlob62(e)) return e;
  return nullptr;
}

int ProfilePathArcChord(std::int32_t size, const double* v, RailPath* path, double* length) {
  if (size < 4 * static_cast<std::int32_t>(sizeof(double))) return 0;
  const double c = v[0], d = v[1], tol = geo_tolerance;
  // A rise near zero would divide by zero in the radius; a straight run is path kind 0.
  if (c < tol || std::fabs(d) < tol) return 0;
  const double h = std::fabs(d), r = (c * c / 4 + h * h) / (2 * h), angle = 4 * std::atan(2 * h / c);
  // For chord 200 and rise 50 the radius is 125, the angle about 1.855 and the centre (100, -75).
  // The arc starts at about 143.1 degrees and turns clockwise to 36.9 degrees, which is (200, 0).
  // A rise above half the chord puts the centre on the side of the rise and gives more than half a
  // circle.
  const D_POINT centre{c / 2, d > 0 ? d - r : d + r, 0};
  const double a0 = std::atan2(-centre.y, -centre.x);
  // Over a positive rise the arc runs clockwise.
  return finish_path({arc_piece(centre, r, a0, d > 0 ? -angle : angle)}, v[2], v[3], path, length) ? 1 : 0;
}

int ProfilePathArcRadius(std::int32_t size, const double* v, RailPath* path, double* length) {
  if (size < 5 * static_cast<std::int32_t>(sizeof(double))) return 0;
  const double r = v[0];
  // The angle difference is tested as an arc length. Its sign sets the direction, and it is not
  // reduced to one turn.
  if (r < geo_tolerance || std::fabs(v[2] - v[1]) * r < geo_tolerance) return 0;
  return finish_path({arc_piece({0, 0, 0}, r, v[1], v[2] - v[1])}, v[3], v[4], path, length) ? 1 : 0;
}

int ProfilePathBent(std::int32_t size, const double* v, RailPath* path, double* length) {
  if (size < 7 * static_cast<std::int32_t>(sizeof(double))) return 0;
  const double tol = geo_tolerance;
  if (v[0] < tol) return 0;
  std::vector<PathPiece> pieces{line_piece({0, 0, 0}, 0, v[0])};
  // Without a second length the bend is left out too, and the path is the first line alone.
  if (v[1] >= tol) {
    // fmod keeps the sign, so -90 degrees first stays -90 and then becomes 270.
    double turn = std::fmod(v[2], 2 * kTurnHalf);
    if (turn < 0) turn += 2 * kTurnHalf;
    D_POINT at = pieces.back().end();
    double heading = 0;
    const double r = v[3];
    const bool half = std::fabs(turn - kTurnHalf) <= geo_angle_tolerance;
    // Turns of zero, half or a full circle, and radii within the tolerance, get no arc: the second
    // line starts at the first one's end with the new heading.
    if (!half && r > tol && turn > geo_angle_tolerance && 2 * kTurnHalf - turn > geo_angle_tolerance) {
      // More than half a turn left is the rest of the turn to the right.
      const double sweep = turn <= kTurnHalf ? turn : turn - 2 * kTurnHalf;
      const double side = sweep > 0 ? 1 : -1;
      // The centre lies one radius to the side of the turn. With a first length of 100 and radius
      // 20, a turn of 90 degrees gives centre (100, 20) and ends at (120, 20) heading up; 270
      // degrees becomes -90, with centre (100, -20) and end (120, -20).
      const D_POINT centre{at.x - side * r * std::sin(heading), at.y + side * r * std::cos(heading), 0};
      pieces.push_back(arc_piece(centre, r, heading - side * kTurnHalf / 2, sweep));
      at = pieces.back().end();
      heading += sweep;
    } else {
      heading += turn;
    }
    pieces.push_back(line_piece(at, heading, v[1]));
  }
  // v[4] is not used for the shape; ProfileDescPath reads that value to decide the exchange of the
  // ends.
  return finish_path(std::move(pieces), v[5], v[6], path, length) ? 1 : 0;
}

int ProfileDescPath(const ProfileDesc* d, RailPath* path, double* length, const ElemEnd** start,
                    const ElemEnd** finish) {
  *start = &d->start;
  *finish = &d->finish;
  // The end pointers lead into the record, so it must outlive their use.
  const double* p = d->path;
  switch (d->path_kind) {
    case 1: {
      const double v[4] = {p[0], p[1], d->trim_start, d->trim_end};
      return ProfilePathArcChord(sizeof v, v, path, length);
    }
    case 2: {
      const double v[7] = {p[0], p[1], p[2], p[3], p[4], d->trim_start, d->trim_end};
      // Only the end records change places; the trims stay with the start and finish of the path.
      if (p[4] != 0) std::swap(*start, *finish);
      return ProfilePathBent(sizeof v, v, path, length);
    }
    case 3: {
      const double v[5] = {p[0], p[1], p[2], d->trim_start, d->trim_end};
      return ProfilePathArcRadius(sizeof v, v, path, length);
    }
    default:
      *length = p[0] - d->trim_start - d->trim_end;
      // A first value of 500 with trims 10 and 20 runs from x 10 to 480, length 470. Path kinds
      // other than 1 to 3 also come here.
      path->points = {{d->trim_start, 0, 0}, {p[0] - d->trim_end, 0, 0}};
      path->closed = false;
      return *length > geo_tolerance ? 1 : 0;
  }
}

ENT_HEADER* ProfileDescMakeObject(ProfileDesc* d) {
  if (!d) return nullptr;
  ProfileSection section;
  OID own_colour{};
  const OID material = db_oid_of(d->material);
  if (!ProfileSectionOfMaterial(&material, &section, &own_colour)) return nullptr;
  // Cleared before the path is made, so a failed path or sweep does not leave an earlier length in
  // the record.
  d->developed = 0;
  const G2_MAT3 turn = section_turn(*d);
  const ElemEnd* start = nullptr;
  const ElemEnd* finish = nullptr;
  RailPath path;
  double length = 0;
  const int made = ProfileDescPath(d, &path, &length, &start, &finish);
  if (!made) return nullptr;
  ENT_HEADER* body = ProfileRailBuild(section, nullptr, path, 0, start, finish, &turn);
  if (!body) return nullptr;
  // Must be set before ProfileDescToBlob below, which stores it in the blob.
  d->developed = length;
  apply_profile_colour(body, *d);
  ENT_HEADER* outer = wrap_twice(body);
  if (!outer) return nullptr;
  elem_attr_set_number(outer, "XUnit", length);
  elem_attr_set_number(outer, "YUnit", 0);
  elem_attr_set_number(outer, "ZUnit", 0);
  elem_attr_set_number(outer, "PriceID", d->material);
  elem_attr_set_number(outer, "Length", length);
  elem_attr_set_text(outer, "FurnType", "020000");
  elem_attr_set_number(outer, "KID", d->colour);
  // An object without its description could not be read back as a profile, so it is destroyed
  // rather than returned.
  if (!ProfileDescToBlob(outer, d)) {
    obj_destroy(outer, nullptr);
    return nullptr;
  }
  return outer;
}

void ObjBlob62Init(ProfileDesc* d) { *d = ProfileDesc{}; }

int IsObjBlob62(const ENT_HEADER* object) { return object && blob_tag(object->blob) == kProfileBlobTag; }

int ObjBlob62Read(const ENT_HEADER* object, ProfileDesc* d) {
  ObjBlob62Init(d);
  if (!object || !object->blob) return 0;
  BlobReader in(object->blob);
  std::uint16_t tag = 0;
  if (!in.get(&tag) || tag != kProfileBlobTag) return 0;
  // Once a read fails, ok stops all later reads up to the check, which clears the partly filled
  // record.
  bool ok = in.get(&d->material) && in.get(&d->colour) && in.get(&d->path_kind);
  for (double& v : d->path) ok = ok && in.get(&v);
  ok = ok && in.get(&d->trim_start) && in.get(&d->trim_end) && in.get(&d->section_angle);
  ok = ok && in.get(&d->section_offset[0]) && in.get(&d->section_offset[1]);
  ok = ok && in.get(&d->mirror_x) && in.get(&d->mirror_y);
  ok = ok && blob62_read_end(&in, &d->start) && blob62_read_end(&in, &d->finish);
  if (!ok) {
    ObjBlob62Init(d);
    return 0;
  }
  // The texture flag and the developed length may be missing (older blobs).
  if (in.left() > 0 && !in.get(&d->texture_along)) d->texture_along = 0;
  if (in.left() > 0 && !in.get(&d->developed)) d->developed = 0;
  return 1;
}

int ProfileDescToBlob(ENT_HEADER* object, const ProfileDesc* d) {
  if (!object || !d) return 0;
  BlobWriter out;
  out.put(kProfileBlobTag);
  out.put(d->material);
  out.put(d->colour);
  out.put(d->path_kind);
  for (double v : d->path) out.put(v);
  out.put(d->trim_start);
  out.put(d->trim_end);
  out.put(d->section_angle);
  out.put(d->section_offset[0]);
  out.put(d->section_offset[1]);
  out.put(d->mirror_x);
  out.put(d->mirror_y);
  blob62_write_end(&out, d->start);
  blob62_write_end(&out, d->finish);
  out.put(d->texture_along);
  out.put(d->developed);
  // Tag 2, three integers 12, path 48, trims 16, angle 8, offset 16, mirrors 8, texture flag 4 and
  // developed length 8 make 122, leaving 72 for the two ends. A field added or resized without
  // changing the constant fails here, before the object's present blob is touched.
  if (out.size() != kProfileBlobLength) return 0;
  std::uint8_t* blob = out.finish();
  if (!blob) return 0;
  blob_replace(object, blob);
  return 1;
}
