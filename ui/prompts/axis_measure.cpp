/*
 * Turns a cursor point into a length or a number of turns along an axis and draws the result while
 * the value is asked. The setup derives the unit direction, both matrices and the box from what
 * the command put in the shared axis_measure record; the point measure and the preview do nothing
 * with a point until it has set ready. The preview runs the setup on the first draw, then passes
 * cursor points through the point measure.
 */
#include "ui/prompts/axis_measure.h"

#include <cmath>

#include "geom/model/o_extents.h"
#include "geom/model/scene_state.h"
#include "input/cons_preview.h"
#include "input/numtext.h"
#include "macro/input_aids.h"
#include "macro/scanner.h"
#include "render/redraw/redraw.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "ui/prompts/point_value.h"
#include "ui/prompts/xform_preview.h"

AXIS_MEASURE axis_measure = {};

int axis_measure_setup(int with_box) {
  AXIS_MEASURE& m = axis_measure;
  // Cleared before the tests, so a failing way out can't leave an earlier axis in use.
  m.ready = 0;
  m.with_box = 0;
  D_POINT d;
  vec3_sub(&m.b, &m.a, &d);
  const double length = std::sqrt(vec3_dot(&d, &d));
  // The negated >= also rejects a NaN length; the second test stops an infinite one.
  if (!(length >= geo_tolerance) || !std::isfinite(length)) return 0;
  // An axis seen end-on gives the cursor nothing to measure by.
  if (views_state.view_current) {
    D_POINT va, vb;
    view_world_to_view(&m.a, &va);
    view_world_to_view(&m.b, &vb);
    if (std::hypot(vb.x - va.x, vb.y - va.y) < geo_tolerance) return 0;
  }
  m.dir = {d.x / length, d.y / length, d.z / length};
  mat4_identity(&m.to_axis);
  const D_POINT back{-m.a.x, -m.a.y, -m.a.z};
  mat4_translate(&m.to_axis, &back);
  if (!mat4_align_z_to_dir(&m.to_axis, &d, 1) || !mat4_invert(&m.to_axis, &m.from_axis)) return 0;
  if (with_box) {
    D_POINT lo, hi;
    // Without extents the measure still becomes ready; only the box is left out of the preview.
    if (list_extents_tr(m.list ? m.list : &scene_state.scene_selection, &m.to_axis, &lo, &hi)) {
      m.box[0] = lo;
      m.box[1] = hi;
      m.with_box = 1;
    }
  }
  m.ready = 1;
  return 1;
}

int axis_measure_point(const D_POINT* point, double* value, D_POINT* foot) {
  const AXIS_MEASURE& m = axis_measure;
  if (!m.ready) return 0;
  D_POINT d;
  vec3_sub(point, &m.a, &d);
  const double along = vec3_dot(&d, &m.dir);
  double v = along;
  if (m.turns) {
    if (!(std::fabs(m.pitch) >= geo_tolerance)) return 0;
    v = math_round_decimals(along / m.pitch, num_length_decimals);
  } else {
    snap_round_value(0, &v);
  }
  *value = v;
  if (foot) {
    // The foot follows the rounded value, not the raw one: with pitch 10 and 2.5 turns it lies 25
    // from a.
    const double at = m.turns ? v * m.pitch : v;
    *foot = {m.a.x + m.dir.x * at, m.a.y + m.dir.y * at, m.a.z + m.dir.z * at};
  }
  return 1;
}

int drag_preview_axis(int x, int y) {
  AXIS_MEASURE& m = axis_measure;
  if (cons_state.cons_first_draw) {
    cons_state.cons_first_draw = 0;
    axis_measure_setup(1);
  }
  if (!m.ready) return wnd_redraw_may_continue();
  double p[3] = {0, 0, 0};
  if (!req_call_preview_2(x, y, p)) return wnd_redraw_may_continue();
  const D_POINT cursor{p[0], p[1], p[2]};
  double v = 0;
  D_POINT foot;
  if (!axis_measure_point(&cursor, &v, &foot)) return wnd_redraw_may_continue();
  m.last_value = v;
  m.last_foot = foot;
  if (!draw_point_marker_preview(&foot)) return 0;
  if (!m.with_box) return wnd_redraw_may_continue();
  // The box in the axis frame, moved up the axis (z) by the length.
  MAT4 moved;
  mat4_identity(&moved);
  const D_POINT up{0, 0, m.turns ? v * m.pitch : v};
  mat4_translate(&moved, &up);
  // The shift along z must act in the axis frame, before from_axis takes the box to the world.
  mat4_premultiply(&moved, &m.from_axis);
  if (!view_draw_extents_box(&m.box[0], &m.box[1], &m.from_axis)) return 0;
  return view_draw_extents_box(&m.box[0], &m.box[1], &moved);
}
