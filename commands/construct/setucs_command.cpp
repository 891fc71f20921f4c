/*
 * Runs the setucs command. The options that build a frame hand it to uc_install, which puts the
 * replaced UCS onto the history and into the undo step before the new one becomes current. The
 * questions share view_coords_state.ucs_pair[1], read as the current UCS, and frame_preview_state,
 * which is filled before a question so that its preview callback can draw the frame. Helpers
 * report a new UCS through a changed flag apart from their result, and cmd_setucs commits or
 * cancels its undo step by that flag. The name options work on the store of named systems, with a
 * dialog behind an empty answer when saving or restoring.
 */
#include "commands/construct/setucs_command.h"

#include <cstdint>
#include <string>
#include <vector>

#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "geom/kernel/lines.h"
#include "input/point_state.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "platform/ui/dlg_template.h"
#include "platform/ui/ui.h"
#include "render/redraw/redraw.h"
#include "render/views/local_frames.h"
#include "render/views/ucs_frames.h"
#include "render/views/ucs_history.h"
#include "render/views/ucs_named.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "scene/blocks/selection.h"
#include "scene/undo/undo.h"
#include "ui/dialogs/dlgrun.h"
#include "ui/prompts/frame_preview.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/prompts/rotation_axis.h"
#include "ui/prompts/xform_preview.h"
#include "ui/select/pick_prompt.h"
#include "ui/select/sel_prompt.h"

