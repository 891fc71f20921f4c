/*
 * Builds, edits, binds and deletes the view lines kept in camera_store, by question and answer.
 * cmd_camera picks a branch: a new line grows in a local VIEW_CAMERA through one of three starting
 * dialogues, a stored one is copied out, and both then pass through camera_edit_loop, where
 * cam_menu_answer runs the sub-dialogue the user chose. Questions with a rubber band first load
 * cam_preview_state, from which camera_aside_follow redraws a view as the pointer moves. A new or
 * edited line reaches the store only when the loop returns REQ_LABEL. The preview, marker and edit
 * states are globals, so one line is edited at a time.
 */
#include "commands/views/camera_command.h"

#include <cmath>

#include "commands/views/view_nav.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/kernel/vec.h"
#include "input/drawq.h"
#include "input/point_state.h"
#include "macro/cmdloop.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/views/camera_settings.h"
#include "render/views/camera_store.h"
#include "render/views/ucs_frames.h"
#include "render/views/view_coords.h"
#include "render/views/view_gl.h"
#include "render/views/view_hist.h"
#include "render/views/view_pick.h"
#include "render/views/view_rec.h"
#include "ui/prompts/cam_preview.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/prompts/view_prompts.h"

// The line pointer is borrowed from whichever dialogue runs and may point at a local of camera_new
// or camera_edit_stored, so cmd_camera sets it back to null before it returns.
CAMERA_EDIT_STATE camera_edit_state;

namespace {

// Options and keywords.
constexpr std::int32_t kDone = 17002, kNew = 17217, kEdit = 17200, kDelete = 17530, kBind = 17031,
                       kUnbind = 17032, kRebind = 17033, kByView = 17553, kAxonom = 17551, kVport = 17228;
constexpr std::int32_t kMove = 17529, kRoll = 17557, kAlong = 17558, kFar = 17559, kNear = 17560, kFocus = 17561;
constexpr std::int32_t kHandleTo = 17554, kHandleFrom = 17555, kHandleBoth = 17556;
// Prompts.
constexpr int kPromptCommand = 16112, kPromptDelete = 16113, kPromptBind = 16114, kPromptUnbind = 16115,
              kPromptEdit = 16116, kPromptMenu = 16117, kPromptHandle = 16118, kPromptHandlePoint = 16119,
              kPromptRoll = 16122, kPromptAlong = 16123, kPromptClip = 16124, kPromptOrigin = 16106,
              kPromptSecond = 16107, kPromptFirst = 16108, kPromptFromView = 16110, kPromptBindView = 16111;
// Messages.
constexpr int kMsgNothingPicked = 13115, kMsgNotInUse = 13116, kMsgOriginSame = 13219, kMsgSamePoints = 13221,
              kMsgAllInUse = 13222, kMsgCamera = 13223, kMsgViewLine = 13225, kMsgDeleted = 13227,
              kMsgNoCamera = 13228, kMsgBoundTo = 13229, kMsgBound = 13230, kMsgUnbound = 13231,
              kMsgClipOrder = 13232;
constexpr std::uint32_t kMenuFlags = 1024, kEditWaitFlags = 1520, kPickFlags = 68613, kHandleFlags = 3089;

const char* camtxt(int id) { return txt_load(id); }

// Points no further apart than geo_tolerance count as one. The dialogues use this to refuse a line
// whose two ends coincide, since such a line has no direction to look along.
bool cam_same_point(const D_POINT& a, const D_POINT& b) { return vec3_distance(&a, &b) <= geo_tolerance; }

D_POINT answer_point() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

// The rubber band follows the line being built with the preview kind.
void cam_preview_begin(const VIEW_CAMERA& line, int kind) {
  // The preview gets a copy, so following the pointer leaves the line being edited untouched. The
  // base points keep the line as it stood when the question began, and camera_constrain measures
  // against them.
  cam_preview_state.camera = line;
  cam_preview_state.step = static_cast<std::int16_t>(kind);
  cam_preview_state.base_eye = line.eye;
  cam_preview_state.base_target = line.target;
  cam_preview_state.base_second = line.target;
}

}  // namespace

// Projects the point at a right angle onto the base line. With from (0,0,0), to (10,0,0) and point
// (4,3,0), t is 40/100 = 0.4, out becomes (4,0,0) and distance 4.
int camera_constrain(const D_POINT* point, D_POINT* out, double* distance) {
  const CAM_PREVIEW_STATE& s = cam_preview_state;
  const bool clipping = s.step == CAM_STEP_BACK_CLIP || s.step == CAM_STEP_FRONT_CLIP;
  const bool from_target = clipping && (s.camera.flags & VIEWDEF_PARALLEL);
  // Both ends swap together, so for a clipping distance of a parallel line zero lies at the target
  // and positive values run towards the eye.
  const D_POINT& from = from_target ? s.base_target : s.base_eye;
  const D_POINT& to = from_target ? s.base_eye : s.base_target;
  D_POINT dir, rel;
  vec3_sub(&to, &from, &dir);
  vec3_sub(point, &from, &rel);
  const double length = std::sqrt(vec3_dot(&dir, &dir));
  // Guards the division by length squared below; out and distance stay unwritten in this case.
  if (length <= geo_tolerance) return 0;
  // t is a fraction of the line and is not clamped: a point behind the start gives a negative
  // distance, and one beyond the end gives more than the line's length.
  const double t = vec3_dot(&rel, &dir) / (length * length);
  vec3_lerp(&from, &to, t, out);
  *distance = t * length;
  return 1;
}

