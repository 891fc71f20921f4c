/*
 * Keeps a table of object types and computes the value of each object (point, plane, line or
 * segment) from up to three references to other objects plus a few stored bytes. Evaluation is
 * recursive: ref_store_evaluate hands a record to htab_evaluate, ref_evaluate picks the routine by
 * code, and that routine reads its references through ref_get_value, which evaluates them in turn.
 * ref_drag and ref_measure go the other way and rewrite the stored bytes to suit a cursor or a
 * point. size_rows has to run before objects are made, since it fills in the reference counts and
 * data sizes that ref_new relies on and publishes the table in app_state.
 */
#include "geom/curves/ref_types.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/alloc/alloc.h"
#include "core/app/app_state.h"
#include "core/msg/msg.h"
#include "geom/curves/intersect.h"
#include "geom/kernel/ref_context.h"

namespace {

// The start-up question of an evaluate routine: no value, args -> these.
struct RefCounts {
  // Number of handles the object refers to; the evaluate routine receives them as an array.
  std::int32_t refs;
  // Bytes of stored data that belong to the object, apart from its computed value.
  std::int32_t size;
};

// Bytes of a value by kind: a point is three doubles, a plane four, and the lines and segments of
// the default case are two points or a point and a direction, six doubles.
int value_size(std::int32_t kind) {
  switch (kind) {
    case REF_KIND_NUMBER: return 8;
    case REF_KIND_POINT: return 24;
    case REF_KIND_PLANE: return 32;
    default: return 48;
  }
}

std::int32_t store_count(HTAB_OBJECT* store) { return store ? store->records.count : 0; }

D_POINT foot_on_line(const RAY3* line, const D_POINT* p) {
  D_POINT foot;
  pt_project_on_plane(&line->p, &line->v, p, &foot);
  return foot;
}

// The point of the plane through the origin perpendicular to v that lies on
// the line through p along v.
D_POINT base_point(const D_POINT* p, const D_POINT* v) {
  const D_POINT origin{0, 0, 0};
  D_POINT base;
  pt_project_on_plane(p, v, &origin, &base);
  return base;
}

int get_point(std::int32_t h, D_POINT* p) { return ref_get_value(h, REF_KIND_POINT, p) != 0; }
int get_plane(std::int32_t h, REF_PLANE* p) { return ref_get_value(h, REF_KIND_PLANE, p) != 0; }
int get_ray(std::int32_t h, RAY3* r) { return ref_get_value(h, REF_KIND_LINE, r) != 0; }

// A line becomes a long unbounded segment; a segment is bounded when asked.
int get_crossing_operand(std::int32_t h, int bound_segments, LINE_DATA* seg, int* bounded) {
  // Room for either kind, because only the returned kind tells whether the bytes are a ray or a
  // segment; they are copied out once it is known.
  unsigned char v[48];
  const std::int32_t kind = ref_get_value(h, REF_KIND_SEGMENT | REF_KIND_LINE, v);
  if (!kind) return 0;
  if (kind == REF_KIND_LINE) {
    RAY3 r;
    std::memcpy(&r, v, sizeof r);
    ray_to_segment(&r, 1000, seg);
    *bounded = 0;
  } else {
    std::memcpy(seg, v, sizeof *seg);
    *bounded = bound_segments;
  }
  return 1;
}

int crossing(std::int32_t h1, std::int32_t h2, int bound_segments, D_POINT* out) {
  LINE_DATA s1, s2;
  int b1 = 0, b2 = 0;
  if (!get_crossing_operand(h1, bound_segments, &s1, &b1) || !get_crossing_operand(h2, bound_segments, &s2, &b2))
    return 0;
  std::int16_t count = 0;
  // A successful call that finds no common point counts as a failure too, so the object gets no
  // value.
  return geo_segments_intersect3d(&s1, b1, &s2, b2, out, &count) && count > 0;
}

// The fixed mode of a segment-point code; 0 for 1007 (stored) and others.
std::int32_t fixed_mode(std::int32_t code) {
  // Modes 1 and 2 hold a distance from the start or the end, 3 and 4 a ratio from the start or the
  // end, and 5 a signed distance from the middle. REF_UNCLAMPED lets the point leave the segment.
  switch (code) {
    case 1010: return 1 | REF_UNCLAMPED;
    case 1011: return 2 | REF_UNCLAMPED;
    case 1012: return 5 | REF_UNCLAMPED;
    case 1013: return 1;
    case 1014: return 2;
    case 1015: return 5;
    case 1016: return 3 | REF_UNCLAMPED;
    case 1017: return 4 | REF_UNCLAMPED;
    case 1018: return 3;
    case 1019: return 4;
    default: return 0;
  }
}

std::int32_t segment_mode(std::int32_t code, const void* data) {
  if (code != 1007) return fixed_mode(code);
  std::int16_t mode = 0;
  std::memcpy(&mode, static_cast<const unsigned char*>(data) + 8, sizeof mode);
  // The cast through 16 unsigned bits stops a stored mode with its top bit set from being
  // sign-extended into a negative number, so the flag and mode masks see just the stored bits.
  return static_cast<std::uint16_t>(mode);
}

// The mode's start point S and the other end E of the segment A-B.
int mode_ends(std::int32_t mode, const LINE_DATA* seg, D_POINT* s, D_POINT* e) {
  switch (mode & 0xFFF) {
    case 1:
    case 3: *s = seg->start, *e = seg->end; return 1;
    case 2:
    case 4: *s = seg->end, *e = seg->start; return 1;
    // Here S to E is only half the segment, so a parameter of 1 reaches the end and -1 the start.
    case 5: vec3_lerp(&seg->start, &seg->end, 0.5, s), *e = seg->end; return 1;
    default: return 0;
  }
}

int is_ratio_mode(std::int32_t mode) { return (mode & 0xFFF) == 3 || (mode & 0xFFF) == 4; }

// Turns the stored x into a parameter t on S to E and interpolates. On a segment from 0 to 10,
// mode 2 with x = 3 gives t = 0.3 from the end, hence 7; mode 5 with x = -2 gives t = -2 / 5 =
// -0.4 from the middle, hence 3.
int point_on_segment(const LINE_DATA* seg, double x, std::int32_t mode, D_POINT* out) {
  const double length = vec3_distance(&seg->start, &seg->end);
  if (length < geo_tolerance) return 0;
  D_POINT s, e;
  if (!mode_ends(mode, seg, &s, &e)) return 0;
  double t = x;
  switch (mode & 0xFFF) {
    case 1:
    case 2: t = x / length; break;
    case 5:
      if (length / 2 < geo_tolerance) return 0;
      t = x / (length / 2);
      break;
    default: break;
  }
  // The stored double may hold anything, so an infinite or NaN parameter is refused before the
  // clamping, which would let a NaN through.
  if (!std::isfinite(t)) return 0;
  if (!(mode & REF_UNCLAMPED)) {
    if ((mode & 0xFFF) == 5) {
      if (std::fabs(t) > 1) t = t > 0 ? 1 : -1;
    } else {
      t = t < 0 ? 0 : t > 1 ? 1 : t;
    }
  }
  vec3_lerp(&s, &e, t, out);
  return 1;
}

// Limits a segment parameter (ratio or distance) unless the mode is unclamped.
double limit_value(std::int32_t mode, double value, double length) {
  if (mode & REF_UNCLAMPED) return value;
  if (is_ratio_mode(mode)) return value < 0 ? 0 : value > 1 ? 1 : value;
  if ((mode & 0xFFF) == 5) return std::fabs(value) > length / 2 ? std::copysign(length / 2, value) : value;
  return value < 0 ? 0 : value > length ? length : value;
}

// Signed distance from A of the point at t. The length is rounded while it is still unsigned and
// takes the sign of t afterwards: t = -0.25 on a length of 10 gives 2.5, then -2.5.
double cursor_distance(const D_POINT* a, const D_POINT* b, double t) {
  D_POINT p;
  vec3_lerp(a, b, t, &p);
  double d = vec3_distance(a, &p);
  if (elem_step_1() != 0) d = num_round_to_step(d, elem_step_1());
  return num_sign_tol(t, geo_angle_tolerance) * d;
}

double cursor_ratio(double t) { return elem_step_2() != 0 ? num_round_to_step(t, elem_step_2()) : t; }

// The cursor's parameter on A→B: in space (flag not 0) or in the view plane.
double cursor_param(int flag, const D_POINT* cursor, const D_POINT* a, const D_POINT* b) {
  // The ends are transformed into the cursor's space, but only a ratio is returned, so callers can
  // apply it to the untransformed ends.
  D_POINT ma, mb;
  if (flag) {
    elem_to_model(a, &ma);
    elem_to_model(b, &mb);
    const LINE_DATA seg{ma, mb};
    RAY3 line;
    line3_canonical(&seg, &line);
    const D_POINT foot = foot_on_line(&line, cursor);
    return seg3_param_of_point(&ma, &mb, &foot);
  }
  elem_to_view(a, &ma);
  elem_to_view(b, &mb);
  // In the view plane depth plays no part, so the cursor's z is dropped before it is projected on
  // the line.
  const D_POINT c{cursor->x, cursor->y, 0};
  D_POINT foot;
  pt2_project_on_line(&ma, &mb, &c, &foot);
  return seg2_param_of_point(&ma, &mb, &foot);
}

void write_value(void* data, double x) { std::memcpy(data, &x, sizeof x); }
double read_value(const void* data) {
  double x;
  std::memcpy(&x, data, sizeof x);
  return x;
}
void write_mode(std::int32_t code, void* data, std::int32_t mode) {
  // Only 1007 keeps a mode behind its value. The fixed codes own just the 8 bytes of the double,
  // and their mode follows from the code.
  if (code != 1007) return;
  const auto m = static_cast<std::int16_t>(mode);
  std::memcpy(static_cast<unsigned char*>(data) + 8, &m, sizeof m);
}

// Answers the sizing question of size_rows with the reference count and stored bytes of a code.
// 1007 needs 10 bytes: an 8-byte value followed by a 2-byte mode. An unknown code gets no
// references and no data.
RefCounts counts_of(std::int32_t code) {
  switch (code) {
    case 1001: case 1002: case 1006: case 1008: case 1009: case 2001: case 2002: case 3000: case 3002: case 4000:
      return {2, 0};
    case 1003: return {2, 24};
    case 1004: return {1, 24};
    case 1005: return {1, 8};
    case 1007: return {1, 10};
    case 2000: return {0, 32};
    case 3001: return {1, 24};
    case 4001: return {3, 0};
    default: return fixed_mode(code) ? RefCounts{1, 8} : RefCounts{0, 0};
  }
}

// A point object's value.
int evaluate_point(std::int32_t code, const std::int32_t* refs, const unsigned char* data, D_POINT* p) {
  D_POINT q;
  RAY3 line;
  REF_PLANE plane;
  switch (code) {
    case 1: *p = {0, 0, 0}; return 1;
    case 1001:
    case 1003:
      // Both codes drop a point perpendicularly onto a line; 1001 takes the point from a
      // reference, 1003 from its own stored bytes, and so the line sits at a different index in
      // refs.
      if (code == 1001 ? !get_point(refs[0], &q) || !get_ray(refs[1], &line) : !get_ray(refs[0], &line)) return 0;
      if (code == 1003) std::memcpy(&q, data, sizeof q);
      *p = foot_on_line(&line, &q);
      return 1;
    case 1002:
    case 1004:
      if (code == 1002 ? !get_point(refs[0], &q) || !get_plane(refs[1], &plane) : !get_plane(refs[0], &plane)) return 0;
      if (code == 1004) std::memcpy(&q, data, sizeof q);
      // The plane's own normal serves as the direction from q, so the intersection is the
      // perpendicular foot of q on the plane.
      return line_plane_intersect(&plane.n, plane.d, &q, &plane.n, p) == 1;
    case 1005:
    case 1006: {
      if (!ref_get_line(refs[0], &line)) return 0;
      if (code == 1006) {
        if (!get_point(refs[1], &q)) return 0;
        // 1006 measures from the foot of the referenced point instead of the line's own base
        // point. ref_drag and ref_measure move the base the same way, and the three must agree or
        // a dragged value would land elsewhere.
        line.p = foot_on_line(&line, &q);
      }
      D_POINT step;
      vec3_add(&line.p, vec3_scale(&line.v, read_value(data), &step), p);
      return 1;
    }
    case 1008:
    // 1008 meets the carrier lines, so the crossing may lie outside the segments; 1009 bounds
    // every operand that is a segment. Operands that are lines stay unbounded in both.
    case 1009: return crossing(refs[0], refs[1], code == 1009, p);
    default: {
      const std::int32_t mode = fixed_mode(code) ? fixed_mode(code) : segment_mode(code, data);
      LINE_DATA seg;
      return ref_get_value(refs[0], REF_KIND_SEGMENT, &seg) && point_on_segment(&seg, read_value(data), mode, p);
    }
  }
}

// A plane object's value.
int evaluate_plane(std::int32_t code, const std::int32_t* refs, const unsigned char* data, REF_PLANE* plane) {
  if (code >= 2 && code <= 4) {
    const REF_PLANE planes[3] = {{{0, 0, 1}, 0}, {{0, 1, 0}, 0}, {{1, 0, 0}, 0}};
    *plane = planes[code - 2];
    return 1;
  }
  if (code == 2000) {
    double c[4];
    std::memcpy(c, data, sizeof c);
    const double length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
    // The first test is a negated comparison so that a NaN length is refused as well. Dividing all
    // four numbers by the length keeps the plane and makes its normal unit: (0, 0, 2) with 6
    // becomes (0, 0, 1) with 3.
    if (!(length >= 2.2250738585072014e-305) || length < c[3] / 1.7976931348623156e305) return 0;
    *plane = {{c[0] / length, c[1] / length, c[2] / length}, c[3] / length};
    return 1;
  }
  D_POINT q;
  if (!get_point(refs[0], &q)) return 0;
  if (code == 2001) {
    if (!get_plane(refs[1], plane)) return 0;
  } else {
    RAY3 line;
    if (!ref_get_line(refs[1], &line)) return 0;
    plane->n = line.v;
  }
  // The normal came from the referenced plane or line; the offset is worked out afresh so that the
  // plane passes through q. This replaces the d that 2001 copied along with its plane.
  plane->d = plane_offset(&plane->n, &q);
  return 1;
}

// A line object's value.
int evaluate_line(std::int32_t code, const std::int32_t* refs, const unsigned char* data, RAY3* out) {
  if (code >= 5 && code <= 7) {
    const RAY3 axes[3] = {{{0, 0, 0}, {1, 0, 0}}, {{0, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {0, 0, 1}}};
    *out = axes[code - 5];
    return 1;
  }
  if (code == 3002) {
    REF_PLANE plane, other;
    if (!get_plane(refs[0], &plane) || !get_plane(refs[1], &other)) return 0;
    return planes2_intersect_line(&plane.n, plane.d, &other.n, other.d, out) ? 1 : 0;
  }
  D_POINT q;
  if (!get_point(refs[0], &q)) return 0;
  if (code == 3000) {
    RAY3 line;
    if (!get_ray(refs[1], &line)) return 0;
    out->v = line.v;
  } else {
    std::memcpy(&out->v, data, sizeof out->v);
    // A stored direction that cannot be normalised leaves the line without a value.
    if (!vec3_normalize_tol(&out->v)) return 0;
  }
  // The base point depends on the line, not on which of its points was referenced: q = (3, 5, 0)
  // with direction (1, 0, 0) gives (0, 5, 0).
  out->p = base_point(&q, &out->v);
  return 1;
}

// A segment object's value.
int evaluate_segment(std::int32_t code, const std::int32_t* refs, LINE_DATA* seg) {
  D_POINT p, q;
  if (code == 4000) {
    if (!get_point(refs[0], &p) || !get_point(refs[1], &q)) return 0;
    // Ends closer than the tolerance give no segment, as its direction would be meaningless to the
    // objects built on it.
    if (vec3_distance(&p, &q) < geo_tolerance) return 0;
    *seg = {p, q};
    return 1;
  }
  // 4001: which segment it should yield is not settled: the foot or crossing
  // is worked out and discarded, and the object never becomes valid.
  RAY3 line;
  unsigned char v[48];
  if (!get_ray(refs[0], &line)) return 0;
  const std::int32_t kind = ref_get_value(refs[1], REF_KIND_POINT | REF_KIND_SEGMENT | REF_KIND_LINE, v);
  if (kind == REF_KIND_POINT) {
    std::memcpy(&q, v, sizeof q);
    foot_on_line(&line, &q);
  } else if (kind) {
    crossing(refs[0], refs[1], 0, &p);
  }
  return 0;
}

// Writes the object's value from its references and stored data.
int ref_evaluate(std::int32_t code, const void* input, void* result, std::int32_t, void* args) {
  // Without a result pointer, args is not the reference array but a RefCounts to fill in.
  // size_rows asks this way, and no object is touched.
  if (!result) {
    *static_cast<RefCounts*>(args) = counts_of(code);
    return 1;
  }
  const std::int32_t* refs = static_cast<const std::int32_t*>(args);
  const auto* data = static_cast<const unsigned char*>(input);
  // The value is written whole or not at all.
  if ((code >= 2 && code <= 4) || (code >= 2000 && code <= 2002)) {
    REF_PLANE plane;
    if (!evaluate_plane(code, refs, data, &plane)) return 0;
    std::memcpy(result, &plane, sizeof plane);
    return 1;
  }
  if ((code >= 5 && code <= 7) || (code >= 3000 && code <= 3002)) {
    RAY3 line;
    if (!evaluate_line(code, refs, data, &line)) return 0;
    std::memcpy(result, &line, sizeof line);
    return 1;
  }
  if (code == 4000 || code == 4001) {
    LINE_DATA seg;
    if (!evaluate_segment(code, refs, &seg)) return 0;
    std::memcpy(result, &seg, sizeof seg);
    return 1;
  }
  // Codes not caught by the ranges above are evaluated as points, which covers code 1 and the 1001
  // to 1019 group.
  D_POINT p;
  if (!evaluate_point(code, refs, data, &p)) return 0;
  std::memcpy(result, &p, sizeof p);
  return 1;
}

// Replaces the stored data by the data that puts the object nearest the cursor.
int ref_drag(int flag, const double* cursor_xyz, std::int32_t code, const std::int32_t* refs, void* data) {
  const D_POINT cursor{cursor_xyz[0], cursor_xyz[1], cursor_xyz[2]};
  // These codes store a free point, so the cursor is brought into element coordinates and stored
  // without projection. For 1003 and 1004 the evaluation later drops it onto the line or plane.
  if (code == 1000 || code == 1003 || code == 1004) {
    D_POINT p;
    if (flag)
      elem_from_model(&cursor, &p);
    else
      elem_from_view(&cursor, &p);
    if (const double step = elem_step_1(); step != 0)
      p = {num_round_to_step(p.x, step), num_round_to_step(p.y, step), num_round_to_step(p.z, step)};
    std::memcpy(data, &p, sizeof p);
    return 1;
  }
  if (code == 1005 || code == 1006) {
    RAY3 line;
    if (!ref_get_line(refs[0], &line)) return 0;
    if (code == 1006) {
      D_POINT q;
      if (!get_point(refs[1], &q)) return 0;
      line.p = foot_on_line(&line, &q);
    }
    LINE_DATA seg;
    // The line gets two ends far apart so that cursor_param has a segment to work on; the signed
    // distance is then counted from seg.start.
    ray_to_segment(&line, 1e9 * geo_tolerance, &seg);
    write_value(data, cursor_distance(&seg.start, &seg.end, cursor_param(flag, &cursor, &seg.start, &seg.end)));
    return 1;
  }
  // A drag keeps the mode: the stored one for 1007, the fixed one for the other codes. Only the
  // value changes.
  const std::int32_t mode = segment_mode(code, data);
  LINE_DATA seg;
  D_POINT s, e;
  if (!ref_get_value(refs[0], REF_KIND_SEGMENT, &seg) || !mode_ends(mode, &seg, &s, &e)) return 0;
  const double t = cursor_param(flag, &cursor, &s, &e);
  const double value = is_ratio_mode(mode) ? cursor_ratio(t) : cursor_distance(&s, &e, t);
  // The limit needs the full segment length, not the distance from s to e, which is half of it in
  // mode 5.
  write_value(data, limit_value(mode, value, vec3_distance(&seg.start, &seg.end)));
  write_mode(code, data, mode);
  return 1;
}

int ref_dims(std::int32_t code, const std::int32_t* refs, const void* data, void* items, std::int32_t* count) {
  *count = code == 1000 ? 3 : 1;
  // A call without items is only a question for the count, which has been written by now.
  if (!items) return 1;
  auto* out = static_cast<REF_DIM_ITEM*>(items);
  if (code == 1000) {
    D_POINT p;
    std::memcpy(&p, data, sizeof p);
    const D_POINT origin{0, 0, 0};
    // A free point is dimensioned by its three coordinates, each drawn from the origin along its
    // axis: (2, 3, 4) gives ends (2, 0, 0), (0, 3, 0) and (0, 0, 4).
    const D_POINT ends[3] = {{p.x, 0, 0}, {0, p.y, 0}, {0, 0, p.z}};
    for (int i = 0; i < 3; ++i) {
      out[i] = {4, origin, ends[i], {}, vec3_coord(&p, i)};
      vec3_lerp(&origin, &ends[i], 0.5, &out[i].mid);
    }
    return 1;
  }
  const std::int32_t mode = segment_mode(code, data);
  LINE_DATA seg;
  D_POINT s, e, p;
  if (!ref_get_value(refs[0], REF_KIND_SEGMENT, &seg) || !mode_ends(mode, &seg, &s, &e) ||
      !point_on_segment(&seg, read_value(data), mode, &p))
    return 0;
  // The dimension runs from the mode's start point to the object, and its number is the stored
  // value as it stands, so a ratio mode shows the ratio and not a length.
  out[0] = {4, s, p, {}, read_value(data)};
  vec3_lerp(&s, &p, 0.5, &out[0].mid);
  return 1;
}

// Writes the parameter that puts the object at the point.
int ref_measure(std::int32_t code, const double* xyz, const std::int32_t* refs, void* data, int flag) {
  const D_POINT point{xyz[0], xyz[1], xyz[2]};
  if (code == 1005 || code == 1006) {
    RAY3 line;
    if (!ref_get_line(refs[0], &line)) return 0;
    if (code == 1006) {
      D_POINT q;
      if (!get_point(refs[1], &q)) return 0;
      line.p = foot_on_line(&line, &q);
    }
    const D_POINT f = foot_on_line(&line, &point);
    D_POINT along;
    vec3_sub(&f, &line.p, &along);
    const double d = vec3_length(&along);
    // A length has no sign, so it is taken from whether the foot lies along or against the line's
    // direction: base 0, direction +x and point (-3, 2, 0) give -3. Below the tolerance that
    // comparison has no meaning, and 0 is written.
    write_value(data, d < geo_tolerance ? 0 : vec3_direction_compare(&along, 0, &line.v, 1) < 0 ? -d : d);
    return 1;
  }
  // The caller has to ask for it with a nonzero flag before the data of a 1007 object is
  // rewritten; the fixed codes ignore the flag.
  if (code == 1007 && !flag) return 0;
  const std::int32_t mode = segment_mode(code, data);
  LINE_DATA seg;
  D_POINT s, e;
  if (!ref_get_value(refs[0], REF_KIND_SEGMENT, &seg) || !mode_ends(mode, &seg, &s, &e)) return 0;
  const LINE_DATA along{s, e};
  RAY3 line;
  line3_canonical(&along, &line);
  const D_POINT foot = foot_on_line(&line, &point);
  // The parameter is taken from s to e, so it already counts from the mode's own start and needs
  // no turning for modes 2 and 4.
  const double t = seg3_param_of_point(&s, &e, &foot);
  const double value = is_ratio_mode(mode) ? t : cursor_distance(&s, &e, t);
  write_value(data, limit_value(mode, value, vec3_distance(&seg.start, &seg.end)));
  write_mode(code, data, mode);
  return 1;
}

constexpr HtabEvaluateFn E = &ref_evaluate;
constexpr HtabDragFn D = &ref_drag;
constexpr HtabDimsFn M = &ref_dims;
constexpr HtabMeasureFn Q = &ref_measure;

// Builds a table row. The value size follows from the kind, while the reference count and data
// size are left to size_rows; a routine not given stays null.
HTAB_TYPE row(std::int32_t code, std::int32_t kind, HtabEvaluateFn evaluate, HtabDragFn drag = nullptr,
              HtabDimsFn dims = nullptr, HtabMeasureFn measure = nullptr) {
  HTAB_TYPE t{code, value_size(kind), {evaluate}};
  t.kind = kind;
  t.drag = drag;
  t.dims = dims;
  t.measure = measure;
  return t;
}

// Kinds are single bits, so that ref_get_value can test them against a mask. A new code also needs
// its case in counts_of and in the ranges of ref_evaluate, or it would get no references and be
// evaluated as a point.
HTAB_TYPE g_types[] = {
    row(500, 1, nullptr),    row(1, 2, E),           row(2, 8, E),           row(3, 8, E),
    row(4, 8, E),            row(5, 16, E),          row(6, 16, E),          row(7, 16, E),
    row(1000, 2, nullptr, D, M), row(1001, 2, E),    row(1002, 2, E),        row(1003, 2, E, D),
    row(1004, 2, E, D),      row(1005, 2, E, D, nullptr, Q), row(1006, 2, E, D, nullptr, Q),
    row(1007, 2, E, D, M, Q), row(1008, 2, E),       row(1009, 2, E),
    row(1010, 2, E, D, M, Q), row(1011, 2, E, D, M, Q), row(1012, 2, E, D, M, Q), row(1013, 2, E, D, M, Q),
    row(1014, 2, E, D, M, Q), row(1015, 2, E, D, M, Q), row(1016, 2, E, D, M, Q), row(1017, 2, E, D, M, Q),
    row(1018, 2, E, D, M, Q), row(1019, 2, E, D, M, Q),
    row(2000, 8, E),         row(2001, 8, E),        row(2002, 8, E),
    row(3000, 16, E),        row(3001, 16, E),       row(3002, 16, E),
    row(4000, 4, E),         row(4001, 4, E),        row(4002, 4, nullptr),
};
static_assert(sizeof g_types / sizeof g_types[0] == 37);

// Preset in counts.refs before the question, so that a routine which reports success without
// answering is still noticed.
constexpr std::int32_t kCountUnanswered = 32767;
constexpr std::int32_t kFatalStoreSizing = 103;
// Largest need of any row in bytes, data plus 4 for each reference: 1003 takes 24 + 2 × 4 = 32,
// but 4002, which stores a whole segment, sets it to 48.
std::int32_t g_work_size = 0;

// Sizes every row; false at the first row whose sizing fails.
bool size_rows() {
  std::int32_t work = 0;
  for (HTAB_TYPE& t : g_types) {
    RefCounts counts{0, t.value};  // a row without evaluate stores its value
    if (t.routines[0]) {
      counts.refs = kCountUnanswered;
      if (!t.routines[0](t.code, nullptr, nullptr, 0, &counts) || counts.refs == kCountUnanswered || counts.size < 0)
        return false;
    }
    t.refs = counts.refs;
    t.data_size = counts.size;
    work = std::max(work, counts.size + 4 * counts.refs);
  }
  // Work size and table are published only after every row has been sized; an early return leaves
  // the previous ones in place.
  g_work_size = work;
  app_state.kernel_types = g_types;
  app_state.kernel_type_count = static_cast<std::int32_t>(sizeof g_types / sizeof g_types[0]);
  app_state.kernel_max_record_size = static_cast<std::int32_t>(sizeof(REF_OBJECT));
  return true;
}

}  // namespace

void ref_types_init() { size_rows(); }

void htab_store_init() {
  if (!size_rows()) sys_fatal_error(kFatalStoreSizing, nullptr);
}

void htab_store_reset() {
  htab_tables_free();
  htab_store_init();
}

void htab_store_free() { htab_tables_free(); }

std::int32_t htab_store_work_size() { return g_work_size; }

const HTAB_TYPE* ref_type_find(std::int32_t code) { return htab_find_type(code); }

std::int32_t ref_new(HTAB_OBJECT* store, std::int32_t code, const std::int32_t* refs, const void* data) {
  const HTAB_TYPE* type = ref_type_find(code);
  if (!type || !type->kind) {
    htab_set_error(HTAB_ERR_NO_TYPE);
    return 0;
  }
  // The type has a row but no value to offer, so making such an object is refused with a message
  // instead of leaving one that never evaluates.
  if (code == 4001) {
    htab_set_error(HTAB_ERR_NO_TYPE);
    msg_show_number(HTAB_ERR_NO_TYPE, code);
    return 0;
  }
  // The caller chooses the record size of its store. Records smaller than a REF_OBJECT would be
  // overrun by the writes below.
  if (store->records.element_size < static_cast<std::int32_t>(sizeof(REF_OBJECT))) return 0;
  auto* object = static_cast<REF_OBJECT*>(barr_push(&store->records, nullptr));
  if (!object) return 0;
  object->head.type = code;
  object->head.key = code;
  // Missing references become 0, which names no object, so evaluating through them fails cleanly.
  // The second bound is the number of slots in a record.
  for (std::int32_t i = 0; i < type->refs && i < 3; ++i) object->refs[i] = refs ? refs[i] : 0;
  if (data && type->data_size > 0) std::memcpy(object->data, data, type->data_size);
  // The new record is the last one, so the count is its handle; handles start at 1 and 0 means
  // failure.
  return store->records.count;
}

// Handles run from 1 to the record count, and a null store has none. The pointer holds only until
// the array grows, so keep the handle and not the pointer.
REF_OBJECT* ref_get(HTAB_OBJECT* store, std::int32_t handle) {
  if (handle < 1 || handle > store_count(store)) return nullptr;
  return static_cast<REF_OBJECT*>(barr_at(&store->records, handle - 1));
}

void ref_invalidate(HTAB_OBJECT* store, std::int32_t handle) {
  // Only the given record is handled; nothing here goes on to the records that refer to it.
  if (REF_OBJECT* object = ref_get(store, handle)) htab_clear_done(&object->head);
}

int ref_store_evaluate(HTAB_OBJECT* store, std::int32_t handle) {
  REF_OBJECT* object = ref_get(store, handle);
  if (!object) return 0;
  // Fresh each time: a record may move when the array grows.
  object->head.input = object->data;
  object->head.result = object->value;
  // The record's own references are passed as args, which is how they reach ref_evaluate.
  return htab_evaluate(store, &object->head, object->refs);
}

// Looks handles up in htab_current_object, since the evaluate routines have no store to pass. The
// value buffer must hold the largest kind in the mask, 48 bytes when lines or segments are
// allowed, and the returned kind tells the caller which layout it received.
std::int32_t ref_get_value(std::int32_t handle, std::int32_t mask, void* value) {
  HTAB_OBJECT* store = htab_current_object;
  REF_OBJECT* object = ref_get(store, handle);
  if (!object) return 0;
  const HTAB_TYPE* type = ref_type_find(object->head.type);
  if (!type) return 0;
  // A reference of the wrong kind is refused before it is evaluated, with its own error code to
  // tell it from a failed evaluation.
  if (!(type->kind & mask)) {
    htab_set_error(REF_ERR_KIND);
    return 0;
  }
  if (!ref_store_evaluate(store, handle)) return 0;
  // The evaluation may have grown the array: look the record up again.
  object = ref_get(store, handle);
  if (value) std::memcpy(value, object->value, value_size(type->kind));
  return type->kind;
}

// Lets a segment stand in wherever a line is wanted by reducing it to its carrier line; its ends
// are lost.
int ref_get_line(std::int32_t handle, RAY3* out) {
  unsigned char v[48];
  const std::int32_t kind = ref_get_value(handle, REF_KIND_SEGMENT | REF_KIND_LINE, v);
  if (!kind) return 0;
  if (kind == REF_KIND_SEGMENT) {
    LINE_DATA seg;
    std::memcpy(&seg, v, sizeof seg);
    line3_canonical(&seg, out);
  } else {
    std::memcpy(out, v, sizeof *out);
  }
  return 1;
}
