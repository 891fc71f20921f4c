/*
 * Draws auxiliary marks such as segments, boxes, arcs, polygons and markers over the views. Calls
 * with a selector run through aux_each_view, which projects world points for each accepted view;
 * calls with a view number start from that view's plane coordinates, and the plain raster calls
 * from device pixels. Drawing is cut to a clip rectangle and uses redraw_state.plot, which is read
 * only after redraw_select_plot succeeds. A drawing that answers 0 ends the loop over views, while
 * one with nothing in sight answers 1 so that the other views still get theirs.
 */
#include "render/aux/aux_draw.h"

#include <algorithm>
#include <cmath>

#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"

// Hooks that may be unset: markers are then skipped with 1, and a styled segment becomes a plain
// line in its first colour.
AUX_SEAMS aux_seams;

namespace {

constexpr int kAuxMaxPoints = 200;
// The style values of the rubber line, one a byte: 6, 7, 5 and 2.
constexpr int kRubberLineStyle = 6 | 7 << 8 | 5 << 16 | 2 << 24;
// Shared scratch for device points, overwritten by view_draw_polyline_all for each view and by
// view_raster_polygon_view, so these two must not run at the same time or inside one another.
int aux_xs[kAuxMaxPoints], aux_ys[kAuxMaxPoints];

RECT16 aux_view_clip(unsigned v) {
  const std::int16_t* r = views_state.view_screen_rects[v & 3];
  return {r[0], r[1], r[2], r[3]};
}

std::uint8_t aux_resolve(int colour) {
  std::uint8_t c = static_cast<std::uint8_t>(colour);
  color_resolve_code(&c);
  return c;
}

// Visits the views the selector accepts; the first drawing that answers 0 ends
// the loop with 0, else the redraw continuation answers.
template <class Draw>
int aux_each_view(int selector, Draw&& draw) {
  for (int slot = 0; slot < VIEW_COUNT; ++slot) {
    unsigned v = 0;
    if (!view_select(slot, selector, &v)) continue;
    if (!draw(v)) return 0;
  }
  return wnd_redraw_may_continue();
}

// The device ends of a world segment in view v; flags bit 0 set when the
// clipping moved the first end. 0 when nothing of it is seen.
int aux_device_segment(unsigned v, const D_POINT* p1, const D_POINT* p2, std::int16_t out[4], int* flags) {
  const VIEW_PROJ& proj = views_state.view_array[v].proj;
  D_POINT a, b;
  int moved = 0;
  if (!view_project_segment(&proj, p1, p2, &a, &b, &moved)) return 0;
  double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
  if (vp2_clip_segment(&proj.window, &x0, &y0, &x1, &y1) == 2) return 0;
  // The doubles began as copies of a and b, so a difference here is the window clipping's work. It
  // adds to the bits the projection may have set: 1 for the first end, 2 for the second.
  if (x0 != a.x || y0 != a.y) moved |= 1;
  if (x1 != b.x || y1 != b.y) moved |= 2;
  vp2_world_to_device(&proj.window, x0, y0, &out[0], &out[1]);
  vp2_world_to_device(&proj.window, x1, y1, &out[2], &out[3]);
  if (flags) *flags = moved;
  return 1;
}

// The device position of a world point in view v; 0 when it is not seen.
int aux_device_point(unsigned v, const D_POINT* p, int* x, int* y) {
  D_POINT q;
  if (!viewdef_project_point(&views_state.view_array[v].proj, p, &q)) return 0;
  std::int16_t dx, dy;
  vp2_world_to_device(&views_state.view_array[v].proj.window, q.x, q.y, &dx, &dy);
  *x = dx, *y = dy;
  return 1;
}

// A segment of device pixels: dashed, or a line of a width with an optional
// narrower one of the second colour over it.
int aux_segment(const std::int16_t d[4], const RECT16* clip, int width, std::uint8_t dash1, std::uint8_t dash2,
                std::uint8_t c1, std::uint8_t c2) {
  if (!redraw_select_plot()) return 0;
  const RASTER_PLOT plot = redraw_state.plot;
  // A dashed segment ignores width, and a single dash length of 0 makes it solid.
  if (dash1 && dash2) {
    const std::uint8_t lengths[2] = {dash1, dash2}, colours[2] = {c1, c2};
    return raster_line_dashed(d[0], d[1], d[2], d[3], clip, lengths, colours, 2, plot);
  }
  if (!raster_line_thick(d[0], d[1], d[2], d[3], clip, width, c1, plot)) return 0;
  // The second line is 2 narrower, so the first colour stays visible as an edge: width 5 in c1
  // gets 3 in c2 over it. Widths of 2 or less show c1 alone.
  if (c2 != RASTER_NONE && width > 2) return raster_line_thick(d[0], d[1], d[2], d[3], clip, width - 2, c2, plot);
  return 1;
}

int aux_mark_line(const std::int16_t d[4], const RECT16* clip, std::uint8_t colour) {
  if (!redraw_select_plot()) return 0;
  return raster_line(d[0], d[1], d[2], d[3], clip, colour, redraw_state.plot);
}

void aux_xform(const MAT4* m, const D_POINT& p, D_POINT& out) {
  if (m) mat4_xform_point(m, &p, &out);
  else out = p;
}

}  // namespace