int camera_aside_follow(int x, int y) {
  // The set-aside view is the rubber band's preview view for this movement;
  // a refused point or a break leaves it its last picture.
  const int chosen = cam_preview_state.preview_view;
  // With no view set aside, the preview view already chosen is used as it is.
  if (camera_store.set_aside >= 0 && camera_store.set_aside < VIEW_COUNT)
    cam_preview_state.preview_view = camera_store.set_aside;
  const int r = cam_preview_callback(x, y);
  cam_preview_state.preview_view = chosen;
  return r;
}

namespace {

// A point with the given lists; the rubber band of the line when draw is set.
int cam_ask_point(int prompt, std::uint32_t flags, const std::int32_t* keywords, const std::int32_t* options,
                  const D_POINT* base, bool draw, D_POINT* out) {
  const int r = inp_point_prompt_loop(flags, keywords, options, camtxt(prompt), base, draw ? &camera_aside_follow : nullptr);
  // out is written for a REQ_LABEL answer and otherwise keeps the caller's value, so callers must
  // look at the result before they use the point.
  if (r == REQ_LABEL) *out = answer_point();
  return r;
}

// Unbinding ends the setting aside; the view shows the scene again. Its
// lists hold the camera's picture after a preview, so they are built anew.
void cam_end_aside() {
  // Both values are read before view_unhide_temporary runs, so the choice between rebuilding and
  // redrawing below does not depend on what that call leaves in the store.
  const int view = camera_store.set_aside;
  const bool drawn_over = camera_store.preview_drawn != 0;
  view_unhide_temporary();
  // With nothing set aside there is no view to refresh, which lets the edit loop call this on its
  // way out for unbound lines too.
  if (view < 0 || view >= VIEW_COUNT) return;
  if (drawn_over) view_regen(view);
  else view_redraw_one(view);
}

// Brings the screen in line with the edited line: the old markers go, the new ones are drawn, and
// the set-aside view, if there is one, is drawn again through the line. The sub-dialogues call it
// after a change, and also after a cancelled roll or clipping question, to replace the last rubber
// band picture.
void cam_refresh_markers(const VIEW_CAMERA& line) {
  camera_erase_markers();
  camera_draw_markers(&line, camera_store.marker_size);
  camera_preview_aside(&line);
}

// The second point of a line from its first (13221 for one on the first).
int cam_second_point(VIEW_CAMERA* line) {
  // Every way out of this function must call mac_block_counter(0) to match this call, including
  // the early returns inside the loop.
  mac_block_counter(1);
  cam_preview_begin(*line, CAM_STEP_TARGET);
  for (;;) {
    D_POINT p;
    const int r = cam_ask_point(kPromptSecond, REQ_F_NO_BLOCK, nullptr, nullptr, nullptr, true, &p);
    if (r != REQ_LABEL) {
      mac_block_counter(0);
      return r;
    }
    // The target is written only once it differs from the eye. A refused point asks again, unless
    // cmd_check_break ends the dialogue.
    if (!cam_same_point(p, line->eye)) {
      line->target = p;
      break;
    }
    msg_show(kMsgSamePoints, nullptr, 0);
    if (!cmd_check_break()) {
      mac_block_counter(0);
      return REQ_BREAK;
    }
  }
  mac_block_counter(0);
  return REQ_LABEL;
}

// ---- the handles ----

// Which handle a pick took: 0 the first point, 1 the second, 2 the line.
int cam_handle_at(const VIEW_CAMERA& line, const D_POINT& world) {
  D_POINT at, a, b;
  // The pick arrives in world coordinates while the pick box and the projected ends are in view
  // coordinates, so it is converted first.
  view_world_to_view(&world, &at);
  float low[2], high[2];
  view_pick_aperture(at.x, at.y, low, high);
  const VIEW_PROJ& v = views_state.view_current->proj;
  // If either end cannot be projected in the current view, no handle is reported, even when the
  // other end lies under the pick.
  if (!viewdef_project_point(&v, &line.eye, &a) || !viewdef_project_point(&v, &line.target, &b)) return -1;
  const float fa[2] = {static_cast<float>(a.x), static_cast<float>(a.y)};
  const float fb[2] = {static_cast<float>(b.x), static_cast<float>(b.y)};
  // The ends are tested before the segment because a box that holds an end also touches the line;
  // the other order would make the ends impossible to pick.
  if (rectf_contains_point(low, high, fa)) return 0;
  if (rectf_contains_point(low, high, fb)) return 1;
  if (rectf_clip_segment(low, high, fa, fb)) return 2;
  return -1;
}

// A handle of the line: 3 with it (and the picked point or none).
int cam_pick_handle(const VIEW_CAMERA& line, int* handle, D_POINT* picked, bool* by_keyword) {
  static const std::int32_t kHandles[] = {kHandleTo, kHandleFrom, kHandleBoth, IDLIST_END};
  for (;;) {
    const int r = req_ask(kHandles, nullptr, camtxt(kPromptHandle), kHandleFlags);
    if (r == REQ_KEYWORD) {
      // A keyword is turned into the same REQ_LABEL success as a pick, and picked keeps the
      // caller's value. by_keyword tells the caller that there is no picked point to use.
      const std::int32_t id = inp_answer.chosen_id;
      *handle = id == kHandleFrom ? 0 : id == kHandleTo ? 1 : 2;
      *by_keyword = true;
      return REQ_LABEL;
    }
    if (r != REQ_POINT && r != REQ_LABEL) return r;
    *picked = answer_point();
    const int h = cam_handle_at(line, *picked);
    if (h >= 0) {
      *handle = h;
      *by_keyword = false;
      return REQ_LABEL;
    }
    // A pick that hits nothing is reported and asked again; only a break leaves the loop from
    // here.
    msg_show(kMsgNothingPicked, nullptr, 0);
    if (!cmd_check_break()) return REQ_BREAK;
  }
}

// The point of the handle: the line's point nearest the pick for the whole
// line (its middle when chosen by keyword).
D_POINT cam_handle_point(const VIEW_CAMERA& line, int handle, const D_POINT& picked, bool by_keyword) {
  if (handle == 0) return line.eye;
  if (handle == 1) return line.target;
  D_POINT mid;
  vec3_lerp(&line.eye, &line.target, 0.5, &mid);
  if (by_keyword) return mid;
  return cam_same_point(picked, line.eye) ? line.eye : cam_same_point(picked, line.target) ? line.target : mid;
}

// Moves a handle: to the point (ends) or by it (the whole line).
bool cam_move_handle(VIEW_CAMERA* line, int handle, const D_POINT& p, const D_POINT& from) {
  if (handle == 0) {
    // An end may not land on the other end. The caller gets false with the line unchanged and can
    // ask again.
    if (cam_same_point(p, line->target)) return false;
    line->eye = p;
  } else if (handle == 1) {
    if (cam_same_point(p, line->eye)) return false;
    line->target = p;
  } else {
    // Both ends shift by p minus from, so length and direction stay the same and no check for
    // coinciding ends is needed. For p (5,2,0) and from (5,0,0) each end moves by (0,2,0).
    D_POINT d;
    vec3_sub(&p, &from, &d);
    vec3_add(&line->eye, &d, &line->eye);
    vec3_add(&line->target, &d, &line->target);
  }
  return true;
}

// The handles moved to points (along: to distances on the line) until the
// handle question ends.
int cam_move(VIEW_CAMERA* line, bool along) {
  // Each round works on a fresh copy and writes it back only after cam_move_handle accepts it, so
  // a refused or cancelled move leaves the line as the previous round left it.
  for (;;) {
    int handle = 0;
    bool by_keyword = false;
    D_POINT picked{};
    const int r = cam_pick_handle(*line, &handle, &picked, &by_keyword);
    if (r == REQ_DONE || r == REQ_KEYWORD) return r;
    if (r != REQ_LABEL) return r;
    const D_POINT from = cam_handle_point(*line, handle, picked, by_keyword);
    // The handle's own position becomes the last point before the new position is asked for.
    // cmd_camera puts the user's last point back at the end.
    inp_set_last_point(&from);
    VIEW_CAMERA copy = *line;
    D_POINT p{};
    int got = 0;
    mac_block_counter(1);
    if (along) {
      // The handle number is added to the first step kind, so the three "along" kinds must stay
      // consecutive and in the order first point, second point, whole line.
      cam_preview_begin(copy, CAM_STEP_EYE_ALONG + handle);
      double d = 0;
      const int q = req_get_point_ex(0, nullptr, nullptr, camtxt(kPromptAlong), 2048, nullptr, &camera_aside_follow,
                                     &p, &d);
      const double length = vec3_distance(&line->eye, &line->target);
      if (q == REQ_LABEL && length > 0) {
        vec3_lerp(&line->eye, &line->target, d / length, &p);
        got = 1;
      } else if (q == REQ_POINT && length > 0) {
        // The picked point projected onto the line.
        D_POINT dir, rel;
        vec3_sub(&line->target, &line->eye, &dir);
        vec3_sub(&p, &line->eye, &rel);
        // Dividing by the squared length turns the projection into the fraction that vec3_lerp
        // expects, the same measure as in camera_constrain.
        const double t = vec3_dot(&rel, &dir) / (length * length);
        vec3_lerp(&line->eye, &line->target, t, &p);
        got = 1;
      } else if (q != REQ_DONE) {
        mac_block_counter(0);
        return q;
      }
    } else {
      // For the two ends the handle number itself serves as the step kind, so the handle numbering
      // and the first step kinds have to agree.
      cam_preview_begin(copy, handle == 2 ? CAM_STEP_MOVE : handle);
      // The prompt is chosen by adding the handle: 16119 for the first point, 16120 for the
      // second, 16121 for the whole line. These texts must keep consecutive numbers.
      const int q = cam_ask_point(kPromptHandlePoint + handle, REQ_F_NO_BLOCK, nullptr, nullptr,
                                  handle == 2 ? &from : nullptr, true, &p);
      if (q == REQ_LABEL) got = 1;
      else if (q != REQ_DONE) {
        mac_block_counter(0);
        return q;
      }
    }
    mac_block_counter(0);
    // Reached without a point after REQ_DONE, which returns to the handle question and not to the
    // menu.
    if (!got) continue;  // a cancel drops the move
    // Along the line the whole line moves by the point's offset from the first point.
    const D_POINT moved_from = along && handle == 2 ? line->eye : from;
    if (!cam_move_handle(&copy, handle, p, moved_from)) {
      msg_show(kMsgSamePoints, nullptr, 0);
      if (!cmd_check_break()) return REQ_BREAK;
      continue;
    }
    *line = copy;
    cam_refresh_markers(*line);
  }
}

int cam_set_roll(VIEW_CAMERA* line) {
  cam_preview_begin(*line, CAM_STEP_TWIST);
  D_POINT p{};
  double angle = line->twist;
  const int r = req_get_point_ex(1, nullptr, nullptr, camtxt(kPromptRoll), 0, nullptr, &camera_aside_follow, &p,
                                 &angle);
  // A picked point is converted to an angle first, and if it yields none the twist stays. A typed
  // angle is used directly. REQ_DONE also keeps the old twist and still counts as success, so the
  // menu comes back.
  if (r == REQ_POINT) {
    double a = 0;
    if (cam_angle_from_point(&p, &a, 0)) viewdef_set_twist(line, a);
  } else if (r == REQ_LABEL) {
    viewdef_set_twist(line, angle);
  } else if (r != REQ_DONE) {
    return r;
  }
  cam_refresh_markers(*line);
  return REQ_LABEL;
}

// A clipping distance: which 0 the far one, 1 the near one.
int cam_set_clipping(VIEW_CAMERA* line, int which) {
  // The loop starts over when the user switches between far and near or when a distance is
  // refused, so the options, preview kind and default distance are worked out anew for the current
  // choice.
  for (;;) {
    const std::uint8_t bit = which ? VIEWDEF_FRONT : VIEWDEF_BACK;
    const std::int32_t other = which ? kFar : kNear;
    // Unbinding is listed under its negated id while this clipping distance is not set, as there
    // is nothing to remove.
    const std::int32_t options[] = {(line->flags & bit) ? kUnbind : -kUnbind, other, IDLIST_END};
    const std::int32_t keywords[] = {kUnbind, other, IDLIST_END};
    cam_preview_begin(*line, which ? CAM_STEP_FRONT_CLIP : CAM_STEP_BACK_CLIP);
    D_POINT p{};
    double d = which ? line->front : line->back;
    // which also selects the prompt, 16124 for the far distance and 16125 for the near one.
    const int r = req_get_point_ex(0, keywords, options, camtxt(kPromptClip + which), 0, nullptr,
                                   &camera_aside_follow, &p, &d);
    if (r == REQ_KEYWORD) {
      if (inp_answer.chosen_id == kUnbind) {
        if (which) viewdef_clear_front_clip(line);
        else viewdef_clear_back_clip(line);
        cam_refresh_markers(*line);
        return REQ_LABEL;
      }
      // The only other keyword offered is the opposite distance, so the dialogue flips to it: 0
      // becomes 1 and 1 becomes 0.
      which = 1 - which;
      continue;
    }
    if (r == REQ_DONE) {
      cam_refresh_markers(*line);
      return REQ_LABEL;
    }
    if (r == REQ_POINT) {
      // As in camera_constrain, a parallel line swaps its ends here, so a picked point gives the
      // same distance the rubber band showed.
      const D_POINT eye = (line->flags & VIEWDEF_PARALLEL) ? line->target : line->eye;
      const D_POINT target = (line->flags & VIEWDEF_PARALLEL) ? line->eye : line->target;
      D_POINT dir, rel;
      vec3_sub(&target, &eye, &dir);
      vec3_sub(&p, &eye, &rel);
      const double length = std::sqrt(vec3_dot(&dir, &dir));
      // Dividing by the length just once gives a distance in drawing units, not a fraction. A line
      // without length gives 0.
      d = length > 0 ? vec3_dot(&rel, &dir) / length : 0;
    } else if (r != REQ_LABEL) {
      return r;
    }
    // The distance is tried on a copy, because the setters can refuse it. The line then keeps its
    // old distances and the user is asked again.
    VIEW_CAMERA copy = *line;
    if (which ? viewdef_set_front_clip(&copy, d) : viewdef_set_back_clip(&copy, d)) {
      *line = copy;
      cam_refresh_markers(*line);
      return REQ_LABEL;
    }
    msg_show(kMsgClipOrder, nullptr, 0);
    if (!cmd_check_break()) return REQ_BREAK;
  }
}

// Binds the line to a view the user names.
int cam_bind_view(VIEW_CAMERA* line, int* view_io) {
  std::int16_t view = 0;
  const int r = ask_layer_number(nullptr, nullptr, camtxt(kPromptBindView), &view, 0);
  if (r != REQ_LABEL) return r;
  // Moving a bound line to another view first ends the setting aside of the old one; the edit loop
  // sets the new view aside on its next round. Views count from 0 and messages from 1, so view 2
  // is reported as 3.
  if ((line->flags & CAMERA_BOUND) && *view_io != view) {
    cam_end_aside();
    msg_show_number(kMsgBoundTo, view + 1);
  }
  line->flags |= CAMERA_BOUND;
  *view_io = view;
  return REQ_LABEL;
}

// The menu's answer, whatever dialogue gave it: 2 finishes, 6 a keyword.
int cam_menu_answer(VIEW_CAMERA* line, int* view_io, int r, bool* finished) {
  *finished = false;
  // The loop lets the answer that ended a sub-dialogue be handled as if it had been given to the
  // menu. A REQ_DONE from the handle question therefore finishes the whole edit, whereas roll and
  // clipping turn it into REQ_LABEL and return to the menu.
  for (;;) {
    if (r == REQ_DONE) {
      *finished = true;
      return REQ_DONE;
    }
    if (r != REQ_KEYWORD) return r;
    // Sub-dialogues work on this copy, which is written back after the switch whatever their
    // result. They must therefore change it only in steps that succeeded.
    VIEW_CAMERA copy = *line;
    switch (inp_answer.chosen_id) {
      case kDone: *finished = true; return REQ_DONE;
      case kBind:
      case kRebind: r = cam_bind_view(&copy, view_io); break;
      case kUnbind:
        // The view is given back while the line still counts as bound; clearing the flag
        // afterwards keeps the edit loop from setting it aside again.
        if (copy.flags & CAMERA_BOUND) cam_end_aside();
        copy.flags = static_cast<std::uint8_t>(copy.flags & ~CAMERA_BOUND);
        r = REQ_LABEL;
        break;
      case kMove: r = cam_move(&copy, false); break;
      case kAlong: r = cam_move(&copy, true); break;
      case kRoll: r = cam_set_roll(&copy); break;
      case kFar: r = cam_set_clipping(&copy, 0); break;
      case kNear: r = cam_set_clipping(&copy, 1); break;
      default: return REQ_LABEL + 5;  // shown again
    }
    *line = copy;
    // REQ_LABEL + 5 is a private signal to camera_edit_loop to show the menu again. It has to
    // differ from the request results that the loop passes on to its caller.
    if (r == REQ_LABEL) return REQ_LABEL + 5;
    // The moves' ending answer counts as an answer to the menu.
    if (r == REQ_KEYWORD || r == REQ_DONE) continue;
    if (r == REQ_SECOND) return REQ_LABEL + 5;
    return r;
  }
}

// A camera by its typed number (1..4, in use).
int cam_number_check(double value) {
  // Typed 2 becomes index 1 and passes if that camera is in use. 2.5 also truncates to index 1 but
  // fails the whole-number test, and 0 gives -1 and is refused.
  const int n = static_cast<int>(value) - 1;
  if (value == std::floor(value) && n >= 0 && n < CAMERA_MAX && (camera_store.cameras[n].flags & CAMERA_IN_USE))
    return 1;
  msg_show(kMsgNotInUse, nullptr, 0);
  return 0;
}

// ---- the command's branches ----

int camera_new() {
  // Takes the lowest free slot. The line stays local until the dialogue succeeds, so breaking off
  // leaves the slot free and the count unchanged.
  int index = -1;
  for (int i = 0; i < CAMERA_MAX && index < 0; ++i)
    if (!(camera_store.cameras[i].flags & CAMERA_IN_USE)) index = i;
  if (index < 0) {
    msg_show(kMsgAllInUse, nullptr, 0);
    return 0;
  }
  static const std::int32_t kOptions[] = {kVport, kByView, kAxonom, IDLIST_END};
  static const std::int32_t kKeywords[] = {kByView, kAxonom, IDLIST_END};
  VIEW_CAMERA line{};
  int view = 0;
  int r = camera_new_by_points(&line, index, &view, kOptions, kKeywords);
  // A starting dialogue that ends with a keyword hands over to the one the keyword names, as often
  // as the user switches.
  while (r == REQ_KEYWORD)
    r = inp_answer.chosen_id == kAxonom ? camera_new_toward_origin(&line, index, &view, kOptions, kKeywords)
                                        : camera_new_from_view(&line, index, &view, kOptions, kKeywords);
  if (r != REQ_LABEL) return r;
  // The flag is set only now because the starting dialogues may reset the line. Flag, stored line,
  // view and count belong together: slots are found by the flag, while cmd_camera and camera_pick
  // rely on the count.
  line.flags |= CAMERA_IN_USE;
  camera_store.cameras[index] = line;
  camera_store.camera_views[index] = static_cast<std::int16_t>(view);
  ++camera_store.camera_count;
  camera_draw_one(index, 0);
  return 3;
}

int camera_delete() {
  int n = 0;
  const int r = camera_pick(&n, nullptr, nullptr, camtxt(kPromptDelete));
  if (r != REQ_LABEL) return r;
  msg_show_number(kMsgDeleted, n + 1);
  // camera_draw_one is called with 1 while the slot still describes the old line, and with 0 after
  // a change, here and in the other branches. Clearing the flags is what frees the slot.
  camera_draw_one(n, 1);
  --camera_store.camera_count;
  camera_store.cameras[n].flags = 0;
  return 3;
}

int camera_unbind() {
  int n = 0;
  const int r = camera_pick(&n, nullptr, nullptr, camtxt(kPromptUnbind));
  if (r != REQ_LABEL) return r;
  camera_draw_one(n, 1);
  camera_store.cameras[n].flags = static_cast<std::uint8_t>(camera_store.cameras[n].flags & ~CAMERA_BOUND);
  msg_show_number(kMsgUnbound, n + 1);
  camera_draw_one(n, 0);
  return 3;
}

// Edit (or bind, then edit) a camera on a copy: the stored one is out of use
// meanwhile and is replaced only when the menu ends with 3.
int camera_edit_stored(bool bind) {
  int n = 0;
  const int r = camera_pick(&n, nullptr, nullptr, camtxt(bind ? kPromptBind : kPromptEdit));
  if (r != REQ_LABEL) return r;
  VIEW_CAMERA copy = camera_store.cameras[n];
  int view = camera_store.camera_views[n];
  if (bind) {
    const int b = cam_bind_view(&copy, &view);
    // Breaking off the view question returns before the stored camera has been touched.
    if (b != REQ_LABEL) return b;
    msg_show_number(kMsgBound, view + 1);
  }
  camera_draw_one(n, 1);
  // While out of use the camera is passed over by marker drawing and picking, so the old line does
  // not appear beside the edited copy. The count is left alone because the slot is not free.
  camera_store.cameras[n].flags = static_cast<std::uint8_t>(camera_store.cameras[n].flags & ~CAMERA_IN_USE);
  const int e = camera_edit_loop(&copy, &view);
  // The camera comes back into use whatever the edit's result. The copy was taken before the flag
  // was cleared, so storing it keeps the camera in use as well.
  camera_store.cameras[n].flags |= CAMERA_IN_USE;
  if (e == REQ_LABEL) {
    camera_store.cameras[n] = copy;
    camera_store.camera_views[n] = static_cast<std::int16_t>(view);
  }
  camera_draw_one(n, 0);
  return e;
}

// The marker slot is given this figure's address and size, and cam_marker_draw reads it when
// called by the queue, so it needs storage that outlives camera_draw_markers.
struct MarkerFigure {
  VIEW_CAMERA line;
  int size;
} g_marker_figure;

int cam_marker_draw(int selector) {
  D_POINT pts[4];
  // The four points are the eye, the target, and the places of the near and far clipping. The last
  // two are marked only when the matching flag is set. The first mark that fails ends the drawing
  // with 0.
  camera_clip_points(&g_marker_figure.line, pts, nullptr);
  const std::uint8_t colours[2] = {static_cast<std::uint8_t>(camera_store.colour),
                                   static_cast<std::uint8_t>(camera_store.colour)};
  if (!view_mark_segment_all(selector, &pts[0], &pts[1], camera_store.colour)) return 0;
  const int size = g_marker_figure.size;
  if (!view_mark_point_all(selector, &pts[0], CAMERA_MARK_EYE, size, colours)) return 0;
  if (!view_mark_point_all(selector, &pts[1], CAMERA_MARK_TARGET, size, colours)) return 0;
  if ((g_marker_figure.line.flags & VIEWDEF_FRONT) &&
      !view_mark_point_all(selector, &pts[2], CAMERA_MARK_NEAR, size, colours))
    return 0;
  if ((g_marker_figure.line.flags & VIEWDEF_BACK) &&
      !view_mark_point_all(selector, &pts[3], CAMERA_MARK_FAR, size, colours))
    return 0;
  return 1;
}

int cam_marker_slot() { return drawq_state_value().standard[0]; }

}  // namespace

