/*
 * Turns the answers to the line command's stages into a segment, keeps the end and direction of
 * the last curve, and checks that new geometry touches the objects it was put on. Stage records,
 * the error id and the last segment share line_build_state. line_state_reset gives the stages
 * their modes, line_stage_set_mode then picks the stage that seg_construct_from_input reads, and
 * the start has to be taken before a later stage can build on it. The checks rest on
 * line_element_distance, where a negative answer means that no distance could be had.
 */
#include "ui/prompts/line_build.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/curves/intersect.h"
#include "geom/kernel/vec.h"

LINE_BUILD_STATE line_build_state{};

void line_build_state_reset() { line_build_state = LINE_BUILD_STATE{}; }

namespace {

const LINE_DATA* stage_line(const LINE_STAGE& s) { return reinterpret_cast<const LINE_DATA*>(s.constraint); }

}  // namespace

void line_state_reset() {
  line_build_state.line_state = {};
  static constexpr std::uint16_t kModes[3] = {LINE_MODE_POINT, LINE_MODE_END, LINE_MODE_LENGTH_INPUT};
  for (int i = 0; i < 3; ++i) {
    line_build_state.line_state.stages[i].mode = kModes[i];
    line_build_state.line_state.stages[i].kind = LINE_KIND_POINT;
  }
  line_build_state.line_state.stage_count = 3;
  // Also makes stage 0 the current one and sets the combined mode, which the loop above leaves at
  // zero.
  line_stage_set_mode(0, LINE_MODE_POINT);
}

void line_stage_set_mode(int stage, std::uint16_t mode) {
  if (stage < 0 || stage > 2) return;
  line_build_state.line_state.stage = static_cast<std::int16_t>(stage);
  line_build_state.line_state.stages[stage].mode = mode;
  // Stages after the current one are left out, so going back to an earlier stage drops their bits:
  // modes 0x1 and 0x2 give 0x3 at stage 1, but 0x1 at stage 0.
  std::uint16_t combined = 0;
  for (int i = 0; i <= stage; ++i) combined |= line_build_state.line_state.stages[i].mode;
  line_build_state.line_state.combined_mode = combined;
}

// Reads the constraint bytes as a line only where kind says they hold one. When neither stage has
// a line, *a and *b stay unset, so the caller must test the result first.
int line_stage_line(int stage, D_POINT* a, D_POINT* b) {
  // A length stage without a line of its own runs along the start's line.
  for (int i : {stage, 0}) {
    if (i < 0 || i > 2) continue;
    const LINE_STAGE& s = line_build_state.line_state.stages[i];
    if (s.kind != LINE_KIND_LINE) continue;
    *a = stage_line(s)->start;
    *b = stage_line(s)->end;
    return 1;
  }
  return 0;
}

int seg_construct_from_input(const D_POINT* point, int* kind, LINE_DATA* out) {
  line_build_state.line_state.error = 0;
  *kind = 1;
  const int k = line_build_state.line_state.stage;
  LINE_STAGE& s = line_build_state.line_state.stages[k];
  // The start only needs remembering; *kind stays 1 to ask for more input.
  if (k == 0) {
    s.point = *point;
    return 1;
  }
  const D_POINT start = line_build_state.line_state.stages[0].point;
  D_POINT end = *point;
  // Any bit of 0x70 makes this a length stage, and the point passed in is then ignored. The line
  // gives only a direction and the length is laid off from the start: start (1, 0, 0), a line from
  // (0, 0, 0) to (0, 5, 0) and measure 3 give the end (1, 3, 0). A negative measure runs the other
  // way.
  if (s.mode & LINE_MODE_LENGTH) {
    D_POINT a, b, dir;
    if (!line_stage_line(k, &a, &b)) {
      line_build_state.line_state.error = LINE_ERROR_ZERO_LENGTH;
      return 0;
    }
    vec3_sub(&b, &a, &dir);
    if (!vec3_normalize(&dir)) {
      line_build_state.line_state.error = LINE_ERROR_ZERO_LENGTH;
      return 0;
    }
    end = {start.x + dir.x * line_build_state.line_state.measure, start.y + dir.y * line_build_state.line_state.measure,
           start.z + dir.z * line_build_state.line_state.measure};
  }
  // This also catches a length of zero. The stage's point and *out are written only after it, so a
  // refused input leaves both as they were.
  if (vec3_distance(&start, &end) < geo_tolerance) {
    line_build_state.line_state.error = LINE_ERROR_ZERO_LENGTH;
    return 0;
  }
  s.point = end;
  out->start = start;
  out->end = end;
  *kind = 2;
  return 1;
}

