/*
 * Joins two picked lines with a new line across their corner. cmd_chamfer calls ch_pick twice,
 * intersects the two lines to find the corner, asks ch_far_end which end of each line stays, and
 * works out the cut points p1 and p2 from chamfer_settings. The checks and the allocation of the
 * new line come before the undo step opens, so a refusal leaves the scene as it was. The settings
 * are shared by the prompt keywords, the options dialog and the command, and a change made at
 * either prompt applies to the chamfer being made.
 */
#include "commands/modelling/chamfer_command.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/curves/intersect.h"
#include "geom/kernel/elem_data.h"
#include "geom/kernel/geo_errors.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/point_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "macro/scanner.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/calcedit.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/dialogs/wndplace.h"
#include "ui/select/pick_prompt.h"

CHAMFER_SETTINGS chamfer_settings;

namespace {

constexpr std::int32_t kChCommand = 1019;
constexpr std::int32_t kChDistances = 17667, kChAngle = 17313, kChTrim = 17381, kChNoTrim = 17382, kChDialog = 17319;
constexpr int kChPromptFirst = 15852, kChPromptSecond = 15853;
constexpr int kChMsgParallel = 12711, kChMsgApart = 12712, kChMsgShortFirst = 12713, kChMsgShortSecond = 12714,
              kChMsgAngle = 12715, kChMsgDistance = 12528, kChMsgNullLine = 13195, kChCaption = 6063;
constexpr int kChTitle = 15855;
constexpr int kChEditFirst = 101, kChEditSecond = 102, kChEditAngleDistance = 103, kChEditAngle = 104;
// Pairs of a label's control id and the id of the text loaded into it when the dialog starts.
constexpr int kChLabels[][2] = {{475, 15856}, {471, 15860}, {472, 15861}, {476, 15896}, {473, 15860}, {474, 15897}};
constexpr std::uint32_t kChUndoLineData = 3;

// Reads the four fields, refusing the first bad one; stores only when all pass.
int ch_accept(plat::TmplDialog& d) {
  // The order matters below: indexes 0 to 2 are distances, index 3 is the angle in degrees.
  const int ids[4] = {kChEditFirst, kChEditSecond, kChEditAngleDistance, kChEditAngle};
  double v[4] = {};
  for (int i = 0; i < 4; ++i) {
    if (!dlg_get_double(&d, ids[i], &v[i], 1, 1, nullptr)) return 0;
    // A distance must reach geo_tolerance; the angle must lie strictly between 0 and 90 degrees by
    // more than the tolerance, so 0 and 90 themselves are refused.
    const bool ok = i < 3 ? v[i] >= geo_tolerance : v[i] > geo_tolerance && v[i] < 90.0 - geo_tolerance;
    if (!ok) {
      const std::string text = txt_load(i < 3 ? kChMsgDistance : kChMsgAngle), caption = txt_load(kChCaption);
      ui_message_box(d.handle(), text.c_str(), caption.c_str(), plat::MB_OK | plat::MB_ICONERROR, 1);
      // The dialog stays open with the focus in the bad field, and chamfer_settings still holds
      // its old values.
      d.set_focus(ids[i]);
      return 0;
    }
  }
  chamfer_settings.first = v[0];
  chamfer_settings.second = v[1];
  chamfer_settings.angle_distance = v[2];
  // The field is in degrees and the setting in radians: 45 is stored as 0.7854. The dialog
  // converts back when it fills the field.
  chamfer_settings.angle = v[3] / 180.0 * M_PI;
  d.end(3);
  return 1;
}

// Fills the fields from chamfer_settings and ends with 3 through ch_accept or with 0 on cancel. A
// refused value does not end the dialog, whether it came from OK or from closing the window.
std::intptr_t ch_options_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t, void*) {
  switch (message) {
    case plat::WM_INITDIALOG: {
      for (int id : {471, 472, 473, 474, 475, 476, 101, 102, 103, 104, 1, 2}) d.set_font(id, plat::ui().dialog_font());
      wnd_center_on_desktop(d.handle());
      d.set_caption(txt_load(kChTitle));
      dlg_set_double(&d, kChEditFirst, chamfer_settings.first);
      dlg_set_double(&d, kChEditSecond, chamfer_settings.second);
      dlg_set_double(&d, kChEditAngleDistance, chamfer_settings.angle_distance);
      dlg_set_double(&d, kChEditAngle, chamfer_settings.angle / M_PI * 180.0);
      for (const auto& label : kChLabels) d.set_text(label[0], txt_load(label[1]));
      return 1;
    }
    // Closing the window accepts as OK does.
    case plat::WM_CLOSE: ch_accept(d); return 1;
    case plat::WM_COMMAND: {
      const int id = static_cast<int>(plat::lo_word(wparam));
      if (id == 1) ch_accept(d);
      if (id == 2) d.end(0);
      return 1;
    }
    default: return 0;
  }
}