void camera_report(const VIEW_CAMERA* line, int number) {
  const int reversed = (line->flags & VIEWDEF_PARALLEL) ? 1 : 0;
  if (number >= 0) msg_show_number(kMsgCamera + reversed, number + 1);
  else msg_show(kMsgViewLine + reversed, nullptr, 2);
}

int camera_draw_markers(const VIEW_CAMERA* line, int size) {
  const int slot = cam_marker_slot();
  if (!drawq_slot_get(slot)) return 0;
  g_marker_figure = {*line, size};
  drawq_put_data(slot, &g_marker_figure, sizeof g_marker_figure);
  return drawq_put_draw(slot, &cam_marker_draw, nullptr);
}

void camera_erase_markers() {
  const int slot = cam_marker_slot();
  if (drawq_slot_get(slot)) drawq_clear(slot);
}

// A nonzero drawn on entry means markers are already up, and they are erased first. Calling again
// with the same variable therefore refreshes them.
int camera_draw_all_markers(int size, int* drawn) {
  if (*drawn) camera_erase_markers();
  for (const VIEW_CAMERA& c : camera_store.cameras)
    if (c.flags & CAMERA_IN_USE) camera_draw_markers(&c, size);
  *drawn = 1;
  return 1;
}

int camera_line_to_view(const VIEW_CAMERA* line, int view) {
  if (view < 0 || view >= VIEW_COUNT) return 0;
  VIEW_CAMERA def = *line;
  // The in-use and bound flags describe the stored camera and not the projection, so they are
  // stripped before setup_view sees the definition.
  def.flags &= static_cast<std::uint8_t>(~(CAMERA_IN_USE | CAMERA_BOUND));
  VIEW_PROJ& p = views_state.view_array[view].proj;
  // The projection is kept because setup_view works directly on the view. If it refuses, the old
  // projection returns and the history entry just pushed is popped, so the refused change leaves
  // no step behind.
  const VIEW_PROJ kept = p;
  view_hist_push(view, 1);
  if (!setup_view(p, def, false)) {
    p = kept;
    VIEW_HIST_REC gone{};
    int camera = 0;
    view_hist_pop(view, &gone, &camera);
    return 0;
  }
  camera_edit_state.use_ucs = 0;
  view_hist_save(view);
  return view_regen(view) ? 3 : 0;
}

