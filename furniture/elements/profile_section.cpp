/*
 * Turns a catalogue profile into the closed outline it is swept with and into its three
 * characteristic sizes. A material id leads to a database record, the record is copied into a
 * ProfileSection, and the section kind then selects an outline builder or a size formula. Most
 * kinds are computed from W, H and a to d, while a drawn one is read from a file that also
 * replaces W and H. The values a to d change meaning with the kind, so the contour and size
 * switches have to agree.
 */
#include "furniture/elements/profile_section.h"

#include <cmath>
#include <cstring>

#include "furniture/catalogue/db_records.h"
#include "core/msg/msg.h"
#include "furniture/catalogue/requests.h"
#include "furniture/elements/module_folders.h"
#include "furniture/elements/seams.h"
#include "furniture/panels/section_files.h"
#include "geom/curves/contour.h"
#include "geom/kernel/mat4.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "scene/objops/objops.h"
#include "geom/surface/outline_steps.h"
#include "geom/surface/section_shape.h"
#include "platform/text/codepage.h"

namespace {

// A drawn section's file not found, or found and not a drawing.
constexpr int kMsgNoFile = 12529, kMsgUnreadable = 5231;

// The outlines run clockwise: each rounded corner is the clockwise arc of its
// radius from where the outline is to the point.
void corner(OutlineSteps& o, double r, double x, double y, double t) {
  // A radius within tolerance becomes a straight step to the point, so a sharp corner skips the
  // arc calculation.
  if (r <= t) {
    o.line(x, y);
    return;
  }
  const D_POINT to{x, y, 0};
  D_POINT m{};
  if (!arc_mid_point(&to, &o.at, r, &m)) {
    o.ok = false;
    return;
  }
  o.arc(m.x, m.y, x, y);
}

// Radii b, a, c and d round the corners (0, W), (H, W), (H, 0) and (0, 0), and two radii on one
// side may not exceed its length together. With H = 100, W = 50 and all radii 10 the path starts
// (0, 10), (0, 40), arc to (10, 50), (90, 50), arc to (100, 40).
CONTOUR* rounded_rectangle(const ProfileSection& p, CONTOUR* out, double t) {
  const double H = p.H, W = p.W, a = p.a, b = p.b, c = p.c, d = p.d;
  if (a < -t || b < -t || c < -t || d < -t || a + b > H + t || c + d > H + t || b + d > W + t || a + c > W + t)
    return nullptr;
  OutlineSteps o(t, 0, 0);
  o.move(0, d);
  o.line(0, W - b);
  corner(o, b, b, W, t);
  o.line(H - a, W);
  corner(o, a, H, W - a, t);
  o.line(H, c);
  corner(o, c, H - c, 0, t);
  o.line(d, 0);
  corner(o, d, 0, d, t);
  return o.take(out);
}

CONTOUR* rounded_triangle(const ProfileSection& p, CONTOUR* out, double t) {
  const double H = p.H, W = p.W, a = p.a, b = p.b;
  if (a < -t || b < -t) return nullptr;
  const D_POINT c1{0, W - b, 0}, c2{H - a, 0, 0};
  const double s = std::hypot(c2.x - c1.x, c2.y - c1.y);
  // The sloping side is the common outer tangent of two arcs centred on c1 and c2. It needs the
  // centres apart and the radii differing by less than their distance, which also keeps the asin
  // below in range.
  if (s <= t || std::fabs(b - a) / s > 1 - t) return nullptr;
  const double alpha = std::fabs(std::atan((W - b) / (H - a)));
  // The asin term corrects the slope of the centre line for unequal radii, making (sx, cy) the
  // tangent's unit normal. For H = W = 100 and a = b = 10 theta is 45 degrees and the side runs
  // from (7.07, 97.07) to (97.07, 7.07).
  const double theta = std::asin((b - a) / s) + alpha;
  const double sx = std::sin(theta), cy = std::cos(theta);
  OutlineSteps o(t, 0, 0);
  o.move(0, 0);
  o.line(0, W);
  corner(o, b, c1.x + b * sx, c1.y + b * cy, t);
  o.line(c2.x + a * sx, c2.y + a * cy);
  corner(o, a, H, 0, t);
  return o.take(out);
}

// Centred on x = 0, unlike the rectangle and triangle above. c and d are the groove's width and
// depth: W = 20, c = 40 and d = 5 give an arc from (-20, 20) through (0, 15) to (20, 20). Each top
// radius must fit beside the groove, and d must leave some of W below it.
CONTOUR* grooved_top(const ProfileSection& p, CONTOUR* out, double t) {
  const double H = p.H, W = p.W, a = p.a, b = p.b, c = p.c, d = p.d;
  if (a < -t || b < -t || c / 2 < -t || d < -t || W - a < -t || W - b < -t || W - d < t || c / 2 + a > H / 2 ||
      c / 2 + b > H / 2)
    return nullptr;
  OutlineSteps o(t, 0, 0);
  o.move(-H / 2, 0);
  o.line(-H / 2, W - b);
  corner(o, b, -H / 2 + b, W, t);
  if (c / 2 > t && d > t) {  // no groove without its width and depth
    o.line(-c / 2, W);
    o.arc(0, W - d, c / 2, W);
  }
  o.line(H / 2 - a, W);
  corner(o, a, H / 2, W - a, t);
  o.line(H / 2, 0);
  return o.take(out);
}

CONTOUR* polygon(std::initializer_list<D_POINT> points, CONTOUR* out, double t) {
  OutlineSteps o(t, 0, 0);
  o.polygon(points);
  return o.take(out);
}

}  // namespace

