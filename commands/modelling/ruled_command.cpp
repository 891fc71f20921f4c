/*
 * Collects two curves through a run of prompts and hands them to ruled_surface_build. cmd_ruled
 * goes back and forth between pick_curves and the number request; on_keyword serves both and edits
 * the picks held in ruled_state, so an undo at the number request leads back to picking. A turned
 * curve is only marked in its pick: its ENT2_REVERSED_PATH flag is flipped just around the arrow
 * drawing and the build, then flipped back. After the loop the block counter and the highlights
 * are released, and only a result of 3 goes on to build.
 */
#include "commands/modelling/ruled_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "commands/modelling/blend_command.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/curves/spline.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/surface/surf_record.h"
#include "geom/surface/surf_collect.h"
#include "input/cons_preview.h"
#include "input/point_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "macro/scanner.h"
#include "render/views/view_coords.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/dlgbox/dlgbox.h"
#include "ui/dialogs/dlgbox/dlgbox_layout.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/rubber_draw.h"
#include "ui/prompts/yesno.h"
#include "ui/select/pick_prompt.h"

RULED_STATE ruled_state;

namespace {

constexpr std::int32_t kRuledCommand = 1061, kUndoPick = 17007, kReorient = 17263, kReverse = 17433;
constexpr int kNearestSamples = 512;

bool curve_closed(ENT_HEADER* c) {
  // Bit 0x10 of the kind marks a closed curve; a curve whose ends cannot be had counts as open.
  std::uint16_t kind = 0;
  return geo_curve_endpoints(c, &kind) && (kind & 0x10);
}

// Where the last click picked, in model coordinates.
D_POINT last_pick_point() {
  D_POINT view, out;
  view_unproject_point(sel_state.sel_pick_at[0], sel_state.sel_pick_at[1], &view);
  view_view_to_world(&view, &out);
  return out;
}

// The slot below receives nothing but the cursor position, so pick_curves leaves the fixed end of
// the line and the on switch here before each request.
D_POINT g_rubber_from{};
bool g_rubber_on = false;
int rubber_from_slot(int x, int y) {
  if (!g_rubber_on) return 1;
  D_POINT p;
  cursor_model_point(x, y, &p);
  return draw_line_preview(&g_rubber_from, &p);
}

void unhighlight_picks() {
  for (int i = 0; i < ruled_state.count; ++i) obj_unhighlight_redraw(ruled_state.picks[i].curve);
}

// A keyword of the pick loop (or sent back from the number request).
void on_keyword(std::int32_t id) {
  RULED_STATE& s = ruled_state;
  // Guards the indexing below: without a pick there is no last curve to take back or turn, and
  // count - 1 would be -1.
  if (s.count == 0) return;
  if (id == kUndoPick) {
    // Once lowered, the count is the index of the curve taken back: from 2 it becomes 1, picks[1]
    // loses its highlight, and the arrow of the first curve is shown again.
    --s.count;
    obj_unhighlight_redraw(s.picks[s.count].curve);
    if (s.count == 1) ruled_show_direction(s.picks[0].curve, &s.picks[0].start, s.picks[0].reversed);
  } else if (id == kReorient || id == kReverse) {
    RULED_PICK& last = s.picks[s.count - 1];
    last.reversed = !last.reversed;
    ruled_show_direction(last.curve, &last.start, last.reversed);
    if (s.count == 2) {
      draw_line_preview(&s.picks[0].start, &s.picks[1].start);
      ruled_show_direction(s.picks[0].curve, &s.picks[0].start, s.picks[0].reversed);
    }
  }
}

// Picks until both curves are there: 3, 0 after a failure, or the result
// that ended a pick.
int pick_curves() {
  RULED_STATE& s = ruled_state;
  for (;;) {
    const bool any = s.count > 0;
    const bool first_closed = any && curve_closed(s.picks[0].curve);
    const std::int32_t a[] = {kUndoPick, kReorient, kReverse, IDLIST_END};
    // The sign follows whether the keyword applies just now: before the first pick undo goes in as
    // -17007, and reverse is positive only after a closed first curve.
    const std::int32_t b[] = {any ? kUndoPick : -kUndoPick, first_closed ? kReverse : -kReverse, IDLIST_END};
    g_rubber_on = any;
    if (any) g_rubber_from = s.picks[0].start;
    sel_reset_request();
    bitset_add(&sel_req.allowed_types, omod_table.none);
    bitset_add_list(&sel_req.allowed_types, {OT_LINE, OT_CIRCLE, OT_ARC, OT_PATH, OT_SPLINE});
    int type = 0, picked = 0;
    ENT_HEADER* object = nullptr;
    const int r = inp_pick_object(0, txt_load(s.count == 0 ? 15562 : 15563), b, a, 0, 0, &rubber_from_slot, &type,
                                  &object, &picked);
    if (r == REQ_LABEL && object) {
      RULED_PICK& p = s.picks[s.count];
      p = {object, {}, 0.0, 0};
      obj_highlight(object);
      if (curve_closed(object)) {
        if (!ruled_pick_start_on_closed(object, &p.start, &p.param)) return 0;
      } else {
        const D_POINT at = last_pick_point();
        // With picked at 0 no point is passed on, and the start stays at the curve's parameter 0.
        if (!ruled_open_start(object, picked ? &at : nullptr, &p)) return 0;
      }
      // Counted before the arrow is drawn, so that a curve whose arrow fails is among those
      // unhighlight_picks restores.
      ++s.count;
      if (s.count == 2) draw_line_preview(&s.picks[0].start, &s.picks[1].start);
      if (!ruled_show_direction(object, &p.start, p.reversed)) return 0;
      if (s.count == 2) return 3;
      continue;
    }
    if (r == REQ_KEYWORD) {
      on_keyword(inp_answer.chosen_id);
      continue;
    }
    return r;
  }
}

// Set by cmd_ruled before the number request and read by build; 0 to 2.
int g_closed_count = 0;

int build() {
  RULED_STATE& s = ruled_state;
  ENT_HEADER* curves[2] = {s.picks[0].curve, s.picks[1].curve};
  // XOR turns a curve relative to its present flag, so one that already carried the flag is turned
  // too. The same loop after the build restores both curves, and it must run before the failure
  // return.
  for (const RULED_PICK& p : s.picks)
    if (p.reversed) p.curve->flags2 ^= ENT2_REVERSED_PATH;
  const int default_number = std::max(ruled_curve_number(curves[0]), ruled_curve_number(curves[1]));
  const D_POINT starts[2] = {s.picks[0].start, s.picks[1].start};
  // The closing answer counts only with two closed curves; otherwise both closing arguments are 0.
  const int both = g_closed_count == 2;
  ENT_HEADER* surface = nullptr;
  const int ok = ruled_surface_build(curves, starts, default_number, s.number, both && s.closed_option,
                                     both && s.closed_option, &surface);
  for (const RULED_PICK& p : s.picks)
    if (p.reversed) p.curve->flags2 ^= ENT2_REVERSED_PATH;
  if (!ok || !surface) return 0;
  // Reached only with a finished surface, so a failed build leaves no object in the scene and no
  // undo step.
  obj_set_modified(surface);
  obj_add_to_scene(surface);
  undo_begin_step(kRuledCommand);
  undo_note_added(surface);
  undo_commit_step();
  obj_store_output(surface);
  return 3;
}

}  // namespace

