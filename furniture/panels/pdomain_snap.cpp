// The figure editor's snap lists: construction lines (axes) in the figure
// plane, the points where they cross each other or the figure (vertices),
// and the snap of a point to them; the cursor callbacks that show the snap
// and what the point would make.
#include <cmath>
#include <limits>

#include "core/settings/opt.h"
#include "core/text/numbers/numtext.h"
#include "furniture/panels/pdomain.h"
#include "input/numtext.h"
#include "render/aux/aux_draw.h"
#include "render/redraw/redraw.h"
#include "scene/params/colours.h"
#include "ui/prompts/rubber_draw.h"
#include "geom/curves/intersect.h"
#include "geom/kernel/lines.h"
#include "macro/input_aids.h"
#include "render/views/ucs_frames.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"

namespace {

// How far apart AddAxis takes the two points that it carries to the plane to find an axis's
// direction there.
constexpr double kAxisSpan = 100;

D_POINT difference(const D_POINT& a, const D_POINT& b) {
  D_POINT out;
  vec3_sub(&a, &b, &out);
  return out;
}

// The distance from p to the line and the foot on it.
double line_distance(const D_AXIS& axis, const D_POINT& p, D_POINT* foot) {
  const D_POINT v = difference(p, axis.point);
  // The parameter is a true length because axis directions are kept at unit length. For the x axis
  // and p (3,4,0) it is 3, the foot is (3,0,0) and the distance 4.
  const double t = vec3_dot(&v, &axis.direction);
  *foot = {axis.point.x + t * axis.direction.x, axis.point.y + t * axis.direction.y,
           axis.point.z + t * axis.direction.z};
  return vec3_distance(foot, &p);
}

// The callbacks draw over the views as the cursor moves; nothing is recorded.
constexpr double kDrawPrecision = 0.2;

std::uint8_t highlight() { return reg_settings.reg_screen_highlight_strong_colour; }

int snap_mark(const D_POINT& p, int kind) {
  const std::uint8_t c = highlight();
  const std::uint8_t colours[3] = {c, c, c};
  return view_mark_point_all(-1, &p, kind, reg_settings.reg_osnap_marker_size, colours);
}

int snap_line(const D_POINT& a, const D_POINT& b) {
  return view_draw_segment(&a, &b, -1, 1, 0, 0, highlight(), 0);
}

// Stops at the first piece that cannot be drawn. A chain of fewer than two points draws nothing
// and counts as success.
int snap_chain(const std::vector<D_POINT>& chain) {
  for (std::size_t k = 1; k < chain.size(); ++k)
    if (!snap_line(chain[k - 1], chain[k])) return 0;
  return 1;
}

D_POINT snap_mid(const D_POINT& a, const D_POINT& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2}; }

// A number boxed at a point, as lengths are written.
int snap_label(const D_POINT& at, double value) {
  char text[TEXT_NUMBER_SIZE];
  text_format_number_trim(value, 0, num_length_decimals, 1, 0, text);
  const std::uint8_t colours[3] = {core_colours.clr_rubber_info, core_colours.clr_rubber_info_bg,
                                   core_colours.clr_rubber_border};
  return view_draw_text_at_point(-1, &at, 14, 2, 0, text, colours);
}

// The cursor's point and the editor behind the running prompt (null between
// entry points, when the callbacks draw nothing).
PDomain* snap_editor(int x, int y, D_POINT* at) {
  PDomain* d = pdomain_running;
  if (!d) return nullptr;
  // Renewed at each cursor move, since zooming changes how much of the model the pick box covers.
  d->RefreshPickDistance();
  cursor_model_point(x, y, at);
  return d;
}

}  // namespace

// Moves the point along the projection direction, or along the normal if none is in use, until it
// meets the plane. Returns 0 when that line has no single meeting point, and out must then not be
// used.
int PDomain::CarryToPlane(const D_POINT& point, D_POINT* out) const {
  const D_POINT along = use_projection ? projection_direction : plane_normal;
  D_POINT p = point;
  return line_plane_intersect(&plane_normal, plane_offset, &p, &along, out) == 1 ? 1 : 0;
}

