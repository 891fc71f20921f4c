// The figure editor's snap lists: construction lines (axes) in the figure
// plane, the points where they cross each other or the figure (vertices),
// and the snap of a point to them.
#include <cmath>
#include <limits>

#include "furniture/panels/pdomain.h"
#include "geom/curves/intersect.h"
#include "geom/kernel/lines.h"
#include "macro/input_aids.h"
#include "render/views/ucs_frames.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"

namespace {

constexpr double kAxisSpan = 100;

D_POINT difference(const D_POINT& a, const D_POINT& b) {
  D_POINT out;
  vec3_sub(&a, &b, &out);
  return out;
}

// The distance from p to the line and the foot on it.
double line_distance(const D_AXIS& axis, const D_POINT& p, D_POINT* foot) {
  const D_POINT v = difference(p, axis.point);
  const double t = vec3_dot(&v, &axis.direction);
  *foot = {axis.point.x + t * axis.direction.x, axis.point.y + t * axis.direction.y,
           axis.point.z + t * axis.direction.z};
  return vec3_distance(foot, &p);
}

}  // namespace

int PDomain::CarryToPlane(const D_POINT& point, D_POINT* out) const {
  const D_POINT along = use_projection ? projection_direction : plane_normal;
  D_POINT p = point;
  return line_plane_intersect(&plane_normal, plane_offset, &p, &along, out) == 1 ? 1 : 0;
}

int PDomain::AddVertex(const D_POINT& point, int axis1, int axis2) {
  D_POINT on;
  if (!CarryToPlane(point, &on)) return 0;
  for (const _PDOMAIN_VERTEX& v : vertices)
    if (vec3_equal_tol(&v.point, &on, geo_tolerance)) return 0;
  vertices.push_back({on, {axis1, axis2}});
  return 1;
}

int PDomain::AddAxis(const D_AXIS& axis, int vertex, int no_crossings) {
  const D_POINT far{axis.point.x + kAxisSpan * axis.direction.x, axis.point.y + kAxisSpan * axis.direction.y,
                    axis.point.z + kAxisSpan * axis.direction.z};
  D_POINT a, b;
  if (!CarryToPlane(axis.point, &a) || !CarryToPlane(far, &b)) return 0;
  // Normal form: unit direction and the foot of the perpendicular from the origin.
  const LINE_DATA seg{a, b};
  RAY3 ray{};
  if (vec3_equal_tol(&a, &b, geo_tolerance)) {
    ray.p = a;
    ray.v = {1, 0, 0};
  } else {
    line3_canonical(&seg, &ray);
  }
  const D_AXIS made{ray.p, ray.v};
  for (const D_AXIS& other : axes) {
    const D_POINT opposite{-other.direction.x, -other.direction.y, -other.direction.z};
    if (!vec3_equal_tol(&other.direction, &made.direction, geo_tolerance) &&
        !vec3_equal_tol(&opposite, &made.direction, geo_tolerance))
      continue;
    D_POINT foot;
    if (line_distance(other, made.point, &foot) < geo_tolerance) return 0;
  }
  axes.push_back(made);
  const int index = static_cast<int>(axes.size()) - 1;
  if (vertex >= 0 && vertex < static_cast<int>(vertices.size())) {
    _PDOMAIN_VERTEX& v = vertices[static_cast<std::size_t>(vertex)];
    v.axis[v.axis[0] == -1 ? 0 : 1] = index;
  }
  if (!no_crossings) {
    for (std::size_t i = 0; i < axes.size(); ++i)
      for (std::size_t j = i + 1; j < axes.size(); ++j) {
        const RAY3 r1{axes[i].point, axes[i].direction}, r2{axes[j].point, axes[j].direction};
        D_POINT at;
        if (line3_intersect(&r1, &r2, &at) == 1) AddVertex(at, static_cast<int>(i), static_cast<int>(j));
      }
  }
  return 1;
}

void PDomain::RebuildBaseSnap(int show_all) {
  show_all_axes = show_all;
  for (const D_POINT& p : base_points) AddVertex(p, -1, -1);
  for (const D_AXIS& a : base_axes) AddAxis(a, -1, 0);
}

void PDomain::ResetSnap() {
  vertices.clear();
  axes.clear();
  RebuildBaseSnap(show_all_axes);
}

void PDomain::SnapToSegmentAxis(const _PDOMAIN_ITEM& segment) {
  vertices.clear();
  axes.clear();
  D_POINT dir = difference(segment.end, segment.start);
  vec3_normalize(&dir);
  if (!AddAxis({segment.start, dir}, -1, 1)) return;
  for (const D_AXIS& base : base_axes) {
    const RAY3 r1{axes[0].point, axes[0].direction}, r2{base.point, base.direction};
    D_POINT at;
    if (line3_intersect(&r1, &r2, &at) != 1) continue;
    if (AddAxis(base, -1, 1)) AddVertex(at, 0, static_cast<int>(axes.size()) - 1);
  }
}

