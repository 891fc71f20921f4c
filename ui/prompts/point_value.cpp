/*
 * Asks the user for one length or angle and measures picks into such values, with the rubber bands
 * that preview them. req_get_point_ex runs a ValueRun, which loops over request, answer and check
 * until a value is accepted or another result has to go back. Picks pass through the meas_
 * functions, which measure from inp_point_state.last_point, a given point or a frame; the rband_
 * callbacks run much of the same code while the cursor moves. The two sides share cons_state,
 * which holds the value under check and the first-draw flag. Angles are radians for callers but
 * degrees inside a run.
 */
#include "ui/prompts/point_value.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/msg/jou.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "input/click/click_latch.h"
#include "input/numtext.h"
#include "input/osnap_seams.h"
#include "input/point_state.h"
#include "macro/cmdloop.h"
#include "macro/input_aids.h"
#include "macro/line_reader.h"
#include "platform/text/codepage.h"
#include "platform/ui/ui.h"
#include "render/aux/aux_draw.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "ui/cmdwnd/cmdwnd.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/snap_modes.h"

// A check callback takes no arguments, so the value it has to judge is left in cons_value first.
// ask() raises cons_first_draw before each request, and the rubber bands lower it once their
// one-time setup is done.
CONS_STATE cons_state{};

// Everything goes back to the values a new CONS_STATE starts with, including xform_rotate_frame,
// which decides how measure_from() takes an angle.
void cons_state_reset() { cons_state = CONS_STATE{}; }

namespace {

constexpr std::int32_t kSecondDistance = 17547, kSecondAngle = 17546, kSecondSeparator = 32766;
constexpr int kSecondListRoom = 30;
constexpr int kValuePromptKept = 127;
constexpr int kValuePreviewColour = 240;
constexpr double kValueDegrees = 180 / GEO_PI;

// The check of the running request (nested requests keep their own).
int (*g_value_check)() = nullptr;

// Given to the request in ask(). The value must be in cons_value before the caller's check runs,
// and without a check every number passes.
int typed_number_check(double value) {
  cons_state.cons_value = value;
  return g_value_check ? g_value_check() : 1;
}

// The value as the live number of the request.
void publish_value(double value) { req_set_default_numbers(1, &value); }

// The cursor in the current view's plane, through the request's converter.
void cursor_view_point(int x, int y, D_POINT* out) {
  double p[3];
  if (req_call_preview_1(x, y, p)) {
    *out = {p[0], p[1], p[2]};
    return;
  }
  view_unproject_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), out);
}

// The point a click or a '^' entry gave: model and view-plane images; an
// object-snap point wins over the plain click.
void picked_point(D_POINT* model, D_POINT* view) {
  if (inp_click.from_view) {
    const int x = inp_answer.screen_x, y = inp_answer.screen_y;
    if (osnap_find_point(x, y, model) > 0) {
      view_world_to_view(model, view);
      return;
    }
    view_unproject_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), view);
    view_view_to_world(view, model);
    return;
  }
  *model = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
  view_world_to_view(model, view);
}

// A length or an angle (degrees) measured from a view point.
double measure_from(int angle, const D_POINT* view) {
  double v = 0;
  if (angle) {
    if (cons_state.xform_rotate_frame)
      meas_angle_in_frame(view, cons_state.xform_rotate_frame, &v);
    else
      meas_angle_around_last(view, &v, nullptr, 0);
    return v * kValueDegrees;
  }
  meas_dist_from_point(view, &v, nullptr, 0, nullptr);
  return v;
}

// The snap-mode list and the request's own options, joined; empty when too long.
void second_stage_list(int angle, std::int32_t out[kSecondListRoom]) {
  int n = 0;
  bool fits = true;
  auto add = [&](const std::int32_t* list) {
    for (; list && *list != IDLIST_END; ++list) {
      if (n >= kSecondListRoom - 1) {
        fits = false;
        return;
      }
      out[n++] = *list;
    }
  };
  add(snap_mode_list());
  const std::int32_t own[] = {kSecondSeparator, angle ? kSecondAngle : kSecondDistance, IDLIST_END};
  add(own);
  if (!fits) {
    msg_show(13004, txt_load(5052), 0);
    n = 0;
  }
  out[n] = IDLIST_END;
}