int ruled_curve_number(const ENT_HEADER* curve) {
  // A Line with a Spline of degree 3 therefore proposes 3, the larger of 2 and 3.
  if (curve->type == OT_SPLINE) return ent_data_as<SPLINE_DATA>(curve)->degree;
  return 2;
}

int ruled_open_start(ENT_HEADER* curve, const D_POINT* pick, RULED_PICK* out) {
  D_POINT start, end;
  if (!geo_curve_point_at(curve, &start, 0) || !geo_curve_point_at(curve, &end, 1)) return 0;
  out->start = start, out->param = 0.0, out->reversed = 0;
  if (!pick) return 1;
  D_POINT vs, ve, vp;
  view_world_to_view(&start, &vs);
  view_world_to_view(&end, &ve);
  view_world_to_view(pick, &vp);
  // Only x and y of the view are compared, so depth plays no part. With the ends at (0,0) and
  // (10,0) and a pick at (7,1), the end is about 3.16 away and the start about 7.07: the curve
  // starts at its end, reversed.
  if (std::hypot(ve.x - vp.x, ve.y - vp.y) <= std::hypot(vs.x - vp.x, vs.y - vp.y))
    out->start = end, out->param = 1.0, out->reversed = 1;
  return 1;
}

int ruled_pick_start_on_closed(ENT_HEADER* curve, D_POINT* start, double* param) {
  const int r = inp_get_point(0, 1, nullptr, nullptr, txt_load(15759), nullptr);
  D_POINT at;
  if (r == 3) at = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
  else if (r == REQ_EMPTY) at = inp_point_state.last_point;
  else return 0;
  // Sampled along the curve, then the best interval narrowed; a curve whose
  // points cannot be had at some parameters passes those by.
  double best = 1e35, best_t = 1.0;
  // 513 samples, both ends included, find the rough place first; the narrowing below needs an
  // interval with a single nearest point, which a whole curve need not offer.
  for (int i = 0; i <= kNearestSamples; ++i) {
    const double t = static_cast<double>(i) / kNearestSamples;
    D_POINT q;
    if (!geo_curve_point_at(curve, &q, t)) continue;
    const double d = vec3_distance(&q, &at);
    if (d < best) best = d, best_t = t;
  }
  if (best >= 1e35) {
    msg_show(13001, txt_load(5137), 0);
    return 0;
  }
  // One sample step to either side, clipped to the range 0 to 1: a best sample at 0.25 gives
  // 0.248046875 to 0.251953125.
  double lo = std::max(0.0, best_t - 1.0 / kNearestSamples), hi = std::min(1.0, best_t + 1.0 / kNearestSamples);
  // Each round drops the third beyond the farther of the two inner points, leaving 2/3 of the
  // interval. Sixty rounds shrink a width of 1/256 to about 1e-13. A point that cannot be had ends
  // the narrowing early, and the interval reached so far is used.
  for (int k = 0; k < 60; ++k) {
    const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
    D_POINT q1, q2;
    if (!geo_curve_point_at(curve, &q1, m1) || !geo_curve_point_at(curve, &q2, m2)) break;
    if (vec3_distance(&q1, &at) < vec3_distance(&q2, &at)) hi = m2;
    else lo = m1;
  }
  const double t = (lo + hi) / 2;
  D_POINT q;
  // The outputs are written only when this last evaluation succeeds.
  if (!geo_curve_point_at(curve, &q, t)) return 0;
  *start = q, *param = t;
  return 1;
}