int last_segment_store(std::int32_t kind, const void* data, int reversed) {
  // Everything is gathered in a local record and copied at the end, so a failure keeps the former
  // last segment.
  LAST_SEGMENT next{};
  if (kind == LINE_KIND_LINE) {
    const auto* line = static_cast<const LINE_DATA*>(data);
    next.start = reversed ? line->end : line->start;
    next.end = reversed ? line->start : line->end;
    vec3_sub(&next.end, &next.start, &next.direction);
  } else if (kind == 4) {
    const auto* arc = static_cast<const ARC_DATA*>(data);
    next.start = reversed ? arc->end : arc->start;
    next.end = reversed ? arc->start : arc->end;
    next.normal = arc->normal;
    vec3_normalize(&next.normal);
    // The tangent at the end in the direction of travel.
    D_POINT radial;
    vec3_sub(&next.end, &arc->centre, &radial);
    vec3_cross(&next.normal, &radial, &next.direction);
    // Normal cross radius points along a positive sweep. A negative sweep or a reversed run turns
    // it round, and both together cancel out. A quarter arc about the origin with normal +z, from
    // (1, 0, 0) to (0, 1, 0), leaves along (-1, 0, 0); reversed, it ends at (1, 0, 0) and leaves
    // along (0, -1, 0).
    if ((arc->sweep < 0) != (reversed != 0)) vec3_negate(&next.direction, &next.direction);
  } else {
    return 0;
  }
  if (!vec3_normalize(&next.direction)) return 0;
  line_build_state.last_segment = next;
  line_build_state.last_segment_kind = kind;
  return 1;
}

int curve_end_as_last_segment(const void* data, std::int32_t kind, const D_POINT* point) {
  if (!data || !point) return 0;
  D_POINT start, end;
  if (kind == LINE_KIND_LINE) {
    start = static_cast<const LINE_DATA*>(data)->start;
    end = static_cast<const LINE_DATA*>(data)->end;
  } else if (kind == 4) {
    start = static_cast<const ARC_DATA*>(data)->start;
    end = static_cast<const ARC_DATA*>(data)->end;
  } else {
    return 0;
  }
  // Continuing from the start runs the curve backwards.
  const int reversed = vec3_distance(point, &start) < vec3_distance(point, &end);
  return last_segment_store(kind, data, reversed);
}

namespace {

double distance_to_segment(const D_POINT& a, const D_POINT& b, const D_POINT& p) {
  D_POINT ab, ap;
  vec3_sub(&b, &a, &ab);
  vec3_sub(&p, &a, &ap);
  const double len2 = vec3_dot(&ab, &ab);
  // Clamping keeps the foot between the ends: for a segment from (0, 0) to (10, 0) and the point
  // (13, 4), t falls from 1.3 to 1 and the distance is 5. A segment without length is measured as
  // the point a.
  const double t = len2 > 0 ? std::clamp(vec3_dot(&ap, &ab) / len2, 0.0, 1.0) : 0.0;
  const D_POINT foot{a.x + ab.x * t, a.y + ab.y * t, a.z + ab.z * t};
  return vec3_distance(&foot, &p);
}

}  // namespace