int ProfileSectionContour(ProfileSection* p, CONTOUR* out) {
  const double t = geo_tolerance;
  if (p->kind == SECTION_DRAWN) {
    const std::string folder = FindProfileSectionFolder(p->file.c_str());
    if (folder.empty()) {
      const std::string profiles =
          furn_elem_seams.folders.profile_folder ? furn_elem_seams.folders.profile_folder() : section_folder();
      msg_show(kMsgNoFile, plat::utf8_to_cp1251(profiles).append(p->file).c_str(), 0);
      return 0;
    }
    double w = 0, h = 0;
    if (!section_drawing_contour(folder, p->file.c_str(), out, &w, &h)) {
      msg_show(kMsgUnreadable, plat::utf8_to_cp1251(folder).append(p->file).c_str(), 0);
      return 0;
    }
    // The drawing decides the size, so W and H are replaced, but only once the file has been read.
    p->W = w, p->H = h;
    return 1;
  }
  // W must be positive, but H is tested by magnitude: a negative H passes, and the plain polygons
  // are then laid out towards -x.
  if (p->W < t || std::fabs(p->H) < t) return 0;
  const double H = p->H, W = p->W;
  CONTOUR* made = nullptr;
  switch (p->kind) {
    case 100:
      made = polygon({{0, 0, 0}, {0, W, 0}, {H, W, 0}, {H, 0, 0}}, out, t);
      break;
    case 101:
      made = rounded_rectangle(*p, out, t);
      break;
    case 102:
      made = rounded_triangle(*p, out, t);
      break;
    case 103:
      made = polygon({{0, 0, 0}, {0, W, 0}, {H, 0, 0}}, out, t);
      break;
    case 104:
      // Shifted by b in x and a in y: H = 100, W = 50, a = 5 and b = 10 span (10, 5) to (110, 55).
      made = polygon({{p->b, p->a, 0}, {p->b, W + p->a, 0}, {H + p->b, W + p->a, 0}, {H + p->b, p->a, 0}}, out, t);
      break;
    case 1000:
    case 1001: {
      const double v[2] = {H, W};
      // The builder is given the size of the values in bytes, not their number, with H before W.
      made = profile_shape_build(p->kind, sizeof v, v, out, nullptr);
      break;
    }
    case 1002:
    case 1003: {
      // a has to leave a strip on both sides of H, and b a remainder of W: H = 40 and a = 10 leave
      // 15 on each side.
      if (p->a / 2 < t || p->b < t || (H - p->a) / 2 < t || W - p->b < t) return 0;
      const double v[4] = {H, W, p->a, p->b};
      made = profile_shape_build(p->kind, sizeof v, v, out, nullptr);
      break;
    }
    case 1004:
      made = grooved_top(*p, out, t);
      break;
    default:
      return 0;
  }
  return made ? 1 : 0;
}