namespace {

constexpr std::int32_t kUcCommand = 1029;
constexpr std::int32_t kUcOrigin = 17529, kUcRotate = 17291, kUcAtOrigin = 17101, kUcObject = 17292, kUcWorld = 17100,
                       kUcView = 17119, kUcPrevious = 17372, kUcSave = 17373, kUcRestore = 17374, kUcDelete = 17375,
                       kUcDone = 17002, kUcAxisX = 17293, kUcBase = 17109, kUcTree = 17408;
constexpr int kUcPromptFirst = 15740, kUcPromptObject = 15741, kUcPromptOffset = 15733, kUcPromptBase = 15523,
              kUcPromptTarget = 15522, kUcPromptRestore = 15881, kUcPromptDelete = 15882, kUcPromptSave = 15883;
// Indexed by axis number 0 to 2, the same offset that is added to kUcAxisX, so prompts and
// keywords must keep the same order.
constexpr int kUcAxisPrompts[3] = {15742, 15743, 15783};
constexpr int kUcMsgGeneral = 13001, kUcTextAtOrigin = 5162, kUcTextCollinear = 5164, kUcMsgNoName = 12707;
constexpr std::uint32_t kUcNameFlags = 10592, kUcDeleteFlags = 10240;
constexpr int kUcMsgNotAvailable = 5367;
constexpr int kUcNameField = 101, kUcNameList = 601, kUcNameDelete = 201;
constexpr double kUcMarkerSize = 1;

// The name dialog's mode and answer, and the name last typed there.
struct UcNameDialog {
  // Read on OK: 1 takes the typed field, other values take the selected row.
  int mode = 0;
  std::string name;
};
// Set by ucs_named_save, also for a name typed at the prompt, and before the store is tried, so a
// name that could not be stored is offered again.
std::string g_uc_last_name;

// The frame being built shown at the cursor: the current UCS's axes until
// the points turn them.
void uc_preview_start(int mode) {
  // Sets mode, frame and first_call and leaves the points alone. uc_three_points relies on that:
  // it fills points[0] once, before its loops call this again.
  FRAME_PREVIEW_STATE& s = frame_preview_state;
  s.mode = mode;
  s.frame = view_coords_state.ucs_pair[1];
  s.first_call = 1;
}

// Puts the last point back on whichever path the command returns, since the options move it for
// their own questions. The copy is taken on construction, so the object must exist before the
// first of them runs.
struct UcLastPointKept {
  D_POINT kept = inp_point_state.last_point;
  ~UcLastPointKept() { inp_set_last_point(&kept); }
};

D_POINT uc_answer() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

// The frame keeps its translation in elements 3, 7 and 11; axis a is the column m[a], m[4 + a],
// m[8 + a].
D_POINT uc_origin() {
  const MAT4& f = view_coords_state.ucs_pair[1];
  return {f.m[3], f.m[7], f.m[11]};
}

// A new UCS: the one it replaces onto the history and into the undo step.
int uc_install(const MAT4& frame, int* changed) {
  // A frame without an inverse is refused with 0 before anything is touched, so UCS, history and
  // undo step stay as they were. The inverse itself is not used.
  MAT4 check;
  if (!mat4_invert(&frame, &check)) return 0;
  // Neither of these two calls is given a frame, so they must run while the old UCS is still
  // current; after ucs_set_current they would find the new one.
  ucs_history_push();
  undo_save_object_data(UCS_UNDO_KIND, nullptr);
  ucs_set_current(&frame);
  *changed = 1;
  return REQ_LABEL;
}

// The axis keywords with the given ones shown disabled.
void uc_axis_list(std::int32_t list[5], int off1, int off2) {
  list[0] = kUcDone;
  // A negative id marks a disabled entry. With off1 = 0 and off2 = -1 the list reads 17002,
  // -17293, 17294, 17295, end.
  for (int a = 0; a < 3; ++a) list[1 + a] = a == off1 || a == off2 ? -(kUcAxisX + a) : kUcAxisX + a;
  list[4] = IDLIST_END;
}

// Asks for a point on one axis, then for a point that fixes the plane with a second axis. count
// holds how many points are valid, 1 to 3. Ending a question with Done is no cancel: the frame is
// built from the points given so far and installed.
int uc_three_points(const D_POINT& origin, int* changed) {
  int axis = 0, plane = 1;
  // Points that are never given stay at the origin, so p[2] has a defined value when the frame is
  // built from two points.
  D_POINT p[3] = {origin, origin, origin};
  inp_set_last_point(&origin);
  int count = 1;
  FRAME_PREVIEW_STATE& fp = frame_preview_state;
  fp.points[0] = origin;
  for (;;) {
    std::int32_t list[5];
    uc_axis_list(list, axis, -1);
    uc_preview_start(2);
    fp.axis_a = axis + 1;
    fp.axis_b = plane + 1;
    // Beside the origin along the current plane axis, so that the preview has a plane.
    const MAT4& f = view_coords_state.ucs_pair[1];
    fp.points[2] = {origin.x + f.m[plane], origin.y + f.m[4 + plane], origin.z + f.m[8 + plane]};
    const int r = inp_get_point(0, 0, list, list, txt_load(kUcAxisPrompts[axis]), &frame_preview);
    if (r == REQ_KEYWORD && inp_answer.chosen_id >= kUcAxisX && inp_answer.chosen_id <= kUcAxisX + 2) {
      // An axis keyword changes what the next point means and asks again. Choosing 17295 gives
      // axis 2 and plane (2 + 1) % 3 = 0, so the two differ.
      axis = inp_answer.chosen_id - kUcAxisX;
      plane = (axis + 1) % 3;
      continue;
    }
    if (r == REQ_KEYWORD || r == REQ_DONE) break;
    if (r != REQ_LABEL) return r;
    p[1] = uc_answer();
    // A point on the origin gives no direction for the axis, so it is refused and asked again
    // unless the break check ends the question.
    if (!vec3_equal_tol(&p[1], &origin, geo_tolerance)) {
      count = 2;
      break;
    }
    msg_show(kUcMsgGeneral, txt_load(kUcTextAtOrigin), 0);
    if (cmd_check_break()) return REQ_BREAK;
  }
  // Entered when a second point was taken. Leaving early keeps count at 2; a usable third point
  // makes it 3.
  while (count == 2) {
    std::int32_t list[5];
    // Neither the axis of the second point nor the current plane axis can be chosen.
    uc_axis_list(list, axis, plane);
    uc_preview_start(3);
    fp.points[1] = p[1];
    fp.axis_a = axis + 1;
    fp.axis_b = plane + 1;
    const int r = inp_get_point(0, 0, list, list, txt_load(kUcAxisPrompts[plane]), &frame_preview);
    if (r == REQ_KEYWORD && inp_answer.chosen_id >= kUcAxisX && inp_answer.chosen_id <= kUcAxisX + 2) {
      // The axis of the second point stays fixed from here on; a keyword changes just the plane
      // axis. The two must differ, which is why uc_axis_list disables both current ones.
      plane = inp_answer.chosen_id - kUcAxisX;
      continue;
    }
    if (r == REQ_KEYWORD || r == REQ_DONE) break;
    if (r != REQ_LABEL) return r;
    p[2] = uc_answer();
    D_POINT n;
    double d = 0;
    // Used as a test: three points on one line span no plane. The normal and distance it returns
    // are not needed.
    if (plane_from_3_points(&p[0], &p[1], &p[2], &n, &d)) {
      count = 3;
      break;
    }
    msg_show(kUcMsgGeneral, txt_load(kUcTextCollinear), 0);
    if (cmd_check_break()) return REQ_BREAK;
  }
  MAT4 frame;
  if (count == 1) {
    // The origin alone: the axes stay those of the current UCS.
    frame = view_coords_state.ucs_pair[1];
    frame.m[3] = origin.x, frame.m[7] = origin.y, frame.m[11] = origin.z;
  } else {
    geo_frame_from_points(static_cast<std::int16_t>(count), &p[0], &p[1], &p[2], &frame,
                          static_cast<std::int16_t>(axis), static_cast<std::int16_t>(plane));
  }
  return uc_install(frame, changed);
}

// Gets the axis frame first, then the angle, and turns the current UCS by them. Leaving the axis
// question returns that request's result unchanged.
int uc_rotate(int* changed) {
  MAT4 axis;
  int r = ask_rotation_axis(&axis);
  if (r != REQ_LABEL) return r;
  double angle = 0;
  {
    // ucs_rotate_preview receives just the cursor position and reads the axis from
    // cons_state.xform_rotate_frame, so the scope has to enclose the angle question.
    const XformRotateFrameScope scope(&axis);
    r = ask_angle_echo(&angle, 0, &ucs_rotate_preview, nullptr, nullptr);
  }
  // Done without an angle counts as finished: 3 goes back with changed still 0, so cmd_setucs
  // cancels the undo step.
  if (r == REQ_DONE) return REQ_LABEL;
  if (r != REQ_LABEL) return r;
  MAT4 frame;
  if (!ucs_turned(axis, angle, &frame)) return 0;
  return uc_install(frame, changed);
}

// Moves the UCS by an offset and keeps its axes. The first answer is used as the offset itself;
// the base keyword asks for two points instead and takes their difference, so base (1, 2, 0) and
// target (4, 2, 0) give d = (3, 0, 0).
int uc_move_origin(int* changed) {
  const D_POINT origin = uc_origin();
  inp_set_last_point(&origin);
  static const std::int32_t keys[] = {kUcBase, IDLIST_END};
  uc_preview_start(4);
  frame_preview_state.base = origin;
  int r = inp_point_prompt_loop(0x60, keys, keys, txt_load(kUcPromptOffset), &origin, &frame_preview);
  D_POINT d{};
  if (r == REQ_LABEL || r == REQ_EMPTY) {
    d = uc_answer();
  } else if (r == REQ_KEYWORD) {
    r = inp_get_point(0, 1, nullptr, nullptr, txt_load(kUcPromptBase), nullptr);
    if (r == REQ_DONE) return REQ_LABEL;
    if (r != REQ_LABEL && r != REQ_EMPTY) return r;
    const D_POINT base = r == REQ_LABEL ? uc_answer() : inp_point_state.last_point;
    // The base becomes the last point, because an empty answer to the target question is read from
    // there.
    inp_set_last_point(&base);
    r = inp_get_point(0, 1, nullptr, nullptr, txt_load(kUcPromptTarget), nullptr);
    if (r == REQ_DONE) return REQ_LABEL;
    if (r != REQ_LABEL && r != REQ_EMPTY) return r;
    const D_POINT to = r == REQ_LABEL ? uc_answer() : inp_point_state.last_point;
    vec3_sub(&to, &base, &d);
  } else if (r == REQ_DONE) {
    return REQ_LABEL;
  } else {
    return r;
  }
  MAT4 frame = view_coords_state.ucs_pair[1];
  mat4_translate(&frame, &d);
  return uc_install(frame, changed);
}

// Takes the frame of a picked object, or of the one object chosen in the objects tree. An object
// without a frame gives 0 and leaves the UCS alone.
int uc_object(int* changed) {
  ENT_HEADER* object = nullptr;
  static const std::int32_t keys[] = {kUcTree, IDLIST_END};
  sel_reset_request();
  sel_set_pick_filter(&ucs_object_pick_filter);
  int type = 0, picked = 0;
  int r = inp_pick_object(0, txt_load(kUcPromptObject), keys, keys, 0, 0, nullptr, &type, &object, &picked);
  // The filter is shared selection state, so it comes off before any of the returns below;
  // otherwise later picks would still run through it.
  sel_set_pick_filter(nullptr);
  if (r == REQ_KEYWORD && inp_answer.chosen_id == kUcTree) {
    r = ucs_object_tree_pick();
    if (r != REQ_LABEL) return r;
    // The tree leaves its choice in the scene selection. The pointer is read before the selection
    // is emptied, so that the object does not stay selected after the command.
    object = scene_state.scene_selection.first;
    sel_empty();
  }
  if (r != REQ_LABEL) return r;
  if (!object) return REQ_DONE;
  MAT4 frame;
  if (!obj_frame_get(object, &frame, 0, 0)) return 0;
  return uc_install(frame, changed);
}

// A name typed at the prompt; 3 with it, 11 for an empty answer.
int uc_ask_name(int prompt, std::uint32_t flags, std::string* name) {
  // The 1 and 0 calls must stay paired around the question, ahead of the returns.
  mac_block_counter(1);
  const int r = req_ask(nullptr, nullptr, txt_load(prompt), flags);
  mac_block_counter(0);
  if (r == REQ_EMPTY || r == REQ_DONE) return r;
  if (r != REQ_STRING) return r;
  // A missing text counts as empty, and an empty string is reported as REQ_EMPTY, so callers
  // handle it like an empty answer. Longer names are cut to UCS_NAME_MAX.
  const char* text = req_answer_text();
  *name = text ? std::string(text).substr(0, UCS_NAME_MAX) : std::string();
  return name->empty() ? REQ_EMPTY : REQ_LABEL;
}

// OK: the names taken off the list go, and the answer is read.
void uc_name_accept(plat::TmplDialog& d, UcNameDialog* dialog) {
  // Collected first and deleted after the loop, because the rows carry indexes into the named list
  // that a deletion could shift. With three names and rows 0 and 2 left, name 1 goes.
  std::vector<std::string> gone;
  const int n = d.list_count(kUcNameList);
  for (std::int32_t i = 0; i < ucs_named_count(); ++i) {
    bool listed = false;
    for (int k = 0; k < n && !listed; ++k) listed = d.list_data(kUcNameList, k) == i;
    if (!listed) gone.emplace_back(ucs_named_at(i)->name);
  }
  for (const std::string& name : gone) ucs_named_delete(name.c_str());
  if (dialog->mode == 1) {
    dialog->name = d.text(kUcNameField).substr(0, UCS_NAME_MAX);
  } else {
    const int k = d.list_selection(kUcNameList);
    dialog->name = k >= 0 ? d.list_text(kUcNameList, k) : std::string();
  }
  d.end(1);
}

// The delete button takes rows off the list and does not touch the stored systems; uc_name_accept
// works out on OK which ones are missing.
std::intptr_t uc_name_proc(plat::TmplDialog& d, unsigned message, std::uintptr_t wparam, std::intptr_t,
                           void* context) {
  auto* dialog = static_cast<UcNameDialog*>(context);
  switch (message) {
    case plat::WM_INITDIALOG: {
      for (std::int32_t i = 0; i < ucs_named_count(); ++i) {
        const int k = d.list_add(kUcNameList, ucs_named_at(i)->name);
        // Row numbers change when a row is removed, so the index into the named list travels with
        // the row.
        d.list_set_data(kUcNameList, k, i);
      }
      const bool any = d.list_count(kUcNameList) > 0;
      if (any) d.list_select(kUcNameList, 0);
      d.enable(kUcNameDelete, any);
      if (dialog->mode == 1) {
        d.set_text(kUcNameField, g_uc_last_name.c_str());
        d.set_focus(kUcNameField);
      } else {
        d.enable(kUcNameField, false);
        d.set_focus(kUcNameList);
      }
      // The focus was set above; by the Win32 dialog rule a nonzero result would hand it to the
      // default control.
      return 0;
    }
    case plat::WM_COMMAND: {
      const unsigned id = plat::lo_word(wparam), code = plat::hi_word(wparam);
      if (id == kUcNameList && code == plat::LBN_SELCHANGE && dialog->mode == 1) {
        const int k = d.list_selection(kUcNameList);
        if (k >= 0) d.set_text(kUcNameField, d.list_text(kUcNameList, k).c_str());
      } else if (id == kUcNameDelete) {
        const int k = d.list_selection(kUcNameList);
        if (k >= 0) {
          d.list_delete(kUcNameList, k);
          const int left = d.list_count(kUcNameList);
          // Keeps a row selected at the same place, or the new last one: removing row 2 of three
          // leaves two, 2 < 2 fails, and row 1 is selected.
          if (left > 0) d.list_select(kUcNameList, k < left ? k : left - 1);
          d.enable(kUcNameDelete, left > 0);
        }
      } else if (id == 1) {
        uc_name_accept(d, dialog);
      } else if (id == 2) {
        d.end(0);
      }
      return 1;
    }
    default: return 0;
  }
}

}  // namespace