// Stores the point as carried to the plane, with the axes that cross there or -1 for none. A point
// within tolerance of a stored vertex is refused with 0, and the earlier vertex keeps its own
// axes.
int PDomain::AddVertex(const D_POINT& point, int axis1, int axis2) {
  D_POINT on;
  if (!CarryToPlane(point, &on)) return 0;
  for (const _PDOMAIN_VERTEX& v : vertices)
    if (vec3_equal_tol(&v.point, &on, geo_tolerance)) return 0;
  vertices.push_back({on, {axis1, axis2}});
  return 1;
}

// Carries two points of the axis to the plane and stores the line through them, unless the same
// line is there already. It can be tied to an existing vertex, and its crossings become vertices
// unless no_crossings is set. Returns 0 when nothing was added.
int PDomain::AddAxis(const D_AXIS& axis, int vertex, int no_crossings) {
  const D_POINT far{axis.point.x + kAxisSpan * axis.direction.x, axis.point.y + kAxisSpan * axis.direction.y,
                    axis.point.z + kAxisSpan * axis.direction.z};
  D_POINT a, b;
  if (!CarryToPlane(axis.point, &a) || !CarryToPlane(far, &b)) return 0;
  // Normal form: unit direction and the foot of the perpendicular from the origin.
  const LINE_DATA seg{a, b};
  RAY3 ray{};
  // An axis seen end on shrinks to a point in the plane, so there is no direction to derive and
  // the x direction stands in.
  if (vec3_equal_tol(&a, &b, geo_tolerance)) {
    ray.p = a;
    ray.v = {1, 0, 0};
  } else {
    line3_canonical(&seg, &ray);
  }
  const D_AXIS made{ray.p, ray.v};
  for (const D_AXIS& other : axes) {
    // Opposite directions describe the same line, so both senses are compared before the distance
    // decides.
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
    // Fills the first slot if it is free and otherwise the second, replacing what was there: {4,
    // -1} with new axis 9 becomes {4, 9}, and so does {4, 7}.
    v.axis[v.axis[0] == -1 ? 0 : 1] = index;
  }
  if (!no_crossings) {
    // Goes through all pairs again, not just those with the new axis. AddVertex refuses the
    // crossings already found, so the repeats add nothing.
    for (std::size_t i = 0; i < axes.size(); ++i)
      for (std::size_t j = i + 1; j < axes.size(); ++j) {
        const RAY3 r1{axes[i].point, axes[i].direction}, r2{axes[j].point, axes[j].direction};
        D_POINT at;
        if (line3_intersect(&r1, &r2, &at) == 1) AddVertex(at, static_cast<int>(i), static_cast<int>(j));
      }
  }
  return 1;
}

// Adds to the lists without clearing them, which ResetSnap does first. The points go in ahead of
// the axes, whose crossings would otherwise come before them; RefreshSnap uses places in
// base_points as vertex indexes.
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

// Prepares the snap for sliding an end along its segment. The segment's line is always axis 0,
// which pdomain_snap_draw_cb draws by that index, and base axes are kept if they cross it.
// Crossings among the base axes are left out, as they would draw the end off the segment's line.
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

// Rebuilds both lists from the base, lays two axes through each base point and adds the places
// where axes meet the lines and arcs of the figure. Pointers into the old lists are invalid
// afterwards.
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
    // Taking away the image of the origin turns an end point into a pure direction; dropping z
    // leaves its shadow on the plane, whose length decides below.
    local[k] = {local[k].x - lo.x, local[k].y - lo.y, 0};
    len[k] = std::hypot(local[k].x, local[k].y);
  }
  // The two picks leave out the shortest shadow. Lengths 1, 1, 0 select directions 0 and 1, while
  // 0.2, 0.9, 1 select 1 and 2.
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
      // Looping by index over axes is sound because the body adds vertices and no axes.
      for (std::size_t a = 0; a < axes.size(); ++a) {
        const LINE_DATA line{axes[a].point,
                             {axes[a].point.x + axes[a].direction.x, axes[a].point.y + axes[a].direction.y,
                              axes[a].point.z + axes[a].direction.z}};
        D_POINT found[2];
        std::int16_t count = 0;
        geo_intersect_pair(s.kind, s.geometry.bytes, 1, GEO_KIND_LINE, &line, 0, found, &count);
        // The bound of 2 matches the room in found. These vertices name a single axis, the other
        // slot being -1 because a figure segment is not an axis.
        for (int k = 0; k < count && k < 2; ++k) AddVertex(found[k], static_cast<int>(a), -1);
      }
    }
}

