/*
 * Moves or copies the selected objects. The command gathers a selection and a mode, opens an undo
 * step, and lets move_selection find a displacement and apply it; the step is committed only when
 * the scene was changed. The displacement comes from the selection's centre, from a base point and
 * a destination, or from placing the selection against another object. Prompt results drive the
 * flow, with REQ_LABEL as success. The prompts share the input's last point and the preview state,
 * which are set up before the prompt that reads them.
 */
#include "commands/construct/move_command.h"

#include <vector>

#include "commands/xform_apply.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "frame/commands/cmdreg.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_model.h"
#include "geom/model/scene_state.h"
#include "input/anchors.h"
#include "input/point_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/cmdloop.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/draw/draw.h"
#include "render/views/ucs_frames.h"
#include "render/views/ucs_named.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/place_against.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/prompts/xform_preview.h"
#include "ui/select/pick_prompt.h"
#include "ui/select/sel_prompt.h"

MOVE_REMEMBERED move_remembered;

namespace {

constexpr std::int32_t kMvCommand = 12;
constexpr std::int32_t kMvMove = 17118, kMvCopy = 17103, kMvCopies = 17484, kMvMany = 17336, kMvBase = 17109,
                       kMvDone = 17002, kMvAgainst = 17298, kMvGap = 17297;
// Stands for no mode keyword, so that move_selection goes on to ask for a single displacement.
constexpr std::int32_t kMvNone = 0x7fff;

// Whether the last move_selection changed the scene: a step without a change
// is not kept.
bool g_mv_changed = false;
constexpr int kMvPromptSelect = 15732, kMvPromptOffset = 15733, kMvPromptTarget = 15522, kMvPromptBase = 15523,
              kMvPromptMoveCopy = 15730, kMvPromptCount = 15735, kMvPromptAgainst = 15736,
              kMvPromptSide = 15737, kMvPromptGap = 15738;

// The input's last point, given back on every way out of the command.
struct MvLastPointKept {
  D_POINT kept = inp_point_state.last_point;
  ~MvLastPointKept() { inp_set_last_point(&kept); }
};

D_POINT mv_answer() { return {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]}; }

MAT4 mv_shift(const D_POINT& d) {
  MAT4 m;
  mat4_identity(&m);
  mat4_translate(&m, &d);
  return m;
}

// The many-places keyword overrides the other marks. Otherwise copy and count decide: copy 1 with
// count 3 checks kMvCopies, and copy 1 with count 0 checks none of them.
void mv_check_marks(int copy, int count, std::int32_t keyword) {
  keyword_set_checked(kMvMany, keyword == kMvMany);
  const bool plain = keyword != kMvMany;
  keyword_set_checked(kMvMove, plain && !copy);
  keyword_set_checked(kMvCopy, plain && copy && count == 1);
  keyword_set_checked(kMvCopies, plain && copy && count > 1);
}

void mv_clear_marks() {
  for (std::int32_t id : {kMvMove, kMvCopy, kMvCopies, kMvMany}) keyword_set_checked(id, 0);
}