int camera_preview_aside(const VIEW_CAMERA* line) { return camera_preview_in(camera_store.set_aside, line); }

int camera_preview_in(int view, const VIEW_CAMERA* line) {
  if (!line || view < 0 || view >= VIEW_COUNT) return 0;
  VIEW_REC& v = views_state.view_array[view];
  VIEW_CAMERA def = *line;
  def.flags &= static_cast<std::uint8_t>(~(CAMERA_IN_USE | CAMERA_BOUND));
  VIEW_PROJ through = v.proj;
  // The projection is built in a copy first, so a line that gives no view returns 0 before the
  // view has been changed.
  if (!setup_view(through, def, false)) return 0;
  // The view is lent its shown state and the camera's projection for one
  // drawing; its own come back whatever the drawing answers.
  const VIEW_PROJ kept = v.proj;
  const std::uint8_t kept_flags = v.flags;
  v.proj = through;
  v.flags = static_cast<std::uint8_t>((v.flags & ~VIEW_HIDDEN) | VIEW_OPEN);
  const int drawn = view_regen(view);
  v.proj = kept;
  v.flags = kept_flags;
  // cam_end_aside reads this mark to decide that the view's lists must be rebuilt and not merely
  // redrawn.
  if (view == camera_store.set_aside) camera_store.preview_drawn = 1;
  return drawn;
}