// Steps through the list from a cursor that the caller starts at 0, and returns null at the end.
// The pointer holds until the list changes.
_PDOMAIN_VERTEX* PDomain::NextVertex(int* cursor) {
  if (*cursor < 0 || *cursor >= static_cast<int>(vertices.size())) return nullptr;
  return &vertices[static_cast<std::size_t>((*cursor)++)];
}

D_AXIS* PDomain::NextAxis(int* cursor) {
  if (*cursor < 0 || *cursor >= static_cast<int>(axes.size())) return nullptr;
  return &axes[static_cast<std::size_t>((*cursor)++)];
}

// Moves the point to the nearest vertex within pick_distance or, failing that, to its foot on the
// nearest axis. It returns 1 even when nothing was near; 0 means that drawing was interrupted. The
// kind becomes 0 for a vertex alone, so an axis catch still reports 1.
int PDomain::SnapPoint(D_POINT* point, int draw, int* kind, int vertices_only) {
  if (kind) *kind = 1;
  double best = std::numeric_limits<double>::infinity();
  const _PDOMAIN_VERTEX* nearest = nullptr;
  for (const _PDOMAIN_VERTEX& v : vertices) {
    if (draw && !wnd_redraw_may_continue()) return 0;
    const double dist = vec3_distance(&v.point, point);
    if (dist < best) {
      best = dist;
      nearest = &v;
    }
  }
  // A vertex in range wins over a closer axis: with a pick distance of 1, a vertex at 0.9 is taken
  // although an axis passes at 0.1.
  if (nearest && best < pick_distance) {
    *point = nearest->point;
    if (kind) *kind = 0;
    if (draw && !context.show_all) DrawAxes(nearest);
    return 1;
  }
  if (vertices_only) return 1;
  best = std::numeric_limits<double>::infinity();
  D_POINT caught{};
  const D_AXIS* caught_by = nullptr;
  for (const D_AXIS& a : axes) {
    D_POINT foot;
    const double dist = line_distance(a, *point, &foot);
    if (dist < best) {
      best = dist;
      caught = foot;
      caught_by = &a;
    }
  }
  if (caught_by && best < pick_distance) {
    *point = caught;
    if (draw && !context.show_all) {
      // The pair is a point and a direction, not two end points.
      const D_POINT line[2] = {caught_by->point, caught_by->direction};
      view_draw_object_all(line, -1, core_colours.clr_rubber);
    }
  }
  return 1;
}

// Null draws all axes, a vertex just those that it names. An empty slot holds -1 and matches no
// index.
void PDomain::DrawAxes(const _PDOMAIN_VERTEX* vertex) {
  for (std::size_t i = 0; i < axes.size(); ++i) {
    if (vertex && vertex->axis[0] != static_cast<int>(i) && vertex->axis[1] != static_cast<int>(i)) continue;
    const D_POINT line[2] = {axes[i].point, axes[i].direction};
    view_draw_object_all(line, -1, core_colours.clr_rubber);
  }
}

