/*
 * Rounds the corner between two picked Lines. fc_pick returns each Line with its pick point,
 * cmd_fillet intersects the two, fc_kept_end decides which end of each survives, and the arc is
 * computed between those ends. The refusals come before the undo step opens, so a refused fillet
 * leaves the segments as they were. The radius and the trim flag are changed from within the picks
 * and stay changed whatever happens afterwards.
 */
#include "commands/edit/fillet_command.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/curves/fillet_arc.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/curves/intersect.h"
#include "input/point_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/draw/draw.h"
#include "render/views/view_coords.h"
#include "scene/undo/undo.h"
#include "ui/prompts/point_value.h"
#include "ui/select/pick_prompt.h"

FILLET_SETTINGS fillet_settings;

namespace {

constexpr std::int32_t kFillet = 1023;
constexpr std::int32_t kFcRadius = 17311, kFcTrimOn = 17381, kFcTrimOff = 17382;

// The radius asked until it is a positive finite number; the prompt's code.
int fc_ask_radius() {
  for (;;) {
    double value = fillet_settings.radius;
    const int r = req_get_point_ex(0, nullptr, nullptr, txt_load(15898), 0x20, nullptr, nullptr, nullptr,
                                   &value);
    if (r != REQ_LABEL) return r;
    // The sign counts here: a negative radius is refused just like zero, an infinity or a NaN.
    if (std::isfinite(value) && value >= geo_tolerance) {
      fillet_settings.radius = value;
      return r;
    }
    msg_show(12528, nullptr, 0);
    if (cmd_check_break()) return REQ_BREAK;
  }
}

// One segment picked, its options answered; 3 with the object and the pick
// point in view coordinates, else the code that ended the pick.
int fc_pick(int prompt, ENT_HEADER** out, D_POINT* pick) {
  for (;;) {
    // The option offered is the state to switch to, so with trimming on it is kFcTrimOff. The list
    // is rebuilt on each round to follow a change.
    const std::int32_t options[] = {kFcRadius, fillet_settings.trim ? kFcTrimOff : kFcTrimOn, IDLIST_END};
    static const std::int32_t keywords[] = {kFcRadius, kFcTrimOn, kFcTrimOff, IDLIST_END};
    sel_reset_request();
    bitset_add(&sel_req.allowed_types, omod_table.none);
    bitset_add(&sel_req.allowed_types, OT_LINE);
    int type = 0, picked = 0;
    ENT_HEADER* object = nullptr;
    const std::string text = txt_load(prompt);
    const int r = inp_pick_object(0, text.c_str(), options, keywords, 0, PICK_HIGHLIGHT, nullptr, &type, &object,
                                  &picked);
    if (r == REQ_KEYWORD) {
      if (inp_answer.chosen_id == kFcRadius) {
        const int asked = fc_ask_radius();
        // Leaving the radius prompt without a number leaves the pick as well.
        if (asked != REQ_LABEL) return asked;
      } else {
        fillet_settings.trim = inp_answer.chosen_id == kFcTrimOn ? 1 : 0;
      }
      continue;
    }
    if (r != REQ_LABEL || !object) return r;
    const auto* seg = ent_data_as<LINE_DATA>(object);
    // A segment without length has no direction to round against, so it is refused and another is
    // asked for.
    if (vec3_equal_tol(&seg->start, &seg->end, geo_tolerance)) {
      obj_unhighlight_redraw(object);
      msg_show(13195, nullptr, 0);
      if (cmd_check_break()) return REQ_BREAK;
      continue;
    }
    // fc_kept_end judges the side of the pick in the view, so the point is kept in view
    // coordinates with its depth removed.
    view_world_to_view(&inp_point_state.last_point, pick);
    pick->z = 0;
    *out = object;
    return REQ_LABEL;
  }
}

// The end of the segment that stays: the one away from the corner, or for a
// corner inside the segment the one on the side of the pick (in the view).
D_POINT fc_kept_end(const LINE_DATA* seg, const D_POINT* corner, const D_POINT* pick) {
  if (vec3_equal_tol(corner, &seg->start, geo_tolerance)) return seg->end;
  if (vec3_equal_tol(corner, &seg->end, geo_tolerance)) return seg->start;
  D_POINT s, e;
  vec3_sub(&seg->start, corner, &s);
  vec3_sub(&seg->end, corner, &e);
  D_POINT vc;
  view_world_to_view(corner, &vc);
  vc.z = 0;
  // A negative product means that the ends lie on opposite sides of the corner. For a segment from
  // 0 to 10 with the corner at 4 it is -4 * 6 = -24. A pick right on the corner names no side and
  // falls through to the longer part.
  if (vec3_dot(&s, &e) < -geo_angle_tolerance && !vec3_equal_tol(pick, &vc, geo_tolerance)) {
    D_POINT vs, side;
    view_world_to_view(&seg->start, &vs);
    vs.z = 0;
    vec3_sub(&vs, &vc, &vs);
    vec3_sub(pick, &vc, &side);
    // With the same segment and a pick at 7, the start lies at -4 and the pick at +3 from the
    // corner. The product -12 is negative, so the end at 10 is kept.
    return vec3_dot(&vs, &side) < -geo_angle_tolerance ? seg->end : seg->start;
  }
  // For a corner beyond the segment the farther end stays: with 0 to 10 and a corner at 12, that
  // is 0.
  return vec3_length(&s) > vec3_length(&e) ? seg->start : seg->end;
}

// The segment from the arc's end to its kept end, its change noted first.
void fc_trim(ENT_HEADER* object, const D_POINT* from, const D_POINT* kept) {
  // The old data must be saved before the next statement overwrites it.
  undo_save_object_data(3, object);
  *ent_data_as<LINE_DATA>(object) = LINE_DATA{*from, *kept};
  obj_redraw_changed(object);
}

}  // namespace

