/*
 * Asks for an ellipsoid or a spherical band step by step, previews it under the cursor and adds
 * the finished solid to the scene. Each command clears its global input record and fills it prompt
 * by prompt; the preview callbacks get only cursor coordinates, so they read the rest from that
 * record, which must be up to date before a prompt starts. Cursor positions become axis ends or
 * limits through the same functions in the preview and in the accepted answer. Preview and final
 * body also share one make function per solid, so what is drawn matches what is built.
 */
#include "commands/modelling/ellipsoid_band.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "commands/modelling/circle_input.h"
#include "commands/modelling/prim_commands.h"
#include "commands/modelling/prim_frame.h"
#include "commands/modelling/solid_dialogs.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/settings/setblocks.h"
#include "frame/commands/cmdreg.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_record.h"
#include "geom/surface/prim_make.h"
#include "geom/surface/surf_state.h"
#include "input/anchors.h"
#include "input/cons_preview.h"
#include "macro/cmdloop.h"
#include "macro/input_aids.h"
#include "macro/scanner.h"
#include "render/views/ucs_frames.h"
#include "render/views/view_coords.h"
#include "scene/objops/objops.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/prompts/rubber_draw.h"

ELLIPSOID_INPUT ellipsoid_input;
BAND_INPUT band_input;

