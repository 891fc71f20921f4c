/*
 * Gives views their projections from answers to prompts. cmd_view fills one view line from the
 * chosen source and applies it at the end, except that saving, restoring and the drawn line finish
 * in their own branch. views_epure works from one view's pane and window instead: it turns the
 * views beside it by a quarter, pushes history before touching a view and settles that entry
 * afterwards. The camera_edit_state shared with the prompts is cleared when cmd_view starts and on
 * both of its ways out.
 */
#include "commands/views/view_command.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "commands/views/camera_command.h"
#include "commands/views/view_nav.h"
#include "core/app/seams.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/kernel/vec.h"
#include "input/anchors.h"
#include "input/point_state.h"
#include "macro/cmdloop.h"
#include "macro/scanner.h"
#include "render/views/camera_store.h"
#include "render/views/stored_view_ops.h"
#include "render/views/view_coords.h"
#include "render/views/view_gl.h"
#include "render/views/view_hist.h"
#include "render/views/view_layout_switch.h"
#include "render/views/view_rec.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/dialogs/reper_dlg.h"
#include "ui/prompts/cam_preview.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/rubber_draw.h"
#include "ui/prompts/view_prompts.h"

namespace {

constexpr std::int32_t kUser = 17024, kReper = 17220, kPerspective = 17552, kEdit = 17200, kArrow = 17562,
                       kSave = 17284, kRestore = 17662, kHorizontal = 17025, kVertical = 17026;
constexpr int kRestoreViewText = 5332;
constexpr std::int32_t kAll = 17003, kPrevious = 17012, kExtents = 17073, kAdjust = 17564;
constexpr int kPromptName = 16368, kPromptArrowFirst = 16104, kPromptArrowSecond = 16105,
              kPromptArrowView = 16109, kPromptEpure = 16130, kPromptWindowFirst = 16129,
              kPromptWindowSecond = 16009;
constexpr int kMsgNoStoredView = 13420, kMsgArrowShort = 13233, kMsgNoNeighbour = 13235,
              kMsgWindowCorners = 13146;
constexpr std::uint32_t kSaveFlags = 8416;
constexpr int kOptionsViewsPage = 19;
// Neighbours lie within this many pixels of each other.
constexpr unsigned kNeighbourGap = 10;

// Shown, or behind a maximised view of the layout; not set aside.
bool view_usable_neighbour(int v) {
  const std::uint8_t f = views_state.view_array[v].flags;
  const bool member = view_layouts_active() && (f & VIEW_MEMBER);
  return ((f & VIEW_OPEN) || member) && !(f & VIEW_HIDDEN);
}

// The view line applied to the current view; 3, or 0 when it is refused.
int view_apply_line(const VIEW_CAMERA& line) {
  return camera_line_to_view(&line, views_state.view_current_index);
}

// Asked again after a name no stored view has, unless the break check stops.
constexpr std::uint32_t kRestoreFlags = 8288;

// The view line seen along a drawn line: M turned so the line lies across
// the screen and the view looks along it (variant 1 keeps it turned, 2 turns
// it a quarter more).
int view_line_along(const VIEW_REC& current, double c, int variant, double distance, VIEW_CAMERA* line) {
  // The turns are applied in order: back by the line's angle, a quarter about x, then the
  // variant's last turn. Variant 0 turns forth by the same angle, variant 1 leaves that turn out,
  // and variant 2 makes a quarter turn in its place.
  MAT4 m = current.proj.to_view;
  mat4_rotate_axis(&m, -3, -c);
  mat4_rotate_axis(&m, -1, GEO_HALF_PI);
  if (variant == 0) mat4_rotate_axis(&m, -3, c);
  else if (variant == 2) mat4_rotate_axis(&m, -3, GEO_HALF_PI);
  MAT4 inverse;
  // The result is built in a local record, so the caller's line stays as it was when the matrix
  // cannot be inverted or yields no view definition.
  if (!mat4_invert(&m, &inverse)) return 0;
  VIEW_CAMERA out{};
  out.flags = VIEWDEF_PARALLEL;
  if (!viewdef_from_placement(&m, &inverse, distance, &out)) return 0;
  *line = out;
  return 1;
}

// The rectangle of a view in the Scene window.
struct ViewRect {
  int left, top, right, bottom;
};
// The view's pane in the layout, where it lies also while a view is maximised.
ViewRect view_rect_of(int v) {
  // The layout's pane is copied into this local array and r may point at it, so the coordinates
  // are returned by value.
  std::int16_t pane[4];
  const std::int16_t* r = views_state.view_screen_rects[v];
  if (view_layouts_active()) {
    view_layout_pane(views_state.view_layout_current, v, pane);
    r = pane;
  }
  return {r[0], r[1], r[2], r[3]};
}

// The view's window as it is on its pane: a maximised view's as restoring it
// gives it back (its centre and scale kept).
VP2_MAP window_on_pane(int v, const ViewRect& pane) {
  // Works on a copy of the projection; the maximised view itself keeps its present window.
  VIEW_PROJ p = views_state.view_array[v].proj;
  if (views_state.view_array[v].flags & VIEW_EXCLUSIVE) {
    vp2_set_device_rect_keep_scale(&p.window, static_cast<std::int16_t>(pane.left),
                                   static_cast<std::int16_t>(pane.top), static_cast<std::int16_t>(pane.right),
                                   static_cast<std::int16_t>(pane.bottom));
    view_perspective_limit_window(&p);
  }
  return p.window;
}

// Closes the history entry that the caller pushed before the change. A replaced projection is
// saved and the view rebuilt, a changed window alone is saved and redrawn, and with neither the
// entry is popped again, so going back does not stop at a step that changed nothing. It must
// therefore be called once for each push that is still open.
void window_settle(int v, bool changed, bool replaced, int* failed) {
  if (replaced) {
    view_hist_save(v);
    if (!view_regen(v)) *failed = 1;
    return;
  }
  if (changed) {
    view_hist_save(v);
    view_redraw_one(v);
    return;
  }
  VIEW_HIST_REC gone{};
  int camera = 0;
  view_hist_pop(v, &gone, &camera);
}

}  // namespace

