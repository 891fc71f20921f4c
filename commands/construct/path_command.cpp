#include "commands/construct/path_command.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/app/break_check.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/contour_explode.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/path_joints.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/cmdloop.h"
#include "macro/obj_refs.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/views/ucs_frames.h"
#include "render/views/view_coords.h"
#include "scene/drafting/drafting.h"
#include "scene/undo/undo.h"
#include "ui/prompts/optlist.h"
#include "ui/prompts/point_prompt.h"
#include "ui/select/pick_prompt.h"
#include "ui/select/sel_prompt.h"
#include "scene/blocks/selection.h"

namespace {

constexpr std::int32_t kPcPath = 1002;
constexpr std::int32_t kPcSelectOption = 17568, kPcPolylineOption = 17396, kPcCreate = 17217, kPcDuplicate = 17299, kPcUndo = 17007, kPcBack = 17002;
constexpr int kPcFirstPrompt = 15602, kPcSelectPrompt = 15603, kPcFinishPrompt = 15604, kPcChoosePrompt = 15605;
constexpr int kPcPathMade = 12562, kPcNotContinuing = 12597, kPcNothingLeft = 13126, kPcBreak = 13003;
constexpr int kPcExplodeTexts = 5984;

D_POINT pc_end(ENT_HEADER* e, int which) {
  D_POINT p{};
  geo_curve_end_point(e, &p, which ? 0x20 : 0);
  return p;
}

bool pc_same(const D_POINT& a, const D_POINT& b) { return vec3_equal_tol(&a, &b, geo_tolerance) != 0; }

void pc_types(bool splines) {
  sel_reset_request();
  bitset_add(&sel_req.allowed_types, omod_table.none);
  for (int t : {OT_LINE, OT_ARC, OT_PATH}) bitset_add(&sel_req.allowed_types, t);
  if (splines) bitset_add(&sel_req.allowed_types, OT_SPLINE);
  sel_req.root_finder = &sel_pick_root;
}

bool pc_candidate_type(const ENT_HEADER* e) {
  return e->type == OT_LINE || e->type == OT_ARC || e->type == OT_PATH || e->type == OT_SPLINE;
}

// One run of the command: the chain (out of the scene), whether each link
// was the user's choice, the candidates (slot 1) and the chain's ends.
struct PathRun {
  std::vector<ENT_HEADER*> chain;
  std::vector<bool> chosen;
  ENT_LIST candidates{};
  D_POINT s{}, e{};