int camera_pick_at(double x, double y) {
  float low[2], high[2];
  view_pick_aperture(x, y, low, high);
  const VIEW_PROJ& v = views_state.view_current->proj;
  // The first hit in slot order wins, not the nearest: if the lines of indices 1 and 3 both cross
  // the box, the answer is 1.
  for (int i = 0; i < CAMERA_MAX; ++i) {
    const VIEW_CAMERA& c = camera_store.cameras[i];
    if (!(c.flags & CAMERA_IN_USE)) continue;
    D_POINT a, b;
    int flags = 0;
    if (!view_project_segment(&v, &c.eye, &c.target, &a, &b, &flags)) continue;
    // For this kind of projection the ends still need the perspective divide after the segment has
    // been projected; without it they could not be compared with the pick box.
    if (v.kind == 1) {
      view_perspective_divide(&v, &a, &a);
      view_perspective_divide(&v, &b, &b);
    }
    const float fa[2] = {static_cast<float>(a.x), static_cast<float>(a.y)};
    const float fb[2] = {static_cast<float>(b.x), static_cast<float>(b.y)};
    if (rectf_clip_segment(low, high, fa, fb)) return i;
  }
  return -1;
}

int camera_pick(int* number_out, const std::int32_t* keywords, const std::int32_t* options, const char* prompt) {
  if (camera_store.camera_count <= 0) {
    msg_show(kMsgNoCamera, nullptr, 0);
    return 0;
  }
  // When cameras are not normally shown, their markers are put up just for this question. Every
  // result inside the loop leaves by break, not return, so that they are erased again below.
  const bool temporary = !camera_settings.camera_shown;
  int drawn = 0;
  if (temporary) camera_draw_all_markers(camera_store.marker_size, &drawn);
  int result = REQ_BREAK;
  for (;;) {
    // req_reset starts every round, so the prompt, lists, flags and number check are all set again
    // before req_run.
    req_reset();
    req_set_prompt(prompt);
    req_set_keyword_list(keywords);
    req_set_option_list(options);
    req_set_flags(kPickFlags);
    req_set_check_callback(&cam_number_check);
    const int r = req_run();
    if (r == REQ_INTEGER || r == REQ_REAL) {
      *number_out = static_cast<int>(req_answer_number()) - 1;
      result = REQ_LABEL;
      break;
    }
    if (r == REQ_POINT || r == REQ_LABEL) {
      const D_POINT world = answer_point();
      D_POINT at;
      view_world_to_view(&world, &at);
      const int n = camera_pick_at(at.x, at.y);
      if (n >= 0) {
        *number_out = n;
        result = REQ_LABEL;
        break;
      }
      msg_show(kMsgNothingPicked, nullptr, 0);
      if (!cmd_check_break()) {
        result = REQ_BREAK;
        break;
      }
      continue;
    }
    result = r;
    break;
  }
  if (temporary) camera_erase_markers();
  return result;
}