// The prompt with the snap mode's name: the request's prompt and its live label.
char g_value_label[256];
// The buffer has static storage, so the label text outlives this call. It is filled twice: first
// as the plain prompt handed to snap_mode_select, then from inp_req.prompt, so that the label and
// the request's prompt read the same. The index returned is what snap_mode_run needs later.
int set_prompt_with_mode(const char* prompt, std::int32_t mode) {
  std::snprintf(g_value_label, sizeof g_value_label, "%s", prompt);
  const int index = snap_mode_select(mode, g_value_label, static_cast<int>(std::strlen(prompt)));
  std::snprintf(g_value_label, sizeof g_value_label, "%s", inp_req.prompt);
  req_set_value_labels(1, g_value_label, nullptr, nullptr);
  return index;
}

// Restart asks again from the first stage. Enter means v_ is set but must still pass accepted().
// Final means v_ is taken without that call. Return means result_ already holds what the caller
// gets.
enum class ValueStep { Restart, Enter, Final, Return };

}  // namespace

namespace {

// Headless, and in a scripted run on widgets, echo lines also reach standard output.
void echo_to_standard_output(const char* text) {
  plat::UiBackend& ui = plat::ui();
  if (!(ui.headless() || !ui.main_window() || ui.scripted_user())) return;
  std::printf("%s\n", plat::cp1251_to_utf8(text).c_str());
  std::fflush(stdout);
}

}  // namespace

void prompt_echo_line(const char* text) {
  if (!cmdwnd_is_missing()) {
    cmdwnd_new_line();
    cmdwnd_type_text(text);
    cmdwnd_paint_lines();
  }
  echo_to_standard_output(text);
}

// A continued text follows a space on the current command-window line and does not go through the
// echo_line seam. On standard output it still gets a line of its own. Both forms are written to
// the journal, with the continuation passed along.
void prompt_echo_text(const char* text, int continue_line) {
  if (!continue_line) {
    if (point_prompt_seams.echo_line)
      point_prompt_seams.echo_line(text);
    else
      prompt_echo_line(text);
  } else {
    if (!cmdwnd_is_missing()) {
      cmdwnd_type_text(" ");
      cmdwnd_type_text(text);
      cmdwnd_paint_lines();
    }
    echo_to_standard_output(text);
  }
  jou_append(text, 1, continue_line ? 1 : 0);
}

namespace {

// One value request: typed, the default, a pick measured (or handed back as a
// point), or the second stage's snap modes and measures by points. Each
// answer says the next step; refused values ask again.
class ValueRun {
 public:
  // The prompt is copied and cut at 127 characters. value must point to a valid number when flags
  // offer a default, since ask() and an empty answer both read it; point_out may be null, and then
  // picks are measured.
  ValueRun(int angle, const std::int32_t* keywords, const std::int32_t* options, const char* prompt,
           std::uint32_t flags, int (*check)(), ReqPointFn draw, D_POINT* point_out, double* value)
      : angle_(angle), keywords_(keywords), options_(options), request_flags_(flags | 0xc17),
        offers_default_((flags & RPX_DEFAULT_BITS) != 0), positive_((flags & RPX_POSITIVE) != 0), check_(check),
        draw_(draw), point_out_(point_out), value_(value) {
    std::snprintf(caller_prompt_, sizeof caller_prompt_, "%s", prompt ? prompt : "");
  }
  int run();

 private:
  int ask();
  ValueStep answer(int r);
  ValueStep second_stage();
  ValueStep measure_by_points(std::int32_t id);
  ValueStep from_point(const D_POINT& model, const D_POINT& view);
  bool accepted();
  void finish();
  ValueStep end(int r) {
    result_ = r;
    return ValueStep::Return;
  }