int view_clip_to_device(const VP2_MAP* map, double x1, double y1, double x2, double y2, std::int16_t out[4]) {
  if (vp2_clip_segment(map, &x1, &y1, &x2, &y2) == 2) return 0;
  vp2_world_to_device(map, x1, y1, &out[0], &out[1]);
  vp2_world_to_device(map, x2, y2, &out[2], &out[3]);
  return 1;
}

// line holds a point and a direction, not two points. Both go through the view matrix, and the
// line is extended to two opposite edges of the window before clipping, so it crosses the whole
// view.
int view_construction_line_device(const VIEW_REC* view, const D_POINT line[2], std::int16_t out[4]) {
  const D_POINT far{line[0].x + 1000 * line[1].x, line[0].y + 1000 * line[1].y, line[0].z + 1000 * line[1].z};
  D_POINT p, q;
  mat4_xform_point(&view->proj.to_view, &line[0], &p);
  mat4_xform_point(&view->proj.to_view, &far, &q);
  // A line seen end on falls on one point and has no direction in the view, so there is nothing to
  // draw.
  if (std::hypot(q.x - p.x, q.y - p.y) < geo_tolerance) return 0;
  // a x + b y + c = 0 through both points.
  const double a = p.y - q.y, b = q.x - p.x, c = -(a * p.x + b * p.y);
  const VP2_MAP& w = view->proj.window;
  double x1, y1, x2, y2;
  // Divides by the larger coefficient, so a vertical or horizontal line does not divide by 0.
  // Through (0, 0) and (2, 1), a is -1, b is 2 and c is 0: x takes the window's two sides and y is
  // x / 2.
  if (std::fabs(b) < std::fabs(a)) {
    y1 = w.wy0, y2 = w.wy1;
    x1 = -(b * y1 + c) / a, x2 = -(b * y2 + c) / a;
  } else {
    x1 = w.wx0, x2 = w.wx1;
    y1 = -(a * x1 + c) / b, y2 = -(a * x2 + c) / b;
  }
  return view_clip_to_device(&w, x1, y1, x2, y2, out);
}

int view_draw_view_segment(const VP2_MAP* map, double x1, double y1, double x2, double y2, int colour) {
  std::int16_t d[4];
  if (!view_clip_to_device(map, x1, y1, x2, y2, d)) return 1;
  const RECT16 clip{map->dx0, map->dy0, map->dx1, map->dy1};
  return aux_mark_line(d, &clip, aux_resolve(colour));
}

int view_mark_segment_all(int selector, const D_POINT* p1, const D_POINT* p2, int colour) {
  const std::uint8_t c = aux_resolve(colour);
  return aux_each_view(selector, [&](unsigned v) {
    std::int16_t d[4];
    if (!aux_device_segment(v, p1, p2, d, nullptr)) return 1;
    const RECT16 clip = aux_view_clip(v);
    return aux_mark_line(d, &clip, c);
  });
}

int view_draw_segment(const D_POINT* p1, const D_POINT* p2, int selector, int width, std::uint8_t dash1,
                      std::uint8_t dash2, int colour1, int colour2) {
  if (colour1 == RASTER_NONE && colour2 == RASTER_NONE) return 1;
  const std::uint8_t c1 = aux_resolve(colour1), c2 = aux_resolve(colour2);
  return aux_each_view(selector, [&](unsigned v) {
    std::int16_t d[4];
    if (!aux_device_segment(v, p1, p2, d, nullptr)) return 1;
    const RECT16 clip = aux_view_clip(v);
    return aux_segment(d, &clip, width, dash1, dash2, c1, c2);
  });
}