// The selection's box in the current user frame; its centre taken back into
// the world is the base of the displacement.
D_POINT mv_selection_centre() {
  D_POINT first, second;
  sel_extents_center(0, &first, &second);
  MAT4 to_user, to_world;
  ucs_get_matrix_second(&to_user);
  ucs_get_matrix_first(&to_world);
  D_POINT lo, hi;
  scene_bbox(&lo, &hi, &to_user);
  // A box from (0,0,0) to (4,2,0) in the user frame gives (2,1,0), which is then turned into world
  // coordinates.
  const D_POINT middle = {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
  D_POINT centre;
  mat4_xform_point(&to_world, &middle, &centre);
  return centre;
}

void mv_frames_follow(const MAT4* m) {
  if (move_remembered.frames_follow) ucs_named_transform(m);
}

// Copies to any number of places: a base point, then destinations until the
// user ends.
int mv_many_places() {
  int r = inp_get_point(1, 1, nullptr, nullptr, txt_load(kMvPromptBase), &dyn_move_preview);
  // An empty answer is accepted here too: the base is then the input's last point, which
  // move_selection set to the selection's centre before any prompt.
  if (r != REQ_LABEL && r != REQ_EMPTY) {
    sel_unhighlight_all();
    return r;
  }
  const D_POINT base = r == REQ_LABEL ? mv_answer() : inp_point_state.last_point;
  xform_state.xform_base_point = base;
  xform_state.xform_preview_mode = 1;
  view_slot_set(0, &base);
  static const std::int32_t done[] = {kMvDone, IDLIST_END};
  int placed = 0;
  for (;;) {
    // Destinations are measured from the one base, not from the previous copy, so the last point
    // is put back before the prompt. With base (1,0,0), picks at (4,0,0) and (6,0,0) give shifts
    // of 3 and 5 along x.
    inp_set_last_point(&base);
    xform_state.xform_first_call = 1;
    r = inp_get_point(0, 0, done, done, txt_load(kMvPromptTarget), &dyn_move_preview);
    if (r != REQ_LABEL) break;
    const D_POINT to = mv_answer();
    const D_POINT d = {to.x - base.x, to.y - base.y, to.z - base.z};
    const MAT4 m = mv_shift(d);
    if (!sel_transform_all(&m, 1, 0)) {
      sel_unhighlight_all();
      return 0;
    }
    g_mv_changed = true;
    mv_frames_follow(&m);
    ++placed;
  }
  // The ordinary ways to finish count as success. An ending by REQ_EMPTY_SEMI stays REQ_DONE, for
  // which cmd_move still commits the copies already placed; another result makes it cancel them
  // together with the step.
  if (r == REQ_KEYWORD || (r == REQ_DONE && inp_answer.empty_reason != REQ_EMPTY_SEMI) || r == REQ_EMPTY) r = REQ_LABEL;
  if (r != REQ_LABEL || !placed) sel_unhighlight_all();
  return r;
}

// The displacement from the selection's centre, or from a base point to a
// destination. 3 with *d; else the result that ended it.
int mv_ask_displacement(const D_POINT& centre, D_POINT* d) {
  // kMvMany is accepted but left out of the shown list. It is not handled here: it goes back as
  // REQ_KEYWORD, and move_selection switches to mv_many_places.
  static const std::int32_t keys[] = {kMvBase, kMvAgainst, kMvMany, IDLIST_END};
  static const std::int32_t shown[] = {kMvBase, kMvAgainst, IDLIST_END};
  xform_state.xform_base_point = centre;
  xform_state.xform_preview_mode = 2;
  xform_state.xform_first_call = 1;
  mac_block_counter(1);
  int r = inp_point_prompt_loop(0x60, keys, shown, txt_load(kMvPromptOffset), &centre, &dyn_move_preview);
  mac_block_counter(0);
  if (r == REQ_LABEL || r == REQ_EMPTY) {
    // With a base point the answer is the displacement itself (empty: none).
    *d = mv_answer();
    return REQ_LABEL;
  }
  // This is a zero displacement, not a cancel: move_selection still applies it, so a copy lands
  // exactly on its original.
  if (r == REQ_DONE) {
    *d = {0, 0, 0};
    return REQ_LABEL;
  }
  if (r == REQ_KEYWORD && inp_answer.chosen_id == kMvAgainst) {
    MAT4 against;
    r = move_against_object(&against);
    // The matrix is a pure shift, so its translation elements 3, 7 and 11 are the whole
    // displacement.
    if (r == REQ_LABEL) *d = {against.m[3], against.m[7], against.m[11]};
    return r;
  }
  if (r != REQ_KEYWORD || inp_answer.chosen_id != kMvBase) return r;
  // The preview mode is 0 while the base is unknown and becomes 1 once there is a base to measure
  // from.
  xform_state.xform_preview_mode = 0;
  r = inp_get_point(1, 1, nullptr, nullptr, txt_load(kMvPromptBase), &dyn_move_preview);
  if (r != REQ_LABEL && r != REQ_EMPTY) return r;
  const D_POINT base = r == REQ_LABEL ? mv_answer() : inp_point_state.last_point;
  xform_state.xform_base_point = base;
  xform_state.xform_preview_mode = 1;
  xform_state.xform_first_call = 1;
  view_slot_set(0, &base);
  // Makes the base the fallback for the destination, since an empty answer below reads the last
  // point.
  inp_set_last_point(&base);
  r = inp_get_point(0, 1, nullptr, nullptr, txt_load(kMvPromptTarget), &dyn_move_preview);
  if (r != REQ_LABEL && r != REQ_EMPTY) return r;
  const D_POINT to = r == REQ_LABEL ? mv_answer() : inp_point_state.last_point;
  *d = {to.x - base.x, to.y - base.y, to.z - base.z};
  return REQ_LABEL;
}

}  // namespace