  const int angle_;
  const std::int32_t* const keywords_;
  const std::int32_t* const options_;
  char caller_prompt_[kValuePromptKept + 1];
  const std::uint32_t request_flags_;
  const bool offers_default_, positive_;
  int (*const check_)();
  const ReqPointFn draw_;
  D_POINT* const point_out_;
  double* const value_;
  // Kept across restarts, so a snap mode chosen in the second stage still shows in the prompt when
  // the first stage is asked again.
  std::int32_t snap_ = OSNAP_ID_NONE;
  std::int32_t second_[kSecondListRoom];
  char default_text_[TEXT_NUMBER_SIZE] = "";
  int result_ = 0;
  // Degrees when angle_ is set, otherwise a length. *value_ stays in radians, so each crossing
  // between the two converts.
  double v_ = 0;
  bool measured_ = false, exact_default_ = false;
};

// Loops until a step other than Restart comes out. *value_ is written only through finish(), so
// with any result but 3 the caller's number is unchanged.
int ValueRun::run() {
  second_stage_list(angle_, second_);
  ValueStep step = ValueStep::Restart;
  while (step == ValueStep::Restart) {
    measured_ = exact_default_ = false;
    step = answer(ask());
    // A refused value is turned into REQ_RETRY, so it joins the retry path below instead of
    // leaving the loop.
    if (step == ValueStep::Enter) step = accepted() ? ValueStep::Final : (result_ = REQ_RETRY, ValueStep::Return);
    // REQ_RETRY does not reach the caller: it becomes another round, or 0 when a break is pending.
    // Without the break test a value refused each time could keep the loop going.
    if (step == ValueStep::Return && result_ == REQ_RETRY)
      step = cmd_check_break() ? (result_ = 0, ValueStep::Return) : ValueStep::Restart;
  }
  if (step == ValueStep::Final) finish();
  return result_;
}

// The request: the caller's prompt with the snap mode, lists, the default.
int ValueRun::ask() {
  // The request is filled again from the start on each round, because snap_ may have changed since
  // the last one and a nested request may have used the same global request.
  req_reset();
  req_set_draw_callback(draw_);
  cons_state.cons_first_draw = 1;
  set_prompt_with_mode(caller_prompt_, snap_);
  req_set_option_list(options_);
  req_set_keyword_list(keywords_);
  req_set_int_list(second_);
  req_set_check_callback(&typed_number_check);
  req_set_flags(request_flags_);
  if (offers_default_) {
    req_set_short_param(16);
    // The default is shown in the unit the user types: a stored 1.5708 radians is offered as about
    // 90.
    num_text_auto(angle_ ? *value_ * kValueDegrees : *value_, default_text_);
    req_set_default_text(default_text_);
  }
  return req_run();
}

ValueStep ValueRun::answer(int r) {
  switch (r) {
    case REQ_RETRY: return end(REQ_RETRY);
    case REQ_REAL:
    case REQ_INTEGER:
      // Typed numbers go straight to Final; their check is typed_number_check, which was handed to
      // the request in ask().
      v_ = r == REQ_REAL ? req_answer_number() : req_answer_short();
      return ValueStep::Final;
    case REQ_POINT: {
      D_POINT model, view;
      picked_point(&model, &view);
      const ValueStep step = from_point(model, view);
      // Set only when the pick became a number. A pick handed back as a point returns Return, and
      // nothing is echoed for it.
      measured_ = step == ValueStep::Enter;
      return step;
    }
    case REQ_EMPTY:
      // The default is converted only so that the check sees degrees like any other angle.
      // exact_default_ makes finish() keep the stored number, so accepting a default repeatedly
      // cannot shift it by rounding.
      v_ = angle_ ? *value_ * kValueDegrees : *value_;
      exact_default_ = true;
      return ValueStep::Enter;
    case REQ_SECOND: return second_stage();
    default: return end(r);
  }
}

// The second stage: a snap mode chosen or run, or a measure by points.
ValueStep ValueRun::second_stage() {
  // The ',' that opened the stage is used up.
  skip_separators();
  if (cmd_line.line[cmd_line.pc] == ',') ++cmd_line.pc;
  // relative_result is zeroed only around the nested calls and put back straight after each one,
  // before any branch can leave the loop.
  const std::int32_t saved_relative = inp_point_state.relative_result;
  for (;;) {
    req_reset();
    req_set_draw_callback(draw_);
    const int index = set_prompt_with_mode(caller_prompt_, snap_);
    req_set_keyword_list(second_);
    req_set_flags(0xc10);
    inp_point_state.relative_result = 0;
    int r = req_run();
    inp_point_state.relative_result = saved_relative;
    if (r == REQ_KEYWORD) {
      const std::int32_t id = inp_answer.chosen_id;
      // These two modes go back to the first stage with the mode remembered. Any other snap mode
      // stays in this loop, which asks again under the mode's name and then runs it through the
      // index just selected.
      if (id == OSNAP_ID_NONE || id == OSNAP_ID_AUTO) {
        snap_ = id;
        return ValueStep::Restart;
      }
      if (id == kSecondDistance || id == kSecondAngle) return measure_by_points(id);
      snap_ = id;
      continue;
    }
    if (r == REQ_SECOND) {
      inp_point_state.relative_result = 0;
      r = snap_mode_run(index, &inp_point_stage2);
      inp_point_state.relative_result = saved_relative;
      if (r == 3) {
        const D_POINT model{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
        D_POINT view;
        view_world_to_view(&model, &view);
        return from_point(model, view);
      }
      if (r == REQ_POINT) return ValueStep::Restart;  // a Ctrl click only set the last point
    }
    // Results not handled above go out unchanged, but a REQ_RETRY among them is still caught by
    // run() and starts a new round.
    return end(r);
  }
}

// For an angle v_ must come back in degrees, because finish() divides it by kValueDegrees. A
// refused value becomes REQ_RETRY, and an accepted one goes to Final so that the check is not run
// once more.
ValueStep ValueRun::measure_by_points(std::int32_t id) {
  msg_show(id == kSecondDistance ? 13190 : 13191, nullptr, 2);
  const int r = id == kSecondDistance ? meas_distance_by_points(check_, positive_, &v_)
                                      : meas_angle_by_points(check_, positive_, &v_);
  if (r == 3 && !accepted()) return end(REQ_RETRY);
  if (r != 3) return end(r);
  char text[TEXT_NUMBER_SIZE];
  msg_show(13193, num_text_auto(v_, text), 1);
  return ValueStep::Final;
}

// A mode's or a pick's point: as a point when asked, else measured.
ValueStep ValueRun::from_point(const D_POINT& model, const D_POINT& view) {
  // A point is handed back as it is: neither the positive rule nor the caller's check applies to
  // it.
  if (point_out_) {
    *point_out_ = model;
    return end(REQ_POINT);
  }
  v_ = measure_from(angle_, &view);
  return ValueStep::Enter;
}

// The value about to be given back: refused ones ask again.
bool ValueRun::accepted() {
  // Written as !(v_ > 0) so that zero and NaN are refused along with negative values. The caller's
  // check runs only after this test, with the value already in cons_value.
  if (positive_ && !(v_ > 0)) {
    msg_show(12528, nullptr, 0);
    return false;
  }
  cons_state.cons_value = v_;
  return !check_ || check_() != 0;
}

// A measured angle of 90 is stored as 90 / 57.29578, about 1.5708, while the echo still shows v_
// in degrees. Only first-stage picks are echoed here, as measured_ is set nowhere else.
void ValueRun::finish() {
  result_ = 3;
  *value_ = exact_default_ ? *value_ : angle_ ? v_ / kValueDegrees : v_;
  if (measured_) {
    char text[FMT_POINT_SIZE];
    prompt_echo_text(fmt_fixed_c(v_, 8, 3, text, sizeof text), 1);
  }
}

}  // namespace

int req_get_point_ex(int angle, const std::int32_t* keywords, const std::int32_t* options, const char* prompt,
                     std::uint32_t flags, int (*check)(), ReqPointFn draw, D_POINT* point_out, double* value) {
  ValueRun run(angle, keywords, options, prompt, flags, check, draw, point_out, value);
  // The closing call is made for any nonzero result; a break, result 0, skips it.
  const bool counting = !(flags & RPX_NO_BLOCK);
  if (counting) mac_block_counter(1);
  // The check belongs to this request however it ends, a throw included.
  struct CheckScope {
    // outer is initialised before the constructor body installs the new check, so the enclosing
    // request's check is what the destructor puts back.
    int (*const outer)() = g_value_check;
    explicit CheckScope(int (*own)()) { g_value_check = own; }
    ~CheckScope() { g_value_check = outer; }
    CheckScope(const CheckScope&) = delete;
    CheckScope& operator=(const CheckScope&) = delete;
  } check_scope(check);
  const int result = run.run();
  if (counting && result != 0) mac_block_counter(0);
  return result;
}

// The pick is dropped onto the work plane before measuring, and the start is ref or, when that is
// null, the last point. A failed drawing returns 0 before value, point_out or the live number is
// touched.
int meas_dist_from_point(const D_POINT* view_point, double* value, D_POINT* point_out, int draw,
                         const D_POINT* ref) {
  const D_POINT from = ref ? *ref : inp_point_state.last_point;
  view_work_plane_normal();
  D_POINT p;
  view_point_on_work_plane(view_point, &p);
  const double d = vec3_distance(&from, &p);
  D_POINT at = from;
  double v = 0;
  // Closer than the tolerance the value stays 0 and the point stays at the start, which also keeps
  // v / d from dividing by almost nothing.
  if (d >= geo_tolerance) {
    v = d;
    snap_round_value(0, &v);
    // Moves the end point to the rounded distance along the same direction: if 10.3 rounds to 10,
    // the factor is 10 / 10.3, about 0.971.
    vec3_lerp(&from, &p, v / d, &at);
    if (draw && !view_mark_segment_all(-1, &at, &from, kValuePreviewColour)) return 0;
  }
  if (point_out) *point_out = at;
  *value = v;
  publish_value(v);
  return 1;
}

// Works in view coordinates, so the angle is counted counterclockwise from the view's x axis,
// whatever the work plane. At the centre itself there is no direction and the angle is 0.
// point_out, when given, is converted to world coordinates.
int meas_angle_around(const D_POINT* view_point, const D_POINT* centre, double* value, D_POINT* point_out,
                      int draw) {
  const double dx = view_point->x - centre->x, dy = view_point->y - centre->y;
  const double r = std::hypot(dx, dy);
  double a = 0;
  D_POINT at = *centre;
  if (r >= geo_tolerance) {
    a = std::atan2(dy, dx);
    // atan2 gives -180 to 180 degrees; this moves it to 0 to 360 before rounding, so -90 becomes
    // 270. Rounding comes after and may lift a value near the top to a full turn.
    if (a < 0) a += GEO_TWO_PI;
    snap_round_value(1, &a);
    at = {centre->x + r * std::cos(a), centre->y + r * std::sin(a), view_point->z};
  }
  if (draw) {
    D_POINT c, zero, end;
    const D_POINT zero_view{centre->x + r, centre->y, centre->z};
    view_view_to_world(centre, &c);
    view_view_to_world(&zero_view, &zero);
    view_view_to_world(&at, &end);
    if (!view_mark_segment_all(-1, &c, &zero, kValuePreviewColour) || !view_mark_segment_all(-1, &c, &end, kValuePreviewColour))
      return 0;
    if (std::fabs(a) > geo_angle_tolerance) {
      D_POINT p0, p12;
      view_unproject_point(0, 0, &p0);
      view_unproject_point(12, 0, &p12);
      // The width of 12 pixels in view units, so the angle mark keeps its size on screen at any
      // zoom.
      const double mark = std::hypot(p12.x - p0.x, p12.y - p0.y);
      ARC_DATA arc{};
      arc.radius = mark;
      arc.normal = {0, 0, 1};
      arc.centre = *centre;
      arc.start = {centre->x + mark, centre->y, centre->z};
      arc.end = {centre->x + mark * std::cos(a), centre->y + mark * std::sin(a), centre->z};
      arc.sweep = a;
      if (!inp_rubber_arc(-1, &views_state.view_current->proj.to_world, &arc, 0, kValuePreviewColour)) return 0;
    }
  }
  if (point_out) view_view_to_world(&at, point_out);
  *value = a;
  // The live number is signed while *value is not: 270 degrees is returned as 270 but published as
  // -90, and exactly 180 stays 180.
  publish_value((a > GEO_PI ? a - GEO_TWO_PI : a) * kValueDegrees);
  return 1;
}

int meas_angle_around_last(const D_POINT* view_point, double* value, D_POINT* point_out, int draw) {
  D_POINT centre;
  view_world_to_view(&inp_point_state.last_point, &centre);
  return meas_angle_around(view_point, &centre, value, point_out, draw);
}

// The pick becomes a ray along the view's depth, which is cut with the frame's xy plane; the angle
// is then read in the frame's own coordinates. The frame keeps its origin in the fourth column and
// its z axis in the third.
int meas_angle_in_frame(const D_POINT* view_point, const MAT4* frame, double* value) {
  const D_POINT origin{frame->m[3], frame->m[7], frame->m[11]};
  D_POINT axis{frame->m[2], frame->m[6], frame->m[10]};
  D_POINT from, behind, ray;
  const D_POINT deeper{view_point->x, view_point->y, view_point->z + 1};
  view_view_to_world(view_point, &from);
  view_view_to_world(&deeper, &behind);
  vec3_sub(&behind, &from, &ray);
  MAT4 to_frame;
  // The conditions run in order and normalize both vectors on the way, which the division below
  // relies on. A plane seen edge-on, a zero vector or a frame without an inverse falls back to the
  // angle around the last point.
  const bool facing = vec3_normalize(&ray) && vec3_normalize(&axis) &&
                      std::fabs(vec3_dot(&ray, &axis)) > geo_angle_tolerance && mat4_invert(frame, &to_frame);
  if (!facing) return meas_angle_around_last(view_point, value, nullptr, 0);
  D_POINT rel;
  vec3_sub(&origin, &from, &rel);
  // With the ray starting at z 5, pointing down, and a frame at z 0 facing up, t is -5 / -1 = 5,
  // which puts hit at z 0.
  const double t = vec3_dot(&rel, &axis) / vec3_dot(&ray, &axis);
  const D_POINT hit{from.x + t * ray.x, from.y + t * ray.y, from.z + t * ray.z};
  D_POINT local;
  mat4_xform_point(&to_frame, &hit, &local);
  double a = 0;
  if (std::hypot(local.x, local.y) >= geo_tolerance) {
    a = std::atan2(local.y, local.x);
    if (a < 0) a += GEO_TWO_PI;
    snap_round_value(1, &a);
  }
  *value = a;
  publish_value((a > GEO_PI ? a - GEO_TWO_PI : a) * kValueDegrees);
  return 1;
}

// The cursor is projected onto the line from a to b as seen in the view, and the result is
// negative behind a. The number is rounded, then adjusted, then judged by accept, so accept sees
// the final value. A refusal returns 0 with nothing published or written; a failed drawing returns
// 0 after both have happened.
int meas_dist_along_line(const D_POINT* view_point, const D_POINT* a, const D_POINT* b, double* value,
                         D_POINT* point_out, int draw, int (*accept)(double), void (*adjust)(double*)) {
  D_POINT va, vb;
  view_world_to_view(a, &va);
  view_world_to_view(b, &vb);
  va.z = vb.z = 0;
  double v = 0;
  const double ux = vb.x - va.x, uy = vb.y - va.y;
  const double len2 = ux * ux + uy * uy;
  if (std::sqrt(len2) >= geo_tolerance) {
    // For a at (0,0), b at (10,0) and the cursor at (-3,4), t is -30 / 100 = -0.3 and v becomes
    // -3.
    const double t = ((view_point->x - va.x) * ux + (view_point->y - va.y) * uy) / len2;
    v = std::fabs(t) * std::sqrt(len2);
    if (t < 0) v = -v;
  }
  snap_round_value(0, &v);
  if (adjust) adjust(&v);
  if (accept && !accept(v)) return 0;
  publish_value(v);
  const double ab = vec3_distance(a, b);
  D_POINT at = *a;
  if (std::fabs(v) >= geo_tolerance && ab >= geo_tolerance) vec3_lerp(a, b, v / ab, &at);
  if (point_out) *point_out = at;
  *value = v;
  if (draw) return view_mark_segment_all(-1, a, &at, kValuePreviewColour);
  return 1;
}

int meas_dist_along_line_simple(const D_POINT* view_point, const D_POINT* a, const D_POINT* b, double* value,
                                D_POINT* point_out, int draw) {
  return meas_dist_along_line(view_point, a, b, value, point_out, draw, nullptr, nullptr);
}

// Gives the sweep from the first ray to the second, seen from the side the work plane's normal
// points to: 0 to a full turn, or the negative way round when direction is set. The matrix
// argument is not used.
int geo_vertex_angle(const MAT4*, const D_POINT* vertex, const D_POINT* first, const D_POINT* second,
                     int direction, double* angle_out, int draw, double indicator_scale) {
  D_POINT f, s, n;
  vec3_sub(first, vertex, &f);
  vec3_sub(second, vertex, &s);
  vec3_cross(&f, &s, &n);
  const double lf = std::sqrt(vec3_dot(&f, &f)), ls = std::sqrt(vec3_dot(&s, &s));
  // The cross product's length grows with both rays, so the limit is scaled by lf * ls to stay a
  // test of the angle for long rays. Rays in line have no usable normal and are settled here as 0
  // or half a turn, signed by direction.
  if (std::sqrt(vec3_dot(&n, &n)) <= geo_tolerance * std::max(1.0, lf * ls) || lf < geo_tolerance ||
      ls < geo_tolerance) {
    const bool same_side = vec3_dot(&f, &s) >= 0;
    *angle_out = same_side ? 0 : direction ? -GEO_PI : GEO_PI;
    if (draw && same_side) return view_mark_segment_all(-1, vertex, first, kValuePreviewColour);
    return 1;
  }
  vec3_normalize(&n);
  D_POINT work;
  inp_work_plane_normal(&work);
  // Without the flip the normal would follow the second ray around and no sweep could pass 180
  // degrees. A normal lying in the work plane is left as it is.
  if (vec3_dot(&n, &work) < -1e-6) vec3_negate(&n, &n);
  // The vertex frame: x along the first ray, z the normal.
  D_POINT ux = f, uy;
  vec3_normalize(&ux);
  vec3_cross(&n, &ux, &uy);
  const double x = vec3_dot(&s, &ux), y = vec3_dot(&s, &uy);
  double sweep = std::atan2(y, x);
  // With the first ray along x, the second along -y and the normal along z, atan2 gives -90, which
  // becomes 270; with direction set it becomes -90 again.
  if (sweep < 0) sweep += GEO_TWO_PI;
  if (direction) sweep -= GEO_TWO_PI;
  *angle_out = sweep;
  if (!draw) return 1;
  if (!view_mark_segment_all(-1, vertex, first, kValuePreviewColour) ||
      !view_mark_segment_all(-1, vertex, second, kValuePreviewColour))
    return 0;
  MAT4 to_world{};
  const D_POINT& o = *vertex;
  const double rows[3][4] = {{ux.x, uy.x, n.x, o.x}, {ux.y, uy.y, n.y, o.y}, {ux.z, uy.z, n.z, o.z}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) to_world.m[i * 4 + j] = rows[i][j];
  to_world.m[15] = 1;
  const double r = lf * (indicator_scale > 0 ? indicator_scale : 1);
  ARC_DATA arc{};
  arc.radius = r;
  arc.normal = {0, 0, 1};
  arc.start = {r, 0, 0};
  arc.end = {r * std::cos(sweep), r * std::sin(sweep), 0};
  arc.sweep = sweep;
  return inp_rubber_arc(-1, &to_world, &arc, 0, kValuePreviewColour);
}

// The distance preview without the first-draw flag, so rband_circle can call it as one step of its
// own drawing.
int rband_dist_step(int x, int y, double* value, D_POINT* point_out, int draw) {
  D_POINT view;
  cursor_view_point(x, y, &view);
  return meas_dist_from_point(&view, value, point_out, draw, nullptr);
}

int rband_angle_step(int x, int y, double* value, D_POINT* point_out, int draw) {
  D_POINT view;
  cursor_view_point(x, y, &view);
  return meas_angle_around_last(&view, value, point_out, draw);
}

// The measured number is dropped here; what remains is the drawing and the live number published
// by the measuring function.
int rband_distance(int x, int y) {
  cons_state.cons_first_draw = 0;
  double v = 0;
  return rband_dist_step(x, y, &v, nullptr, 1);
}

int rband_angle(int x, int y) {
  cons_state.cons_first_draw = 0;
  double v = 0;
  return rband_angle_step(x, y, &v, nullptr, 1);
}

int rband_circle(int x, int y) {
  // The circle's frame is built once per request and kept in cons_ctx, centred on the last point
  // as it was at the first draw.
  if (cons_state.cons_first_draw) {
    D_POINT axis;
    if (cons_state.cons_ctx.mode && cons_state.cons_ctx.mode[0] && cons_state.cons_ctx.direction)
      axis = *cons_state.cons_ctx.direction;
    else
      inp_work_plane_normal(&axis);
    vec3_normalize(&axis);
    // B: the circle's plane to the world; A its inverse.
    D_POINT ux{1, 0, 0};
    // The helper vector must not be almost parallel to the axis, or the cross product below would
    // vanish; past 0.9 on x the y direction is used instead.
    if (std::fabs(axis.x) > 0.9) ux = {0, 1, 0};
    D_POINT uy;
    vec3_cross(&axis, &ux, &uy);
    vec3_normalize(&uy);
    vec3_cross(&uy, &axis, &ux);
    const D_POINT& c = inp_point_state.last_point;
    const double rows[3][4] = {{ux.x, uy.x, axis.x, c.x}, {ux.y, uy.y, axis.y, c.y}, {ux.z, uy.z, axis.z, c.z}};
    cons_state.cons_ctx.b = {};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 4; ++j) cons_state.cons_ctx.b.m[i * 4 + j] = rows[i][j];
    cons_state.cons_ctx.b.m[15] = 1;
    mat4_invert(&cons_state.cons_ctx.b, &cons_state.cons_ctx.a);
    cons_state.cons_first_draw = 0;
  }
  double r = 0;
  if (!rband_dist_step(x, y, &r, nullptr, 1)) return 0;
  // With this mode the distance is a diameter, so only the drawn radius is halved; the live number
  // published by the step stays the full distance.
  if (cons_state.cons_ctx.mode && cons_state.cons_ctx.mode[1] == 1) r /= 2;
  ARC_DATA arc{};
  arc.radius = r;
  arc.normal = {0, 0, 1};
  arc.start = {r, 0, 0};
  arc.end = arc.start;
  arc.sweep = GEO_TWO_PI;
  return inp_rubber_arc(-1, &cons_state.cons_ctx.b, &arc, 1, kValuePreviewColour);
}