int views_epure(int n, int* failed) {
  *failed = 0;
  if (n < 0 || n >= VIEW_COUNT || !view_usable_neighbour(n)) return 0;
  const VIEW_REC& vn = views_state.view_array[n];
  const ViewRect r = view_rect_of(n);
  // View n is not altered by the loop, so its pane and window are taken once and serve all its
  // neighbours.
  const VP2_MAP w = window_on_pane(n, r);
  const double d = vn.proj.distance;
  int neighbours = 0;
  for (int i = 0; i < VIEW_COUNT; ++i) {
    if (i == n || !view_usable_neighbour(i)) continue;
    const ViewRect ri = view_rect_of(i);
    bool column = false;
    unsigned f = 0, g = 0;
    if (ri.left == r.left && ri.right == r.right) {
      column = true;
      // The gaps are taken modulo 65536, so a negative one becomes large and fails the test below.
      // With n spanning 0..200 and the other view 204..400 vertically, f is 0 - 400, which wraps
      // to 65136, and g is 4: the other view lies below.
      f = static_cast<std::uint16_t>(r.top - ri.bottom);
      g = static_cast<std::uint16_t>(ri.top - r.bottom);
    } else if (ri.top == r.top && ri.bottom == r.bottom) {
      f = static_cast<std::uint16_t>(r.left - ri.right);
      g = static_cast<std::uint16_t>(ri.left - r.right);
    } else {
      continue;
    }
    double s = 0;
    // A view above or to the left turns one way, a view below or to the right the other way. A gap
    // of 0 does not count, so panes must be 1 to 9 pixels apart.
    if (f > 0 && f < kNeighbourGap) s = -1;
    else if (g > 0 && g < kNeighbourGap) s = 1;
    else continue;
    // Counted before the projection is tried, so the return value says that a neighbour exists and
    // not that its view could be changed.
    ++neighbours;
    // Turned about the screen axis the two views share.
    MAT4 m = vn.proj.to_view;
    mat4_rotate_axis(&m, column ? -1 : -2, s * GEO_HALF_PI);
    MAT4 inverse;
    VIEW_CAMERA line{};
    if (!mat4_invert(&m, &inverse)) continue;
    line.flags = VIEWDEF_PARALLEL;
    if (!viewdef_from_placement(&m, &inverse, d, &line)) continue;
    VIEW_REC& vi = views_state.view_array[i];
    const int axis = column ? 0 : 1;
    double offset = 0;
    D_POINT dir_i, dir_l;
    vec3_sub(&vi.proj.eye, &vi.proj.target, &dir_i);
    vec3_sub(&line.eye, &line.target, &dir_l);
    // The tolerance grows with the view distance beyond 1, since both vectors are about that long:
    // at a distance of 500 it is 500 times geo_tolerance.
    const bool same_direction = vec3_distance(&dir_i, &dir_l) <= geo_tolerance * std::max(1.0, d);
    // A view that already looks that way along the shared axis at the same
    // scale keeps its projection and only takes the range.
    const bool replace = !(view_axis_aligned(&vn.proj, &vi.proj, axis, &offset) && same_direction);
    // Pushed before anything changes, with 1 when the projection is going to be replaced and 0
    // when just the window moves.
    view_hist_push(i, replace ? 1 : 0);
    if (replace) {
      if (!setup_view(vi.proj, line, false)) {
        // setup_view put the old projection back on failure, so the pushed entry would record no
        // change and is taken off.
        VIEW_HIST_REC gone{};
        int camera = 0;
        view_hist_pop(i, &gone, &camera);
        *failed = 1;
        continue;
      }
      // The offset measured earlier belonged to the old projection; it has to be measured again
      // against the new one before the range is carried over.
      view_axis_aligned(&vn.proj, &vi.proj, axis, &offset);
    }
    const VP2_MAP& wi = vi.proj.window;
    const double wi_w = wi.wx1 - wi.wx0, wi_h = wi.wy1 - wi.wy0;
    // The shared range comes from view n and the other side follows from the neighbour's own
    // proportions. A window 200 by 100 has aspect 2: given an x range of 40 it gets a height of 20
    // about its old centre, and given a y range of 40 a width of 80.
    const double aspect = wi_h > 0 ? wi_w / wi_h : 1;
    double x0, y0, x1, y1;
    if (column) {
      x0 = w.wx0 + offset, x1 = w.wx1 + offset;
      const double cy = (wi.wy0 + wi.wy1) / 2, half = (x1 - x0) / aspect / 2;
      y0 = cy - half, y1 = cy + half;
    } else {
      y0 = w.wy0 + offset, y1 = w.wy1 + offset;
      const double cx = (wi.wx0 + wi.wx1) / 2, half = aspect * (y1 - y0) / 2;
      x0 = cx - half, x1 = cx + half;
    }
    int bits = 0;
    const int ok = view_set_window(&vi.proj, &bits, x0, y0, x1, y1);
    window_settle(i, ok && (bits & VIEW_WIN_CHANGED), replace, failed);
  }
  return neighbours > 0;
}