int camera_new_by_points(VIEW_CAMERA* line, int number, int* view_io, const std::int32_t* options,
                         const std::int32_t* keywords) {
  D_POINT p{};
  const int r = cam_ask_point(kPromptFirst, 0x40, keywords, options, nullptr, false, &p);
  // An empty answer takes the last point as the eye, which is why cmd_camera must not disturb that
  // point before the dialogue.
  if (r == REQ_EMPTY) p = inp_point_state.last_point;
  else if (r != REQ_LABEL) return r;
  *line = VIEW_CAMERA{};
  line->lens = camera_settings.camera_half_angle;
  // The target starts on the eye, giving the rubber band a definite line until cam_second_point
  // supplies a different point.
  line->eye = line->target = p;
  camera_edit_state.line = line;
  const int s = cam_second_point(line);
  if (s != REQ_LABEL) return s;
  camera_report(line, number);
  return camera_edit_loop(line, view_io);
}

int camera_new_from_view(VIEW_CAMERA* line, int number, int* view_io, const std::int32_t* options,
                         const std::int32_t* keywords) {
  std::int16_t view = 0;
  // The keyword lists go along with the view question, so the user can still change to another way
  // of starting; that answer returns to the loop in camera_new.
  const int r = ask_layer_number(keywords, options, camtxt(kPromptFromView), &view, 0);
  if (r != REQ_LABEL) return r;
  VIEW_CAMERA from{};
  if (!view_get_camera(&views_state.view_array[view], &from)) return 0;
  // The flags of the line itself (in use, bound) stay.
  const std::uint8_t own = static_cast<std::uint8_t>(line->flags & (CAMERA_IN_USE | CAMERA_BOUND));
  *line = from;
  line->flags = static_cast<std::uint8_t>((from.flags & ~(CAMERA_IN_USE | CAMERA_BOUND)) | own);
  camera_edit_state.line = line;
  camera_report(line, number);
  return camera_edit_loop(line, view_io);
}

