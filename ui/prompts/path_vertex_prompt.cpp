/*
 * Draws a path's element list as a preview and asks for a vertex or a corner radius on it. Preview
 * and picking both break elements into chords with pathed_elem_points at the same setting, so a
 * pick is tested against the chords that are drawn. The prompts loop over the input request: a
 * refused answer is asked again unless cmd_check_break ends the command. Element and vertex
 * numbers handed out by a pick start at 1, while list positions start at 0.
 */
#include "ui/prompts/path_vertex_prompt.h"

#include <cmath>
#include <string>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/path_elems.h"
#include "input/anchors.h"
#include "input/point_state.h"
#include "input/rubber.h"
#include "input/select/sel_req.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/views/view_coords.h"
#include "render/views/view_pick.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/prompts/rubber_draw.h"

PATHED_PROMPT_STATE pathed_prompt_state;

namespace {

constexpr int kSlot = 1;
constexpr int kMaxPoints = 64;
constexpr std::int32_t kKwByCoord = 17211, kKwDiameter = 17110, kKwDiameter2 = 17507;

const PATH_ELEM* pv_at(const BARR* list, std::int32_t i) { return static_cast<const PATH_ELEM*>(barr_at(list, i)); }

// The length that spaces the arrows. The arc formula counts sweep as half the turned angle: radius
// 10 with sweep 0.5 measures 10. Other elements count as the straight distance between their ends.
double pv_measure(const PATH_ELEM* e) {
  return e->data.arc.radius > 0 && e->kind == 4 ? 2 * e->data.arc.radius * std::fabs(e->data.arc.sweep)
                                                : vec3_distance(&e->p0, &e->p1);
}

}  // namespace

void pathed_preview_erase() { inp_marker_redraw(kSlot); }

void pathed_preview(const BARR* list, std::int32_t n, int arrows, int reversed) {
  double total = 0;
  for (std::int32_t i = 0; i < n; ++i) total += pv_measure(pv_at(list, i));
  pathed_preview_erase();
  double run = 0, next_arrow = 0;
  D_POINT pts[kMaxPoints];
  for (std::int32_t i = 0; i < n; ++i) {
    const PATH_ELEM* e = pv_at(list, i);
    inp_rubber_marker(kSlot, &e->p0, (e->flags & PATHED_STARTS) ? 3 : 1);
    const int count = pathed_elem_points(e, 0.1, pts, kMaxPoints);
    for (int k = 0; k + 1 < count; ++k) inp_rubber_segment(kSlot, &pts[k], &pts[k + 1]);
    // An element gets at most one arrow, at its start or end, once the length before it reaches
    // the next mark. With twenty elements of length 5 the marks are 10 apart, so every second
    // element has an arrow.
    if (arrows && run >= next_arrow) {
      // The slot's arrow glyph (recorded by the erase) at the first chord's
      // start pointing along it; reversed: at the last chord's end, pointing back.
      const D_POINT& from = reversed ? pts[count - 1] : pts[0];
      const D_POINT& to = reversed ? pts[count - 2] : pts[1];
      // Its outline takes the preview's line colour; the markers keep theirs.
      const int marker_colour = rubber_regs_value().colour_c;
      rubber_set_color_c(kSlot, rubber_regs_value().colour_a);
      inp_rubber_point_or_line(kSlot, &from, &to);
      rubber_set_color_c(kSlot, marker_colour);
      next_arrow += total / 10;
    }
    run += pv_measure(e);
  }
  if (n > 0) {
    const PATH_ELEM* first = pv_at(list, 0);
    const PATH_ELEM* last = pv_at(list, n - 1);
    // On a closed list the last end coincides with the first start, which already has its marker.
    if (!vec3_equal_tol(&last->p1, &first->p0, geo_tolerance))
      inp_rubber_marker(kSlot, &last->p1, (last->flags & PATHED_ENDS) ? 3 : 1);
  }
}

int pathed_find_vertex_at_pick(std::int32_t* element, int sx, int sy, const BARR* list, std::int32_t n,
                               std::int32_t* vertex) {
  // The aperture is half the side of the pick square, which reaches that far each way from the
  // picked point.
  const float half = static_cast<float>(inp_pick_aperture());
  const float low[2] = {static_cast<float>(sx) - half, static_cast<float>(sy) - half};
  const float high[2] = {static_cast<float>(sx) + half, static_cast<float>(sy) + half};
  D_POINT pts[kMaxPoints];
  for (std::int32_t i = 0; i < n && i < list->count; ++i) {
    const PATH_ELEM* e = pv_at(list, i);
    const int count = pathed_elem_points(e, 0.1, pts, kMaxPoints);
    float s[kMaxPoints][2];
    for (int k = 0; k < count; ++k) {
      std::int16_t x = 0, y = 0;
      view_project_point(&pts[k], &x, &y);
      s[k][0] = x, s[k][1] = y;
    }
    for (int k = 0; k + 1 < count; ++k) {
      // The first element in list order that crosses the square wins, even if a later one passes
      // nearer to the pick.
      if (!rectf_clip_segment(low, high, s[k], s[k + 1])) continue;
      // The element at position i joins vertices i + 1 and i + 2. A pick on the third element
      // nearer its end gives element 3 and vertex 4; at equal distances the start vertex is taken.
      const double d0 = std::hypot(s[0][0] - sx, s[0][1] - sy);
      const double d1 = std::hypot(s[count - 1][0] - sx, s[count - 1][1] - sy);
      *element = i + 1;
      *vertex = d1 < d0 ? i + 2 : i + 1;
      return 1;
    }
  }
  return 0;
}