int rband_vertex_angle(int x, int y) {
  if (cons_state.cons_first_draw) {
    const double side = vec3_distance(&cons_state.rband_vertex.vertex, &cons_state.rband_vertex.first);
    D_POINT p0, p12;
    view_unproject_point(0, 0, &p0);
    view_unproject_point(12, 0, &p12);
    const double pixels12 = std::hypot(p12.x - p0.x, p12.y - p0.y);
    // geo_vertex_angle multiplies this by the first ray's length, so the mark comes out 12 pixels
    // wide: with a side of 50 and 12 pixels worth 3 units, 0.06 * 50 gives 3.
    cons_state.rband_vertex.indicator_scale = side > geo_tolerance ? pixels12 / side : 1;
    D_POINT normal, normal_view;
    inp_work_plane_normal(&normal);
    mat4_xform_normal(&views_state.view_current->proj.to_view, &normal, &normal_view);
    // A work plane seen edge-on shows no angle.
    if (view_coords_state.work_plane_stored &&
        (views_state.view_current->proj.kind == 1 || std::fabs(normal_view.z) < 1e-6))
      return 0;
    cons_state.cons_first_draw = 0;
  }
  D_POINT view, second;
  double p[3];
  if (req_call_preview_2(x, y, p))
    view = {p[0], p[1], p[2]};
  else
    view_unproject_point(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), &view);
  view_view_to_world(&view, &second);
  double a = 0;
  return geo_vertex_angle(&cons_state.rband_vertex.matrix, &cons_state.rband_vertex.vertex,
                          &cons_state.rband_vertex.first, &second, cons_state.rband_vertex.mode, &a, 1,
                          cons_state.rband_vertex.indicator_scale);
}

// The angle is in radians and must be set on entry when flags offer a default. Only an angle whose
// answer came from a click in a view is echoed, in degrees and on a new line.
int ask_angle_echo(double* angle, std::uint32_t flags, ReqPointFn rband, const std::int32_t* keywords,
                   const std::int32_t* options) {
  const int r = req_get_point_ex(1, keywords, options, txt_load(15695), flags, nullptr, rband, nullptr, angle);
  if (r == 3 && inp_click.from_view) {
    char text[FMT_POINT_SIZE];
    prompt_echo_text(fmt_fixed_c(*angle * kValueDegrees, 8, 3, text, sizeof text), 0);
  }
  return r;
}

int ask_angle(double* angle, std::uint32_t flags) { return ask_angle_echo(angle, flags, &rband_angle, nullptr, nullptr); }