int ruled_show_direction(ENT_HEADER* curve, const D_POINT* start, int reversed) {
  // blend_section_arrow is given no direction of its own, so the curve's flag is flipped for the
  // call and restored before returning, on failure as well.
  if (reversed) curve->flags2 ^= ENT2_REVERSED_PATH;
  const int ok = blend_section_arrow(start, curve);
  if (reversed) curve->flags2 ^= ENT2_REVERSED_PATH;
  return ok;
}

int ruled_number_check(double value) {
  // Compared as a double, so 10.4 is refused rather than cut to 10.
  if (value >= 1 && value <= 10) return 1;
  char text[256];
  std::snprintf(text, sizeof text, txt_load(5147), 1, 10);
  msg_show(13001, text, 0);
  return 0;
}

int ruled_options_dialog(int closed_count) {
  RULED_STATE& s = ruled_state;
  static const char* const kNumbers[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  // Clears an answer that cannot apply, since the check box is disabled for such curves.
  if (closed_count != 2) s.closed_option = 0;
  // Copied into strings because txt_load reuses its buffer; the items keep pointers to them until
  // dlgbox_run is over.
  const std::string title = txt_load(15704), number_label = txt_load(15564), closed_label = txt_load(15565);
  DLGBOX_ITEM items[4];
  items[0].kind = DLGBOX_CHOICE, items[0].label = number_label.c_str(), items[0].items = kNumbers;
  // The choice counts from 0 and the number from 1: 3 selects index 2, and a spline degree of 12
  // is held to 10, index 9.
  items[0].count = 10, items[0].selected = static_cast<std::int16_t>(std::clamp<int>(s.number, 1, 10) - 1);
  items[1].kind = DLGBOX_BUTTON, items[1].style = DLGBOX_CHECK, items[1].caption = closed_label.c_str();
  items[1].checked = s.closed_option, items[1].disabled = closed_count != 2;
  const std::int32_t buttons[] = {17217, 17001};
  dlgbox_init_range(items, 2, 2, buttons, 2);
  DLGBOX_HEADER h;
  h.title = title.c_str(), h.count = 4, h.items = items;
  dlgbox_layout(&h);
  const int y = dlgbox_stack_column(&h, 0, 0, 0, 10, 0, 1);
  dlgbox_place_range(&h, y + 6, 16, 2, 3);
  const int r = dlgbox_run(&h, 0, nullptr);
  // Items 2 and 3 are the buttons. Only leaving through item 2 stores the values; otherwise the
  // state keeps its number.
  if (r != 1 || h.focus != 2) return 0;
  s.number = static_cast<std::int16_t>(items[0].selected + 1);
  s.closed_option = items[1].checked ? 1 : 0;
  return 3;
}

int cmd_ruled() {
  RULED_STATE& s = ruled_state;
  s = {};
  // Paired with the call after the loop; the loop is left by break, never by return, so that the
  // pair stays complete.
  mac_block_counter(1);
  int r = 0;
  for (;;) {
    if (s.count < 2) {
      r = pick_curves();
      if (r != 3) break;
    }
    g_closed_count = (curve_closed(s.picks[0].curve) ? 1 : 0) + (curve_closed(s.picks[1].curve) ? 1 : 0);
    // Worked out again on every round, because a keyword may have exchanged a curve; a number from
    // an earlier round is not kept.
    s.number = static_cast<std::int16_t>(
        std::max(ruled_curve_number(s.picks[0].curve), ruled_curve_number(s.picks[1].curve)));
    const std::int32_t a[] = {kUndoPick, kReorient, kReverse, IDLIST_END};
    const std::int32_t b[] = {kUndoPick, g_closed_count ? kReverse : -kReverse, IDLIST_END};
    r = req_ask_short(1, a, b, &s.number, txt_load(15564), &ruled_number_check);
    if (r == REQ_KEYWORD) {
      // Taken back or turned round; a curve taken back is picked again.
      on_keyword(inp_answer.chosen_id);
      continue;
    }
    // Enter leads to the dialog, which asks for the closing itself; after a typed number the
    // closing is a separate question. Either way r must still be 3 for the build.
    if (r == REQ_EMPTY) r = ruled_options_dialog(g_closed_count);
    else if (r == 3 && g_closed_count == 2) r = req_ask_yes_no(&s.closed_option, txt_load(15565), 0, 0, 0, nullptr, 0);
    break;
  }
  mac_block_counter(0);
  unhighlight_picks();
  if (r != 3) return r;
  return build();
}

void ruled_command_set_handler() { cmd_set_handler(kRuledCommand, &cmd_ruled); }