// line is a point and a direction, as view_construction_line_device takes it. Perspective views
// are passed over with 1, so the others still get the line.
int view_draw_object_all(const D_POINT line[2], int selector, int colour) {
  const std::uint8_t c = aux_resolve(colour);
  return aux_each_view(selector, [&](unsigned v) {
    if (view_is_perspective(&views_state.view_array[v])) return 1;
    std::int16_t d[4];
    if (!view_construction_line_device(&views_state.view_array[v], line, d)) return 1;
    const RECT16 clip = aux_view_clip(v);
    return aux_mark_line(d, &clip, c);
  });
}

int view_draw_box(int selector, const D_POINT* p, const D_POINT* q, const MAT4* matrix, int width, std::uint8_t dash1,
                  std::uint8_t dash2, int colour1, int colour2) {
  D_POINT corners[8];
  for (int i = 0; i < 8; ++i) {
    // Corner i takes q's coordinate where its bit is set and p's where it is not: 4 for x, 2 for
    // y, 1 for z. Corner 5 is (q.x, p.y, q.z).
    const D_POINT c{(i & 4 ? q : p)->x, (i & 2 ? q : p)->y, (i & 1 ? q : p)->z};
    aux_xform(matrix, c, corners[i]);
  }
  const double extent[3] = {q->x - p->x, q->y - p->y, q->z - p->z};
  for (int i = 0; i < 8; ++i)
    for (int axis = 0; axis < 3; ++axis) {
      const int bit = 4 >> axis;
      // An edge is drawn only from its corner without the axis bit, so each of the 12 comes once;
      // an axis of extent 0 is skipped because its edges have no length.
      if ((i & bit) || extent[axis] == 0) continue;
      if (!view_draw_segment(&corners[i], &corners[i | bit], selector, width, dash1, dash2, colour1, colour2))
        return 0;
    }
  return wnd_redraw_may_continue();
}

void view_rubber_arc_points(const MAT4* matrix, const ARC_DATA* arc, int full, D_POINT out[25]) {
  // A full circle goes in steps of 15 degrees, an arc in 24ths of its sweep. The start is turned
  // about the centre in the arc's own plane, and only the result goes through the matrix.
  const double step = full ? GEO_PI / 12 : arc->sweep / 24;
  const double vx = arc->start.x - arc->centre.x, vy = arc->start.y - arc->centre.y;
  for (int k = 0; k < 24; ++k) {
    const double a = k * step;
    const D_POINT p{arc->centre.x + vx * std::cos(a) - vy * std::sin(a),
                    arc->centre.y + vx * std::sin(a) + vy * std::cos(a), arc->centre.z};
    aux_xform(matrix, p, out[k]);
  }
  // The last point is taken over, not computed, so a circle closes exactly and an arc finishes on
  // its stored end.
  if (full) out[24] = out[0];
  else aux_xform(matrix, arc->end, out[24]);
}

int inp_rubber_arc(int selector, const MAT4* matrix, const ARC_DATA* arc, int full, int colour) {
  D_POINT points[25];
  view_rubber_arc_points(matrix, arc, full, points);
  for (int k = 0; k < 24; ++k)
    if (!view_mark_segment_all(selector, &points[k], &points[k + 1], colour)) return 0;
  return wnd_redraw_may_continue();
}

int view_draw_edge_list(int selector, const D_POINT* points, const int* first, const int* second, int count,
                        int colour) {
  for (int i = 0; i < count; ++i)
    if (!view_mark_segment_all(selector, &points[first[i]], &points[second[i]], colour)) return 0;
  return wnd_redraw_may_continue();
}

int view_draw_segment_styled(int selector, const D_POINT* p1, const D_POINT* p2, int style, const int* colours) {
  return aux_each_view(selector, [&](unsigned v) {
    std::int16_t d[4];
    int cut = 0;
    if (!aux_device_segment(v, p1, p2, d, &cut)) return 1;
    const RECT16 clip = aux_view_clip(v);
    if (!aux_seams.styled_segment) return aux_mark_line(d, &clip, aux_resolve(colours[0]));
    if (!redraw_select_plot()) return 0;
    // Takes the bits of clipped ends out of the style, since a cut at the view's border is not the
    // segment's own end. The rubber line's low byte 6 becomes 4 when the second end was cut.
    return aux_seams.styled_segment(d, style & ~cut, colours, &clip, redraw_state.plot);
  });
}