// The steps read from right to left: into the axis frame, a turn about its z axis, and back to
// world. With an identity axis frame and an angle of pi, a UCS origin at (1, 0, 0) goes to (-1, 0,
// 0). *out is written on success alone.
int ucs_turned(const MAT4& axis, double angle, MAT4* out) {
  MAT4 back;
  if (!mat4_invert(&axis, &back)) return 0;
  MAT4 frame = view_coords_state.ucs_pair[1];
  mat4_premultiply(&frame, &back);
  mat4_rotate_axis(&frame, -3, angle);
  mat4_premultiply(&frame, &axis);
  *out = frame;
  return 1;
}

int ucs_rotate_preview(int x, int y) {
  double angle = 0;
  MAT4 turned;
  // Without an axis, a cursor angle or an inverse there is no frame to show, and the stored
  // preview frame stays as it was.
  const MAT4* axis = cons_state.xform_rotate_frame;
  if (!axis || !dyn_rotate_cursor_angle(x, y, &angle) || !ucs_turned(*axis, angle, &turned))
    return wnd_redraw_may_continue();
  frame_preview_state.frame = turned;
  return frame_tripod_show(&turned);
}

int ucs_name_dialog(int mode, std::string* name) {
  UcNameDialog dialog;
  dialog.mode = mode;
  // uc_name_proc ends with 1 for OK and 0 for cancel; a negative result means the dialog did not
  // run.
  const int r = dlg_run_template("SEL_UCS_BY_NAME", plat::ui().main_window(), &uc_name_proc, &dialog, 1);
  if (r < 0) return 0;
  if (r != 1) return REQ_DONE;
  *name = dialog.name;
  return REQ_LABEL;
}