// For the known kinds inner plus offset equals the width. With W = 50, a drawn section with a = 8
// gives 50, 42 and 8, and kind 104 with a = 5 gives 50, 55 and -5.
void ProfileSectionSizes(const ProfileSection& p, double* width, double* inner, double* offset) {
  double w = 0, i = 0, o = 0;
  switch (p.kind) {
    case SECTION_DRAWN:
      w = p.W, i = p.W - p.a, o = p.a;
      break;
    case 100: case 101: case 102: case 103: case 1000: case 1001: case 1004:
      w = i = p.W;
      break;
    case 104:
      w = p.W, i = p.W + p.a, o = -p.a;
      break;
    case 1002:
    case 1003:
      w = p.W, i = p.W - p.b, o = p.b;
      break;
    default:
      break;
  }
  if (width) *width = w;
  if (inner) *inner = i;
  if (offset) *offset = o;
}

bool oid_is_zero(const OID& id) {
  const OID zero{};
  return std::memcmp(&id, &zero, sizeof zero) == 0;
}

void ProfileSectionFromRecord(const DB_PROFILE_DETAILS& r, ProfileSection* out) {
  *out = ProfileSection{};
  out->kind = r.type;
  out->file = r.file_name;
  out->W = r.sizes[0];
  out->H = r.sizes[1];
  out->a = r.values[0];
  out->b = r.values[1];
  out->c = r.values[2];
  out->d = r.values[3];
}

// out and colour are written only after both lookups and both kind tests pass, so the caller's
// values survive a 0.
int ProfileSectionOfMaterial(const OID* material, ProfileSection* out, OID* colour) {
  DB_MATERIAL_INFO m{};
  if (!material || oid_is_zero(*material) || !DbBridgeGetMaterial(&m, material, 2) || m.kind != 2) return 0;
  DB_PROFILE_DETAILS p{};
  const bool found = (!oid_is_zero(m.fourth_id) && DbBridgeGetProfile(&p, &m.fourth_id)) ||
                     DbBridgeGetProfile(&p, material);
  if (!found || p.kind != 2) return 0;
  ProfileSectionFromRecord(p, out);
  if (colour) *colour = m.second_id;
  return 1;
}

void DbBridgeGetProfileSizes(const OID* material, double* width, double* inner, double* offset) {
  // Cleared first because ProfileSectionSizes runs only for a profile. A drawn section is measured
  // by its record's W here, as its file is not opened.
  for (double* v : {width, inner, offset})
    if (v) *v = 0;
  ProfileSection p;
  if (ProfileSectionOfMaterial(material, &p, nullptr)) ProfileSectionSizes(p, width, inner, offset);
}

// An empty or null list passes with 1 and leaves direction unwritten.
int SectionDrawingCheck(ENT_LIST* list, const D_POINT* origin, D_POINT* direction) {
  const double t = geo_tolerance;
  for (ENT_HEADER* e = list ? list->first : nullptr; e; e = e->links[0].next) {
    D_POINT ends[2], dirs[2];
    if (!get_geo_endpoints_and_vectors(e->type, ent_data_as<void>(e), ends, dirs)) return 0;
    D_POINT start = ends[0], dir = dirs[0];
    const double n = std::sqrt(vec3_dot(&dir, &dir));
    if (n < t) return 0;
    dir = {dir.x / n, dir.y / n, dir.z / n};
    if (std::fabs(start.z - origin->z) <= t) {
      // The two quarter turns carry a curve's height into x, so a flat curve reaches x = 0 only
      // from height 0.
      if (std::fabs(origin->z) > t) return 0;
      MAT4 turn;
      mat4_identity(&turn);
      mat4_rotate_axis(&turn, 1, 90);
      mat4_rotate_axis(&turn, 3, 90);
      obj_transform_tree(e, &turn);
      D_POINT moved{}, turned{};
      mat4_xform_point(&turn, &start, &moved);
      mat4_xform_normal(&turn, &dir, &turned);
      start = moved, dir = turned;
    }
    if (std::fabs(start.x - origin->x) > t || std::fabs(start.x) > t) return 0;
    // A unit direction along -x has x = -1, hence the sum near 0. The direction handed out is the
    // one from before the toggle.
    if (std::fabs(dir.x + 1) <= geo_angle_tolerance) curve_toggle_reversed(e);
    if (direction) *direction = dir;
  }
  return 1;
}
