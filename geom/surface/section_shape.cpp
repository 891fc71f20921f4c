/*
 * Builds closed planar outlines from a few numbers and cuts bodies with prisms extruded from them.
 * Outlines come either from a SECTION_SHAPE, chosen by its type, or from a numeric code with a raw
 * block of doubles, looked up in a table; some codes simply repack their block as a SECTION_SHAPE.
 * Either way the steps are collected in an OutlineSteps object, which hands over the contour at
 * the end. For a cut, the frame, the outline, the prism and the boolean operation follow one
 * another, and a failure in one ends the call with 0.
 */
#include "geom/surface/section_shape.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "geom/curves/contour_builder.h"
#include "geom/kernel/plane2.h"
#include "geom/kernel/vec.h"
#include "geom/model/brep_boolean.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/surface/extrude_prism.h"
#include "geom/surface/outline_steps.h"

namespace section_shape_work {

// A quarter arc of radius r rounding a corner has its middle (1 - kSin45) * r away from both
// sides, which is how the three-point arcs below get their middle point. For r = 10 that is about
// 2.93.
constexpr double kSin45 = 0.70710678118654752440;

using Outline = OutlineSteps;

// Screens the values before anything is drawn, so that the formulas of section_shape_contour hold:
// in case 4, C <= B - t keeps the divisor B - C above zero, and in case 2 the limits on C keep the
// root real. A type not listed is refused.
bool shape_ok(const SECTION_SHAPE& s, double t) {
  const double A = s.a, B = s.b, C = s.c, D = s.d;
  switch (s.type) {
    case 0: return A >= t && B >= t && 2 * C - t <= A && 2 * C - t <= B;
    case 1: return A >= t && B >= t;
    case 2: return A >= t && B >= t && C >= t && C <= B - t && C <= A - t;
    case 3: case 7: case 8: case 16: return A >= t;
    case 4: return A >= t && B >= t && C >= t && C <= B - t;
    case 5: case 6:
      return std::max({A, B, C, D}) >= t && (A >= t || D >= t) && (B >= t || C >= t) && (A >= t || C >= t);
    case 9: case 10: return A >= t && C >= t;
    case 11: return A >= t && B >= t && std::fabs(std::fmod(C, GEO_PI)) >= t;
    case 12: return A >= t && B >= t && B + t <= A;
    case 13: case 14: return A >= t && C >= t;
    case 15: return A >= t && B >= t;
    case 17: return B >= t && C >= t && std::fabs(A) >= t;
    default: return false;
  }
}

}  // namespace section_shape_work