double line_element_distance(std::int32_t kind, const void* data, const D_POINT* point) {
  if (!data || !point) return -1;
  if (kind == LINE_KIND_LINE) {
    const auto* line = static_cast<const LINE_DATA*>(data);
    return distance_to_segment(line->start, line->end, *point);
  }
  if (kind != 3 && kind != 4) return -1;
  // Arcs are read through CIRCLE_DATA too, so ARC_DATA must keep centre, normal and radius at the
  // same places.
  const auto* circle = static_cast<const CIRCLE_DATA*>(data);
  D_POINT n = circle->normal, rel, in_plane;
  if (!vec3_normalize(&n)) return -1;
  vec3_sub(point, &circle->centre, &rel);
  const double h = vec3_dot(&rel, &n);
  in_plane = {rel.x - n.x * h, rel.y - n.y * h, rel.z - n.z * h};
  const double rho = std::sqrt(vec3_dot(&in_plane, &in_plane));
  // Joins the height above the plane with the gap to the circle within it: radius 5, a point 8
  // from the axis and 4 above the plane give hypot(4, 3) = 5.
  const double on_circle = std::hypot(h, rho - circle->radius);
  // On the axis the point has no angle, and all points of the circle are equally far from it.
  if (kind == 3 || rho < geo_tolerance) return on_circle;
  // An arc: the circle's distance where the point's angle lies in the sweep,
  // else the nearer end's.
  const auto* arc = static_cast<const ARC_DATA*>(data);
  D_POINT from_start, cross;
  vec3_sub(&arc->start, &arc->centre, &from_start);
  vec3_cross(&from_start, &in_plane, &cross);
  double angle = std::atan2(vec3_dot(&cross, &n), vec3_dot(&from_start, &in_plane));
  if (arc->sweep < 0) angle = -angle;
  // Brings the angle into one turn from the start along the sweep: a quarter turn before the start
  // becomes 3/2 pi. A point that rounding puts just before the start then fails the sweep test,
  // but the distance to the start still comes out near zero.
  if (angle < 0) angle += 2 * M_PI;
  if (angle <= std::fabs(arc->sweep) + 1e-12) return on_circle;
  return std::min(vec3_distance(point, &arc->start), vec3_distance(point, &arc->end));
}

namespace {

// Points closer than this lie on each other: found in a view, they agree
// only up to rounding.
double touch_tolerance(const D_POINT& p) {
  // The tolerance grows with the coordinates because rounding does: at (1000, 0, 0) it is at least
  // 1e-6.
  const double scale = std::max(1.0, std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z));
  return std::max(geo_tolerance, 1e-9 * scale);
}

// The point of the arc's circle in the direction of p from its centre, in
// the arc's plane, and its opposite; false when p lies on the axis.
bool circle_points_towards(const ARC_DATA& arc, const D_POINT& p, D_POINT out[2]) {
  D_POINT n = arc.normal, rel;
  if (!vec3_normalize(&n)) return false;
  vec3_sub(&p, &arc.centre, &rel);
  const double h = vec3_dot(&rel, &n);
  D_POINT u{rel.x - n.x * h, rel.y - n.y * h, rel.z - n.z * h};
  if (!vec3_normalize(&u)) return false;
  const double r = arc.radius;
  out[0] = {arc.centre.x + u.x * r, arc.centre.y + u.y * r, arc.centre.z + u.z * r};
  out[1] = {arc.centre.x - u.x * r, arc.centre.y - u.y * r, arc.centre.z - u.z * r};
  return true;
}