  bool in_candidates(ENT_HEADER* x) const {
    for (ENT_HEADER* c = candidates.first; c; c = c->links[1].next)
      if (c == x) return true;
    return false;
  }
  void clear_candidates() {
    while (ENT_HEADER* c = candidates.first) lst_remove_in_slot(1, &candidates, c);
  }
  // Out of the scene into the chain.
  void take(ENT_HEADER* c, bool by_user) {
    lst_remove_in_slot(0, &scene_state.scene_objects, c);
    chain.push_back(c);
    chosen.push_back(by_user);
    e = pc_end(c, 1);
  }
  // Back into the scene, direction and joint bits reset, unhighlighted.
  static void return_member(ENT_HEADER* c) {
    c->flags2 &= static_cast<std::uint16_t>(~(static_cast<unsigned>(ENT2_REVERSED_PATH) | ENT2_JOINT_START | ENT2_JOINT_END));
    c->owner = nullptr;
    lst_append_in_slot(0, &scene_state.scene_objects, c);
    obj_unhighlight_redraw(c);
  }
  int abandon() {
    for (ENT_HEADER* c : chain) return_member(c);
    chain.clear();
    chosen.clear();
    clear_candidates();
    return 0;
  }
};

// Every other curve of the scene that may be picked, or of the chosen set
// when one was selected.
void pc_fill_candidates(PathRun* run, ENT_HEADER* first, const std::vector<ENT_HEADER*>* set) {
  run->clear_candidates();
  if (set) {
    for (ENT_HEADER* o : *set)
      if (o != first && !(o->flags & ENT_HIDDEN) && pc_candidate_type(o) && sel_pick_root(o) == o)
        lst_append_in_slot(1, &run->candidates, o);
    return;
  }
  for (ENT_HEADER* o = scene_state.scene_objects.first; o; o = o->links[0].next) {
    if (o == first || (o->flags & ENT_HIDDEN) || !pc_candidate_type(o) || sel_pick_root(o) != o) continue;
    lst_append_in_slot(1, &run->candidates, o);
  }
}

// Where the last click picked, in model coordinates.
D_POINT pc_click_point() {
  D_POINT view{}, out{};
  view_unproject_point(sel_state.sel_pick_at[0], sel_state.sel_pick_at[1], &view);
  view_view_to_world(&view, &out);
  return out;
}

// The user selects a set of curves, then the first curve among them. 3 with
// *first and the set (the selection emptied and unhighlighted); other
// results as they came.
int pc_pick_from_set(ENT_HEADER** first, int* picked, std::vector<ENT_HEADER*>* set) {
  static const std::int32_t none[] = {IDLIST_END};
  pc_types(true);
  const std::string select_prompt = txt_load(kPcSelectPrompt);
  const int s = sel_select_objects_simple(0, nullptr, select_prompt.c_str());
  if (s != REQ_LABEL) return s;
  pc_types(true);
  sel_req.root_finder = &sel_root_selected;
  int type = 0;
  const std::string prompt = txt_load(kPcFirstPrompt);
  const int r = inp_pick_object_same_list(0, prompt.c_str(), none, 0, 0, nullptr, &type, first, picked);
  for (ENT_HEADER* o = scene_state.scene_selection.first; o; o = o->links[1].next) set->push_back(o);
  sel_unhighlight_all();
  sel_empty();
  return r == REQ_LABEL && *first ? REQ_LABEL : (r == REQ_LABEL ? 0 : r);
}

// Several curves continue the chain: the user picks one (3, the others back
// among the candidates) or steps back (6, all back); other results as they came.
int pc_choose(PathRun* run, std::vector<ENT_HEADER*>* found) {
  static const std::int32_t options[] = {kPcBack, kPcUndo, IDLIST_END};
  for (;;) {
    pc_types(false);
    int type = 0, picked = 0;
    ENT_HEADER* c = nullptr;
    const std::string prompt = txt_load(kPcChoosePrompt);
    const int r = inp_pick_object_same_list(0, prompt.c_str(), options, 0, 0, nullptr, &type, &c, &picked);
    if (r == REQ_KEYWORD) {
      for (ENT_HEADER* f : *found) lst_append_in_slot(1, &run->candidates, f);
      found->clear();
      return 6;
    }
    if (r != REQ_LABEL) return r;
    const auto it = std::find(found->begin(), found->end(), c);
    if (it == found->end()) {
      msg_show(kPcNotContinuing, nullptr, 0);
      if (cmd_check_break()) return 0;
      continue;
    }
    for (ENT_HEADER* f : *found)
      if (f != c) lst_append_in_slot(1, &run->candidates, f);
    found->assign(1, c);
    return 3;
  }
}

// Back to the last curve the user chose: it and those after it return to the
// scene and the candidates. False when the chain is then empty.
bool pc_step_back(PathRun* run) {
  std::size_t k = run->chain.size();
  while (k > 0 && !run->chosen[k - 1]) --k;
  if (k == 0) return true;
  for (std::size_t i = k - 1; i < run->chain.size(); ++i) {
    ENT_HEADER* c = run->chain[i];
    PathRun::return_member(c);
    lst_append_in_slot(1, &run->candidates, c);
  }
  run->chain.resize(k - 1);
  run->chosen.resize(k - 1);
  if (run->chain.empty()) return false;
  run->e = pc_end(run->chain.back(), 1);
  return true;
}

// A new Path outside the scene round the members (slot 0 list), checked as
// one contour; null (the members left in the list) when it cannot be made.
ENT_HEADER* pc_new_path(ENT_LIST* members) {
  ENT_HEADER* path = obj_alloc(OT_PATH);
  if (!path) return nullptr;
  omod_set_default_attrs(path);
  obj_set_modified(path);
  auto* d = ent_data_as<PATH_DATA>(path);
  // The members stay in world coordinates; the path keeps the frame it was
  // built in (the user's frame when one is set) as its placement.
  ucs_get_matrix_first(&d->placement);
  d->members = *members;
  lst_init(members);
  for (ENT_HEADER* m = d->members.first; m; m = m->links[0].next) m->owner = path;
  if (group_update_extents(path)) return path;
  *members = d->members;
  lst_init(&d->members);
  for (ENT_HEADER* m = members->first; m; m = m->links[0].next) m->owner = nullptr;
  obj_destroy(path, nullptr);
  return nullptr;
}

// The Path of the chain (of copies when asked), added in one undo step. The
// path is checked before it reaches the scene or the step, so a failure
// leaves no step behind that refers to it.
int pc_build(PathRun* run, bool copies) {
  ENT_LIST members{};
  for (ENT_HEADER* c : run->chain) {
    obj_unhighlight_redraw(c);
    ENT_HEADER* m = c;
    if (copies) {
      m = nullptr;
      if (!obj_copy_tree(c, &m, 0, nullptr) || !m) {
        obj_destroy_list(&members);
        return run->abandon();
      }
      m->owner = nullptr;
    }
    lst_append_in_slot(0, &members, m);
  }
  if (copies) {
    for (ENT_HEADER* c : run->chain) PathRun::return_member(c);
    run->chain.clear();
    run->chosen.clear();
  }
  ENT_HEADER* path = pc_new_path(&members);
  if (!path) {
    if (copies) {
      obj_destroy_list(&members);
    } else {
      while (ENT_HEADER* m = members.first) lst_remove_in_slot(0, &members, m);
    }
    return run->abandon();
  }
  undo_begin_step(kPcPath);
  obj_add_to_scene(path);
  if (copies)
    undo_note_added(path);
  else
    undo_note_main_object(path);
  undo_commit_step();
  run->chain.clear();
  run->chosen.clear();
  run->clear_candidates();
  obj_store_output(path);
  msg_show(kPcPathMade, nullptr, 1);
  return 3;
}

enum class Finish { Build, Copies, Back, Abandon };

Finish pc_finish_prompt(int* result) {
  static const std::int32_t keys[] = {kPcCreate, kPcDuplicate, kPcUndo, IDLIST_END};
  const std::string prompt = txt_load(kPcFinishPrompt);
  const int r = inp_get_point(0, 1, keys, keys, prompt.c_str(), nullptr);
  *result = r;
  if (r == REQ_EMPTY || r == REQ_DONE) return Finish::Build;
  if (r != REQ_KEYWORD) return Finish::Abandon;
  if (inp_answer.chosen_id == kPcCreate) return Finish::Build;
  if (inp_answer.chosen_id == kPcDuplicate) return Finish::Copies;
  if (inp_answer.chosen_id == kPcUndo) return Finish::Back;
  return Finish::Abandon;
}

// Candidates continuing the chain at its end, taken out of the candidate list.
std::vector<ENT_HEADER*> pc_continuations(PathRun* run) {
  std::vector<ENT_HEADER*> found;
  for (ENT_HEADER* c = run->candidates.first; c;) {
    ENT_HEADER* next = c->links[1].next;
    bool match = pc_same(pc_end(c, 0), run->e);
    if (!match && pc_same(pc_end(c, 1), run->e)) {
      curve_toggle_reversed(c);
      match = true;
    }
    if (match) {
      const D_POINT far = pc_end(c, 1);
      const bool back = std::any_of(run->chain.begin(), run->chain.end(),
                                    [&](ENT_HEADER* m) { return pc_same(pc_end(m, 1), far); });
      if (!back) {
        lst_remove_in_slot(1, &run->candidates, c);
        found.push_back(c);
      }
    }
    c = next;
  }
  return found;
}

// 1: start over with a new first curve; else the command's result in *result.
int pc_grow(PathRun* run, int* result) {
  bool turned = false;
  for (;;) {
    if (user_break_check()) {
      msg_show(kPcBreak, nullptr, 0);
      *result = run->abandon();
      return 0;
    }
    std::vector<ENT_HEADER*> found = pc_continuations(run);
    bool closed = false;
    if (found.empty() && run->chain.size() == 1 && !turned) {
      turned = true;
      curve_toggle_reversed(run->chain[0]);
      std::swap(run->s, run->e);
      continue;
    }
    if (found.size() > 1) {
      const int c = pc_choose(run, &found);
      if (c == 6) {
        if (!pc_step_back(run)) {
          msg_show(kPcNothingLeft, nullptr, 0);
          run->abandon();
          return 1;
        }
        continue;
      }
      if (c == REQ_DONE) {
        *result = pc_build(run, false);
        return 0;
      }
      if (c != 3) {
        run->abandon();
        *result = c;
        return 0;
      }
      run->take(found[0], true);
    } else if (found.size() == 1) {
      run->take(found[0], false);
    }
    closed = pc_same(run->s, run->e);
    if (!found.empty() && !closed) continue;
    int r = 0;
    switch (pc_finish_prompt(&r)) {
      case Finish::Build: *result = pc_build(run, false); return 0;
      case Finish::Copies: *result = pc_build(run, true); return 0;
      case Finish::Abandon: *result = run->abandon(); return 0;
      case Finish::Back:
        if (!pc_step_back(run)) {
          msg_show(kPcNothingLeft, nullptr, 0);
          run->abandon();
          return 1;
        }
        break;
    }
  }
}

}  // namespace