int cmd_view_stored(int save) {
  for (;;) {
    const int r = req_ask(nullptr, nullptr, txt_load(kPromptName), save ? kSaveFlags : kRestoreFlags);
    if (r == REQ_EMPTY) {
      // Saving takes a generated name; restoring opens the list.
      if (save) stored_view_add_current(nullptr);
      else if (view_nav_hooks.restore_view_dialog) view_nav_hooks.restore_view_dialog();
      return 3;
    }
    if (r != REQ_STRING) return r;
    // A typed name ends the save in one attempt; the loop repeats just for restoring a name that
    // was not found.
    if (save) return stored_view_add_current(req_answer_text()) ? 3 : 0;
    if (view_restore_stored(views_state.view_current_index, req_answer_text(), 0)) return 3;
    msg_show(kMsgNoStoredView, req_answer_text(), 0);
    if (!cmd_check_break()) return 0;
  }
}

// A view without usable neighbours gets a message and still returns 3. The result 0 is kept for a
// view that failed to take its new projection.
int cmd_epure() {
  std::int16_t n = 0;
  const int r = ask_layer_number(nullptr, nullptr, txt_load(kPromptEpure), &n, 0);
  if (r != REQ_LABEL) return r;
  int failed = 0;
  if (!views_epure(n, &failed)) {
    msg_show(kMsgNoNeighbour, nullptr, 2);
    return 3;
  }
  return failed ? 0 : 3;
}

int cmd_viewpar() { return RunOptionsDialog(0, kOptionsViewsPage) ? 3 : 0; }