int ucs_object_tree_pick() {
  if (!app_seams.objects_tree_run) {
    msg_show(kUcMsgNotAvailable, nullptr, 0);
    return REQ_DONE;
  }
  // Emptied first, so that the count afterwards reflects the tree's choice and not an earlier
  // selection. On success the object stays selected for uc_object to read.
  sel_empty();
  app_seams.objects_tree_run(nullptr, txt_load(kUcPromptObject));
  return scene_state.scene_selection.count == 1 ? REQ_LABEL : REQ_DONE;
}

int ucs_object_pick_filter(int, int, void* candidates, int count) {
  // With several candidates there is no single frame to draw yet, so they pass without a test.
  if (count != 1 || !candidates) return 1;
  ENT_HEADER* object = static_cast<ENT_HEADER**>(candidates)[0];
  MAT4 frame;
  if (!object || !obj_frame_get(object, &frame, 0, 0)) return 0;
  const D_POINT origin{0, 0, 0}, ends{kUcMarkerSize, kUcMarkerSize, kUcMarkerSize};
  return frame_tripod_draw(&origin, &ends, -1, &frame);
}

int ucs_named_save() {
  std::string name;
  int r = uc_ask_name(kUcPromptSave, kUcNameFlags, &name);
  if (r == REQ_EMPTY) {
    r = ucs_name_dialog(1, &name);
    // OK with an empty field counts as leaving, so no system is stored without a name.
    if (r == REQ_LABEL && name.empty()) r = REQ_DONE;
  }
  if (r != REQ_LABEL) return r;
  g_uc_last_name = name;
  if (!ucs_named_set(name.c_str(), &view_coords_state.ucs_pair[1])) {
    msg_show(13012, nullptr, 1);
    return 0;
  }
  return REQ_LABEL;
}