// Unit direction from one point to the other; the points must differ for the result to mean a
// direction.
D_POINT ch_unit(const D_POINT& from, const D_POINT& to) {
  D_POINT u;
  vec3_sub(&to, &from, &u);
  vec3_normalize(&u);
  return u;
}

// Which end of the line stays (0 start, 1 end) for the corner x and the pick point.
int ch_far_end(const LINE_DATA& l, const D_POINT& x, const D_POINT& pick) {
  // A corner on one end leaves the other end as the one that can stay.
  if (vec3_equal_tol(&x, &l.start, geo_tolerance)) return 1;
  if (vec3_equal_tol(&x, &l.end, geo_tolerance)) return 0;
  D_POINT a, b;
  vec3_sub(&l.start, &x, &a);
  vec3_sub(&l.end, &x, &b);
  // The vectors from the corner to the two ends point opposite ways when the corner lies inside
  // the line. The picked side then stays: on a line from 0 to 10 with the corner at 4, a pick at 7
  // gives a = -4 and p = 3, a negative product, so the end stays; a pick at 1 keeps the start.
  if (vec3_dot(&a, &b) < -geo_angle_tolerance && !vec3_equal_tol(&pick, &x, geo_tolerance)) {
    D_POINT p;
    vec3_sub(&pick, &x, &p);
    return vec3_dot(&a, &p) < -geo_angle_tolerance ? 1 : 0;
  }
  // The corner is outside the line, or the pick fell on the corner, so the farther end stays. With
  // the line from 0 to 10 and the corner at 12, the distances are 12 and 2 and the start stays.
  return vec3_distance(&l.start, &x) > vec3_distance(&l.end, &x) ? 0 : 1;
}