int path_orient_by_pick(ENT_HEADER* first, const D_POINT* pick) {
  if (!pick) return 0;
  const D_POINT s = pc_end(first, 0), e = pc_end(first, 1);
  D_POINT vs{}, ve{}, vp{};
  view_world_to_view(&s, &vs);
  view_world_to_view(&e, &ve);
  view_world_to_view(pick, &vp);
  if (std::hypot(ve.x - vp.x, ve.y - vp.y) >= std::hypot(vs.x - vp.x, vs.y - vp.y)) return 0;
  curve_toggle_reversed(first);
  return 1;
}

int cmd_path() {
  static const std::int32_t options[] = {kPcSelectOption, kPcPolylineOption, IDLIST_END};
  for (;;) {
    PathRun run;
    pc_types(true);
    int type = 0, picked = 0;
    ENT_HEADER* first = nullptr;
    const std::string prompt = txt_load(kPcFirstPrompt);
    int r = inp_pick_object_same_list(0, prompt.c_str(), options, 0, PICK_HIGHLIGHT, nullptr, &type, &first, &picked);
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kPcPolylineOption) return path_explode_polyline();
    std::vector<ENT_HEADER*> set;
    const bool from_set = r == REQ_KEYWORD && inp_answer.chosen_id == kPcSelectOption;
    if (from_set) r = pc_pick_from_set(&first, &picked, &set);
    if (r != REQ_LABEL || !first) return r;
    // The chain grows away from the end nearer a click.
    if (picked) {
      const D_POINT at = pc_click_point();
      path_orient_by_pick(first, &at);
    }
    pc_fill_candidates(&run, first, from_set ? &set : nullptr);
    run.s = pc_end(first, 0);
    run.take(first, true);
    int result = 0;
    if (!pc_grow(&run, &result)) return result;
  }
}

