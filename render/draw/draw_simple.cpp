// The draw row's cells of Point, Line, Circle, Arc and Light: records into each drawn
// view's list (2D, clipped to the view) and into the render list (3D).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "geom/kernel/arc_frame.h"
#include "geom/model/o_light.h"
#include "geom/model/o_model.h"
#include "geom/model/o_walk.h"
#include "render/displist/displist.h"
#include "render/displist/dl_replay.h"
#include "render/draw/draw.h"
#include "render/draw/draw_internal.h"
#include "render/draw/lightset.h"
#include "render/views/view_rec.h"
#include "scene/drafting/drafting.h"
#include "scene/drafting/shape_font.h"

namespace {

void widen(VIEW_REC& v, float x, float y) {
  v.box_2d[0] = std::min(v.box_2d[0], x);
  v.box_2d[1] = std::min(v.box_2d[1], y);
  v.box_2d[2] = std::max(v.box_2d[2], x);
  v.box_2d[3] = std::max(v.box_2d[3], y);
}

bool inside(const VIEW_REC& v, const float xy[2]) {
  const VP2_MAP& w = v.proj.window;
  return xy[0] >= std::min(w.wx0, w.wx1) && xy[0] <= std::max(w.wx0, w.wx1) && xy[1] >= std::min(w.wy0, w.wy1) &&
         xy[1] <= std::max(w.wy0, w.wy1);
}

void fail_unless(int ok) {
  if (!ok) draw_state.write_failed = 1;
}

// A view shown on the screen draws what is recorded into it at once.
bool draw_now(VIEW_REC& v) {
  if (!(v.flags & VIEW_OPEN) || (v.flags & VIEW_GL)) return false;
  replay_use_view_raster(&v.proj.window);
  replay_set_current(draw_state.walk_flags, draw_state.pen, draw_state.weight);
  return true;
}

void put_point(const D_POINT& p, std::int32_t code) {
  for (VIEW_REC& v : views_state.view_array) {
    if (!(v.flags & VIEW_DRAWN)) continue;
    float xy[2];
    if (!viewdef_project_point_f(&v.proj, &p, xy) || !inside(v, xy)) continue;
    std::uint8_t payload[12];
    dl_encode_point(DlPoint{static_cast<std::uint32_t>(code), xy[0], xy[1]}, payload);
    fail_unless(dl_put_record(&v.display_list, DL_POINT, payload));
    widen(v, xy[0], xy[1]);
    if (draw_now(v)) view_raster_point_now(code, xy, 0);
  }
  if (displist_state.displist5_mode) {
    float f[3];
    vec3_to_float(&p, f);
    fail_unless(displist5_point3(code, f));
  }
}

void put_view_segment(const D_POINT& a, const D_POINT& b) {
  for (VIEW_REC& v : views_state.view_array) {
    if (!(v.flags & VIEW_DRAWN)) continue;
    float s[4];
    if (!view_project_segment_f(&v.proj, &a, &b, s, s + 2)) continue;
    std::uint8_t payload[16];
    dl_encode_segment(s, payload);
    fail_unless(dl_put_record(&v.display_list, DL_SEGMENT, payload));
    widen(v, s[0], s[1]);
    widen(v, s[2], s[3]);
    if (draw_now(v)) view_raster_line_now(s[0], s[1], s[2], s[3], 0);
  }
}

int draw_point(ENT_HEADER* object, void* context) {
  const auto* walk = static_cast<const OMOD_WALK*>(context);
  D_POINT p = *ent_data_as<D_POINT>(object);
  if (walk && walk->transform) mat4_xform_point(walk->transform, &p, &p);
  put_point(p, draw_state.pen);
  return 1;
}

int draw_line(ENT_HEADER* object, void* context) {
  const auto* walk = static_cast<const OMOD_WALK*>(context);
  LINE_DATA l = *ent_data_as<LINE_DATA>(object);
  if (walk && walk->transform) {
    mat4_xform_point(walk->transform, &l.start, &l.start);
    mat4_xform_point(walk->transform, &l.end, &l.end);
  }
  if (draw_seams.pattern_line && draw_seams.pattern_line(object, &l.start, &l.end, draw_state.pen)) return 1;
  put_view_segment(l.start, l.end);
  if (displist_state.displist5_mode) {
    float a[3], b[3];
    vec3_to_float(&l.start, a);
    vec3_to_float(&l.end, b);
    fail_unless(displist5_line3(a, b));
  }
  return 1;
}

// A circle or arc as chords no farther than the tolerance from the curve,
// moved by the walk's transform; false for a curve of no size.
bool curve_points(const CIRCLE_DATA* data, bool arc, double tolerance, const OMOD_WALK* walk,
                  std::vector<D_POINT>& out) {
  ARC_EVAL eval;
  const int pieces = arc_local_matrix(&eval, data, arc ? 1 : 0, tolerance);
  if (pieces <= 0) return false;
  // Zoomed far in, a pixel's tolerance would ask for more chords than any
  // view shows.
  const int n = std::min(pieces, 2048);
  out.resize(static_cast<std::size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    arc_point_at(&eval, static_cast<double>(i) / n, &out[static_cast<std::size_t>(i)]);
    if (walk && walk->transform) mat4_xform_point(walk->transform, &out[static_cast<std::size_t>(i)], &out[static_cast<std::size_t>(i)]);
  }
  return true;
}

// Each view gets the chords its pixels need (a quarter pixel off the curve)
// as one segment list; the render list a fixed share of the radius.
int draw_curve(ENT_HEADER* object, void* context, bool arc) {
  const auto* walk = static_cast<const OMOD_WALK*>(context);
  const auto* data = ent_data_as<CIRCLE_DATA>(object);
  std::vector<D_POINT> points;
  for (VIEW_REC& v : views_state.view_array) {
    if (!(v.flags & VIEW_DRAWN)) continue;
    const double pixel = v.proj.window.scale > 0 ? v.proj.window.scale : data->radius / 100;
    if (!curve_points(data, arc, pixel / 4, walk, points)) return 1;
    BSTREAM* list = &v.display_list;
    const bool now = draw_now(v);
    int ok = displist_segments_begin(list);
    for (std::size_t i = 0; ok && i + 1 < points.size(); ++i) {
      float s[4];
      if (!view_project_segment_f(&v.proj, &points[i], &points[i + 1], s, s + 2)) continue;
      ok = displist_segments_add(list, 0, s, s + 2);
      widen(v, s[0], s[1]);
      widen(v, s[2], s[3]);
      if (now) view_raster_line_now(s[0], s[1], s[2], s[3], 0);
    }
    fail_unless(displist_segments_end(list) && ok);
  }
  if (displist_state.displist5_mode && curve_points(data, arc, data->radius / 1000, walk, points)) {
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      float a[3], b[3];
      vec3_to_float(&points[i], a);
      vec3_to_float(&points[i + 1], b);
      fail_unless(displist5_line3(a, b));
    }
  }
  return 1;
}