CONTOUR* section_shape_contour(const SECTION_SHAPE* shape, CONTOUR* out) {
  using namespace section_shape_work;
  const double t = geo_tolerance;
  const SECTION_SHAPE& s = *shape;
  if (!shape_ok(s, t)) return nullptr;
  const double A = s.a, B = s.b, C = s.c, D = s.d;
  Outline o(t, s.attribute, s.type == 12 ? 1 : 0);
  switch (s.type) {
    case 0: {
      // Arcs with a radius within the tolerance would have practically no length, so the plain
      // rectangle is used.
      if (C <= t) {
        o.polygon({{-A, -B / 2, 0}, {A, -B / 2, 0}, {A, B / 2, 0}, {-A, B / 2, 0}});
        break;
      }
      // A is half the width but B the full height. With A = 50 and C = 10 the first arc runs from
      // x = -50 through x = -47.07 to x = -40.
      const double k = (1 - kSin45) * C, h = B / 2;
      o.move(-A, -h + C);
      o.arc(-A + k, -h + k, -A + C, -h);
      o.line(A - C, -h);
      o.arc(A - k, -h + k, A, -h + C);
      o.line(A, h - C);
      o.arc(A - k, h - k, A - C, h);
      o.line(-A + C, h);
      o.arc(-A + k, h - k, -A, h - C);
      break;
    }
    case 1:
      o.polygon({{-B, -B, 0}, {A - B, -B, 0}});
      o.arc(A, 0, A - B, B);
      o.line(-B, B);
      break;
    case 2: {
      // Half the chord where the circle of radius B about (A - B, 0) is cut off at x = A - C, a
      // distance B - C from its centre. B = 5 and C = 2 give sqrt(25 - 9) = 4.
      const double sq = std::sqrt(B * B - (B - C) * (B - C));
      o.polygon({{-B, -B, 0}, {A - B, -B, 0}});
      o.arc_r(B, A - C, -sq);
      o.line(A - C, sq);
      o.arc_r(B, A - B, B);
      o.line(-B, B);
      break;
    }
    case 3:
    case 16: {
      // Type 3 gives the radius, type 16 the diameter. The circle is drawn as two half arcs, since
      // an arc that ends where it starts would not define one.
      const double r = s.type == 3 ? A : A / 2;
      o.move(-r, 0);
      o.arc(0, -r, r, 0);
      o.arc(0, r, -r, 0);
      break;
    }
    // The apex is placed so that the sides are C apart at x = 0 and B apart at x = A. With A = 10,
    // B = 6, C = 2 it lies at x = -5, and the half width at x = 0 is 3 * 5 / 15 = 1.
    case 4: o.polygon({{-A * C / (B - C), 0, 0}, {A, -B / 2, 0}, {A, B / 2, 0}}); break;
    case 5: o.polygon({{A, -1, 0}, {A, B, 0}, {D, C, 0}, {-1, C, 0}, {-1, -1, 0}}); break;
    // Case 5 mirrored in the x axis, with the points listed the other way round so that both
    // outlines turn counter-clockwise. Both reach one unit past the origin on their two straight
    // outer sides.
    case 6: o.polygon({{-1, -C, 0}, {D, -C, 0}, {A, -B, 0}, {A, 1, 0}, {-1, 1, 0}}); break;
    case 7: {
      // Here the arc bends inwards: its centre is the corner (A, A) of the square, and (k, k) is
      // the point of the circle nearest to the origin.
      const double k = (1 - kSin45) * A;
      o.move(A, 0);
      o.arc(k, k, 0, A);
      o.line(-A, A);
      o.line(-A, -A);
      o.line(A, -A);
      break;
    }
    case 8: {
      const double k = (1 - kSin45) * A;
      o.move(0, -A);
      o.arc(k, -k, A, 0);
      o.line(A, A);
      o.line(-A, A);
      o.line(-A, -A);
      break;
    }
    case 9:
      // With B within the tolerance, (A, 0) and (A, B) would coincide, so one of them is left out
      // to avoid an edge without length.
      if (B > t)
        o.polygon({{A, 0, 0}, {A, B, 0}, {0, C, 0}, {-A, C, 0}, {-A, 0, 0}});
      else
        o.polygon({{A, 0, 0}, {0, C, 0}, {-A, C, 0}, {-A, 0, 0}});
      break;
    case 10:
      if (B > t)
        o.polygon({{A, -B, 0}, {A, 0, 0}, {-A, 0, 0}, {-A, -C, 0}, {0, -C, 0}});
      else
        o.polygon({{A, 0, 0}, {-A, 0, 0}, {-A, -C, 0}, {0, -C, 0}});
      break;
    case 11: {
      // The sideways rise of the two slanted edges over the width A; at pi / 4 it equals A. Near a
      // right angle the tangent grows without bound, so v is set to 0 directly; multiples of pi,
      // where the tangent is 0, were refused by shape_ok.
      const double v = std::fabs(std::fmod(C, GEO_PI / 2)) < t ? 0 : A / std::tan(C);
      o.polygon({{0, -B / 2, 0}, {A, -B / 2 + v, 0}, {A, B / 2 + v, 0}, {0, B / 2, 0}, {-A, B / 2, 0}, {-A, -B / 2, 0}});
      break;
    }
    case 12:
      o.polygon({{A / 2, A / 2, 0}, {-A / 2, A / 2, 0}, {-A / 2, -A / 2, 0}, {A / 2, -A / 2, 0}});
      // The outer loop has to be finished before the inner one begins. The inner square runs
      // clockwise against the counter-clockwise outer one, and B + t <= A keeps it inside.
      o.close();
      if (!o.ok) {
        o.take_closed(out);
        return nullptr;
      }
      o.polygon({{B / 2, B / 2, 0}, {B / 2, -B / 2, 0}, {-B / 2, -B / 2, 0}, {-B / 2, B / 2, 0}});
      break;
    case 13:
    case 14: {
      // How far the arc of radius C reaches in x. Up to about C = B it is a full quarter, so S =
      // C; a larger radius would pass y = 0 and is stopped there. For C = 5, B = 2 it is sqrt(2 *
      // 8) = 4, matching a centre 3 beyond y = 0 (4, 3, 5).
      const double S = C - B <= t ? C : std::sqrt(B * (2 * C - B));
      if (A - S < -t) return nullptr;
      if (s.type == 13) {
        o.polygon({{A, -B, 0}, {A, std::max(0.0, B - C), 0}});
        if (C > t) o.arc_r(C, A - S, B);
        o.line(-B, B);
        o.line(-B, -B);
      } else {
        o.polygon({{-B, -B, 0}, {A - S, -B, 0}});
        if (C > t) o.arc_r(C, A, -std::max(0.0, B - C));
        o.line(A, B);
        o.line(-B, B);
      }
      break;
    }
    // The x values and the y values of the three corners each add up to 0, so the triangle's
    // centroid is the origin.
    case 15: o.polygon({{-A / 2, -B / 2 - C / 2, 0}, {A, C - B / 2, 0}, {-A / 2, B - C / 2, 0}}); break;
    case 17: {
      // Makes the block to the left of x = 0 large against the detail in the middle: A = 3 and C =
      // 10 give 200 in each direction. A positive A makes that detail stand out from the edge, a
      // negative one cuts it in.
      const double M = 20 * std::max(std::fabs(A), C);
      o.polygon({{0, -M, 0}, {0, -C / 2, 0}, {A, -D, 0}, {A, B - D, 0}, {0, C / 2, 0}, {0, M, 0}, {-M, M, 0}, {-M, -M, 0}});
      break;
    }
    default: return nullptr;
  }
  return o.take(out);
}

