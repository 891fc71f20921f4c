/*
 * Measures a distance or an angle from picked points and hands it over once an optional check
 * accepts it. Both measurings ask for a first point, save the input state and then loop in
 * ask_until_accepted, which puts each value in cons_state.cons_value, where the checks read it.
 * Result 3 means *value is set; any other leaves it as it was.
 */
#include <cstdint>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "input/point_state.h"
#include "macro/cmdloop.h"
#include "macro/scanner.h"
#include "render/views/view_coords.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"

namespace {

constexpr std::int32_t kSignNegative = 17510, kSignPositive = 17798;
constexpr double kMeasureDegrees = 180 / GEO_PI;

D_POINT measured_answer_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

// The input state the measurings change: the point state and the vertex preview.
struct SavedMeasureInput {
  INP_POINT_STATE points = inp_point_state;
  VERTEX_RBAND vertex = cons_state.rband_vertex;
  D_POINT last_view = view_coords_state.last_point;
  // Restoring in the destructor covers each return after the first point, including breaks.
  ~SavedMeasureInput() {
    inp_point_state = points;
    cons_state.rband_vertex = vertex;
    view_coords_state.last_point = last_view;
  }
};

// The first point of a measuring: 3 with it, else the prompt's result.
int ask_first(int prompt_id, D_POINT* out) {
  const int r = inp_get_point(0, 1, nullptr, nullptr, txt_load(prompt_id), nullptr);
  // An empty answer is taken as a point too, with whatever inp_answer.point then holds.
  if (r != 3 && r != REQ_EMPTY) return r;
  *out = measured_answer_point();
  return 3;
}

// The second point, asked until a value is accepted: the value by measure().
template <typename Measure>
int ask_until_accepted(int prompt_id, ReqPointFn draw, int (*check)(), int positive_only, int* flip,
                       double* value, Measure measure) {
  // The list offers the sign not in force: choosing negative sets *flip and offers positive next.
  // The sign survives a refused value. With positive_only no list is passed and the sign cannot
  // change.
  std::int32_t list[2] = {kSignNegative, IDLIST_END};
  for (;;) {
    const int r = inp_get_point(0, 0, positive_only ? nullptr : list, positive_only ? nullptr : list,
                                txt_load(prompt_id), draw);
    if (r == REQ_KEYWORD && !positive_only) {
      list[0] = list[0] == kSignNegative ? kSignPositive : kSignNegative;
      *flip = !*flip;
      continue;
    }
    if (r != 3) return r;
    cons_state.cons_value = measure(measured_answer_point());
    if (!check || check()) {
      *value = cons_state.cons_value;
      return 3;
    }
    if (cmd_check_break()) return 0;
  }
}

}  // namespace

int value_not_negative() {
  if (cons_state.cons_value >= 0) return 1;
  msg_show(13202, nullptr, 0);
  return 0;
}

int value_angle_range() {
  // The range is half open: 360 is refused with 13201 and -5 with 13202.
  if (cons_state.cons_value >= 0 && cons_state.cons_value < 360) return 1;
  msg_show(cons_state.cons_value < 0 ? 13202 : 13201, nullptr, 0);
  return 0;
}

int meas_distance_by_points(int (*check)(), int positive_only, double* value) {
  D_POINT first;
  int r = ask_first(16061, &first);
  if (r != 3) return r;
  SavedMeasureInput saved;
  inp_set_last_point(&first);
  mac_block_counter(1);
  int flip = 0;
  r = ask_until_accepted(16062, nullptr, check, positive_only, &flip, value, [&](const D_POINT& p) {
    // flip is captured by reference, so a sign keyword given during the prompt counts for the next
    // point: 5 apart gives -5.
    const double d = vec3_distance(&first, &p);
    return flip ? -d : d;
  });
  if (r != 0) mac_block_counter(0);  // a break leaves its levels open, as the prompts do
  return r;
}

int meas_angle_by_points(int (*check)(), int positive_only, double* value) {
  D_POINT vertex;
  int r = ask_first(16063, &vertex);
  if (r != 3) return r;
  SavedMeasureInput saved;
  inp_set_last_point(&vertex);
  mac_block_counter(1);
  D_POINT first;
  for (;;) {
    r = inp_get_point(0, 0, nullptr, nullptr, txt_load(16064), nullptr);
    if (r != 3) {
      if (r != 0) mac_block_counter(0);
      return r;
    }
    first = measured_answer_point();
    // A point on the vertex gives no direction to measure from, so it is asked for again.
    if (vec3_distance(&first, &vertex) >= geo_tolerance) break;
    msg_show(13192, nullptr, 0);
    if (cmd_check_break()) return 0;
  }
  cons_state.rband_vertex.vertex = vertex;
  cons_state.rband_vertex.first = first;
  cons_state.rband_vertex.mode = 0;
  mat4_identity(&cons_state.rband_vertex.matrix);
  // The matrix moves the vertex to the origin.
  const D_POINT minus{-vertex.x, -vertex.y, -vertex.z};
  mat4_translate(&cons_state.rband_vertex.matrix, &minus);
  inp_set_last_point(&vertex);
  cons_state.cons_first_draw = 1;
  int flip = 0;
  r = ask_until_accepted(16065, &rband_vertex_angle, check, positive_only, &flip, value, [&](const D_POINT& p) {
    cons_state.rband_vertex.mode = static_cast<std::int16_t>(flip);
    double a = 0;
    // The angle comes back in radians and is converted before the check, whose limits are in
    // degrees: pi / 2 gives 90.
    geo_vertex_angle(nullptr, &vertex, &first, &p, flip, &a, 0, 0);
    return a * kMeasureDegrees;
  });
  if (r != 0) mac_block_counter(0);
  return r;
}
