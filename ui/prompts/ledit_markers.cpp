/*
 * Shows points as rubber markers and turns a click near one of them into its index. The prompt
 * loop runs a request and hands a point answer to the hit test, which takes the click's screen
 * position from inp_answer, so the test must run before another request replaces that answer. A
 * click that hits nothing starts the loop again.
 */
#include "ui/prompts/ledit_markers.h"

#include "core/msg/msg.h"
#include "input/rubber.h"
#include "input/select/sel_req.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/views/view_coords.h"
#include "render/views/view_pick.h"
#include "render/views/view_rec.h"

namespace {
constexpr int kLeMarkerSlot = 1;
constexpr int kLeMarkerShape = 3;
constexpr int kLeNoMarker = 13346;
}  // namespace

void ledit_show_markers(int count, const D_POINT* points) {
  for (int i = 0; i < count; ++i) inp_rubber_marker(kLeMarkerSlot, &points[i], kLeMarkerShape);
}

// view_project_point takes no view, so the given view is made current for the test and the former
// one put back afterwards. *index is written only on a hit.
int ledit_marker_at_pick(int view, int count, const D_POINT* points, int* index) {
  const int was = views_state.view_current_index;
  if (view != was && !view_set_current(view)) return 0;
  const float half = static_cast<float>(inp_pick_aperture());
  // With an aperture of 5, a click at (100, 40) gives the square from (95, 35) to (105, 45).
  const float low[2] = {inp_answer.screen_x - half, inp_answer.screen_y - half};
  const float high[2] = {inp_answer.screen_x + half, inp_answer.screen_y + half};
  int found = 0;
  for (int i = 0; i < count && !found; ++i) {
    std::int16_t sx = 0, sy = 0;
    view_project_point(&points[i], &sx, &sy);
    const float at[2] = {static_cast<float>(sx), static_cast<float>(sy)};
    if (rectf_contains_point(low, high, at)) {
      *index = i;
      found = 1;
    }
  }
  if (view != was) view_set_current(was);
  return found;
}

int ledit_pick_marker(int count, const std::int32_t* options, int* index, const char* prompt,
                      const D_POINT* points) {
  for (;;) {
    ledit_show_markers(count, points);
    req_reset();
    req_set_prompt(prompt);
    req_set_keyword_list(options);
    req_set_option_list(options);
    req_set_flags(3073);
    const int r = req_run();
    if (r != REQ_POINT) return r;
    // A hit changes the result from REQ_POINT to REQ_LABEL, so the caller can tell a marker from a
    // bare point.
    if (ledit_marker_at_pick(views_state.view_current_index, count, points, index)) return REQ_LABEL;
    msg_show(kLeNoMarker, nullptr, 0);
    if (cmd_check_break()) return REQ_BREAK;
  }
}