// One line picked; its pick point is where it was picked (a typed one: the last point).
int ch_pick(int prompt, ENT_HEADER** line, D_POINT* pick) {
  // Each keyword changes a setting and goes round again, so the request and its option list are
  // rebuilt from the new settings.
  for (;;) {
    sel_reset_request();
    bitset_add(&sel_req.allowed_types, omod_table.none);
    bitset_add(&sel_req.allowed_types, OT_LINE);
    // Despite its name this is the id of the mode in force. It goes into the options negated: in
    // angle mode the list begins 17667, -17313. Of the two trim keywords, the one that would
    // change the setting is offered.
    const std::int32_t mode_off = chamfer_settings.angle_mode ? kChAngle : kChDistances;
    const std::int32_t options[] = {mode_off == kChDistances ? -kChDistances : kChDistances,
                                    mode_off == kChAngle ? -kChAngle : kChAngle,
                                    chamfer_settings.trim ? kChNoTrim : kChTrim, kChDialog, IDLIST_END};
    static const std::int32_t keys[] = {kChDistances, kChAngle, kChTrim, kChNoTrim, kChDialog, IDLIST_END};
    int type = 0, picked = 0;
    *line = nullptr;
    const std::string text = txt_load(prompt);
    const int r = inp_pick_object(1, text.c_str(), options, keys, 0, PICK_HIGHLIGHT, nullptr, &type, line, &picked);
    if (r == REQ_KEYWORD) {
      switch (inp_answer.chosen_id) {
        case kChAngle: chamfer_settings.angle_mode = 1; break;
        case kChDistances: chamfer_settings.angle_mode = 0; break;
        case kChTrim: chamfer_settings.trim = 1; break;
        case kChNoTrim: chamfer_settings.trim = 0; break;
        case kChDialog: chamfer_options_dialog(); break;
        default: break;
      }
      continue;
    }
    // A pick that reports success without a line is turned into a break, so on REQ_LABEL the
    // caller can rely on *line being set.
    if (r != REQ_LABEL || !*line) return r == REQ_LABEL ? REQ_BREAK : r;
    const LINE_DATA& l = *ent_data_as<LINE_DATA>(*line);
    // A line of no length has no direction to measure along, so it is refused and the prompt
    // repeats unless cmd_check_break returns 0.
    if (vec3_equal_tol(&l.start, &l.end, geo_tolerance)) {
      obj_unhighlight_redraw(*line);
      msg_show(kChMsgNullLine, nullptr, 0);
      if (!cmd_check_break()) return REQ_BREAK;
      continue;
    }
    *pick = inp_point_state.last_point;
    return REQ_LABEL;
  }
}

// Shows the message and gives the code to return, so a refusal is a single return statement in
// cmd_chamfer.
int ch_fail(int message) {
  msg_show(message, nullptr, 0);
  return REQ_BREAK;
}

}  // namespace

int chamfer_options_dialog() {
  const int r = dlg_run_template("ChamferOptions", plat::ui().main_window(), &ch_options_proc, nullptr, 1);
  return r == 3 ? 3 : 0;
}