// Builds a right-handed frame with x from the origin to the axis point and y on the side of the
// offset point, which need not be square to x. Without an offset point, +y serves as the side.
// With an offset point but no complete axis the result is a plain shift, and with no points it is
// the identity.
int profile_cut_frame(const D_POINT* origin, const D_POINT* axis_point, const D_POINT* offset_point, MAT4* out) {
  mat4_identity(out);
  if (origin && axis_point) {
    D_POINT x{axis_point->x - origin->x, axis_point->y - origin->y, axis_point->z - origin->z};
    const D_POINT o = offset_point ? *offset_point : D_POINT{origin->x, origin->y + 1, origin->z};
    D_POINT w{o.x - origin->x, o.y - origin->y, o.z - origin->z};
    D_POINT z{x.y * w.z - x.z * w.y, x.z * w.x - x.x * w.z, x.x * w.y - x.y * w.x};
    const double lx = std::sqrt(x.x * x.x + x.y * x.y + x.z * x.z), lz = std::sqrt(z.x * z.x + z.y * z.y + z.z * z.z);
    // lz / lx is the distance of the offset point from the axis line, so this refuses an axis
    // without length and an offset point lying on the axis, neither of which fixes a plane.
    if (lx <= geo_tolerance || lz <= geo_tolerance * lx) return 0;
    x = {x.x / lx, x.y / lx, x.z / lx};
    z = {z.x / lz, z.y / lz, z.z / lz};
    // z x x gives a unit vector because both are already unit and square to each other. The three
    // vectors become the columns of the matrix, with the origin in the fourth.
    const D_POINT y{z.y * x.z - z.z * x.y, z.z * x.x - z.x * x.z, z.x * x.y - z.y * x.x};
    double* m = out->m;
    m[0] = x.x, m[1] = y.x, m[2] = z.x, m[3] = origin->x;
    m[4] = x.y, m[5] = y.y, m[6] = z.y, m[7] = origin->y;
    m[8] = x.z, m[9] = y.z, m[10] = z.z, m[11] = origin->z;
  } else if (offset_point) {
    mat4_translate(out, offset_point);
  }
  return 1;
}

