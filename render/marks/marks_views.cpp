// The coordinate-axes icon and the edges of boxes in a view.
#include <cmath>
#include <cstdint>

#include "geom/kernel/vp2.h"
#include "render/marks/marks.h"
#include "render/redraw/redraw.h"
#include "render/screen/screen_maps.h"
#include "render/views/view_rec.h"

RAS_FRAME_SEAMS ras_frame_seams;

namespace {

// The drawing of one axis of the icon.
struct IconAxis {
  D_POINT tip_world;
  D_POINT origin, tip;  // view coordinates
  int index;
  int away;  // points away from the viewer
};

int icon_draw_axis(int view, const D_POINT* origin_world, const IconAxis& a, double t, double size,
                   const RAS_AXIS_STYLE* style, RASTER_PLOT plot) {
  const double dx = a.tip.x - a.origin.x, dy = a.tip.y - a.origin.y;
  if (std::fabs(dx) < t && std::fabs(dy) < t) return 1;
  const int colour = a.away ? style->back_colour : style->colour;
  const double head = std::fmax(3, size / 4), half = std::fmax(2, size / 10), shaft = std::fmax(0.5, size / 40);
  if (!ras_arrow(view, head, half, shaft, 6, origin_world, &a.tip_world, colour, colour, plot)) return 0;
  const char* label = style->labels[a.index];
  if (!label || !*label) return 1;
  std::int16_t x, y;
  vp2_world_to_device(&views_state.view_array[view].proj.window, a.tip.x, a.tip.y, &x, &y);
  int align;
  if (std::fabs(dy) <= std::fabs(dx)) {
    align = dx > 0 ? 3 : 5;
    x = static_cast<std::int16_t>(x + (dx > 0 ? 1 : -1));
  } else {
    align = dy > 0 ? 7 : 1;
    y = static_cast<std::int16_t>(y + (dy > 0 ? -1 : 1));
  }
  int label_colour = a.index == style->highlight ? style->label_colour : 240;
  if (label_colour == 240) label_colour = colour;
  std::uint8_t c = static_cast<std::uint8_t>(label_colour);
  color_resolve_code(&c);
  const std::int16_t* r = views_state.view_screen_rects[view];
  const RECT16 clip{r[0], r[1], r[2], r[3]};
  return raster_text(style->font, x, y, align, 0, &clip, label, c, RASTER_NONE, RASTER_NONE, plot);
}

}  // namespace

int view_axis_icon(int view, const D_POINT* origin, const D_POINT ends[3], double size, const RAS_AXIS_STYLE* style,
                   RASTER_PLOT plot) {
  if (view < 0 || view >= VIEW_COUNT) return 0;
  const VIEW_PROJ& proj = views_state.view_array[view].proj;
  const double length = size * proj.window.scale, t = length / 1000;
  D_POINT o;
  if (!viewdef_project_point(&proj, origin, &o)) return 1;
  IconAxis axes[3];
  for (int i = 0; i < 3; ++i) {
    D_POINT d;
    vec3_sub(&ends[i], origin, &d);
    if (!vec3_normalize(&d)) d = D_POINT{0, 0, 0};
    axes[i].tip_world = D_POINT{origin->x + length * d.x, origin->y + length * d.y, origin->z + length * d.z};
    axes[i].origin = o;
    if (!viewdef_project_point(&proj, &axes[i].tip_world, &axes[i].tip)) axes[i].tip = o;
    axes[i].index = i;
    axes[i].away = axes[i].tip.z <= o.z - t;
  }
  // Axes pointing away first, so the ones towards the viewer lie over them.
  for (int pass = 0; pass < 2; ++pass)
    for (const IconAxis& a : axes) {
      const bool end_on = std::fabs(a.tip.x - o.x) < t && std::fabs(a.tip.y - o.y) < t;
      const int cls = (a.away && !end_on) ? 0 : 1;
      if (cls != pass) continue;
      if (!icon_draw_axis(view, origin, a, t, size, style, plot)) return 0;
    }
  return 1;
}

int vec3_diff_mask(const D_POINT* a, const D_POINT* b) {
  const double t = geo_tolerance;
  return (std::fabs(a->x - b->x) > t ? 1 : 0) | (std::fabs(a->y - b->y) > t ? 2 : 0) |
         (std::fabs(a->z - b->z) > t ? 4 : 0);
}

