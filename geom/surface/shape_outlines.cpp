// The profile shapes of codes 1 to 3: a stored contour record, a rectangle
// with corner treatments and a four-point outline with bulged sides.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geom/curves/contour.h"
#include "geom/curves/contour_builder.h"
#include "geom/curves/corner_ops.h"
#include "geom/kernel/plane2.h"
#include "geom/kernel/vec.h"
#include "geom/surface/bowed_sides.h"
#include "geom/surface/outline_steps.h"
#include "geom/surface/section_shape.h"

namespace shape_outline_work {

// Folds n bytes into one value from the highest address down, so the byte at the lowest address
// ends up lowest whatever the host's byte order: 0x34 0x12 with n = 2 gives 0x1234. Reading byte
// by byte also lets at point anywhere in a block, which the 31-byte point records need. n must be
// at most 8.
std::uint64_t so_le(const std::uint8_t* at, int n) {
  std::uint64_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | at[i];
  return v;
}
std::int32_t so_i32(const std::uint8_t* at) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(so_le(at, 4))); }
double so_f64(const std::uint8_t* at) {
  const std::uint64_t bits = so_le(at, 8);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
// The inverse of so_f64: the lowest byte goes out first, and at needs no alignment.
void so_put_f64(std::uint8_t* at, double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof v);
  for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// The tag and attribute of side (and corner) i.
constexpr std::uint32_t kSideTag[4] = {8, 2, 4, 6};
constexpr std::uint8_t kSideAttribute[4] = {7, 8, 9, 10};

// Corner i starts at 80 + 36 * i. For i = 2 the kind is at 152 and the four sizes at 156, 164, 172
// and 180; the last corner ends at 224, where the side values begin.
CORNER_REC so_corner(const std::uint8_t* block, int i) {
  const std::uint8_t* at = block + SHAPE_OUTLINE_CORNERS + SHAPE_OUTLINE_CORNER_BYTES * i;
  CORNER_REC r{};
  r.kind = so_i32(at);
  for (int k = 0; k < 4; ++k) r.d[k] = so_f64(at + 4 + 8 * k);
  return r;
}

// Corners run counter-clockwise from (0, 0) for positive sizes, so side 0 is the bottom and side 1
// the one at x = w.
void so_rect_points(const std::uint8_t* block, D_POINT p[4]) {
  const double w = so_f64(block), h = so_f64(block + 8);
  p[0] = {0, 0, 0}, p[1] = {w, 0, 0}, p[2] = {w, h, 0}, p[3] = {0, h, 0};
}
void so_quad_points(const std::uint8_t* block, D_POINT p[4]) {
  for (int i = 0; i < 4; ++i)
    p[i] = {so_f64(block + SHAPE_OUTLINE_POINTS + 16 * i), so_f64(block + SHAPE_OUTLINE_POINTS + 16 * i + 8), 0};
}

// The made contour into out, or without one into the builder's current
// record loop by loop (the made arrays are then released).
CONTOUR* so_hand_out(CONTOUR* c, CONTOUR* out) {
  // The arrays pass to out together with the struct, so c must not be freed on this branch; the
  // caller of the shape now owns them.
  if (out) {
    *out = *c;
    return out;
  }
  CNT_BUILDER b{};
  // More than one loop always makes a region; a single loop is one only if its flags already say
  // so.
  cntb_init(&b, c->contour_count > 1 ? CNT_REGION : (c->flags & CNT_REGION), &c->placement, 0);
  bool ok = true;
  for (std::int32_t k = 0; k < c->contour_count && ok; ++k) {
    // A loop ends where the next one starts and the last ends at point_count: starts {0, 4} with
    // 10 points give loops of 4 and 6 points.
    const std::int32_t s = c->starts[k], e = k + 1 < c->contour_count ? c->starts[k + 1] : c->point_count;
    std::int32_t zero = 0;
    // A borrowed view of one loop: points is shifted to the loop's first point, so its only start
    // is 0. It owns nothing and must not be freed.
    CONTOUR one{};
    one.placement = c->placement;
    one.flags = static_cast<std::uint16_t>(c->flags & ~CNT_REGION);
    one.points = c->points + s;
    one.point_count = e - s;
    one.starts = &zero;
    one.contour_count = 1;
    ok = cntb_add_contour(&b, &one, nullptr) && cntb_close(&b, 0, geo_tolerance, 0);
  }
  CONTOUR* r = cntb_take(&b, nullptr, ok ? 1 : 0);
  // The arrays of c are released whether or not the builder succeeded, so a caller must not use
  // them after this function.
  cnt_free_points(c);
  return r;
}

// Each corner treatment in turn at its corner point; a failure refuses the
// shape (the outline is freed).
CONTOUR* so_corners(CONTOUR* c, const std::uint8_t* block, const D_POINT p[4], int widen, CONTOUR* out,
                    std::int32_t* items) {
  // corner_apply is given the corner's coordinates and no point index, so p must hold the places
  // where the sides of c really meet, and points added by an earlier corner do not upset a later
  // one.
  for (int i = 0; i < 4; ++i) {
    const CORNER_REC rec = so_corner(block, i);
    if (!corner_apply(&p[i], c, &rec, geo_tolerance, widen, kSideTag[i], kSideAttribute[i])) {
      cnt_free_points(c);
      return nullptr;
    }
  }
  // Written before the outline is handed over, so it can be set even when so_hand_out then gives
  // null.
  if (items) *items = 10;
  return so_hand_out(c, out);
}

// The four sides through the builder, each with its tag and attribute; a
// bulge not within t of 0 makes the side an arc through its moved middle.
bool so_sides(const D_POINT p[4], const double bulge[4], CONTOUR* c) {
  const double t = geo_tolerance;
  OutlineSteps o(t, 0, 0);
  o.move(p[0].x, p[0].y);
  for (int i = 0; i < 4; ++i) {
    const D_POINT& a = p[i];
    // The modulo leads side 3 back to point 0 and so closes the outline.
    const D_POINT& b = p[(i + 1) % 4];
    o.link = kSideTag[i];
    o.attribute = kSideAttribute[i];
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    // The length test keeps the division below away from zero; a side shorter than the tolerance
    // is drawn as a line whatever its bulge.
    if (std::fabs(bulge[i]) > t && len > t) {
      // The side's direction turned by -pi/2.
      const double nx = dy / len, ny = -dx / len;
      // For the side (0, 0) to (10, 0) with bulge 2 the normal is (0, -1) and the arc passes
      // through (5, -2), which is outside a counter-clockwise outline; a negative bulge goes
      // inward.
      o.arc((a.x + b.x) / 2 + bulge[i] * nx, (a.y + b.y) / 2 + bulge[i] * ny, b.x, b.y);
    } else {
      o.line(b.x, b.y);
    }
  }
  return o.take(c) != nullptr;
}

}  // namespace shape_outline_work