int profile_cut(ENT_HEADER** body, CONTOUR* contour, const MAT4* matrix, double position, double half_length,
                ENT_LIST* results, int flags) {
  if (!body || !*body || !contour) return 0;
  // Fills in points that have no attribute of their own, changing the caller's contour: flags 0
  // gives 1 and flags 48 gives 3.
  const std::uint8_t attr = static_cast<std::uint8_t>(std::max(1, flags / 16));
  for (std::int32_t i = 0; i < contour->point_count; ++i)
    if (contour->points[i].attribute == 0) contour->points[i].attribute = attr;
  const double t = geo_tolerance;
  // The prism is 2 * half_length long. A position below the tolerance centres it on the frame's
  // plane; otherwise it ends at position, so position 5 with half_length 20 starts at -35.
  const double z0 = position < t ? -half_length : position - 2 * half_length;
  MAT4 frame;
  mat4_identity(&frame);
  const D_POINT shift{0, 0, z0};
  mat4_translate(&frame, &shift);
  if (matrix) mat4_premultiply(&frame, matrix);
  D_POINT along{0, 0, 2 * half_length};
  ENT_HEADER* prism = nullptr;
  if (!cntr_extrude_prism(contour, &frame, &along, 1, 1, &prism, nullptr) || !prism) return 0;
  ENT_LIST pieces{};
  const int done = brep_boolean(*body, prism, 2, &pieces);
  obj_destroy(prism, nullptr);
  // With a results list the pieces are moved there even if the operation did not answer 1, and
  // *body is left as it was for the caller to deal with.
  if (results) {
    while (ENT_HEADER* e = pieces.first) {
      lst_remove_in_slot(0, &pieces, e);
      lst_append_in_slot(0, results, e);
    }
    return done == 1 ? 1 : 0;
  }
  // Without a list there is room for one body only, so exactly one piece may replace the old one,
  // which is destroyed. Any other outcome drops the pieces and keeps *body.
  if (done == 1 && pieces.count == 1) {
    ENT_HEADER* piece = pieces.first;
    lst_remove_in_slot(0, &pieces, piece);
    obj_destroy(*body, nullptr);
    *body = piece;
    return 1;
  }
  obj_destroy_list(&pieces);
  return 0;
}

int profile_cut_shape(const SECTION_SHAPE* shape, ENT_HEADER** body, const MAT4* matrix, double position,
                      double half_length, ENT_LIST* results) {
  CONTOUR c{};
  if (!section_shape_contour(shape, &c)) return 0;
  // profile_cut does not free the contour, so its points are released here whatever the cut
  // returned.
  const int r = profile_cut(body, &c, matrix, position, half_length, results, 0);
  cnt_free_points(&c);
  return r;
}

int profile_cut_record(ENT_HEADER** body, const PROFILE_CUT_RECORD* record, double half_length, ENT_LIST* results) {
  MAT4 m;
  if (!profile_cut_frame(&record->origin, &record->axis_point, &record->offset_point, &m)) return 0;
  return profile_cut_shape(&record->shape, body, &m, record->position, half_length, results);
}