int ucs_named_restore(int* changed) {
  for (;;) {
    std::string name;
    int r = uc_ask_name(kUcPromptRestore, kUcNameFlags, &name);
    if (r == REQ_EMPTY) {
      r = ucs_name_dialog(0, &name);
      // Cancel, or OK with no row chosen, ends the option with 3 and no new UCS; 0 is kept for a
      // dialog that could not run.
      if (r != REQ_LABEL || name.empty()) return r == 0 ? 0 : REQ_LABEL;
    }
    if (r != REQ_LABEL) return r;
    if (const UCS_NAMED* f = ucs_named_find(name.c_str())) return uc_install(f->matrix, changed);
    msg_show(kUcMsgNoName, name.c_str(), 0);
    if (cmd_check_break()) return REQ_BREAK;
  }
}

// Repeats until a name is deleted or the question is left. Unlike save and restore, an empty
// answer opens no dialog and goes back as 11.
int ucs_named_remove() {
  for (;;) {
    std::string name;
    const int r = uc_ask_name(kUcPromptDelete, kUcDeleteFlags, &name);
    if (r != REQ_LABEL) return r;
    if (ucs_named_delete(name.c_str())) return REQ_LABEL;
    msg_show(kUcMsgNoName, name.c_str(), 0);
    if (cmd_check_break()) return REQ_BREAK;
  }
}