int pathed_pick_vertex(std::int32_t* element, const BARR* list, std::int32_t n, const std::int32_t* keywords,
                       const std::int32_t* options, const char* prompt, const char* coordinate_prompt,
                       std::int32_t* vertex) {
  for (;;) {
    req_reset();
    req_set_prompt(prompt);
    req_set_keyword_list(keywords);
    req_set_option_list(options);
    req_set_flags(3073);
    const int r = req_run();
    if (r == REQ_POINT) {
      if (pathed_find_vertex_at_pick(element, inp_answer.screen_x, inp_answer.screen_y, list, n, vertex))
        return REQ_LABEL;
      msg_show(13212, nullptr, 0);
      if (cmd_check_break()) return REQ_BREAK;
      continue;
    }
    if (r != REQ_KEYWORD || inp_answer.chosen_id != kKwByCoord) return r;
    // Once coordinates are chosen, a point that misses every vertex asks for coordinates again and
    // does not return to picking. A result other than a point ends the whole prompt as a break.
    for (;;) {
      const int p = inp_get_point(0, 0, nullptr, nullptr, coordinate_prompt, nullptr);
      if (p != REQ_LABEL) return REQ_BREAK;
      const D_POINT at{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
      if (pathed_find_vertex_at_point(element, &at, list, n, vertex)) return REQ_LABEL;
      msg_show(13001, text_field_of(txt_load(5986), 2), 0);
      if (cmd_check_break()) return REQ_BREAK;
    }
  }
}

int pathed_ask_radius(const D_POINT* corner, const char* extra, double* value, int (*check)(double)) {
  inp_set_last_point(corner);
  pathed_prompt_state.diameter = 0;
  for (;;) {
    std::string prompt = txt_load(pathed_prompt_state.diameter ? 16066 : 16056);
    if (extra && *extra) prompt += std::string(" ") + extra;
    // Built anew on each pass, because the keyword that switches between radius and diameter has a
    // different id in each mode.
    const std::int32_t list[] = {17002, pathed_prompt_state.diameter ? kKwDiameter2 : kKwDiameter, 17368, IDLIST_END};
    // *value stays a radius throughout; only the number shown and typed is doubled. A radius of 10
    // is offered as 20 in diameter mode, and an answer of 30 is checked and stored as 15.
    double v = pathed_prompt_state.diameter ? *value * 2 : *value;
    const int r = req_get_point_ex(0, list, list, prompt.c_str(), 2144, nullptr, nullptr, nullptr, &v);
    if (r == REQ_LABEL || r == REQ_DONE) {
      if (pathed_prompt_state.diameter) v /= 2;
      // A refused number leaves *value alone, so the next pass offers the old default. REQ_DONE
      // skips both the check and the store.
      if (r == REQ_LABEL && check && !check(v)) {
        if (cmd_check_break()) return REQ_BREAK;
        continue;
      }
      if (r == REQ_LABEL) *value = v;
      return r;
    }
    if (r == REQ_KEYWORD && (inp_answer.chosen_id == kKwDiameter || inp_answer.chosen_id == kKwDiameter2)) {
      pathed_prompt_state.diameter = static_cast<std::int16_t>(!pathed_prompt_state.diameter);
      continue;
    }
    return r;
  }
}

namespace {
int pv_radius_check(double v) {
  // The size is tested without its sign, after NaN and infinities have been refused.
  if (std::isfinite(v) && std::fabs(v) >= geo_tolerance) return 1;
  msg_show(12528, nullptr, 0);
  return 0;
}
}  // namespace

int pathed_ask_corner_radius(const PATH_ELEM* a, const PATH_ELEM*, double* value, int field) {
  // Kept as a string of its own, because pathed_ask_radius loads another text by id while this one
  // is still needed.
  const std::string extra = text_field_of(txt_load(15725), field);
  return pathed_ask_radius(&a->p1, extra.c_str(), value, &pv_radius_check);
}

int pathed_corner_rubber_cb(int x, int y) {
  constexpr int kRubberColour = 240;
  D_POINT at;
  cursor_model_point(x, y, &at);
  // When the first line reports 0 the second is not drawn, and the 0 is passed on to the caller.
  if (!view_mark_segment_all(-1, view_slot(0), &at, kRubberColour)) return 0;
  return view_mark_segment_all(-1, view_slot(1), &at, kRubberColour);
}