int camera_new_toward_origin(VIEW_CAMERA* line, int number, int* view_io, const std::int32_t* options,
                             const std::int32_t* keywords) {
  D_POINT origin = {0, 0, 0};
  // With the switch on, the origin is the zero point of the user coordinate system carried into
  // world coordinates; otherwise it is the world's own zero.
  if (camera_edit_state.use_ucs) {
    MAT4 to_world;
    ucs_get_matrix_first(&to_world);
    const D_POINT zero = origin;
    mat4_xform_point(&to_world, &zero, &origin);
  }
  *line = VIEW_CAMERA{};
  // The line is marked parallel, with its target fixed at the origin, and the question below
  // supplies the eye.
  line->flags = VIEWDEF_PARALLEL;
  line->lens = camera_settings.camera_half_angle;
  line->eye = line->target = origin;
  camera_edit_state.line = line;
  cam_preview_begin(*line, CAM_STEP_EYE);
  mac_block_counter(1);
  for (;;) {
    D_POINT p{};
    const int r = cam_ask_point(kPromptOrigin, 2048, keywords, options, &origin, true, &p);
    if (r != REQ_LABEL) {
      mac_block_counter(0);
      return r;
    }
    // The answer is taken from the origin.
    vec3_add(&p, &origin, &p);
    if (!cam_same_point(p, line->target)) {
      line->eye = p;
      break;
    }
    msg_show(kMsgOriginSame, nullptr, 0);
    if (!cmd_check_break()) {
      mac_block_counter(0);
      return REQ_BREAK;
    }
  }
  mac_block_counter(0);
  camera_report(line, number);
  return camera_edit_loop(line, view_io);
}