void PDomain::RefreshSnap() {
  // The two directions of the current coordinate system that the figure
  // plane shows longest.
  MAT4 ucs;
  ucs_get_matrix_first(&ucs);
  D_POINT o{0, 0, 0}, ends[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  D_POINT wo, lo, world[3], local[3];
  mat4_xform_point(&ucs, &o, &wo);
  mat4_xform_point(&world_to_local, &wo, &lo);
  double len[3];
  for (int k = 0; k < 3; ++k) {
    mat4_xform_point(&ucs, &ends[k], &world[k]);
    mat4_xform_point(&world_to_local, &world[k], &local[k]);
    local[k] = {local[k].x - lo.x, local[k].y - lo.y, 0};
    len[k] = std::hypot(local[k].x, local[k].y);
  }
  const int first = len[0] < len[1] && len[0] < len[2] ? 1 : 0;
  const int second = first == 1 ? 2 : (len[2] > len[1] ? 2 : 1);
  D_POINT dirs[2];
  const int chosen[2] = {first, second};
  for (int k = 0; k < 2; ++k) {
    // Back to the world: the local direction carried without the translation.
    const D_POINT zero{0, 0, 0};
    D_POINT wz, wd;
    mat4_xform_point(&local_to_world, &zero, &wz);
    mat4_xform_point(&local_to_world, &local[chosen[k]], &wd);
    dirs[k] = difference(wd, wz);
    vec3_normalize(&dirs[k]);
  }
  ResetSnap();
  for (std::size_t i = 0; i < base_points.size(); ++i)
    for (const D_POINT& d : dirs) AddAxis({base_points[i], d}, static_cast<int>(i), 0);
  for (const _PDOMAIN_CONTOUR& c : contours)
    for (const _PDOMAIN_ITEM& s : c.segments) {
      if (s.kind != GEO_KIND_LINE && s.kind != GEO_KIND_ARC) continue;
      for (std::size_t a = 0; a < axes.size(); ++a) {
        const LINE_DATA line{axes[a].point,
                             {axes[a].point.x + axes[a].direction.x, axes[a].point.y + axes[a].direction.y,
                              axes[a].point.z + axes[a].direction.z}};
        D_POINT found[2];
        std::int16_t count = 0;
        geo_intersect_pair(s.kind, s.geometry.bytes, 1, GEO_KIND_LINE, &line, 0, found, &count);
        for (int k = 0; k < count && k < 2; ++k) AddVertex(found[k], static_cast<int>(a), -1);
      }
    }
}

_PDOMAIN_VERTEX* PDomain::NextVertex(int* cursor) {
  if (*cursor < 0 || *cursor >= static_cast<int>(vertices.size())) return nullptr;
  return &vertices[static_cast<std::size_t>((*cursor)++)];
}

D_AXIS* PDomain::NextAxis(int* cursor) {
  if (*cursor < 0 || *cursor >= static_cast<int>(axes.size())) return nullptr;
  return &axes[static_cast<std::size_t>((*cursor)++)];
}

int PDomain::SnapPoint(D_POINT* point, int draw, int* kind, int vertices_only) {
  static_cast<void>(draw);  // the construction-line drawing waits for the prompts
  if (kind) *kind = 1;
  double best = std::numeric_limits<double>::infinity();
  const _PDOMAIN_VERTEX* nearest = nullptr;
  for (const _PDOMAIN_VERTEX& v : vertices) {
    const double dist = vec3_distance(&v.point, point);
    if (dist < best) {
      best = dist;
      nearest = &v;
    }
  }
  if (nearest && best < pick_distance) {
    *point = nearest->point;
    if (kind) *kind = 0;
    return 1;
  }
  if (vertices_only) return 1;
  best = std::numeric_limits<double>::infinity();
  D_POINT caught{};
  for (const D_AXIS& a : axes) {
    D_POINT foot;
    const double dist = line_distance(a, *point, &foot);
    if (dist < best) {
      best = dist;
      caught = foot;
    }
  }
  if (best < pick_distance) *point = caught;
  return 1;
}

void PDomain::RefreshPickDistance() {
  if (!views_state.view_current) return;
  D_POINT a, b, wa, wb;
  view_unproject_point(0, 0, &a);
  view_unproject_point(static_cast<std::int16_t>(view_coords_state.pick_size), 0, &b);
  view_view_to_world(&a, &wa);
  view_view_to_world(&b, &wb);
  pick_distance = vec3_distance(&wa, &wb);
}

double PDomain::ProjectedLength(const D_POINT& fixed, const D_POINT& moving, int total, const D_POINT& cursor,
                                D_POINT* out, int rounding, int* kind) {
  const MAT4 to_view =
      views_state.view_current ? views_state.view_current->proj.to_view : MAT4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0,
                                                                                  0, 0, 0, 1}};
  return ProjectedLengthAt(to_view, fixed, moving, total, cursor, out, rounding, kind);
}

double PDomain::ProjectedLengthAt(const MAT4& to_view, const D_POINT& fixed, const D_POINT& moving, int total,
                                  const D_POINT& cursor, D_POINT* out, int rounding, int* kind) {
  // The cursor's parameter on the segment as the view shows it.
  D_POINT va, vb, vc, foot;
  mat4_xform_point(&to_view, &fixed, &va);
  mat4_xform_point(&to_view, &moving, &vb);
  mat4_xform_point(&to_view, &cursor, &vc);
  va.z = vb.z = vc.z = 0;
  double t = 1;
  if (pt2_project_on_line(&va, &vb, &vc, &foot)) t = seg2_param_of_point(&va, &vb, &foot);
  const D_POINT ab = difference(moving, fixed);
  *out = {fixed.x + t * ab.x, fixed.y + t * ab.y, fixed.z + t * ab.z};
  int caught = 1;
  SnapPoint(out, 0, &caught, 1);
  if (kind) *kind = caught;
  const D_POINT& reference = total ? fixed : moving;
  const D_POINT along = difference(*out, reference);
  double length = vec3_distance(out, &reference);
  if (caught != 0 && rounding) snap_round_value(0, &length);
  return vec3_dot(&along, &ab) < 0 ? -length : length;
}