int cmd_fillet() {
  ENT_HEADER* first = nullptr;
  ENT_HEADER* second = nullptr;
  D_POINT pick1{}, pick2{};
  int r = fc_pick(15852, &first, &pick1);
  if (r != REQ_LABEL) return r;
  r = fc_pick(15853, &second, &pick2);
  // The first segment stays highlighted during the second pick, and this comes before the test so
  // that an abandoned pick clears it too.
  obj_unhighlight_redraw(first);
  if (r != REQ_LABEL) return r;
  obj_unhighlight_redraw(second);
  const LINE_DATA s1 = *ent_data_as<LINE_DATA>(first);
  const LINE_DATA s2 = *ent_data_as<LINE_DATA>(second);
  D_POINT meet[2];
  std::int16_t count = 0;
  if (!geo_segments_intersect3d(&s1, 0, &s2, 0, meet, &count)) {
    msg_show(12711, nullptr, 0);
    return 0;
  }
  if (count < 1) {
    msg_show(12712, nullptr, 0);
    return 0;
  }
  const D_POINT corner = meet[0];
  const D_POINT kept1 = fc_kept_end(&s1, &corner, &pick1);
  const D_POINT kept2 = fc_kept_end(&s2, &corner, &pick2);
  ARC_DATA arc{};
  // kept1 goes first, so the code below takes arc.start as lying on the first segment and arc.end
  // on the second.
  const int code = fillet_arc_compute(&kept1, fillet_settings.radius, &kept2, &corner, &arc);
  if (code != FILLET_OK) {
    msg_show(13001, ("Ошибка с кодом " + std::to_string(code)).c_str(), 0);
    return 0;
  }
  // The arc must start short of the kept end, or nothing would be left of the segment. A right
  // angle with radius 10 puts the arc's start 10 from the corner, so a kept part of 8 is refused
  // and one of 15 passes. The test holds with trimming off too.
  if (vec3_distance(&arc.start, &corner) + geo_tolerance > vec3_distance(&kept1, &corner)) {
    msg_show(12713, nullptr, 0);
    return 0;
  }
  if (vec3_distance(&arc.end, &corner) + geo_tolerance > vec3_distance(&kept2, &corner)) {
    msg_show(12714, nullptr, 0);
    return 0;
  }
  ENT_HEADER* made = ent_create_like(nullptr, OT_ARC, &arc);
  if (!made) return 0;
  // The arc and both trimmed segments share this step, so they are undone together.
  undo_begin_step(kFillet);
  undo_note_added(made);
  if (fillet_settings.trim) {
    fc_trim(first, &arc.start, &kept1);
    fc_trim(second, &arc.end, &kept2);
  }
  obj_store_output(made);
  title_mark_modified(1);
  undo_commit_step();
  return 3;
}

void fillet_set_handlers() { cmd_set_handler(kFillet, &cmd_fillet); }