// Redraws the neighbouring segments as they would look after the edit. The point is the new place
// of the one moved point or, with displacement set, a vector added to what moves.
void PDomain::DrawAdjacent(const std::vector<_PDOMAIN_ADJ>& list, const D_POINT& point, int displacement) {
  std::vector<D_POINT> chain;
  const auto moved = [&](const D_POINT& p) {
    return displacement ? D_POINT{p.x + point.x, p.y + point.y, p.z + point.z} : point;
  };
  for (const _PDOMAIN_ADJ& r : list) {
    // Value 3 moves the whole segment, which needs a vector, so it is skipped when a single place
    // is given.
    if (r.which < 0 || r.which > 3 || (r.which == 3 && !displacement)) continue;
    D_POINT slot[3] = {r.a, r.mid, r.b};
    if (r.which == 3) {
      for (D_POINT& p : slot) p = moved(p);
    } else {
      // The slots run start, middle, end, while which counts start, end, middle, so 1 maps to slot
      // 2 and 2 to slot 1.
      const int k = r.which == 0 ? 0 : r.which == 1 ? 2 : 1;
      slot[k] = moved(slot[k]);
    }
    if (r.kind == GEO_KIND_LINE) {
      snap_line(slot[0], slot[2]);
      continue;
    }
    ARC_DATA arc;
    if (r.kind != GEO_KIND_ARC || !ArcThrough(slot[0], slot[1], slot[2], &arc)) continue;
    if (pdomain_segment_chain(_PDOMAIN_ITEM::Arc(arc), kDrawPrecision, &chain)) snap_chain(chain);
  }
}

// Measures in the model how far apart two screen points lie that are pick_size apart. At half a
// unit per pixel a size of 8 gives 4. Without a current view the last value stays.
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

// Puts the cursor on the line of the segment and returns a signed length, measured from the fixed
// end when total is set and from the moving end otherwise. For a segment from 0 to 10 on x, a
// cursor at 13 gives 13 or 3, and one at 7 gives 7 or -3.
double PDomain::ProjectedLengthAt(const MAT4& to_view, const D_POINT& fixed, const D_POINT& moving, int total,
                                  const D_POINT& cursor, D_POINT* out, int rounding, int* kind) {
  // The cursor's parameter on the segment as the view shows it.
  D_POINT va, vb, vc, foot;
  mat4_xform_point(&to_view, &fixed, &va);
  mat4_xform_point(&to_view, &moving, &vb);
  mat4_xform_point(&to_view, &cursor, &vc);
  va.z = vb.z = vc.z = 0;
  // Stays 1, the moving end, when the view looks along the segment and its image has no length to
  // project on.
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
  // A length that ends on a vertex is left exact. Rounding changes the returned number but not the
  // point in out.
  if (caught != 0 && rounding) snap_round_value(0, &length);
  return vec3_dot(&along, &ab) < 0 ? -length : length;
}

int pdomain_snap_draw_cb(int x, int y) {
  D_POINT at;
  PDomain* d = snap_editor(x, y, &at);
  if (!d) return 1;
  const PDOMAIN_PROMPT& c = d->context;
  if (c.show_all) {
    d->DrawAxes(nullptr);
  } else if (!d->axes.empty()) {
    const D_POINT line[2] = {d->axes[0].point, d->axes[0].direction};
    view_draw_object_all(line, -1, core_colours.clr_rubber);
  }
  D_POINT foot;
  int kind = 1;
  const double value = d->ProjectedLength(c.fixed, c.moving, c.total, at, &foot, 1, &kind);
  // Kept in the context and handed to the prompt as its default, so both follow the cursor.
  d->context.number = value;
  req_set_default_numbers(1, &value);
  snap_mark(foot, kind);
  const double current = vec3_distance(&c.fixed, &c.moving);
  // Both branches put the same numbers on the drawing: for a segment of 10 stretched to 13 the
  // whole reads 13 and the change 3. They differ in which of the two the value itself holds.
  if (c.total) {
    snap_label(snap_mid(c.fixed, foot), value);
    snap_label(snap_mid(c.moving, foot), value - current);
  } else {
    snap_label(snap_mid(c.moving, foot), value);
    snap_label(snap_mid(c.fixed, foot), current + value);
  }
  snap_line(c.fixed, foot);
  if (c.adjacent) d->DrawAdjacent(*c.adjacent, foot);
  return wnd_redraw_may_continue();
}

// Shows where a dragged node would land and how its neighbours would follow. The snap lists are
// rebuilt at each move, so they match the present figure and coordinate system.
int pdomain_node_snap_cb(int x, int y) {
  D_POINT at;
  PDomain* d = snap_editor(x, y, &at);
  if (!d) return 1;
  d->RefreshSnap();
  if (d->context.show_all) d->DrawAxes(nullptr);
  D_POINT p = at;
  if (!d->CarryToPlane(at, &p)) return 1;
  int kind = 1;
  if (!d->SnapPoint(&p, 1, &kind, 0)) return 0;
  snap_mark(p, kind);
  if (d->context.adjacent) d->DrawAdjacent(*d->context.adjacent, p);
  return wnd_redraw_may_continue();
}

