/*
 * Moves circles and arcs into a frame where their plane is z = 0, so that cuts and sampling reduce
 * to plane arithmetic. arc_to_local takes its matrices from mat4_from_frame_record and serves both
 * the plane cut and arc_local_matrix. An ARC_EVAL has to pass through arc_local_matrix before
 * arc_point_at, which works on the local copy and maps the result back with to_world.
 */
#include "geom/kernel/arc_frame.h"

#include <algorithm>
#include <cmath>

#include "geom/kernel/plane2.h"

int mat4_from_frame_record(const CIRCLE_DATA* g, MAT4* to_local, MAT4* to_world) {
  D_POINT back;
  // The centre must reach the origin before the turn, which would otherwise swing it elsewhere.
  vec3_negate(&g->centre, &back);
  mat4_identity(to_local);
  mat4_translate(to_local, &back);
  mat4_align_z_to_dir(to_local, &g->normal, 1);
  return mat4_invert(to_local, to_world);
}

void arc_to_local(const CIRCLE_DATA* g, int is_arc, ARC_DATA* local, MAT4* to_local, MAT4* to_world) {
  mat4_from_frame_record(g, to_local, to_world);
  // Assembled apart and copied last, so local may be the same record as g.
  ARC_DATA l;
  l.radius = g->radius;
  l.normal = g->normal;
  l.centre = {0, 0, 0};
  if (is_arc) {
    const auto* arc = static_cast<const ARC_DATA*>(g);
    mat4_xform_point(to_local, &arc->start, &l.start);
    mat4_xform_point(to_local, &arc->end, &l.end);
    l.start.z = 0;
    l.end.z = 0;
    l.start_angle = arc->start_angle;
    l.sweep = arc->sweep;
  } else {
    l.start = {g->radius, 0, 0};
    l.end = l.start;
    l.start_angle = 0;
    l.sweep = GEO_TWO_PI;
  }
  *local = l;
}

int arc_plane_cut_line(const CIRCLE_DATA* g, int is_arc, ARC_DATA* local, MAT4* to_local, MAT4* to_world,
                       const CIRCLE_DATA* other, double line[3]) {
  arc_to_local(g, is_arc, local, to_local, to_world);
  D_POINT n, c;
  mat4_xform_normal(to_local, &other->normal, &n);
  mat4_xform_point(to_local, &other->centre, &c);
  const double len = std::hypot(n.x, n.y);
  if (len < geo_angle_tolerance) return 0;
  line[0] = n.x / len;
  line[1] = n.y / len;
  // Points of the cut have z = 0, which leaves n.x x + n.y y = n·c. With n = (0, 2, 0) and c = (1,
  // 5, 0) the line is (0, 1, -5), that is y = 5.
  line[2] = -vec3_dot(&n, &c) / len;
  return 1;
}

namespace {

// Beyond this many pieces a finer tolerance buys nothing one could see.
constexpr double kMaxArcPieces = 1e6;

}  // namespace

int arc_local_matrix(ARC_EVAL* eval, const CIRCLE_DATA* data, int mode, double chord_tolerance) {
  arc_to_local(data, mode != 0, &eval->local, &eval->to_local, &eval->to_world);
  if (mode == 2) return 0;
  const double r = data->radius, c = chord_tolerance;
  // The negated comparisons also reject NaN.
  if (!(r >= geo_tolerance) || !(c > 0)) return -1;
  // Full circle, r = 10, c = 0.1: the step is 0.283, the quotient 22.2, the answer 23.
  const double step = c > r / 2 ? GEO_PI / 3 : 2 * std::asin(std::sqrt(c * (2 * r - c)) / r);
  // Capped before the cast, as a huge quotient would not fit an int.
  const double pieces = std::min(std::fabs(eval->local.sweep / step), kMaxArcPieces);
  const int count = static_cast<int>(pieces);
  return count >= 2 ? count + 1 : 3;
}

void arc_point_at(const ARC_EVAL* eval, double t, D_POINT* out) {
  const ARC_DATA& a = eval->local;
  D_POINT local;
  // Stored end points bypass cos and sin, so a circle closes on exactly its start.
  if (t <= 0) {
    local = a.start;
  } else if (t >= 1) {
    local = a.end;
  } else {
    const double angle = a.start_angle + t * a.sweep;
    local = {a.radius * std::cos(angle), a.radius * std::sin(angle), 0};
  }
  mat4_xform_point(&eval->to_world, &local, out);
}

int arc_from_3points(const D_POINT* start, const D_POINT* middle, const D_POINT* end, ARC_DATA* out) {
  D_POINT centre = {0, 0, 0};
  double radius = 0, start_angle = 0, sweep = 0;
  std::int32_t dir = 0;
  if (!g2_arc_3points(start, middle, end, &centre, &radius, &dir, &start_angle, &sweep)) return 0;
  out->radius = radius;
  out->normal = {0, 0, 1};
  out->centre = {centre.x, centre.y, 0};
  out->start = {start->x, start->y, 0};
  out->end = {end->x, end->y, 0};
  out->start_angle = start_angle;
  out->sweep = sweep;
  return 1;
}