int inp_rubber_line_default(int selector, const D_POINT* p1, const D_POINT* p2, int colour1, int colour2) {
  const int colours[2] = {colour1, colour2};
  return view_draw_segment_styled(selector, p1, p2, kRubberLineStyle, colours);
}

// Draws a shape given in pixels about a world anchor, so its size does not follow the view's
// scale. Without second it is a filled polygon; with second it is turned along the projected
// segment and drawn as an open line in the edge colour, and the fill colour is not used.
int view_draw_polyline_all(int selector, const int* xs, const int* ys, int count, const D_POINT* anchor,
                           const D_POINT* second, int fill_colour, int edge_colour) {
  const int n = std::clamp(count, 0, kAuxMaxPoints);
  const std::uint8_t fill = aux_resolve(fill_colour), edge = aux_resolve(edge_colour);
  return aux_each_view(selector, [&](unsigned v) {
    int ox, oy;
    double c = 1, s = 0;  // the shape's +x turned along the projected segment
    if (second) {
      std::int16_t d[4];
      int cut = 0;
      // The shape sits on the anchor, so a view that clipped the anchor away gets nothing; a
      // clipped second end still gives the direction.
      if (!aux_device_segment(v, anchor, second, d, &cut) || (cut & 1)) return 1;
      ox = d[0], oy = d[1];
      const double dx = d[2] - d[0], dy = d[3] - d[1], len = std::hypot(dx, dy);
      // A segment from (10, 10) to (13, 14) gives c 0.6 and s 0.8, so the shape's point (10, 0)
      // lands on (16, 18). A segment of no length leaves the shape unturned.
      if (len > 0) c = dx / len, s = dy / len;
    } else if (!aux_device_point(v, anchor, &ox, &oy)) {
      return 1;
    }
    for (int i = 0; i < n; ++i) {
      aux_xs[i] = static_cast<int>(std::lround(xs[i] * c - ys[i] * s)) + ox;
      aux_ys[i] = static_cast<int>(std::lround(xs[i] * s + ys[i] * c)) + oy;
    }
    const RECT16 clip = aux_view_clip(v);
    if (!redraw_select_plot()) return 0;
    if (!second) return raster_fill_polygons_rec(aux_xs, aux_ys, n, &clip, fill, edge, redraw_state.plot);
    for (int i = 0; i + 1 < n; ++i)
      if (!raster_line(aux_xs[i], aux_ys[i], aux_xs[i + 1], aux_ys[i + 1], &clip, edge, redraw_state.plot)) return 0;
    return 1;
  });
}

int view_draw_marker_all(int selector, const D_POINT* point, int kind, int size, const std::uint8_t* colours) {
  return aux_each_view(selector, [&](unsigned v) {
    int x, y;
    if (!aux_device_point(v, point, &x, &y)) return 1;
    const RECT16 clip = aux_view_clip(v);
    if (!redraw_select_plot()) return 0;
    return aux_seams.marker ? aux_seams.marker(x, y, kind, size, colours, &clip, redraw_state.plot) : 1;
  });
}

int view_mark_point_all(int selector, const D_POINT* point, int kind, int size, const std::uint8_t* colours) {
  return aux_each_view(selector, [&](unsigned v) {
    int x, y;
    if (!aux_device_point(v, point, &x, &y)) return 1;
    const RECT16 clip = aux_view_clip(v);
    return view_raster_point_marker(&clip, x, y, kind, size, 1, colours);
  });
}

// Splits a colour code into two bytes and tells its form by the answer: -2 for no colours, -1 for
// a packed pair, 0 to 17 for a numbered pair.
int color_pair_decode(int code, std::uint8_t* first, std::uint8_t* second) {
  if (code < 0) {
    *first = *second = RASTER_NONE;
    return -2;
  }
  // Packed as first + 240 * second: 485 gives first 5 and second 2.
  if (code <= 57600) {
    *first = static_cast<std::uint8_t>(code % 240);
    *second = static_cast<std::uint8_t>(code / 240);
    return -1;
  }
  // 57601 is pair 0 with 16 and 24, 57602 is pair 1 with 28 and 36; after 18 codes the pairs start
  // again, so 57619 is pair 0.
  const int i = (code - 57601) % 18;
  *first = static_cast<std::uint8_t>(16 + 12 * i);
  *second = static_cast<std::uint8_t>(24 + 12 * i);
  return i;
}

void geo_error_13149() { geo_error = 13149; }