int zoom_window_prompt(double rect[4]) {
  const VIEW_REC* v = views_state.view_current;
  if (!v) return 0;
  const bool has_previous = views_state.view_hist != nullptr;
  // A negative id shows the option greyed, here when there is no view history to go back to.
  const std::int32_t options[] = {kAdjust, has_previous ? kPrevious : -kPrevious, kAll, kExtents, IDLIST_END};
  const std::int32_t keywords[] = {kAdjust, kPrevious, kAll, kExtents, IDLIST_END};
  for (;;) {
    int r = inp_get_point(0, 0, keywords, options, txt_load(kPromptWindowFirst), nullptr);
    if (r != REQ_LABEL) return r;
    const D_POINT first_world = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
    // The first corner is stored and the first-draw mark set before the second question, because
    // the rubber rectangle is drawn while that question runs.
    view_slot_set(0, &first_world);
    anchors_state.inp_first_draw = 1;
    r = inp_get_point(0, 0, nullptr, nullptr, txt_load(kPromptWindowSecond), &rubber_cb_rect);
    if (r != REQ_LABEL) return r;
    const D_POINT second_world = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
    // The corners in the view plane.
    D_POINT a, b;
    view_world_to_view(&first_world, &a);
    view_world_to_view(&second_world, &b);
    // Both differences must be within the tolerance for the corners to count as one point. The
    // question then starts over from the first corner.
    if (std::fabs(a.x - b.x) <= geo_tolerance && std::fabs(a.y - b.y) <= geo_tolerance) {
      msg_show(kMsgWindowCorners, nullptr, 0);
      if (!cmd_check_break()) return 0;
      continue;
    }
    // The corners are passed on in the order they were picked, not sorted: rect[0] can be greater
    // than rect[2], so a caller that needs minimum and maximum must order them.
    rect[0] = a.x, rect[1] = a.y, rect[2] = b.x, rect[3] = b.y;
    return REQ_LABEL;
  }
}

int view_from_drawn_line(VIEW_CAMERA* line) {
  D_POINT first{};
  int r = inp_get_point(0, 1, nullptr, nullptr, txt_load(kPromptArrowFirst), nullptr);
  // An empty answer starts the line at the last point entered.
  if (r == REQ_EMPTY) first = inp_point_state.last_point;
  else if (r != REQ_LABEL) return r;
  else first = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
  *line = VIEW_CAMERA{};
  line->flags = VIEWDEF_PARALLEL;
  line->eye = line->target = first;
  // The prompts reach the caller's record through this pointer while the line is being drawn, so
  // the record must stay alive during the call.
  camera_edit_state.line = line;
  D_POINT pa, pb;
  view_world_to_view(&first, &pa);
  // Paired with a call passing 0 on each way out of the second-point loop; a new exit from that
  // loop needs it as well.
  mac_block_counter(1);
  cam_preview_state.camera = *line;
  cam_preview_state.step = CAM_STEP_TARGET;
  for (;;) {
    r = inp_get_point(1, 0, nullptr, nullptr, txt_load(kPromptArrowSecond), &cam_preview_callback);
    if (r != REQ_LABEL) {
      mac_block_counter(0);
      return r;
    }
    const D_POINT second = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
    view_world_to_view(&second, &pb);
    // Two points that coincide on the screen have no direction for atan2 to measure, even if they
    // differ in depth, so the second point is asked for again.
    if (std::fabs(pa.x - pb.x) >= geo_angle_tolerance || std::fabs(pa.y - pb.y) >= geo_angle_tolerance) {
      line->target = second;
      break;
    }
    msg_show(kMsgArrowShort, nullptr, 0);
    if (!cmd_check_break()) {
      mac_block_counter(0);
      return 0;
    }
  }
  mac_block_counter(0);
  // A copy, because the next question asks for a target view: the line's angle was measured in
  // this projection and has to be used with it.
  const VIEW_REC current = *views_state.view_current;
  static const std::int32_t kVariants[] = {kHorizontal, kVertical, IDLIST_END};
  int variant = 0;
  std::int16_t target = 0;
  for (;;) {
    r = ask_layer_number(kVariants, kVariants, txt_load(kPromptArrowView), &target, 0);
    if (r == REQ_KEYWORD) {
      // Choosing a word does not finish the question. It is asked again until a view is given, and
      // the last word chosen counts.
      variant = inp_answer.chosen_id == kHorizontal ? 1 : 2;
      continue;
    }
    if (r != REQ_LABEL) return r;
    break;
  }
  // The polar angle of the line, first point less second: turned back by it,
  // a quarter about x and forth again, the view looks square to the line.
  const double c = std::atan2(pa.y - pb.y, pa.x - pb.x);
  // The length of the line in the view plane becomes the distance between eye and target. A line
  // from (0, 0) to (10, 0) gives distance 10 and the angle pi, since the angle runs from the
  // second point to the first.
  const double distance = std::hypot(pb.x - pa.x, pb.y - pa.y);
  VIEW_CAMERA along{};
  if (!view_line_along(current, c, variant, distance, &along)) return 0;
  *line = along;
  return camera_line_to_view(line, target);
}