CONTOUR* shape_copy_stored(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items) {
  using namespace shape_outline_work;
  const auto* bytes = static_cast<const std::uint8_t*>(params);
  if (!bytes || size < STORED_CONTOUR_HEADER) return nullptr;
  // The counts follow the 128 bytes of the placement and the 2 bytes of flags.
  const std::int32_t points = so_i32(bytes + 130), loops = so_i32(bytes + 134);
  // Dividing bounds the point count before anything is sized by it, and the exact test is done in
  // 64 bits so that large counts cannot wrap. Four points and one loop need 138 + 124 + 4 = 266
  // bytes.
  if (points <= 0 || loops <= 0 || points > (size - STORED_CONTOUR_HEADER) / STORED_CONTOUR_POINT ||
      static_cast<std::int64_t>(points) * STORED_CONTOUR_POINT + static_cast<std::int64_t>(loops) * 4 !=
          size - STORED_CONTOUR_HEADER)
    return nullptr;
  CONTOUR c{};
  for (int k = 0; k < 16; ++k) c.placement.m[k] = so_f64(bytes + 8 * k);
  c.flags = static_cast<std::uint16_t>(so_le(bytes + 128, 2));
  std::vector<CNT_PT> pts(static_cast<std::size_t>(points));
  std::vector<std::int32_t> starts(static_cast<std::size_t>(loops));
  const std::uint8_t* at = bytes + STORED_CONTOUR_HEADER;
  std::uint32_t largest = 0;
  for (CNT_PT& p : pts) {
    p.x = so_f64(at);
    p.y = so_f64(at + 8);
    p.value = so_f64(at + 16);
    p.flags = static_cast<std::uint16_t>(so_le(at + 24, 2));
    p.tag = static_cast<std::uint32_t>(so_le(at + 26, 4));
    p.attribute = at[30];
    if (p.tag > largest) largest = p.tag;
    at += STORED_CONTOUR_POINT;
  }
  for (std::int32_t& s : starts) {
    s = so_i32(at);
    // A start is an index into the points, and so_hand_out uses it to offset the point array.
    if (s < 0 || s >= points) return nullptr;
    at += 4;
  }
  // c only borrows the two vectors, which end with this function; cnt_copy below makes the arrays
  // that are handed out.
  c.points = pts.data();
  c.starts = starts.data();
  c.point_count = points;
  c.contour_count = loops;
  CONTOUR made{};
  if (!cnt_copy(&c, &made)) return nullptr;
  if (items) *items = static_cast<std::int32_t>(largest) + 1;
  return so_hand_out(&made, out);
}