int path_explode_polyline() {
  static const std::int32_t options[] = {kPcDuplicate, IDLIST_END};
  static const std::int32_t none[] = {IDLIST_END};
  bool remove = true;
  ENT_HEADER* polyline = nullptr;
  const std::string texts = txt_load(kPcExplodeTexts);
  for (;;) {
    sel_reset_request();
    bitset_add(&sel_req.allowed_types, omod_table.none);
    bitset_add(&sel_req.allowed_types, OT_POLYLINE);
    int type = 0, picked = 0;
    const int r = inp_pick_object_same_list(0, text_field_of(texts.c_str(), 0), remove ? options : none, 0,
                                            PICK_HIGHLIGHT, nullptr, &type, &polyline, &picked);
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kPcDuplicate) {
      remove = false;
      continue;
    }
    if (r != REQ_LABEL || !polyline) return r;
    break;
  }
  obj_unhighlight_redraw(polyline);
  undo_begin_step(kPcPath);
  ENT_LIST pieces{};
  if (!cnt_explode_polyline(polyline, &pieces)) {
    undo_cancel_step();
    return 0;
  }
  // A region comes apart into one PolyLine per contour, each taken apart again.
  std::vector<ENT_LIST> loops;
  if (pieces.first && pieces.first->type == OT_POLYLINE) {
    bool ok = true;
    for (ENT_HEADER* sub = pieces.first; sub && ok; sub = sub->links[0].next) {
      ENT_LIST l{};
      ok = cnt_explode_polyline(sub, &l) != 0;
      loops.push_back(l);
    }
    obj_destroy_list(&pieces);
    if (!ok) {
      for (ENT_LIST& l : loops) obj_destroy_list(&l);
      undo_cancel_step();
      return 0;
    }
  } else {
    loops.push_back(pieces);
  }
  for (std::size_t i = 0; i < loops.size(); ++i) {
    ENT_HEADER* path = pc_new_path(&loops[i]);
    if (!path) {
      for (std::size_t k = i; k < loops.size(); ++k) obj_destroy_list(&loops[k]);
      undo_cancel_step();
      return 0;
    }
    obj_add_to_scene(path);
    undo_note_added(path);
    obj_store_output(path);
  }
  if (remove && !obj_delete_from_scene(polyline)) {
    undo_cancel_step();
    return 0;
  }
  undo_commit_step();
  msg_show(13001, text_field_of(texts.c_str(), 1), 1);
  return 3;
}

void path_command_set_handlers() { cmd_set_handler(kPcPath, &cmd_path); }