int pdomain_plane_snap_cb(int x, int y) {
  D_POINT at;
  PDomain* d = snap_editor(x, y, &at);
  if (!d) return 1;
  d->RefreshSnap();
  if (d->context.show_all) d->DrawAxes(nullptr);
  D_POINT p;
  if (!d->CarryToPlane(at, &p)) return 1;
  int kind = 1;
  // An interrupted snap returns 0 at once, before the mark is drawn.
  if (!d->SnapPoint(&p, 1, &kind, 0)) return 0;
  return snap_mark(p, kind);
}

int pdomain_draw_snap_cb(int x, int y) {
  D_POINT at;
  PDomain* d = snap_editor(x, y, &at);
  if (!d) return 1;
  d->RefreshSnap();
  const PDOMAIN_PROMPT& c = d->context;
  if (c.show_all) d->DrawAxes(nullptr);
  D_POINT p = at;
  // Without carry the raw cursor point is used and marked, neither brought to the plane nor
  // snapped.
  if (c.carry) {
    if (!d->CarryToPlane(at, &p)) return 1;
    int kind = 1;
    if (!d->SnapPoint(&p, 1, &kind, 0)) return 0;
    snap_mark(p, kind);
  } else {
    snap_mark(p, 1);
  }
  // Mode 0 shows a line with its length, 2 and 3 a bare line, and the remaining modes the arc that
  // DrawArcTo makes to the point. If there is no such arc, the mark stands alone.
  switch (c.mode) {
    case 0:
      snap_label(snap_mid(c.current, p), vec3_distance(&c.current, &p));
      return snap_line(c.current, p);
    case 2:
    case 3:
      return snap_line(c.current, p);
    default: {
      _PDOMAIN_ITEM arc;
      std::vector<D_POINT> chain;
      if (!d->DrawArcTo(p, &arc) || !pdomain_segment_chain(arc, kDrawPrecision, &chain)) return 1;
      return snap_chain(chain);
    }
  }
}

int pdomain_move_cb(int x, int y) {
  D_POINT at;
  PDomain* d = snap_editor(x, y, &at);
  if (!d || !d->context.adjacent) return 1;
  D_POINT p;
  if (!d->CarryToPlane(at, &p)) return 1;
  snap_line(d->drag_origin, p);
  // The neighbours need the shift from the drag's origin and not the cursor's place, hence the
  // displacement flag in the call below.
  const D_POINT v{p.x - d->drag_origin.x, p.y - d->drag_origin.y, p.z - d->drag_origin.z};
  d->DrawAdjacent(*d->context.adjacent, v, 1);
  return wnd_redraw_may_continue();
}

int pdomain_arc_length_cb(int x, int y) {
  D_POINT at;
  PDomain* d = snap_editor(x, y, &at);
  if (!d || !d->context.segment) return 1;
  const PDOMAIN_PROMPT& c = d->context;
  double value = 0, total_value = 0;
  // The value is asked for twice: once in the terms of the prompt, for its number, and once as a
  // total angle in degrees, from which the arc is built whatever the prompt measures.
  if (!d->ArcValueFromPoint(*c.segment, c.end_moves, c.total, c.by_length, at, &value) ||
      !d->ArcValueFromPoint(*c.segment, c.end_moves, 1, 0, at, &total_value))
    return 1;
  d->context.number = value;
  req_set_default_numbers(1, &value);
  ARC_DATA arc;
  D_POINT moved;
  // ArcWithSweep takes radians, so a total of 90 is passed as half of pi.
  d->ArcWithSweep(*c.segment, c.end_moves, total_value * GEO_PI / 180, &arc, &moved);
  std::vector<D_POINT> chain;
  if (pdomain_segment_chain(_PDOMAIN_ITEM::Arc(arc), kDrawPrecision, &chain)) snap_chain(chain);
  snap_line(arc.centre, moved);
  return wnd_redraw_may_continue();
}