// With 3 remembered, answering 5 sets both the remembered value and the count to 5, while an empty
// answer gives 3 again. Zero passes the check and later means that nothing is done. On
// REQ_EMPTY_SEMI and on other results the count is left as it was.
int move_ask_copies(int prompt_id, std::int16_t* remembered, int* count) {
  std::int16_t value = *remembered;
  const int r = req_ask_short(1, nullptr, nullptr, &value, txt_load(prompt_id), &chk_non_negative);
  if (r == REQ_LABEL) *remembered = value;
  if (r == REQ_DONE && inp_answer.empty_reason == REQ_EMPTY_SEMI) return REQ_DONE;
  if (r == REQ_LABEL || r == REQ_DONE || r == REQ_EMPTY) {
    *count = *remembered;
    return REQ_LABEL;
  }
  return r;
}

// Shifts the real selection while the user tries sides, adds the shifts up in total, and takes
// them back before returning. The result is only a matrix, the identity unless REQ_LABEL is
// returned, and the caller has to apply it.
int move_against_object(MAT4* out) {
  mat4_identity(out);
  cons_state.cons_ctx = {};
  place_against_state_reset();
  PLACE_AGAINST_STATE& pa = place_against_state;
  pa.gap = move_remembered.gap;
  sel_unhighlight_all();
  ENT_HEADER* picked = nullptr;
  int r = inp_pick_object_filtered(nullptr, 0, txt_load(kMvPromptAgainst), nullptr, &picked);
  if (r != REQ_LABEL) return r;
  if (!picked) return REQ_DONE;
  pa.reference = picked;
  // The picked object may itself belong to the selection, in which case it moves along; the
  // placement state is told so.
  pa.reference_selected = lst_check_in_slot(1, &scene_state.scene_selection, picked) ? 1 : 0;
  static const std::int32_t keys[] = {kMvDone, kMvGap, IDLIST_END};
  D_POINT total{0, 0, 0};
  for (;;) {
    // Worked out anew on each pass, because an accepted side has moved the selection and a new gap
    // changes the placement.
    place_against_boxes();
    const D_POINT last = inp_point_state.last_point;
    cons_state.cons_first_draw = 1;
    r = inp_get_point(0, 1, keys, keys, txt_load(kMvPromptSide), &place_against_preview);
    if (r == REQ_LABEL) {
      const D_POINT at = mv_answer();
      D_POINT d;
      // A point that yields no offset moves nothing, and the prompt is repeated.
      if (!place_against_offset(&at, &d)) continue;
      D_POINT moved_last;
      vec3_add(&last, &d, &moved_last);
      // The last point travels with the selection, so the next prompt starts from the same place
      // relative to it.
      inp_set_last_point(&moved_last);
      const MAT4 step = mv_shift(d);
      sel_transform_each_in_place(&step);
      vec3_add(&total, &d, &total);
      pa.moved = mv_shift(total);
      view_mark_all_views();
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kMvGap) {
      double gap = move_remembered.gap;
      r = req_get_point_ex(0, nullptr, nullptr, txt_load(kMvPromptGap), 0x10060, nullptr, nullptr, nullptr, &gap);
      // Leaving the gap prompt without a value ends the whole placement with that result; the
      // shifts made so far are still taken back below.
      if (r != REQ_LABEL) break;
      move_remembered.gap = gap;
      pa.gap = gap;
      continue;
    }
    // Finishing by keyword or by an empty answer accepts the sides tried so far, even when there
    // were none and the total is zero.
    if (r == REQ_KEYWORD || r == REQ_DONE || r == REQ_EMPTY) r = REQ_LABEL;
    break;
  }
  // The preview moves are taken back: the caller moves with undo.
  const D_POINT back{-total.x, -total.y, -total.z};
  const MAT4 undo_move = mv_shift(back);
  sel_transform_each_in_place(&undo_move);
  if (r == REQ_LABEL) *out = mv_shift(total);
  place_against_state_reset();
  return r;
}

void sel_transform_each_in_place(const MAT4* m) {
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) obj_transform_tree(e, m);
}