int view_raster_rect(RECT16* rect, const RECT16* clip, int keep_inside, int fill_colour, int frame_colour) {
  if (!redraw_select_plot()) return 0;
  return raster_fill_rect(rect, clip, keep_inside, aux_resolve(fill_colour), aux_resolve(frame_colour),
                          redraw_state.plot);
}

int view_raster_bevel(const RECT16* rect, const RECT16* clip, int pressed, int face_colour) {
  if (!redraw_select_plot()) return 0;
  return raster_bevel_box(rect, clip, pressed, aux_resolve(face_colour), redraw_state.plot);
}

int view_raster_polygon(const int* xs, const int* ys, int count, const RECT16* clip, int fill_colour, int edge_colour) {
  if (!redraw_select_plot()) return 0;
  return raster_fill_polygons_rec(xs, ys, count, clip, aux_resolve(fill_colour), aux_resolve(edge_colour),
                                  redraw_state.plot);
}

int view_raster_polygon_in_view(int view, const int* xs, const int* ys, int count, int fill_colour, int edge_colour) {
  // An unusable view answers 1, as one with nothing to draw; the test must come before view is
  // used as an index.
  if (!view_slot_usable(view, 0)) return 1;
  const RECT16 clip = aux_view_clip(static_cast<unsigned>(view));
  return view_raster_polygon(xs, ys, count, &clip, fill_colour, edge_colour);
}

int view_raster_polygon_view(int view, const double* xs, const double* ys, int count, int fill_colour,
                             int edge_colour) {
  if (!view_slot_usable(view, 0)) return 1;
  const VP2_MAP& w = views_state.view_array[view].proj.window;
  const int n = std::clamp(count, 0, kAuxMaxPoints);
  // The points are mapped unclipped and the raster call gets the clip rectangle; clipping edge by
  // edge here would open the polygon's outline.
  for (int i = 0; i < n; ++i) aux_xs[i] = vp2_world_x_to_device(&w, xs[i]), aux_ys[i] = vp2_world_y_to_device(&w, ys[i]);
  const RECT16 clip = aux_view_clip(static_cast<unsigned>(view));
  return view_raster_polygon(aux_xs, aux_ys, n, &clip, fill_colour, edge_colour);
}

int view_raster_polyline_view(int view, const double* xs, const double* ys, int count, int colour) {
  for (int i = 0; i + 1 < count; ++i)
    if (!view_raster_segment_view(view, xs[i], ys[i], xs[i + 1], ys[i + 1], 0, colour)) return 0;
  return 1;
}

int view_raster_segment_view(int view, double x1, double y1, double x2, double y2, int style, int colour) {
  (void)style;
  if (!view_slot_usable(view, 0)) return 1;
  std::int16_t d[4];
  if (!view_clip_to_device(&views_state.view_array[view].proj.window, x1, y1, x2, y2, d)) return 1;
  const RECT16 clip = aux_view_clip(static_cast<unsigned>(view));
  return aux_mark_line(d, &clip, aux_resolve(colour));
}

int view_raster_segment2_view(int view, double x1, double y1, double x2, double y2, int width, int colour1,
                              int colour2) {
  if (!view_slot_usable(view, 0)) return 1;
  std::int16_t d[4];
  if (!view_clip_to_device(&views_state.view_array[view].proj.window, x1, y1, x2, y2, d)) return 1;
  const RECT16 clip = aux_view_clip(static_cast<unsigned>(view));
  return aux_segment(d, &clip, width, 0, 0, aux_resolve(colour1), aux_resolve(colour2));
}

int view_raster_marker_view(int view, double x, double y, int kind, int size, const std::uint8_t* colours) {
  if (!view_slot_usable(view, 0)) return 1;
  std::int16_t dx, dy;
  // The point is not tested against the window here; the marker hook gets the view's rectangle to
  // cut by.
  vp2_world_to_device(&views_state.view_array[view].proj.window, x, y, &dx, &dy);
  const RECT16 clip = aux_view_clip(static_cast<unsigned>(view));
  if (!redraw_select_plot()) return 0;
  return aux_seams.marker ? aux_seams.marker(dx, dy, kind, size, colours, &clip, redraw_state.plot) : 1;
}

int view_raster_point_marker(const RECT16* clip, int x, int y, int kind, int size, int filled,
                             const std::uint8_t* colours) {
  if (!redraw_select_plot()) return 0;
  return aux_seams.point_marker ? aux_seams.point_marker(x, y, kind, size, filled, colours, clip, redraw_state.plot)
                                : 1;
}