namespace section_shape_work {

// The first n doubles of a block; false when it is shorter.
bool doubles(std::int32_t size, const void* params, int n, double* out) {
  // On failure out is left untouched, so callers that need defaults set them beforehand. The copy
  // avoids relying on the alignment of the block.
  if (!params || size < n * static_cast<std::int32_t>(sizeof(double))) return false;
  std::memcpy(out, params, static_cast<std::size_t>(n) * sizeof(double));
  return true;
}

CONTOUR* finish(Outline* o, CONTOUR* out, std::int32_t* items) {
  CONTOUR* c = o->take(out);
  if (c && items) *items = 1;
  return c;
}

CONTOUR* from_section(std::int32_t type, const double v[4], CONTOUR* out, std::int32_t* items) {
  const SECTION_SHAPE s{type, v[0], v[1], v[2], v[3], 0};
  CONTOUR* c = section_shape_contour(&s, out);
  if (c && items) *items = 1;
  return c;
}

CONTOUR* code_500(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items) {
  double v[4] = {};
  if (!doubles(size, params, 2, v)) return nullptr;
  // Two values are required; a third and fourth are read when the block is long enough. A 16-byte
  // block leaves the corner radius at 0, which gives a rectangle with sharp corners.
  doubles(size, params, std::min<std::int32_t>(4, size / 8), v);
  return from_section(0, v, out, items);
}
CONTOUR* code_501(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items) {
  double v[4] = {};
  if (!doubles(size, params, 4, v)) return nullptr;
  return from_section(15, v, out, items);
}
CONTOUR* code_502(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items) {
  double v[4] = {};
  if (!doubles(size, params, 1, v)) return nullptr;
  return from_section(3, v, out, items);
}
CONTOUR* code_503(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items) {
  double v[4] = {};
  if (!doubles(size, params, 3, v)) return nullptr;
  // This code gives the full width, while type 0 expects half of it: 100 becomes 50 and the
  // outline spans -50 to 50.
  v[0] /= 2;
  return from_section(0, v, out, items);
}

// The lookup stops at the first entry with a matching code, so codes must stay unique. Where the
// check is null, the size is left to the generator.
const PROFILE_SHAPE_KIND kKinds[] = {
    {1, &shape_copy_stored, nullptr},
    {2, &shape_rect_corners, &shape_check_288, &shape_outline_rect_params, &shape_outline_rect_corners},
    {3, &shape_quad_arcs, &shape_check_288, &shape_outline_quad_params, &shape_outline_quad_corners},
    {500, &code_500, nullptr},
    {501, &code_501, nullptr},
    {502, &code_502, nullptr},
    {503, &code_503, nullptr},
    {1000, &shape_rectangle, nullptr},
    {1001, &shape_arch, nullptr},
    {1002, &shape_arch_notched, nullptr},
    {1003, &shape_rect_notched, nullptr},
    {1004, &shape_profile_1004, nullptr},
    {1005, &shape_profile_1005, nullptr},
    {1006, &shape_profile_1006, nullptr},
};

}  // namespace section_shape_work

int shape_check_288(const void*, std::int32_t size) { return size == 288 ? 1 : 0; }

const PROFILE_SHAPE_KIND* profile_shape_kinds(std::int32_t* count) {
  *count = static_cast<std::int32_t>(std::size(section_shape_work::kKinds));
  return section_shape_work::kKinds;
}

CONTOUR* profile_shape_build(std::int32_t code, std::int32_t size, const void* params, CONTOUR* out,
                             std::int32_t* items) {
  for (const PROFILE_SHAPE_KIND& k : section_shape_work::kKinds) {
    if (k.code != code) continue;
    if (k.check && !k.check(params, size)) return nullptr;
    return k.generate ? k.generate(size, params, out, items) : nullptr;
  }
  return nullptr;
}

CONTOUR* shape_rectangle(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items) {
  using namespace section_shape_work;
  const double t = geo_tolerance;
  double v[2];
  if (!doubles(size, params, 2, v) || v[0] < t || v[1] < t) return nullptr;
  const double W = v[0], H = v[1];
  Outline o(t, 0, 0);
  o.polygon({{-W / 2, 0, 0}, {-W / 2, H, 0}, {W / 2, H, 0}, {W / 2, 0, 0}});
  return finish(&o, out, items);
}

CONTOUR* shape_arch(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items) {
  using namespace section_shape_work;
  const double t = geo_tolerance;
  double v[2];
  if (!doubles(size, params, 2, v) || v[0] < t || v[1] < t) return nullptr;
  Outline o(t, 0, 0);
  o.move(-v[0] / 2, 0);
  o.arc(0, v[1], v[0] / 2, 0);
  return finish(&o, out, items);
}

namespace section_shape_work {

// The notch needs a real width and depth and must leave at least t of material beside and above
// it.
bool notch_ok(const double v[4], double t) { return v[2] >= t && v[3] >= t && v[0] - v[2] >= t && v[1] - v[3] >= t; }

}  // namespace section_shape_work

CONTOUR* shape_arch_notched(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items) {
  using namespace section_shape_work;
  const double t = geo_tolerance;
  double v[4];
  if (!doubles(size, params, 4, v) || !notch_ok(v, t)) return nullptr;
  const double A = v[0], B = v[1], C = v[2], D = v[3];
  Outline o(t, 0, 0);
  o.polygon({{C / 2, -D, 0}, {C / 2, 0, 0}, {-C / 2, 0, 0}, {-C / 2, -D, 0}, {-A / 2, 0, 0}});
  o.arc(0, B - D, A / 2, 0);
  return finish(&o, out, items);
}