namespace {

// While `view` runs, its restore option reads as restoring a view; the word's
// own text comes back when the command ends, however it ends.
struct RestoreTextSwap {
  RestoreTextSwap() {
    if (const KEYWORD_RECORD* k = keyword_find(kRestore))
      keyword_set_text_id(kRestore, kRestoreViewText, 0, k->image1, k->image2);
  }
  // Copying is disabled so that the word's text is restored once, when the command's own object
  // goes out of scope.
  ~RestoreTextSwap() { keyword_restore(kRestore); }
  RestoreTextSwap(const RestoreTextSwap&) = delete;
  RestoreTextSwap& operator=(const RestoreTextSwap&) = delete;
};

}  // namespace

int cmd_view() {
  const RestoreTextSwap restore_text;
  // The points entered for the view line would otherwise remain as the last point; both ways out
  // put this one back.
  const D_POINT last = inp_point_state.last_point;
  camera_edit_state = CAMERA_EDIT_STATE{};
  static const std::int32_t kLists[] = {kUser, kReper, kPerspective, kEdit, kArrow, kSave, kRestore, IDLIST_END};
  VIEW_CAMERA line{};
  int view = views_state.view_current_index;
  bool first_round = true;
  int r = 0;
  for (;;) {
    // The option words are offered in the first round alone. After kUser the view point is asked
    // for again without them, now with use_ucs set.
    r = camera_new_toward_origin(&line, -1, &view, first_round ? kLists : nullptr, first_round ? kLists : nullptr);
    first_round = false;
    if (r != REQ_KEYWORD) break;
    const std::int32_t id = inp_answer.chosen_id;
    if (id == kUser) {
      camera_edit_state.use_ucs = 1;
      continue;
    }
    if (id == kEdit) r = camera_new_from_view(&line, -1, &view, nullptr, nullptr);
    else if (id == kPerspective) r = camera_new_by_points(&line, -1, &view, nullptr, nullptr);
    else if (id == kReper) {
      view_get_camera(views_state.view_current, &line);
      // The dialog's 3 is translated to REQ_LABEL, so its line goes through the same application
      // step as the other sources.
      r = reper_dialog_run(&line, ReperRecord::camera) == 3 ? REQ_LABEL : 0;
    } else if (id == kSave) r = cmd_view_stored(1);
    else if (id == kRestore) r = cmd_view_stored(0);
    else if (id == kArrow) r = view_from_drawn_line(&line);
    else r = REQ_KEYWORD;
    // These branches have already done their work, including applying any view, so they must not
    // reach the application step below, where the line would be applied a second time or still be
    // empty.
    if (id == kSave || id == kRestore || id == kArrow) {
      camera_edit_state = CAMERA_EDIT_STATE{};
      inp_set_last_point(&last);
      return r;
    }
    break;
  }
  // A line flagged CAMERA_BOUND is not applied here; the result then stays REQ_LABEL.
  if (r == REQ_LABEL && !(line.flags & CAMERA_BOUND)) r = view_apply_line(line);
  camera_edit_state = CAMERA_EDIT_STATE{};
  inp_set_last_point(&last);
  return r;
}

void view_commands_set_handlers() {
  cmd_set_handler(CMD_VIEW, &cmd_view);
  cmd_set_handler(CMD_EPURE, &cmd_epure);
  cmd_set_handler(CMD_VIEWPAR, &cmd_viewpar);
  camera_command_set_handler();
}