int camera_edit_loop(VIEW_CAMERA* line, int* view_io) {
  camera_edit_state.line = line;
  // REQ_DONE at this first wait accepts the line as it is and skips the menu, REQ_BREAK gives up,
  // and any other answer opens the menu.
  int r = req_ask(nullptr, nullptr, "", kEditWaitFlags);
  if (r == REQ_BREAK) return 0;
  if (r != REQ_DONE) {
    for (;;) {
      camera_draw_markers(line, camera_store.marker_size);
      const bool bound = (line->flags & CAMERA_BOUND) != 0;
      // Done on every round, because the last sub-dialogue may have bound the line or moved it to
      // another view.
      if (bound) {
        view_hide_temporary(*view_io);
        camera_store.edit_pending = 1;
        camera_preview_aside(line);
      }
      // "Along" is listed under its negated id for a parallel line.
      const std::int32_t along = (line->flags & VIEWDEF_PARALLEL) ? -kAlong : kAlong;
      const std::int32_t bound_options[] = {kDone, kMove, along, kRoll, kFar, kNear, -kFocus, kRebind, kUnbind,
                                            IDLIST_END};
      const std::int32_t free_options[] = {kDone, kMove, along, kRoll, kFar, kNear, -kFocus, kBind, IDLIST_END};
      static const std::int32_t kKeywords[] = {kDone, kMove, kAlong, kRoll, kFar,     kNear,
                                               kBind, kRebind, kUnbind, IDLIST_END};
      r = req_ask(kKeywords, bound ? bound_options : free_options, camtxt(kPromptMenu), kMenuFlags);
      bool finished = false;
      const int answer = cam_menu_answer(line, view_io, r, &finished);
      camera_edit_state.line = line;
      if (finished) {
        camera_erase_markers();
        break;
      }
      if (answer == REQ_LABEL + 5) continue;
      // An answer that neither finishes nor repeats the menu ends the edit. The markers and the
      // set-aside view are cleaned up here because the code after the loop is skipped.
      camera_erase_markers();
      cam_end_aside();
      return answer;
    }
  }
  if (!(line->flags & CAMERA_BOUND)) return REQ_LABEL;
  // The view must be given back before the line is put into it. If the view refuses the line the
  // result is 0, and camera_new and camera_edit_stored then store nothing.
  cam_end_aside();
  return camera_line_to_view(line, *view_io);
}

int cmd_camera() {
  // The dialogues move the last point as they go. It is saved here and put back at the end, so the
  // command leaves it as it found it.
  const D_POINT last = inp_point_state.last_point;
  bool bound = false;
  for (const VIEW_CAMERA& c : camera_store.cameras)
    if ((c.flags & CAMERA_IN_USE) && (c.flags & CAMERA_BOUND)) bound = true;
  const int count = camera_store.camera_count;
  // Choices that cannot apply are listed negated: new when all slots are taken, edit and delete
  // without a camera, unbind without a bound one.
  const std::int32_t options[] = {count >= CAMERA_MAX ? -kNew : kNew, count ? kEdit : -kEdit,
                                  count ? kDelete : -kDelete,         kBind,
                                  bound ? kUnbind : -kUnbind,         IDLIST_END};
  static const std::int32_t kKeywords[] = {kNew, kEdit, kDelete, kBind, kUnbind, IDLIST_END};
  int r = req_ask(kKeywords, options, camtxt(kPromptCommand), kMenuFlags);
  if (r == REQ_KEYWORD) {
    switch (inp_answer.chosen_id) {
      case kNew: r = camera_new(); break;
      case kEdit: r = camera_edit_stored(false); break;
      case kDelete: r = camera_delete(); break;
      case kBind: r = camera_edit_stored(true); break;
      case kUnbind: r = camera_unbind(); break;
      default: r = 0; break;
    }
  }
  camera_edit_state.line = nullptr;
  inp_set_last_point(&last);
  return r;
}

void camera_command_set_handler() { cmd_set_handler(CMD_CAMERA, &cmd_camera); }