// Whether the arc meets the element (kind 1 a point, 2 a line, 3 a circle, 4
// an arc): a crossing, or a touch that rounding keeps from crossing. A touch
// lies where the arc comes nearest to the element: on the radius towards a
// line's foot or a circle's centre, or at an end of either.
bool arc_meets_element(const ARC_DATA& arc, std::int32_t kind, const void* data) {
  if (kind == 1) {
    const auto* p = static_cast<const D_POINT*>(data);
    const double d = line_element_distance(4, &arc, p);
    return d >= 0 && d <= touch_tolerance(*p);
  }
  if (kind != LINE_KIND_LINE && kind != 3 && kind != 4) return false;
  D_POINT crossings[2];
  std::int16_t count = 0;
  // The intersection is only a trial here, so geo_error is put back whatever it found; a real miss
  // is reported by missed_object.
  const std::int32_t error = geo_error;
  const bool crossed = geo_intersect_pair(4, &arc, 1, kind, data, 1, crossings, &count) && count > 0;
  geo_error = error;
  if (crossed) return true;
  std::vector<D_POINT> on_arc = {arc.start, arc.end}, on_element;
  D_POINT towards{};
  if (kind == LINE_KIND_LINE) {
    const auto* line = static_cast<const LINE_DATA*>(data);
    on_element = {line->start, line->end};
    D_POINT dir, rel;
    vec3_sub(&line->end, &line->start, &dir);
    vec3_sub(&arc.centre, &line->start, &rel);
    const double len2 = vec3_dot(&dir, &dir);
    // Not clamped, so this is the foot on the endless line; the distance test below still rejects
    // a touch beyond the segment's ends.
    const double t = len2 > 0 ? vec3_dot(&rel, &dir) / len2 : 0;
    towards = {line->start.x + dir.x * t, line->start.y + dir.y * t, line->start.z + dir.z * t};
  } else {
    const auto* circle = static_cast<const CIRCLE_DATA*>(data);
    towards = circle->centre;
    if (kind == 4) on_element = {static_cast<const ARC_DATA*>(data)->start, static_cast<const ARC_DATA*>(data)->end};
  }
  D_POINT radial[2];
  // Both sides of the circle are needed. For an arc of radius 5 about (0, 0), a circle of radius 7
  // about (2, 0) touches at (-5, 0), opposite its centre. Points outside the sweep are dropped.
  // With the centre on the arc's axis there is no direction, and only the ends are tried.
  if (circle_points_towards(arc, towards, radial))
    for (const D_POINT& q : radial)
      if (line_element_distance(4, &arc, &q) <= touch_tolerance(q)) on_arc.push_back(q);
  for (const D_POINT& q : on_arc) {
    const double d = line_element_distance(kind, data, &q);
    if (d >= 0 && d <= touch_tolerance(q)) return true;
  }
  // Catches an element that stops on the arc, where the nearest points of the arc's own list may
  // miss it.
  for (const D_POINT& q : on_element) {
    const double d = line_element_distance(4, &arc, &q);
    if (d >= 0 && d <= touch_tolerance(q)) return true;
  }
  return false;
}

int missed_object() {
  line_build_state.line_state.error = LINE_ERROR_MISSES_OBJECT;
  geo_error = LINE_ERROR_MISSES_OBJECT;
  return 0;
}

}  // namespace

// Missing geometry or stages, and kinds other than line and arc, pass unchecked. An arc may meet
// its element anywhere along its length, while a segment must have the matching end on it.
int line_check_intersections(std::int32_t kind, const void* geometry, const LINE_STAGE* stages, int count) {
  if (!geometry || !stages) return 1;
  if (kind == 4) {
    const auto& arc = *static_cast<const ARC_DATA*>(geometry);
    for (int i = 0; i < std::min(count, 3); ++i) {
      const LINE_STAGE& s = stages[i];
      if (!(s.mode & LINE_MODE_ON_OBJECT) || s.kind < 1 || s.kind > 4) continue;
      if (!arc_meets_element(arc, s.kind, s.constraint)) return missed_object();
    }
    return 1;
  }
  if (kind != LINE_KIND_LINE) return 1;
  const auto* segment = static_cast<const LINE_DATA*>(geometry);
  for (int i = 0; i < std::min(count, 2); ++i) {
    const LINE_STAGE& s = stages[i];
    // Only a stage that holds a picked element: one asked for an object but
    // answered otherwise (a keyword) has nothing to lie on.
    if (!(s.mode & LINE_MODE_ON_OBJECT) || (s.kind != LINE_KIND_LINE && s.kind != 3 && s.kind != 4)) continue;
    const D_POINT& end = i == 0 ? segment->start : segment->end;
    const double d = line_element_distance(s.kind, s.constraint, &end);
    // A negative distance counts as a miss, since the element could not be measured.
    if (d < 0 || d > touch_tolerance(end)) return missed_object();
  }
  return 1;
}