int draw_circle(ENT_HEADER* object, void* context) { return draw_curve(object, context, false); }
int draw_arc(ENT_HEADER* object, void* context) { return draw_curve(object, context, true); }

// The strokes of a text, dimension or note: each segment moved by the walk's
// transform into the views and the render list.
int draft_stroke(const D_POINT* a, const D_POINT* b, void* user) {
  const auto* transform = static_cast<const MAT4*>(user);
  D_POINT p = *a, q = *b;
  if (transform) {
    mat4_xform_point(transform, a, &p);
    mat4_xform_point(transform, b, &q);
  }
  put_view_segment(p, q);
  if (displist_state.displist5_mode) {
    float f[3], g[3];
    vec3_to_float(&p, f);
    vec3_to_float(&q, g);
    fail_unless(displist5_line3(f, g));
  }
  return 1;
}

// A text without a font or text block draws nothing.
int draw_text(ENT_HEADER* object, void* context) {
  const auto* walk = static_cast<const OMOD_WALK*>(context);
  TEXT_REC t;
  std::memcpy(&t, ent_data(object), sizeof t);
  draft_draw_text_object(&t, &draft_stroke, const_cast<MAT4*>(walk ? walk->transform : nullptr));
  return 1;
}

// A dimension that does not build draws nothing.
int draw_dimension(ENT_HEADER* object, void* context) {
  const auto* walk = static_cast<const OMOD_WALK*>(context);
  dim_walk_segments(object, &draft_stroke, const_cast<MAT4*>(walk ? walk->transform : nullptr));
  return 1;
}