int cmd_chamfer() {
  ENT_HEADER* lines[2] = {};
  D_POINT picks[2];
  for (int i = 0; i < 2; ++i) {
    const int r = ch_pick(i ? kChPromptSecond : kChPromptFirst, &lines[i], &picks[i]);
    if (r != REQ_LABEL) {
      // The first line is still highlighted from its own pick, so leaving at the second prompt has
      // to clear it here.
      if (i) obj_unhighlight_redraw(lines[0]);
      return r;
    }
  }
  obj_unhighlight_redraw(lines[0]);
  obj_unhighlight_redraw(lines[1]);
  // Copies, so the geometry below does not depend on the line records that trimming rewrites
  // later.
  const LINE_DATA l1 = *ent_data_as<LINE_DATA>(lines[0]), l2 = *ent_data_as<LINE_DATA>(lines[1]);
  D_POINT x;
  std::int16_t count = 0;
  // Cleared first, because the failure branch reads geo_error to choose its message and an older
  // code would mislead it.
  geo_error = 0;
  if (!geo_segments_intersect3d(&l1, 0, &l2, 0, &x, &count) || !count)
    return ch_fail(geo_error == GEO_TXT_NOT_COPLANAR ? kChMsgApart : kChMsgParallel);
  // From here on f1 and f2 are the ends that stay, and u1 and u2 point from the corner towards
  // them, so distances are measured into the part of each line that is kept.
  const int far1 = ch_far_end(l1, x, picks[0]), far2 = ch_far_end(l2, x, picks[1]);
  const D_POINT f1 = far1 ? l1.end : l1.start, f2 = far2 ? l2.end : l2.start;
  const D_POINT u1 = ch_unit(x, f1), u2 = ch_unit(x, f2);
  D_POINT p1, p2;
  const double len1 = vec3_distance(&f1, &x);
  if (!chamfer_settings.angle_mode) {
    // The kept part must be longer than the cut by the tolerance, otherwise trimming would leave a
    // line of no length: a part of exactly 2.0 is refused for a distance of 2.0.
    if (len1 < chamfer_settings.first + geo_tolerance) return ch_fail(kChMsgShortFirst);
    if (vec3_distance(&f2, &x) < chamfer_settings.second + geo_tolerance) return ch_fail(kChMsgShortSecond);
    p1 = {x.x + chamfer_settings.first * u1.x, x.y + chamfer_settings.first * u1.y, x.z + chamfer_settings.first * u1.z};
    p2 = {x.x + chamfer_settings.second * u2.x, x.y + chamfer_settings.second * u2.y,
          x.z + chamfer_settings.second * u2.z};
  } else {
    // In this mode the distance is laid off on the first line picked, and the angle is measured
    // there, so the order of the picks matters.
    const double dist = chamfer_settings.angle_distance, a = std::fabs(chamfer_settings.angle);
    if (len1 < dist + geo_tolerance) return ch_fail(kChMsgShortFirst);
    p1 = {x.x + dist * u1.x, x.y + dist * u1.y, x.z + dist * u1.z};
    // Back towards the corner, turned by the angle towards the second line.
    D_POINT n, w;
    // w is the part of u2 square to u1, in the plane of both lines. For u1 = (1,0,0) and u2 =
    // (0,1,0), n is (0,0,1) and w is (0,1,0). With distance 2 and 45 degrees the cut starts at
    // (2,0,0), runs along (-0.707,0.707,0) and meets the second line's axis at (0,2,0). Lines
    // along one direction give w no length and are refused.
    vec3_cross(&u1, &u2, &n);
    vec3_cross(&n, &u1, &w);
    if (!vec3_normalize(&w)) return ch_fail(kChMsgParallel);
    const D_POINT dir = {-u1.x * std::cos(a) + w.x * std::sin(a), -u1.y * std::cos(a) + w.y * std::sin(a),
                         -u1.z * std::cos(a) + w.z * std::sin(a)};
    // The second point just gives the cut's direction, one unit on from p1; p2 comes from its
    // intersection with the second line.
    const LINE_DATA cut = {p1, {p1.x + dir.x, p1.y + dir.y, p1.z + dir.z}};
    geo_error = 0;
    if (!geo_segments_intersect3d(&cut, 0, &l2, 0, &p2, &count) || !count)
      return ch_fail(geo_error == GEO_TXT_NOT_COPLANAR ? kChMsgShortSecond : kChMsgParallel);
  }
  const LINE_DATA made = {p1, p2};
  ENT_HEADER* e = ent_alloc_typed(OT_LINE, &made);
  // Nothing has been recorded yet, so a failed allocation needs no undo.
  if (!e) return REQ_BREAK;
  undo_begin_step(kChCommand);
  lst_append_in_slot(0, &scene_state.scene_objects, e);
  obj_place_and_draw(e);
  undo_note_added(e);
  if (chamfer_settings.trim) {
    const D_POINT ends[2] = {p1, p2};
    // The end that moves is the opposite of the one that stays: far1 = 1 keeps the end, so the
    // start is set to p1.
    const int moving[2] = {far1 ? 0 : 1, far2 ? 0 : 1};
    for (int i = 0; i < 2; ++i) {
      // The order matters: the old data is saved for undo and the old picture erased while the
      // record still holds the old ends, then the end is moved and the line drawn anew.
      undo_save_object_data(kChUndoLineData, lines[i]);
      obj_erase(lines[i]);
      auto* l = ent_data_as<LINE_DATA>(lines[i]);
      (moving[i] ? l->end : l->start) = ends[i];
      obj_set_modified(lines[i]);
      obj_draw_tree(lines[i], 0);
    }
  }
  model_mark_modified();
  undo_commit_step();
  obj_store_output(e);
  return REQ_LABEL;
}

void chamfer_set_handlers() { cmd_set_handler(kChCommand, &cmd_chamfer); }