// Null pointers stand for a plain move: no copy, a count of 1 and no keyword. The values are read
// but not written back. The caller has to hold an open undo step, since a failure can come after
// part of the work is done.
int move_selection(int ask, int* copy_in, int* count_in, int* keyword_in) {
  int copy = copy_in ? *copy_in : 0;
  int count = count_in ? *count_in : 1;
  const std::int32_t keyword = keyword_in ? *keyword_in : kMvNone;
  cons_state.cons_ctx = {};
  const D_POINT centre = mv_selection_centre();
  inp_set_last_point(&centre);
  if (keyword == kMvMany) return mv_many_places();
  D_POINT d{};
  int r = mv_ask_displacement(centre, &d);
  if (r == REQ_KEYWORD && inp_answer.chosen_id == kMvMany) return mv_many_places();
  if (r != REQ_LABEL) {
    sel_unhighlight_all();
    return r;
  }
  // The move-or-copy question is put when ask is 0, which is what cmd_move passes.
  if (!ask) {
    static const std::int32_t list[] = {kMvMove, kMvCopy, IDLIST_END};
    r = req_ask(list, list, txt_load(kMvPromptMoveCopy), 0x500);
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kMvCopy) {
      r = move_ask_copies(kMvPromptCount, &move_remembered.copies, &count);
      if (r != REQ_LABEL) {
        sel_unhighlight_all();
        return r;
      }
      copy = 1;
    } else if (r == REQ_KEYWORD && inp_answer.chosen_id == kMvMove) {
      // Asked to move: it moves, one step, whatever was chosen before.
      copy = 0;
      count = 1;
    } else if (r != REQ_EMPTY && r != REQ_DONE && r != REQ_KEYWORD) {
      sel_unhighlight_all();
      return r;
    }
  }
  // Zero copies is a success without a change, so g_mv_changed stays false and cmd_move drops the
  // step.
  if (count == 0) {
    sel_unhighlight_all();
    return REQ_LABEL;
  }
  const MAT4 step = mv_shift(d);
  MAT4 t;
  mat4_identity(&t);
  for (int k = 0; k < count; ++k) {
    // The shift grows by one step per round: a displacement of 10 along x with a count of 3 puts
    // copies at 10, 20 and 30 from the original.
    mat4_premultiply(&t, &step);
    if (!sel_transform_all(&t, copy, 0)) {
      sel_unhighlight_all();
      return 0;
    }
    g_mv_changed = true;
  }
  // The frames follow by one step, however many copies were made.
  mv_frames_follow(&step);
  return REQ_LABEL;
}

// Mode keywords are handled inside the selection loop: they change copy, count and keyword, then
// the selection prompt returns with new check marks. The undo step opens only after the selection
// has succeeded, so the earlier return has nothing to cancel.
int cmd_move() {
  MvLastPointKept kept;
  sel_reset_request();
  mac_block_counter(1);
  mv_clear_marks();
  static const std::int32_t options[] = {kMvMove, kMvCopy, kMvCopies, kMvMany, IDLIST_END};
  int copy = 0, count = 1;
  std::int32_t keyword = kMvNone;
  int r = 0;
  for (bool first = true;; first = false) {
    mv_check_marks(copy, count, keyword);
    r = sel_select_objects(0, options, first ? options : nullptr, txt_load(kMvPromptSelect), 0);
    if (r != REQ_KEYWORD) break;
    const std::int32_t id = inp_answer.chosen_id;
    if (id == kMvMany) {
      // Copy and count keep their values, as move_selection branches on the keyword before using
      // them. Choosing another mode later resets the keyword.
      keyword = kMvMany;
    } else if (id == kMvCopy || id == kMvMove) {
      copy = id == kMvCopy;
      count = 1;
      keyword = kMvNone;
    } else if (id == kMvCopies) {
      copy = 1;
      keyword = kMvNone;
      r = move_ask_copies(kMvPromptCount, &move_remembered.copies, &count);
      if (r != REQ_LABEL) break;
    } else {
      break;
    }
  }
  mv_clear_marks();
  mac_block_counter(0);
  if (r != REQ_LABEL) {
    if (r != REQ_DONE) sel_unhighlight_all();
    return r;
  }
  undo_begin_step(kMvCommand);
  // The flag outlives a run, so it is cleared before move_selection can set it.
  g_mv_changed = false;
  r = move_selection(0, &copy, &count, &keyword);
  // Both conditions matter: a failure part way through the copies has the flag set but must be
  // undone, and a success that changed nothing should leave no step.
  if ((r == REQ_LABEL || r == REQ_DONE) && g_mv_changed)
    undo_commit_step();
  else
    undo_cancel_step();
  return r;
}

void move_set_handlers() { cmd_set_handler(kMvCommand, &cmd_move); }