namespace {

constexpr std::int32_t kEllipsoidCommand = 1053, kBandCommand = 1054, kKwParams = 17312;
// Smallest gap between the two band limits, as a fraction of the radius. The preview and the
// command both use it, so a band too thin to preview is also refused as an answer.
constexpr double kLimitEps = 1e-6;
constexpr int kRingSteps = 32;

D_POINT add_scaled(const D_POINT& p, const D_POINT& d, double s) { return {p.x + d.x * s, p.y + d.y * s, p.z + d.z * s}; }
D_POINT minus(const D_POINT& a, const D_POINT& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// A message; true when the command must stop.
bool stop_after(int message) {
  msg_show(message, nullptr, 0);
  return cmd_check_break() != 0;
}

// The working plane's frame at the centre.
int work_plane_frame(const D_POINT* centre, MAT4* out) {
  D_POINT n;
  inp_work_plane_normal(&n);
  // A point one unit up the plane's normal is enough, as it only gives the frame's axis its
  // direction.
  const D_POINT top = add_scaled(*centre, n, 1);
  return prim_frame_along(centre, &top, nullptr, out);
}

// The circle across the axis at fraction t, in colour 240 as line pieces.
int draw_band_ring(const BAND_INPUT& b, double t) {
  D_POINT axis = minus(b.end, b.centre);
  // A zero-length axis has no ring to draw, but 1 is returned so that the preview goes on.
  if (!vec3_normalize(&axis)) return 1;
  // Pythagoras on the unit sphere: at t = 0.6 the ring has 0.8 of the radius, at t = 1 it shrinks
  // to a point. The max keeps the root real for a t beyond 1.
  const double r = b.radius * std::sqrt(std::max(0.0, 1 - t * t));
  const D_POINT c = add_scaled(b.centre, axis, t * b.radius);
  // Two directions across the axis, from the world axis it is least along.
  const double ax = std::fabs(axis.x), ay = std::fabs(axis.y), az = std::fabs(axis.z);
  // The least aligned world axis cannot be parallel to the band's axis, so the cross product below
  // does not vanish. For an axis of (0, 0, 1) this takes x, and u becomes (0, 1, 0).
  const D_POINT ref = ax <= ay && ax <= az ? D_POINT{1, 0, 0} : ay <= az ? D_POINT{0, 1, 0} : D_POINT{0, 0, 1};
  D_POINT u, v;
  vec3_cross(&axis, &ref, &u);
  vec3_normalize(&u);
  vec3_cross(&axis, &u, &v);
  D_POINT prev = add_scaled(c, u, r);
  for (int i = 1; i <= kRingSteps; ++i) {
    const double a = 2 * M_PI * i / kRingSteps;
    const D_POINT next = add_scaled(add_scaled(c, u, r * std::cos(a)), v, r * std::sin(a));
    if (!draw_line_preview(&prev, &next)) return 0;
    prev = next;
  }
  return 1;
}

// The approximation setting; its start value 0.2 while the settings hold none.
double approximation_setting() {
  double v = 0;
  if (const void* p = settings_block_variable(1007)) std::memcpy(&v, p, sizeof v);
  // A missing block leaves v at 0, so missing, negative and non-finite values all end in the same
  // fallback.
  return v > 0 && std::isfinite(v) ? v : 0.2;
}

// Start of the rubber line; it has to be set before a prompt runs with segment_from_cb.
D_POINT g_segment_from{};
int segment_from_cb(int x, int y) {
  D_POINT p;
  cursor_model_point(x, y, &p);
  return draw_line_preview(&g_segment_from, &p);
}

}  // namespace

// For example, 8 gives 8 and 3, and 7 gives 7 and 3.
void ellipsoid_counts(int n, std::int16_t* count1, std::int16_t* count2) {
  *count1 = static_cast<std::int16_t>(n);
  *count2 = static_cast<std::int16_t>(n % 2 == 0 ? n / 2 - 1 : (n - 1) / 2);
}

ENT_HEADER* ellipsoid_make(double a, double b, double c, const D_POINT* centre, const D_POINT* first,
                           const D_POINT* second, std::int16_t count1, std::int16_t count2, int* flag) {
  if (flag) *flag = 0;
  a = std::fabs(a), b = std::fabs(b), c = std::fabs(c);
  // Written as a negated "all large enough" so that a NaN, which fails every comparison, is
  // refused too.
  if (!(a >= geo_tolerance && b >= geo_tolerance && c >= geo_tolerance) || !std::isfinite(a + b + c)) return nullptr;
  MAT4 frame;
  // The axis ends are used only when both are given and they span a frame; otherwise the working
  // plane decides the orientation.
  if (!first || !second || !ucs_from_three_points(centre, first, second, &frame))
    if (!work_plane_frame(centre, &frame)) return nullptr;
  const double dims[5] = {a, b, c, double(count1), double(count2)};
  ENT_HEADER* body = prim_create_body(8, dims, nullptr);
  if (!body) return nullptr;
  // The dimensions carry no position, so the frame alone places and turns the body. Until it is
  // returned, the body belongs to this function and must be destroyed on failure.
  if (!obj_transform_tree(body, &frame)) {
    obj_destroy(body, nullptr);
    return nullptr;
  }
  if (!flag) return body;
  *flag = body_preview_edges(body);
  obj_destroy(body, nullptr);
  return nullptr;
}

int ellipsoid_axis_point(const D_POINT* x, int draw) {
  ELLIPSOID_INPUT& e = ellipsoid_input;
  const D_POINT& p0 = e.p[0];
  switch (e.given) {
    case 0:
      // Any point is taken here, even the centre itself; the command checks the length of the
      // first axis afterwards.
      e.p[1] = *x;
      if (draw) draw_line_preview(&p0, &e.p[1]);
      return 1;
    case 1: {
      D_POINT u = minus(e.p[1], p0), n;
      const D_POINT to_x = minus(*x, p0);
      vec3_cross(&u, &to_x, &n);
      if (!vec3_normalize(&u) || !vec3_normalize(&n)) return 0;
      D_POINT w;
      // n is normal to the plane through the first axis and the cursor, so w lies in that plane,
      // square to the axis and on the cursor's side.
      vec3_cross(&n, &u, &w);
      const D_POINT off = add_scaled(to_x, u, -vec3_dot(&to_x, &u));
      // The semi-axis is the cursor's distance from the first axis line. With the centre at the
      // origin, the first end at (5, 0, 0) and the cursor at (3, 4, 0), b is 4 and the end goes to
      // (0, 4, 0).
      const double b = std::sqrt(vec3_dot(&off, &off));
      if (b < geo_tolerance) return 0;
      e.p[2] = add_scaled(p0, w, b);
      if (draw) {
        draw_line_preview(&p0, &e.p[1]);
        int go = 0;
        // The third semi-axis is still unknown, so the preview repeats b for it. The first comes
        // from axes[0], which the command stores when it accepts that axis.
        ellipsoid_make(e.axes[0], b, b, &p0, &e.p[1], &e.p[2], e.counts[0], e.counts[1], &go);
      }
      return 1;
    }
    default: {
      D_POINT u = minus(e.p[1], p0), v = minus(e.p[2], p0), m;
      vec3_cross(&u, &v, &m);
      if (!vec3_normalize(&m)) return 0;
      const D_POINT to_x = minus(*x, p0);
      // Only the height over the plane of the first two axes counts. The sign keeps the end on the
      // cursor's side: a height of -2 puts it 2 below the plane, while the semi-axis is 2.
      const double s = vec3_dot(&m, &to_x);
      if (std::fabs(s) < geo_tolerance) return 0;
      e.p[3] = add_scaled(p0, m, s);
      if (draw) {
        draw_line_preview(&p0, &e.p[2]);
        int go = 0;
        ellipsoid_make(e.axes[0], e.axes[1], std::fabs(s), &p0, &e.p[1], &e.p[2], e.counts[0], e.counts[1], &go);
      }
      return 1;
    }
  }
}

int ellipsoid_preview_cb(int x, int y) {
  D_POINT p;
  cursor_model_point(x, y, &p);
  ellipsoid_axis_point(&p, 1);
  // A cursor that gives no axis just leaves the preview undrawn; the prompt is not stopped for it.
  return 1;
}

ENT_HEADER* sphband_make(double radius, double lower, double upper, const D_POINT* axis_end, double approximation,
                         std::int16_t count, const D_POINT* centre) {
  radius = std::fabs(radius);
  if (!(radius >= geo_tolerance) || !std::isfinite(radius)) return nullptr;
  // Clamping comes before ordering: limits of 0.5 and -2 become 0.5 and -1, then -1 and 0.5.
  // Callers may therefore give the limits in either order.
  lower = std::clamp(lower, -1.0, 1.0), upper = std::clamp(upper, -1.0, 1.0);
  if (upper < lower) std::swap(lower, upper);
  MAT4 frame;
  if (!prim_frame_along(centre, axis_end, nullptr, &frame)) return nullptr;
  const double dims[5] = {radius, lower, upper, approximation, double(count)};
  ENT_HEADER* body = prim_create_body(9, dims, nullptr);
  if (!body) return nullptr;
  if (!obj_transform_tree(body, &frame)) {
    obj_destroy(body, nullptr);
    return nullptr;
  }
  return body;
}

int sphband_limit_from_point(const D_POINT* cursor, double* limit) {
  const BAND_INPUT& b = band_input;
  D_POINT c, e, p;
  view_world_to_view(&b.centre, &c);
  view_world_to_view(&b.end, &e);
  view_world_to_view(cursor, &p);
  const double dx = e.x - c.x, dy = e.y - c.y, len2 = dx * dx + dy * dy;
  if (len2 < geo_tolerance * geo_tolerance) return 0;
  // Projection onto the axis as drawn on the screen, depth ignored. With the centre at (0, 0), the
  // end at (10, 0) and the cursor at (4, 7), the limit is 0.4.
  const double t = std::clamp(((p.x - c.x) * dx + (p.y - c.y) * dy) / len2, -1.0, 1.0);
  *limit = t;
  req_set_default_numbers(1, &t);
  return 1;
}

int sphband_limit_check() { return cons_state.cons_value >= -1 && cons_state.cons_value <= 1 ? 1 : 0; }

int sphband_preview_cb(int x, int y) {
  BAND_INPUT& b = band_input;
  D_POINT p;
  cursor_model_point(x, y, &p);
  // The mirrored axis end, so the line spans the whole diameter and negative limits can be seen
  // too.
  const D_POINT back = add_scaled(b.centre, minus(b.end, b.centre), -1);
  if (!draw_line_preview(&back, &b.end)) return 0;
  double t = 0;
  if (!sphband_limit_from_point(&p, &t)) return 1;
  if (!draw_band_ring(b, t)) return 0;
  // A band can be shown only once the lower limit is fixed, and only when the two limits differ
  // enough to give it thickness.
  if (b.stage == 1 && std::fabs(t - b.lower) >= kLimitEps) {
    ENT_HEADER* band = sphband_make(b.radius, b.lower, t, &b.end, b.approximation, b.count, &b.centre);
    if (band) {
      const int go = body_preview_edges(band);
      obj_destroy(band, nullptr);
      return go;
    }
  }
  return 1;
}

int cmd_elipsoid() {
  ELLIPSOID_INPUT& e = ellipsoid_input;
  e = {};
  ellipsoid_counts(surf_state.segment_count_setting, &e.counts[0], &e.counts[1]);
  int r = prim_ask_point(15649, nullptr, 1, nullptr, &e.p[0]);
  if (r != 3) return r;
  // Axis ends not yet placed by a cursor stay unknown: the frame is then the working plane's.
  bool placed[3] = {false, false, false};
  for (int stage = 0; stage < 3;) {
    // The preview reads this to know which axis the cursor is setting, so it is stored before the
    // prompt.
    e.given = static_cast<std::int16_t>(stage);
    const std::int32_t keys[] = {kKwParams, IDLIST_END};
    r = inp_get_point(0, 0, stage == 2 ? keys : nullptr, nullptr, txt_load(15650 + stage), &ellipsoid_preview_cb);
    if (r == 3) {
      const D_POINT x = prim_answer_point();
      // Computed again from the answer without drawing, because the stored end may still come from
      // the last mouse position of the preview.
      if (!ellipsoid_axis_point(&x, 0)) {
        if (stop_after(12625)) return 0;
        continue;
      }
      const double axis = vec3_distance(&e.p[0], &e.p[stage + 1]);
      if (axis < geo_tolerance) {
        if (stop_after(12528)) return 0;
        continue;
      }
      e.axes[stage] = axis;
      placed[stage] = true;
      ++stage;
      continue;
    }
    if (r == REQ_DONE && stage > 0) {
      // Ending early repeats the last semi-axis: 5 alone gives 5, 5, 5, a sphere; 5 and 3 give 5,
      // 3, 3.
      for (int k = stage; k < 3; ++k) e.axes[k] = e.axes[stage - 1];
      break;
    }
    if (r == REQ_KEYWORD && stage == 2 && inp_answer.chosen_id == kKwParams) {
      // The dialog changes lengths and counts but not the points, so the axis directions picked so
      // far still make the frame.
      const int s = ellipsoid_dialog(&e.axes[0], &e.axes[1], &e.axes[2], &e.counts[0], &e.counts[1], 1);
      if (s != 3) return s;
      break;
    }
    return r;
  }
  const bool framed = placed[0] && placed[1];
  ENT_HEADER* body = ellipsoid_make(e.axes[0], e.axes[1], e.axes[2], &e.p[0], framed ? &e.p[1] : nullptr,
                                    framed ? &e.p[2] : nullptr, e.counts[0], e.counts[1], nullptr);
  if (!body) return 0;
  return prim_add_body(body, kEllipsoidCommand, &e.p[0]);
}

void ellipsoid_band_set_handlers() {
  cmd_set_handler(kEllipsoidCommand, &cmd_elipsoid);
  cmd_set_handler(kBandCommand, &cmd_sphband);
}

int cmd_sphband() {
  BAND_INPUT& b = band_input;
  b = {};
  // The full sphere is the starting state, and also what the dialog shows when it is opened at the
  // first limit prompt.
  b.lower = -1, b.upper = 1;
  b.approximation = approximation_setting();
  b.count = surf_state.segment_count_setting;
  int r = prim_ask_point(15648, nullptr, 1, nullptr, &b.centre);
  if (r != 3) return r;
  view_slot_set(0, &b.centre);
  g_segment_from = b.centre;
  r = prim_ask_point(15683, nullptr, 0, &segment_from_cb, &b.end);
  if (r != 3) return r;
  inp_set_last_point(&b.centre);
  b.radius = vec3_distance(&b.centre, &b.end);
  const std::int32_t keys[] = {kKwParams, IDLIST_END};
  for (int stage = 0; stage < 2;) {
    b.stage = static_cast<std::int16_t>(stage);
    // A reference into the record: an accepted lower limit is at once what the preview of the
    // second stage draws from.
    double& limit = stage == 0 ? b.lower : b.upper;
    double value = limit;
    D_POINT picked{};
    r = req_get_point_ex(0, keys, keys, txt_load(stage == 0 ? 15681 : 15682), 0x20, &sphband_limit_check,
                         &sphband_preview_cb, &picked, &value);
    if (r == 3) {
      limit = value;
    } else if (r == REQ_POINT) {
      if (!sphband_limit_from_point(&picked, &value)) {
        if (stop_after(12628)) return 0;
        continue;
      }
      limit = value;
    } else if (r == REQ_KEYWORD && inp_answer.chosen_id == kKwParams) {
      const int s = sphband_dialog(&b.radius, &b.lower, &b.upper, &b.approximation, &b.count, 1);
      if (s != 3) return s;
      // The dialog has set both limits, so no further prompt is needed even when it was opened at
      // the first one.
      break;
    } else {
      return r;
    }
    // Equal limits would leave no band. The stage is not advanced, so the upper limit is asked
    // again.
    if (stage == 1 && std::fabs(b.lower - b.upper) < kLimitEps) {
      if (stop_after(12629)) return 0;
      continue;
    }
    ++stage;
  }
  ENT_HEADER* body = sphband_make(b.radius, b.lower, b.upper, &b.end, b.approximation, b.count, &b.centre);
  if (!body) return 0;
  return prim_add_body(body, kBandCommand, &b.centre);
}