CONTOUR* shape_rect_notched(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items) {
  using namespace section_shape_work;
  const double t = geo_tolerance;
  double v[4];
  if (!doubles(size, params, 4, v) || !notch_ok(v, t)) return nullptr;
  const double A = v[0], B = v[1], C = v[2], D = v[3];
  Outline o(t, 0, 0);
  // y = 0 is the roof of the notch, not the foot of the outline. A = 10, B = 8, C = 4, D = 3 give
  // legs down to -3 and a top edge at 5.
  o.polygon({{C / 2, -D, 0}, {C / 2, 0, 0}, {-C / 2, 0, 0}, {-C / 2, -D, 0}, {-A / 2, -D, 0}, {-A / 2, B - D, 0},
             {A / 2, B - D, 0}, {A / 2, -D, 0}});
  return finish(&o, out, items);
}

CONTOUR* shape_profile_1004(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items) {
  using namespace section_shape_work;
  const double t = geo_tolerance;
  double v[6];
  if (!doubles(size, params, 6, v)) return nullptr;
  const double W = v[0], H = v[1], R1 = v[2], R2 = v[3], S = v[4], T = v[5];
  // The last two tests keep each corner radius clear of the slot in the middle of the top edge: W
  // = 20, R1 = 4, S = 6 needs 10 >= 7. H - T >= t leaves material under the slot.
  if (R1 < -t || R2 < -t || S < -t || T < -t || H - R1 < -t || H - R2 < -t || H - T < t || W / 2 < R1 + S / 2 ||
      W / 2 < R2 + S / 2)
    return nullptr;
  Outline o(t, 0, 0);
  o.polygon({{-W / 2, 0, 0}, {W / 2, 0, 0}});
  if (R1 > t) {
    o.line(W / 2, H - R1);
    o.arc_r(R1, W / 2 - R1, H);
  } else {
    o.line(W / 2, H);
  }
  // A slot needs both width and depth; if either is within the tolerance the top edge runs
  // straight through. Its points go from right to left, following the direction of the outline.
  if (S > t && T > t) {
    o.line(S / 2, H);
    o.line(S / 2, H - T);
    o.line(-S / 2, H - T);
    o.line(-S / 2, H);
  }
  if (R2 > t) {
    o.line(-W / 2 + R2, H);
    o.arc_r(R2, -W / 2, H - R2);
  } else {
    o.line(-W / 2, H);
  }
  return finish(&o, out, items);
}

CONTOUR* shape_profile_1005(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items) {
  using namespace section_shape_work;
  const double t = geo_tolerance;
  double v[3];
  if (!doubles(size, params, 3, v)) return nullptr;
  const double a = v[0], b = v[1], c = v[2];
  // b + c may not exceed a, or the flat part between the two arcs would run backwards. For a = 10,
  // b = 3, c = 2 it goes from x = -3 to x = 2.
  if (a < t || b < -t || c < -t || b + c > a + t) return nullptr;
  Outline o(t, 0, 0);
  o.polygon({{-a, -1, 0}, {-a, c, 0}, {-a / 2, c, 0}});
  if (c > t) o.arc_r(c, c - a / 2, 0);
  o.line(a / 2 - b, 0);
  if (b > t) o.arc_r(b, a / 2, b);
  o.line(a / 2, b);
  o.line(a, b);
  o.line(a, -1);
  return finish(&o, out, items);
}

CONTOUR* shape_profile_1006(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items) {
  using namespace section_shape_work;
  const double t = geo_tolerance;
  double v[5];
  if (size < 40 || !doubles(size, params, 5, v)) return nullptr;
  const double a = v[0], b = v[1], c = v[2], d = v[3], e = v[4];
  if (a < t || b < -t || c < -t || d < -t || e < -t || b + d > a + t) return nullptr;
  Outline o(t, 0, 0);
  // Like the outline of code 1005 but with slopes in place of arcs, so run and height are
  // separate: d and e on the left, b and c on the right. The flat part between them is a - b - d
  // long.
  o.polygon({{-a, -1, 0}, {-a, e, 0}, {-a / 2, e, 0}, {d - a / 2, 0, 0}, {a / 2 - b, 0, 0}, {a / 2, c, 0}, {a, c, 0},
             {a, -1, 0}});
  return finish(&o, out, items);
}