CONTOUR* shape_rect_corners(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items) {
  using namespace shape_outline_work;
  const auto* block = static_cast<const std::uint8_t*>(params);
  if (!block || !shape_check_288(params, size)) return nullptr;
  const double t = geo_tolerance;
  // Also refuses negative sizes, so the corners below keep their counter-clockwise order.
  if (so_f64(block) < t || so_f64(block + 8) < t) return nullptr;
  D_POINT p[4];
  so_rect_points(block, p);
  // The side values bow the sides as the panels keep them; the corner
  // treatments go where the sides now meet.
  double values[4];
  for (int i = 0; i < 4; ++i) values[i] = so_f64(block + SHAPE_OUTLINE_BULGES + 8 * i);
  CONTOUR c{};
  // p goes in as the plain rectangle's corners and comes back as the points where the bowed sides
  // meet.
  if (!outline_bowed_sides(p, values, kSideTag, kSideAttribute, &c, p)) return nullptr;
  return so_corners(&c, block, p, 0, out, items);
}

// Only the four stored points define this outline; the width and height at the front of the block
// are not read.
CONTOUR* shape_quad_arcs(std::int32_t size, const void* params, CONTOUR* out, std::int32_t* items) {
  using namespace shape_outline_work;
  const auto* block = static_cast<const std::uint8_t*>(params);
  if (!block || !shape_check_288(params, size)) return nullptr;
  D_POINT p[4];
  so_quad_points(block, p);
  double bulge[4];
  for (int i = 0; i < 4; ++i) bulge[i] = so_f64(block + SHAPE_OUTLINE_BULGES + 8 * i);
  CONTOUR c{};
  if (!so_sides(p, bulge, &c)) return nullptr;
  // A bulge moves only the middle of a side, so the sides still meet at p and the points need no
  // update before the corner treatments.
  return so_corners(&c, block, p, 1, out, items);
}

namespace shape_outline_work {

// Point i takes 16 bytes, x then y: point 2 lies at 32 and 40.
int so_record(const D_POINT p[4], std::uint8_t record[64]) {
  for (int i = 0; i < 4; ++i) {
    so_put_f64(record + 16 * i, p[i].x);
    so_put_f64(record + 16 * i + 8, p[i].y);
  }
  return 1;
}
int so_doubles(const D_POINT p[4], double corners[8]) {
  for (int i = 0; i < 4; ++i) corners[2 * i] = p[i].x, corners[2 * i + 1] = p[i].y;
  return 1;
}

}  // namespace shape_outline_work

// Gives the plain rectangle of the width and height; side values and corner treatments do not
// enter.
int shape_outline_rect_params(const void* params, std::int32_t size, std::uint8_t record[64]) {
  using namespace shape_outline_work;
  if (!params || !shape_check_288(params, size)) return 0;
  D_POINT p[4];
  so_rect_points(static_cast<const std::uint8_t*>(params), p);
  return so_record(p, record);
}

// Gives the stored points unchanged, without bulges or corner treatments.
int shape_outline_quad_params(const void* params, std::int32_t size, std::uint8_t record[64]) {
  using namespace shape_outline_work;
  if (!params || !shape_check_288(params, size)) return 0;
  D_POINT p[4];
  so_quad_points(static_cast<const std::uint8_t*>(params), p);
  return so_record(p, record);
}

// The same points as shape_outline_rect_params, as native doubles instead of little-endian bytes.
int shape_outline_rect_corners(const void* params, std::int32_t size, double corners[8]) {
  using namespace shape_outline_work;
  if (!params || !shape_check_288(params, size)) return 0;
  D_POINT p[4];
  so_rect_points(static_cast<const std::uint8_t*>(params), p);
  return so_doubles(p, corners);
}

int shape_outline_quad_corners(const void* params, std::int32_t size, double corners[8]) {
  using namespace shape_outline_work;
  if (!params || !shape_check_288(params, size)) return 0;
  D_POINT p[4];
  so_quad_points(static_cast<const std::uint8_t*>(params), p);
  return so_doubles(p, corners);
}
