/*
 * Asks for views and for points in the current view on top of the general point and number
 * requests. Point answers arrive in world coordinates and are handed on in view coordinates, with
 * a screen position where the caller wants one. The two-point questions turn the first point back
 * to world and put it in view slot 0, where the rubber band looks for its anchor, before the
 * second request starts.
 */
#include "ui/prompts/view_prompts.h"

#include <cstdio>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "input/anchors.h"
#include "input/click/click_latch.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/rubber_draw.h"

namespace {

D_POINT answer_world() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

// A point in world coordinates with its rubber band, the answer left in view coordinates.
int view_point(int text_id, const std::int32_t* keywords, ReqPointFn draw, D_POINT* point) {
  const int r = inp_get_point(0, 0, keywords, nullptr, txt_load(text_id), draw);
  // Without a point answer *point is left untouched, so callers must test the result first.
  if (r != REQ_LABEL) return r;
  const D_POINT world = answer_world();
  view_world_to_view(&world, point);
  return r;
}

// The answer's keyword, or its point's Scene client position.
int point_answer(int r, const D_POINT* point, int* x, int* y, int* keyword) {
  // *keyword is written for a keyword and the position for a point; otherwise the caller's
  // variables keep their values.
  if (r == REQ_KEYWORD) *keyword = inp_answer.chosen_id;
  if (r != REQ_LABEL) return r;
  // A click in a view already has its exact pixel. Other points are projected, which needs *point
  // to be in view coordinates by now.
  if (inp_click.from_view) {
    *x = inp_answer.screen_x;
    *y = inp_answer.screen_y;
  } else {
    std::int16_t sx = 0, sy = 0;
    view_project_xy(point, &sx, &sy);
    *x = sx;
    *y = sy;
  }
  return r;
}

int view_number_in_range(double value) {
  if (value >= 1 && value <= VIEW_COUNT) return 1;
  msg_show(12512, nullptr, 0);
  return 0;
}

// A view of the current layout: 1..4 (else 12512), and set up (else 12513).
int view_number_of_layout(double value) {
  // The range test must come first, because it keeps the array index below within bounds: 4 reads
  // element 3.
  if (!view_number_in_range(value)) return 0;
  if (views_state.view_array[static_cast<int>(value) - 1].flags & VIEW_MEMBER) return 1;
  msg_show(12513, nullptr, 0);
  return 0;
}

int ask_view_with_check(const std::int32_t* keywords, const std::int32_t* options, const char* prompt,
                        std::int16_t* view, int keep_empty, int (*check)(double)) {
  constexpr std::uint32_t kFlags = REQ_F_ANY_VIEW | REQ_F_KEYWORD | REQ_F_LINE_EMPTY | REQ_F_COMMA_EMPTY |
                                   REQ_F_NUMBER | REQ_F_POINT;
  char current[8];
  // Users count views from 1 and the code from 0: index 2 is offered as "3", and the answer 3 is
  // stored as 2.
  std::snprintf(current, sizeof current, "%d", views_state.view_current_index + 1);
  req_reset();
  req_set_prompt(prompt);
  req_set_keyword_list(keywords);
  req_set_option_list(options);
  req_set_default_text(current);
  req_set_short_param(18);
  req_set_flags(kFlags);
  req_set_check_callback(check);
  const int r = req_run();
  req_set_default_text("");
  switch (r) {
    case REQ_INTEGER: *view = static_cast<std::int16_t>(req_answer_short() - 1); return 3;
    // A click names no number; it takes the view that is current once the request has ended.
    case REQ_POINT: *view = views_state.view_current_index; return 3;
    case REQ_EMPTY:
      *view = views_state.view_current_index;
      // *view is filled in both cases; keep_empty only decides whether the caller learns that
      // nothing was typed.
      return keep_empty ? REQ_EMPTY : 3;
    default: return r;
  }
}

}  // namespace

int ask_layer_number(const std::int32_t* keywords, const std::int32_t* options, const char* prompt,
                     std::int16_t* view, int keep_empty) {
  // Accepts any number in range, even for a view that the current layout does not set up.
  return ask_view_with_check(keywords, options, prompt, view, keep_empty, &view_number_in_range);
}

int ask_view_number(const std::int32_t* keywords, const std::int32_t* options, const char* prompt,
                    std::int16_t* view, int allow_empty) {
  return ask_view_with_check(keywords, options, prompt, view, allow_empty, &view_number_of_layout);
}

int view_point_prompt(int text_id, const std::int32_t* options, D_POINT* point, int* x, int* y, int* keyword) {
  return point_answer(view_point(text_id, options, nullptr, point), point, x, y, keyword);
}

int view_option_prompt(int text_id, const std::int32_t* words, const std::int32_t* options, const std::int32_t* second,
                       D_POINT* point, int* x, int* y, int* keyword) {
  const int r = inp_point_option_prompt(0, words, options, second, txt_load(text_id), nullptr);
  // This prompt bypasses view_point, so the conversion is done here before point_answer may
  // project the point.
  if (r == REQ_LABEL) {
    const D_POINT world = answer_world();
    view_world_to_view(&world, point);
  }
  return point_answer(r, point, x, y, keyword);
}

int view_window_prompt(int text_id, D_POINT corners[2]) {
  int r = view_point(text_id, nullptr, nullptr, &corners[0]);
  if (r != REQ_LABEL) return r;
  D_POINT first;
  // The anchor slot holds world coordinates, so the corner just converted to view is turned back.
  view_view_to_world(&corners[0], &first);
  view_slot_set(0, &first);
  // Makes the first draw of the rectangle recompute its corner from slot 0; without it the band
  // would start from the corner of an earlier run.
  anchors_state.inp_first_draw = 1;
  return view_point(text_id, nullptr, rubber_cb_rect, &corners[1]);
}

int view_second_point_prompt(int text_id, const D_POINT* first, D_POINT* point) {
  // The caller gives the first point in view coordinates, while the band draws from a world
  // anchor.
  D_POINT world;
  view_view_to_world(first, &world);
  view_slot_set(0, &world);
  return view_point(text_id, nullptr, rubber_cb_line, point);
}