// The note's walk has its placement in the transform: the text goes in its
// own frame, the leader's model points back through the placement first
// (the leader is left out when the placement has no inverse).
int draw_note(ENT_HEADER* object, void* context) {
  const auto* walk = static_cast<const OMOD_WALK*>(context);
  NOTE_REC n;
  std::memcpy(&n, ent_data(object), sizeof n);
  const MAT4 placement = n.placement;
  const MAT4* transform = walk ? walk->transform : nullptr;
  MAT4 back;
  if (draft_placement_invertible(&placement) && mat4_invert(&placement, &back)) {
    if (transform) mat4_premultiply(&back, transform);
    const D_POINT target = n.points[0], attach = n.points[1];
    draft_stroke(&target, &attach, &back);
  }
  const TEXT_STYLE style = n.style;
  draft_draw_text_blocks(n.font, n.text, &style, nullptr, &draft_stroke, const_cast<MAT4*>(transform));
  return 1;
}

int draw_light_object(ENT_HEADER* object, void* context) {
  return draw_light_record(ent_data_as<LIGHT_DATA>(object)->record, static_cast<const OMOD_WALK*>(context));
}

// The symbol's segments: into the views, and gathered for one line set of
// the render list.
struct Symbol {
  std::vector<float> points;
  static int add(const D_POINT* a, const D_POINT* b, void* user) {
    put_view_segment(*a, *b);
    auto& s = *static_cast<Symbol*>(user);
    for (const D_POINT* p : {a, b}) s.points.insert(s.points.end(), {float(p->x), float(p->y), float(p->z)});
    return 1;
  }
};

int put_symbol_lines(const Symbol& s) {
  const auto points = static_cast<std::uint16_t>(s.points.size() / 3);
  std::uint8_t payload[5];
  dl_encode_lineset(DlLineSet{DL_LINES_LIGHT_SYMBOL, points, static_cast<std::uint16_t>(points / 2)}, payload);
  std::vector<std::uint16_t> pairs(points);
  for (std::uint16_t i = 0; i < points; ++i) pairs[i] = i;
  return dl_put_record(displist_state.displist5_target, DL_LINE_SET, payload) &&
         bstream_write(displist_state.displist5_target, static_cast<std::int32_t>(s.points.size() * sizeof(float)),
                       s.points.data()) &&
         bstream_write(displist_state.displist5_target, static_cast<std::int32_t>(pairs.size() * 2), pairs.data());
}

}  // namespace

int draw_light_record(const std::uint8_t* record, const OMOD_WALK* walk) {
  LIGHT_DATA l;
  std::memcpy(l.record, record, sizeof l.record);
  if (walk && walk->transform) light_transform(&l, walk->transform);
  const LIGHT_FIELDS f = light_get(&l);
  const bool on = (f.flags & LIGHT_FLAG_ON) != 0;
  put_point(f.position, on ? 1000 * f.diffuse_colour : f.diffuse_colour);
  if (displist_state.displist5_mode && lightset_get()) {
    fail_unless(displist5_light(on ? 1 : 0, lightset_add(&l)));
    if (on) view_mark_all_for_redraw();
  }
  if (f.kind != LIGHT_POINT && f.symbol_size > 0) {
    Symbol s;
    light_symbol(&l, &Symbol::add, &s);
    if (displist_state.displist5_mode && displist_state.displist5_target && !s.points.empty())
      fail_unless(put_symbol_lines(s));
  }
  return 1;
}

int draw_cells_provide() {
  return omod_set_cell(omod_ops.omod_op_draw, OT_POINT, omod_cell(&draw_point)) &&
         omod_set_cell(omod_ops.omod_op_draw, OT_LINE, omod_cell(&draw_line)) &&
         omod_set_cell(omod_ops.omod_op_draw, OT_CIRCLE, omod_cell(&draw_circle)) &&
         omod_set_cell(omod_ops.omod_op_draw, OT_ARC, omod_cell(&draw_arc)) &&
         omod_set_cell(omod_ops.omod_op_draw, OT_LIGHT, omod_cell(&draw_light_object)) &&
         omod_set_cell(omod_ops.omod_op_draw, OT_TEXT, omod_cell(&draw_text)) &&
         omod_set_cell(omod_ops.omod_op_draw, OT_DIM, omod_cell(&draw_dimension)) &&
         omod_set_cell(omod_ops.omod_op_draw, OT_NOTE, omod_cell(&draw_note)) && draw_body_cells();
}