int box_edge_of(int mask, int edge, int* from, int* to) {
  if (edge < 0 || edge > 11) return 0;
  const int axis = 1 << (edge / 4);
  // The other two axes' bits, in order, from the edge's place among the four.
  const int others[3][2] = {{2, 4}, {1, 4}, {1, 2}};
  const int* o = others[edge / 4];
  const int k = edge % 4;
  const int fixed = ((k & 1) ? o[0] : 0) | ((k & 2) ? o[1] : 0);
  // An axis the box does not span needs the edge along it only once; the
  // edges at its far end lie on those at its near end.
  if (!(mask & axis) || (fixed & ~mask)) return 0;
  *from = fixed;
  *to = fixed | axis;
  return 1;
}

int view_box_edges(int view, const D_POINT box[2], const MAT4* matrix, int whole, int check_break, int colour) {
  if (view < 0 || view >= VIEW_COUNT) return 0;
  const VIEW_PROJ& proj = views_state.view_array[view].proj;
  D_POINT corner[8];
  // Corner bits as in the extent mask: 1 x, 2 y, 4 z at the maximum.
  for (int bits = 0; bits < 8; ++bits) {
    corner[bits] = {(bits & 1 ? box[1] : box[0]).x, (bits & 2 ? box[1] : box[0]).y, (bits & 4 ? box[1] : box[0]).z};
    if (matrix) mat4_xform_point(matrix, &corner[bits], &corner[bits]);
  }
  const int mask = vec3_diff_mask(&box[0], &box[1]);
  // For a solid box in a parallel view: for each axis the end whose face
  // looks towards the viewer (bit set: the maximum end).
  int front = 0;
  const bool all = whole || mask != 7 || view_is_perspective(&views_state.view_array[view]);
  if (!all) {
    // World direction in which view z grows: towards the viewer.
    const D_POINT eye_dir{proj.to_view.m[8], proj.to_view.m[9], proj.to_view.m[10]};
    const D_POINT axes[3] = {corner[1], corner[2], corner[4]};
    for (int a = 0; a < 3; ++a) {
      D_POINT d;
      vec3_sub(&axes[a], &corner[0], &d);
      if (num_sign_tol(vec3_dot(&d, &eye_dir), geo_tolerance) >= 0) front |= 1 << a;
    }
  }
  const std::int16_t* r = views_state.view_screen_rects[view];
  const RECT16 clip{r[0], r[1], r[2], r[3]};
  std::uint8_t c = static_cast<std::uint8_t>(colour);
  color_resolve_code(&c);
  for (int edge = 0; edge < 12; ++edge) {
    int from = 0, to = 0;
    if (!box_edge_of(mask, edge, &from, &to)) continue;
    if (!all) {
      // The edge lies on the faces of the two axes it does not run along.
      const int axis = from ^ to;
      bool seen = false;
      for (int a = 0; a < 3; ++a) {
        const int bit = 1 << a;
        if (bit == axis) continue;
        if (((from & bit) != 0) == ((front & bit) != 0)) seen = true;
      }
      if (!seen) continue;
    }
    D_POINT a, b;
    int moved = 0;
    if (!view_project_segment(&proj, &corner[from], &corner[to], &a, &b, &moved)) continue;
    double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
    if (vp2_clip_segment(&proj.window, &x0, &y0, &x1, &y1) == 2) continue;
    std::int16_t d[4];
    vp2_world_to_device(&proj.window, x0, y0, &d[0], &d[1]);
    vp2_world_to_device(&proj.window, x1, y1, &d[2], &d[3]);
    if (!redraw_select_plot()) return 0;
    if (!raster_line(d[0], d[1], d[2], d[3], &clip, c, redraw_state.plot)) return 0;
    if (check_break && !wnd_redraw_may_continue()) return 0;
  }
  return 1;
}

int view_frame_box(int view, int frame, int stored_view) {
  if (stored_view && ras_frame_seams.stored_view) return ras_frame_seams.stored_view(view, frame);
  D_POINT box[2];
  MAT4 m;
  if (!ras_frame_seams.frame_box || !ras_frame_seams.frame_box(frame, box, &m)) return 1;
  const int colour = ras_frame_seams.frame_colour ? ras_frame_seams.frame_colour() : 7;
  draw_batch_begin();
  const int r = view_box_edges(view, box, &m, 0, 1, colour);
  draw_batch_end();
  return r;
}