int cmd_setucs() {
  UcLastPointKept kept;
  undo_begin_step(kUcCommand);
  int changed = 0;
  // The previous option is shown disabled, by its negative id, while the history is empty.
  const std::int32_t options[] = {kUcOrigin, kUcRotate, kUcAtOrigin, kUcObject, kUcWorld, kUcView,
                                  ucs_history_count() > 0 ? kUcPrevious : -kUcPrevious,
                                  kUcSave, kUcRestore, kUcDelete, IDLIST_END};
  uc_preview_start(1);
  int r = inp_get_point(0, 1, options, options, txt_load(kUcPromptFirst), &frame_preview);
  if (r == REQ_LABEL || r == REQ_EMPTY) {
    // The first question already supplies the origin: a point is taken as it is, an empty answer
    // means the last point.
    r = uc_three_points(r == REQ_LABEL ? uc_answer() : inp_point_state.last_point, &changed);
  } else if (r == REQ_KEYWORD) {
    switch (inp_answer.chosen_id) {
      case kUcWorld: {
        MAT4 world;
        mat4_identity(&world);
        r = uc_install(world, &changed);
        break;
      }
      case kUcAtOrigin: r = uc_three_points(uc_origin(), &changed); break;
      case kUcView: r = uc_install(views_state.view_array[0].proj.to_world, &changed); break;
      case kUcRotate: r = uc_rotate(&changed); break;
      case kUcObject: r = uc_object(&changed); break;
      case kUcPrevious:
        // Does not go through uc_install, which would push the UCS being left onto the history
        // again. The pop reports through changed whether there was something to commit.
        ucs_history_pop(&changed);
        r = REQ_LABEL;
        break;
      case kUcSave: r = ucs_named_save(); break;
      case kUcRestore: r = ucs_named_restore(&changed); break;
      case kUcDelete: r = ucs_named_remove(); break;
      case kUcOrigin: r = uc_move_origin(&changed); break;
      default: break;
    }
  }
  // The result alone does not decide: Done at the angle question gives 3 with nothing changed.
  // Save and delete leave changed at 0 too, so their step is cancelled.
  if (r != REQ_BREAK && changed)
    undo_commit_step();
  else
    undo_cancel_step();
  return r;
}

void setucs_set_handlers() { cmd_set_handler(kUcCommand, &cmd_setucs); }
