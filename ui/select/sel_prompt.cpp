#include "ui/select/sel_prompt.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_list.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "input/click/click_latch.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/cmdloop.h"
#include "macro/scanner.h"
#include "platform/ui/ui.h"
#include "render/views/view_coords.h"
#include "render/views/view_index.h"
#include "render/views/view_pick.h"
#include "render/views/view_rec.h"
#include "scene/blocks/selection.h"
#include "scene/attr/sys_attrs.h"
#include "ui/dialogs/sel_filters.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/rubber_draw.h"
#include "ui/select/hover_pick.h"
#include "ui/select/pick_prompt.h"

namespace {

// The count prompt again after a refusal, where the end of the line is no
// longer an empty answer, so that a new count is read.
int selp_whole_number_again(std::int32_t* out) {
  req_reset();
  req_set_flags(65940 & ~(REQ_F_END_EMPTY | REQ_F_SEMI_EMPTY));
  const int r = req_run();
  if (r == REQ_INTEGER) {
    *out = req_answer_short();
    return 3;
  }
  if (r == REQ_SECOND || r == REQ_EMPTY) {
    *out = 0;
    return 3;
  }
  return r;
}

// The pick at the cursor with the pass's options as keywords and options.
int selp_pick_step(const std::int32_t* list, const char* prompt, ENT_HEADER** object, int* sub) {
  req_set_prompt(prompt);
  return inp_pick_one_object(list, list, nullptr, object, sub);
}
}  // namespace

SEL_PROMPT_STATE sel_prompt_state{};

void sel_prompt_state_reset() { sel_prompt_state = SEL_PROMPT_STATE{}; }

namespace {

constexpr std::int32_t kSelpEnd = 32767;
constexpr int kPromptEverything = 16001;
constexpr int kPromptRemoveEmpty = 16003;
constexpr int kPromptRemove = 16004;
constexpr int kPromptFirstCorner = 16008;
constexpr int kPromptSecondCorner = 16009;
constexpr std::uint32_t kFirstStageFlags = 0x410;  // keywords, then the second stage
constexpr int kOptionSlots = 14;

// The option list of one pass, in the order the user sees it.
constexpr std::int32_t kOptionOrder[] = {
    SEL_OPT_FINISH,      SEL_OPT_PREVIOUS,     SEL_OPT_ALL,           SEL_OPT_UNDO,
    SEL_OPT_REMOVE_MODE, SEL_OPT_LAST,         SEL_OPT_WINDOW,        SEL_OPT_ONE_PER_PICK,
    SEL_OPT_ATTRIBUTE,   SEL_OPT_TYPE_FILTER,  SEL_OPT_LAYER_FILTER,  SEL_OPT_COLOUR_FILTER,
    SEL_OPT_CLASS_FILTER};

bool selp_is_filter_option(std::int32_t id) {
  return id == SEL_OPT_TYPE_FILTER || id == SEL_OPT_LAYER_FILTER || id == SEL_OPT_COLOUR_FILTER ||
         id == SEL_OPT_CLASS_FILTER;
}

// What decides which options a pass enables.
struct SelpOptionState {
  bool something_selected;
  bool everything_selected;
  bool remove_stage;
  bool undo_possible;  // remove stage: the local history has steps
  bool many_per_pick;
  bool immediate;      // the request's mode 9
};

void selp_build_options(const SelpOptionState& s, std::int32_t* out) {
  int n = 0;
  for (std::int32_t id : kOptionOrder) {
    bool on = true;
    std::int32_t shown = id;
    switch (id) {
      case SEL_OPT_FINISH: on = s.something_selected || sel_prompt_state.sel_offer_finish; break;
      case SEL_OPT_PREVIOUS:
        on = !s.remove_stage && !s.something_selected && scene_state.scene_selection.count > 0;
        break;
      case SEL_OPT_ALL:
      case SEL_OPT_LAST:
      case SEL_OPT_ATTRIBUTE:
        on = s.remove_stage ? s.something_selected : !s.everything_selected;
        break;
      case SEL_OPT_UNDO: on = s.remove_stage ? s.undo_possible : s.something_selected; break;
      case SEL_OPT_REMOVE_MODE:
        if (s.remove_stage) shown = SEL_OPT_ADD_MODE;
        else on = s.something_selected;
        break;
      case SEL_OPT_WINDOW:
        on = s.remove_stage ? s.something_selected && !s.immediate : !s.everything_selected;
        break;
      case SEL_OPT_ONE_PER_PICK:
        shown = s.many_per_pick ? SEL_OPT_ONE_PER_PICK : SEL_OPT_ALL_PER_PICK;
        on = s.remove_stage ? s.something_selected && !s.immediate : !s.everything_selected;
        break;
      case SEL_OPT_CLASS_FILTER: on = sys_attrs_state.obj_kinds.count > 0; break;
      default: break;
    }
    out[n++] = on ? shown : -shown;
  }
  out[n] = kSelpEnd;
}

// What a failing prompt selected goes again. While nothing was appended the
// list still holds the last command's selection, which stays as it is.
void selp_unselect_everything() {
  if (sel_state.sel_empty_on_append) return;
  while (ENT_HEADER* e = scene_state.scene_selection.last) {
    if (sel_remove(e, nullptr, 1) == 0 && scene_state.scene_selection.last == e) break;
  }
}

ENT_HEADER* selp_list_prev(int slot, ENT_HEADER* e) {
  ENT_HEADER* p = nullptr;
  lst_prev_in_slot(slot, e, &p);
  return p;
}
ENT_HEADER* selp_list_next(int slot, ENT_HEADER* e) {
  ENT_HEADER* p = nullptr;
  lst_next_in_slot(slot, e, &p);
  return p;
}

ENT_HEADER* selp_resolve(ENT_HEADER* e) {
  int type = 0;
  return obj_resolve_picked(e, &type);
}

// A count (Enter gives 0); a negative one is refused and asked again.
int selp_ask_count(int* n) {
  for (bool again = false;; again = true) {
    std::int32_t value = 0;
    const int r = again ? selp_whole_number_again(&value) : inp_ask_whole_number(&value);
    if (r == REQ_RETRY) {  // the request refused what was typed
      if (cmd_check_break()) return REQ_BREAK;
      continue;
    }
    if (r != 3) return r;
    if (value >= 0) {
      *n = value;
      return 3;
    }
    msg_show(MSG_SEL_NEGATIVE_COUNT, nullptr, 0);
    if (cmd_check_break()) return REQ_BREAK;
  }
}

// The current view's 2D coordinates of a world point.
void selp_view_corner(const D_POINT& world, float out[2]) {
  D_POINT v;
  view_world_to_view(&world, &v);
  out[0] = static_cast<float>(v.x);
  out[1] = static_cast<float>(v.y);
}

// The objects under the pick box after the first, through the view pick. How
// many were taken, or -1 when the pick was stopped.
using SelpTakeFn = int (*)(ENT_HEADER* object, void* data);
int selp_take_further_under_box(int already, int many_per_pick, int finish_after_one, SelpTakeFn take, void* data) {
  int taken = already;
  for (;;) {
    if (!many_per_pick && taken >= 1) break;
    if (finish_after_one && taken == 1) break;
    int type = 0;
    ENT_HEADER* next = nullptr;
    const int r = pick_object_in_view(0, 0, &type, &next, nullptr);
    if (r != 3) {
      if (r == 0 && cmd_check_break()) return -1;
      break;
    }
    if (next) taken += take(next, data);
  }
  return taken - already;
}

int selp_take_add(ENT_HEADER* object, void*) { return sel_add(object, 1); }

// With check_owners the parts of an object are candidates of their own: the
// walk takes each part that resolves (and then skips what it holds) and goes
// down into those that do not.
struct SelpPartWalk {
  SelpTakeFn take;
  void* data;
  int taken;
  bool in_window;  // only parts whose box lies inside sel_prompt_state.sel_window
};

// 1 when the part's box, placed by the walk's transform, lies inside the
// window in the current parallel view. The box holds the part, so a box
// inside means the part is inside.
bool selp_part_box_in_window(ENT_HEADER* part, const MAT4* transform) {
  D_POINT lo, hi;
  if (!obj_extents_tr(part, &lo, &hi, transform) || lo.x > hi.x) return false;
  float low[2], high[2];
  rectf_from_corners(sel_prompt_state.sel_window[0], sel_prompt_state.sel_window[1], low, high);
  for (int i = 0; i < 8; ++i) {
    const D_POINT corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    float v[2];
    selp_view_corner(corner, v);
    if (!rectf_contains_point(low, high, v)) return false;
  }
  return true;
}

int selp_part_visit(ENT_HEADER* part, OMOD_WALK* walk) {
  auto* pw = reinterpret_cast<SelpPartWalk*>(walk->user[0]);
  ENT_HEADER* meant = selp_resolve(part);
  if (!meant) return 1;
  if (!pw->in_window || selp_part_box_in_window(part, walk->transform)) pw->taken += pw->take(meant, pw->data);
  return 3;
}

int selp_walk_parts(ENT_HEADER* object, SelpTakeFn take, void* data, bool in_window = false) {
  SelpPartWalk pw{take, data, 0, in_window};
  OMOD_WALK w;
  omod_walk_init(&w);
  w.mode = 0;
  w.user[0] = reinterpret_cast<std::intptr_t>(&pw);
  w.pre = &selp_part_visit;
  omod_walk_object(object, &w);
  return pw.taken;
}

// The window of sel_prompt_state.sel_window in the current view: window mode tests whole
// objects of the pick list, crossing mode lets the view pick hand out what
// lies in or crosses it. take is called for each object meant.
int selp_window_walk(int crossing, int (*take)(ENT_HEADER* object, void* data), void* data, ENT_LIST* only) {
  int taken = 0;
  if (!crossing) {
    ENT_LIST* list = only ? only : sel_req.pick_list;
    const int slot = only ? 1 : sel_req.link_slot;
    if (!list) return 0;
    // The whole scene: the view's tree gives the few objects the window may hold.
    std::vector<ENT_HEADER*> inside;
    if (!only && !sel_req.check_owners && list == &scene_state.scene_objects && slot == 0 &&
        view_window_objects(views_state.view_current_index, sel_prompt_state.sel_window[0], sel_prompt_state.sel_window[1], &inside)) {
      for (ENT_HEADER* e : inside)
        if (ENT_HEADER* meant = selp_resolve(e)) taken += take(meant, data);
      return taken;
    }
    for (ENT_HEADER* e = list->first; e;) {
      ENT_HEADER* next = selp_list_next(slot, e);
      if (sel_req.check_owners && !only) {
        // A whole object inside gives all its parts; else each part by its own
        // box, which a perspective view cannot place in view coordinates.
        if (rectf_pick_test(sel_prompt_state.sel_window[0], sel_prompt_state.sel_window[1], e, views_state.view_current_index))
          taken += selp_walk_parts(e, take, data);
        else if (views_state.view_current && !view_is_perspective(views_state.view_current))
          taken += selp_walk_parts(e, take, data, true);
      } else {
        ENT_HEADER* meant = selp_resolve(e);
        if (meant && rectf_pick_test(sel_prompt_state.sel_window[0], sel_prompt_state.sel_window[1], e, views_state.view_current_index))
          taken += take(meant, data);
      }
      e = next;
    }
    return taken;
  }
  std::memcpy(sel_state.sel_pick_corners, sel_prompt_state.sel_window, sizeof sel_state.sel_pick_corners);
  int start = 1;
  for (;;) {
    int type = 0;
    ENT_HEADER* meant = nullptr;
    const int r = pick_object_in_view(2, start, &type, &meant, nullptr);
    start = 0;
    if (r != 3) {
      if (r == 0 && cmd_check_break()) return -1;
      break;
    }
    if (meant) taken += take(meant, data);
  }
  return taken;
}

struct SelpExprWalk {
  int (*take)(ENT_HEADER* object, void* data);
  void* data;
  int taken;
};

// Asks the expression and takes every object of the list (pick list, or the
// selection in the remove stage) that matches it. 3 done, 2 cancelled, 0 stop.
int selp_expression_walk(ENT_LIST* list, int slot, bool must_be_itself, SelpExprWalk* walk) {
  for (;;) {
    const int r = inp_attr_expr_prompt(sel_prompt_state.sel_attr_expr_text);
    if (r == REQ_DONE) return REQ_DONE;
    if (r != 3) return REQ_BREAK;
    bool failed = false;
    if (list) {
      for (ENT_HEADER* e = list->first; e;) {
        ENT_HEADER* next = selp_list_next(slot, e);
        ENT_HEADER* meant = selp_resolve(e);
        if (meant && (!must_be_itself || meant == e)) {
          int match = 0;
          const int v = sel_eval_attr_expr(meant, sel_prompt_state.sel_attr_expr_text, &match);
          if (v == 0) return REQ_BREAK;
          if (v == 1) {
            failed = true;
            break;
          }
          if (match) walk->taken += walk->take(meant, walk->data);
        }
        e = next;
      }
    }
    if (!failed) return 3;
    if (cmd_check_break()) return REQ_BREAK;
  }
}

// The hover shows what a click would take: one or all objects under the box,
// those not selected yet, or the selected ones in the remove stage.
void selp_install_hover(int many_per_pick, bool remove_stage) {
  hover_pick_state.hover_pick_mode = {};
  hover_pick_state.hover_pick_mode.by = HOVER_BY_POINT;
  hover_pick_state.hover_pick_mode.many = many_per_pick ? 1 : 0;
  hover_pick_state.hover_pick_mode.want_selected = remove_stage ? 1 : 0;
  req_set_point_callback(hover_show_picks);
}

// Puts the hover mode the prompt found back as it ends.
struct SelpHoverModeScope {
  HOVER_PICK_MODE outer = hover_pick_state.hover_pick_mode;
  SelpHoverModeScope() = default;
  SelpHoverModeScope(const SelpHoverModeScope&) = delete;
  SelpHoverModeScope& operator=(const SelpHoverModeScope&) = delete;
  ~SelpHoverModeScope() { hover_pick_state.hover_pick_mode = outer; }
};

// The pass's prompt text, with "everything is selected" in place of the
// caller's; the pick box follows the cursor while there is something to pick.
const char* selp_pass_prompt(const char* prompt, bool everything, int many_per_pick) {
  if (everything) {
    req_set_cursor(plat::CURSOR_ARROW);
    return txt_load(kPromptEverything);
  }
  req_set_cursor(0);
  selp_install_hover(many_per_pick, false);
  return prompt;
}

struct SelpRemoveState {
  ENT_LIST removed;
  int refused;
};

int selp_take_remove(ENT_HEADER* object, void* data) {
  auto* s = static_cast<SelpRemoveState*>(data);
  const int r = sel_remove(object, &s->removed, 0);
  if (r < 0) s->refused = 1;
  return r > 0 ? 1 : 0;
}

// How one pass of a selection prompt ended: the prompt's answer when the run
// is over; otherwise how many objects the pass took (or removed) and whether
// it counts as a step (reported and kept in the history).
struct SelpPass {
  std::optional<int> end;
  int taken = 0;
  bool counts = true;
};

SelpPass selp_ended(int r) { return {r, 0, true}; }
SelpPass selp_took(int taken) { return {std::nullopt, taken, true}; }
SelpPass selp_no_step() { return {std::nullopt, 0, false}; }

}  // namespace

int sel_window_prompt(const double* first) {
  static const std::int32_t kCornerKeywords[] = {SEL_OPT_CROSSING, kSelpEnd};
  sel_prompt_state.sel_window_mode = 1;
  D_POINT corner_world{};
  if (first) {
    corner_world = {first[0], first[1], first[2]};
  } else {
    for (;;) {
      const int r = inp_get_point(0, 0, kCornerKeywords, nullptr, txt_load(kPromptFirstCorner), nullptr);
      if (r == REQ_KEYWORD && inp_answer.chosen_id == SEL_OPT_CROSSING) {
        sel_prompt_state.sel_window_mode = 2;
        continue;
      }
      if (r == REQ_DONE || r == REQ_EMPTY) return r;
      if (r != REQ_LABEL) return r == REQ_BREAK ? REQ_BREAK : REQ_EMPTY;
      corner_world = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
      break;
    }
  }
  float a[2];
  selp_view_corner(corner_world, a);
  for (;;) {
    view_slot_set(0, &corner_world);
    anchors_state.inp_first_draw = 1;
    const int r = inp_get_point(0, 0, kCornerKeywords, nullptr, txt_load(kPromptSecondCorner), rubber_cb_rect);
    if (r == REQ_KEYWORD && inp_answer.chosen_id == SEL_OPT_CROSSING) {
      sel_prompt_state.sel_window_mode = 2;
      continue;
    }
    if (r == REQ_DONE || r == REQ_EMPTY) return r;
    if (r != REQ_LABEL) return r == REQ_BREAK ? REQ_BREAK : REQ_EMPTY;
    const D_POINT second{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
    float b[2];
    selp_view_corner(second, b);
    if (a[0] == b[0] && a[1] == b[1]) {
      msg_show(MSG_SEL_SAME_CORNER, nullptr, 0);
      if (cmd_check_break()) return REQ_BREAK;
      continue;
    }
    sel_prompt_state.sel_window[0][0] = a[0];
    sel_prompt_state.sel_window[0][1] = a[1];
    sel_prompt_state.sel_window[1][0] = b[0];
    sel_prompt_state.sel_window[1][1] = b[1];
    return 3;
  }
}

namespace {

// The stage that removes objects from the selection: each pass a pick or a
// keyword; what the stage took out goes back when it fails.
class RemoveStage {
 public:
  RemoveStage(int* selected, int many_per_pick) : selected_(selected), many_per_pick_(many_per_pick) {
    lst_init(&s_.removed);
  }
  int run();

 private:
  const char* prepare_pass(std::int32_t* list);
  SelpPass take_answer(int r, ENT_HEADER* object);
  SelpPass keyword(std::int32_t id);
  SelpPass remove_all();
  SelpPass remove_last();
  SelpPass put_back_last();
  SelpPass remove_by_attribute();
  SelpPass remove_in_window();
  void count(int removed);
  void put_back_all();

  SelpRemoveState s_{};
  std::int32_t history_[SEL_HISTORY_MAX] = {};
  int history_count_ = 0;
  int* selected_;
  int many_per_pick_;
};

int RemoveStage::run() {
  int result = REQ_BREAK;
  std::int32_t list[kOptionSlots + 1];
  for (;;) {
    const char* prompt = prepare_pass(list);
    int sub = -1;
    ENT_HEADER* object = nullptr;
    const int r = selp_pick_step(list, prompt, &object, &sub);
    const SelpPass pass = take_answer(r, object);
    if (pass.end) {
      result = *pass.end;
      break;
    }
    if (s_.refused) break;
    if (pass.counts) count(pass.taken);
  }
  if (result == REQ_BREAK) put_back_all();
  return result;
}

// The pass's options, prompt and cursor; the prompt text.
const char* RemoveStage::prepare_pass(std::int32_t* list) {
  req_reset();
  const SelpOptionState os{*selected_ > 0, false, true, history_count_ > 0, many_per_pick_ != 0,
                           sel_req.mode == SEL_MODE_IMMEDIATE};
  selp_build_options(os, list);
  sel_update_filter_checks();
  const char* prompt = txt_load(*selected_ > 0 ? kPromptRemove : kPromptRemoveEmpty);
  if (sel_req.mode == SEL_MODE_IMMEDIATE) {
    req_set_cursor(plat::CURSOR_ARROW);
  } else {
    req_set_cursor(0);
    selp_install_hover(many_per_pick_, true);
  }
  return prompt;
}

SelpPass RemoveStage::take_answer(int r, ENT_HEADER* object) {
  if (r == REQ_DONE) return selp_ended(REQ_DONE);
  if (r == 3 || r == 15) {
    int removed = 0;
    if (object) removed = selp_take_remove(object, &s_);
    if (r == 3 && !s_.refused) {
      const int more = selp_take_further_under_box(removed, many_per_pick_, 0, selp_take_remove, &s_);
      if (more < 0) return selp_ended(REQ_BREAK);
      removed += more;
    }
    return selp_took(removed);
  }
  if (r == 4) return selp_no_step();
  if (r == REQ_RETRY) return cmd_check_break() ? selp_ended(REQ_BREAK) : selp_no_step();
  if (r == REQ_KEYWORD) return keyword(inp_answer.chosen_id);
  return selp_ended(REQ_BREAK);
}

SelpPass RemoveStage::keyword(std::int32_t id) {
  if (id == SEL_OPT_ADD_MODE) {
    msg_show_number(MSG_SEL_LEFT_REMOVE, *selected_);
    return selp_ended(3);
  }
  if (id == SEL_OPT_ALL) return remove_all();
  if (id == SEL_OPT_LAST) return remove_last();
  if (id == SEL_OPT_UNDO) return put_back_last();
  if (id == SEL_OPT_ATTRIBUTE) return remove_by_attribute();
  if (id == SEL_OPT_WINDOW) return remove_in_window();
  if (id == SEL_OPT_ONE_PER_PICK || id == SEL_OPT_ALL_PER_PICK) {
    many_per_pick_ = id == SEL_OPT_ALL_PER_PICK;
    msg_show(many_per_pick_ ? MSG_SEL_ALL_PER_PICK : MSG_SEL_ONE_PER_PICK, nullptr, 1);
    return selp_no_step();
  }
  if (selp_is_filter_option(id)) {
    dlg_sel_filter_run(id);
    return selp_no_step();
  }
  return selp_ended(REQ_BREAK);
}

SelpPass RemoveStage::remove_all() {
  int removed = 0;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e && !s_.refused;) {
    ENT_HEADER* next = selp_list_next(1, e);
    if (selp_resolve(e) == e) removed += selp_take_remove(e, &s_);
    e = next;
  }
  return selp_took(removed);
}

SelpPass RemoveStage::remove_last() {
  int n = 0;
  const int c = selp_ask_count(&n);
  if (c != 3) return c == REQ_BREAK ? selp_ended(REQ_BREAK) : selp_no_step();
  int removed = 0;
  for (int i = 0; i < n && !s_.refused; ++i) {
    ENT_HEADER* e = scene_state.scene_selection.last;
    if (!e) break;
    removed += selp_take_remove(e, &s_);
  }
  return selp_took(removed);
}

// The objects the last counted pass removed go back into the selection.
SelpPass RemoveStage::put_back_last() {
  const int n = history_count_ > 0 ? history_[--history_count_] : 1;
  int back = 0;
  for (; back < n; ++back) {
    ENT_HEADER* e = s_.removed.last;
    if (!e) break;
    lst_remove_in_slot(1, &s_.removed, e);
    sel_add(e, 1);
  }
  msg_show_number(MSG_SEL_PUT_BACK, back);
  *selected_ += back;
  return selp_no_step();
}

SelpPass RemoveStage::remove_by_attribute() {
  SelpExprWalk walk{selp_take_remove, &s_, 0};
  const int e = selp_expression_walk(&scene_state.scene_selection, 1, false, &walk);
  if (e == REQ_BREAK) return selp_ended(REQ_BREAK);
  return selp_took(walk.taken);
}

SelpPass RemoveStage::remove_in_window() {
  const int w = sel_window_prompt(nullptr);
  if (w == REQ_DONE) return selp_ended(REQ_DONE);
  if (w == REQ_BREAK) return selp_ended(REQ_BREAK);
  if (w != 3) return selp_no_step();
  const int t = selp_window_walk(sel_prompt_state.sel_window_mode == 2, selp_take_remove, &s_, &scene_state.scene_selection);
  if (t < 0) return selp_ended(REQ_BREAK);
  return selp_took(t);
}

void RemoveStage::count(int removed) {
  msg_show_number(MSG_SEL_REMOVED, removed);
  *selected_ = removed < *selected_ ? *selected_ - removed : 0;
  if (removed > 0) history_count_ = sel_history_push(history_, history_count_, removed);
}

// What this stage took out goes back before the prompt fails.
void RemoveStage::put_back_all() {
  while (ENT_HEADER* e = s_.removed.last) {
    lst_remove_in_slot(1, &s_.removed, e);
    sel_add(e, 1);
    ++*selected_;
  }
}

}  // namespace

int sel_remove_stage(const std::int32_t* options, int* selected, int many_per_pick) {
  (void)options;
  RemoveStage stage(selected, many_per_pick);
  // Picks resolve to selected objects while the stage runs, however it ends.
  struct RemoveModeScope {
    int outer = sel_state.remove_mode;
    RemoveModeScope() { sel_state.remove_mode = 1; }
    ~RemoveModeScope() { sel_state.remove_mode = outer; }
  } remove_mode_scope;
  SelpHoverModeScope hover_mode_scope;
  return stage.run();
}

namespace {

struct SelpRun {
  int no_block;
  const std::int32_t* keywords;
  const std::int32_t* options;
  const char* prompt;
  int many_per_pick;
  int selected = 0;
  std::int32_t history[SEL_HISTORY_MAX] = {};
  int history_count = 0;
  int first_stage = 0;
  int finish_after_one = 0;
  bool only_done_so_far = true;
  bool block_open = false;
};

void selp_close_block(SelpRun& run) {
  if (run.block_open) mac_block_counter_if(run.no_block, 0);
  run.block_open = false;
}

int selp_fail(SelpRun& run) {
  selp_unselect_everything();
  selp_close_block(run);
  sel_req.pick_filter = nullptr;
  return REQ_BREAK;
}

int selp_finish(SelpRun& run) {
  selp_close_block(run);
  sel_req.pick_filter = nullptr;
  if (run.selected > 0) {
    for (ENT_HEADER* e = scene_state.scene_selection.first; e;) {
      ENT_HEADER* next = selp_list_next(1, e);
      if (!(e->flags2 & ENT2_SELECTED)) sel_list_take(e);
      e = next;
    }
    msg_show_number(MSG_SEL_FINAL, scene_state.scene_selection.count);
    return 3;
  }
  if (!run.only_done_so_far) msg_show(MSG_SEL_NOTHING, nullptr, 1);
  return REQ_DONE;
}

// The previous selection, kept and selected in place; a listed object that
// resolves to another one gives way to it. The last command usually left the
// selected bit on its objects: they count as taken all the same.
int selp_select_previous() {
  sel_state.sel_empty_on_append = 0;
  int added = 0;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e;) {
    ENT_HEADER* next = selp_list_next(1, e);
    ENT_HEADER* meant = selp_resolve(e);
    if (meant == e) {
      // Cleared first so that the object is highlighted and on_select hears of it.
      e->flags2 &= static_cast<std::uint16_t>(~ENT2_SELECTED);
      added += sel_add(e, 0);
    } else if (meant) {
      sel_list_take(e);
      obj_unhighlight_redraw(e);
      added += sel_add(meant, 1);
    }
    e = next;
  }
  return added;
}

// The last n objects of the pick list that resolve; with n = 0 the walk goes
// on until one not selected before was added. Never past the list's start.
int selp_select_last(int n) {
  ENT_LIST* list = sel_req.pick_list;
  if (!list) return 0;
  const int slot = sel_req.link_slot;
  int added = 0, counted = 0;
  for (ENT_HEADER* e = list->last; e; e = selp_list_prev(slot, e)) {
    ENT_HEADER* meant = selp_resolve(e);
    if (!meant) continue;
    const int a = sel_add(meant, 1);
    added += a;
    ++counted;
    if (n > 0 ? counted >= n : a > 0) break;
  }
  return added;
}

int selp_select_all() {
  ENT_LIST* list = sel_req.pick_list;
  if (!list) return 0;
  int added = 0;
  for (ENT_HEADER* e = list->first; e; e = selp_list_next(sel_req.link_slot, e)) {
    if (sel_req.check_owners) {
      added += selp_walk_parts(e, selp_take_add, nullptr);
      continue;
    }
    ENT_HEADER* meant = selp_resolve(e);
    if (meant) added += sel_add(meant, 1);
  }
  return added;
}

// Unselects the last n objects of the selection list. How many, or -1 when
// on_unselect refused one.
int selp_undo_last(int n) {
  int done = 0;
  for (; done < n; ++done) {
    ENT_HEADER* e = scene_state.scene_selection.last;
    if (!e) break;  // the history counted more than is there
    if (sel_remove(e, nullptr, 1) < 0) return -1;
  }
  return done;
}

// What the pick step answered: the request's result, the object picked and
// the keyword chosen.
struct SelpAnswer {
  int r = 0;
  ENT_HEADER* object = nullptr;
  std::int32_t chosen = 0;
};

// The command's own keywords and options, asked before any pick.
int selp_ask_first_stage(SelpRun& run, const std::int32_t* list, const char* prompt) {
  req_set_prompt(prompt);
  if (run.options) {
    req_set_option_list(run.options);
    req_set_int_list(list);
  } else {
    req_set_option_list(list);
  }
  req_set_keyword_list(run.keywords);
  req_set_flags(kFirstStageFlags);
  return req_run();
}

// The pass's answer: a start the caller asked for (the previous selection or
// the remove stage), else a pick.
SelpAnswer selp_next_answer(const std::int32_t* list, const char* prompt) {
  SelpAnswer a;
  if (sel_prompt_state.sel_start_previous) {
    sel_prompt_state.sel_start_previous = 0;
    a.r = REQ_KEYWORD;
    a.chosen = SEL_OPT_PREVIOUS;
  } else if (sel_prompt_state.sel_start_remove) {
    sel_prompt_state.sel_start_remove = 0;
    a.r = REQ_KEYWORD;
    a.chosen = SEL_OPT_REMOVE_MODE;
  } else {
    int sub = -1;
    sel_state.reject_message = 0;
    a.r = selp_pick_step(list, prompt, &a.object, &sub);
    if (a.r == REQ_KEYWORD) a.chosen = inp_answer.chosen_id;
  }
  return a;
}

// A window asked for (from a click when `click` is set) and the objects in it taken.
SelpPass selp_window_pass(SelpRun& run, const double* click) {
  const int w = sel_window_prompt(click);
  if (w == REQ_DONE) return selp_ended(selp_finish(run));
  if (w == REQ_BREAK) return selp_ended(selp_fail(run));
  if (w != 3) return selp_no_step();
  const int added = selp_window_walk(sel_prompt_state.sel_window_mode == 2, selp_take_add, nullptr, nullptr);
  if (added < 0) return selp_ended(selp_fail(run));
  return selp_took(added);
}

SelpPass selp_undo_pass(SelpRun& run) {
  const int n = run.history_count > 0 ? run.history[--run.history_count] : 1;
  const int done = selp_undo_last(n);
  if (done < 0) return selp_ended(selp_fail(run));
  msg_show_number(MSG_SEL_UNDONE, done);
  run.selected -= done;
  return selp_no_step();
}

SelpPass selp_remove_pass(SelpRun& run) {
  // Started over the last command's selection: that selection is the
  // one to remove from, so the first put-back must not drop it.
  if (sel_state.sel_empty_on_append) run.selected = selp_select_previous();
  const int s = sel_remove_stage(run.options, &run.selected, run.many_per_pick);
  if (s == REQ_DONE) return selp_ended(selp_finish(run));
  if (s != 3) return selp_ended(selp_fail(run));
  return selp_no_step();
}

SelpPass selp_last_pass(SelpRun& run) {
  int n = 0;
  const int c = selp_ask_count(&n);
  if (c == REQ_BREAK) return selp_ended(selp_fail(run));
  if (c != 3) return selp_no_step();
  return selp_took(selp_select_last(n));
}

SelpPass selp_attribute_pass(SelpRun& run) {
  SelpExprWalk walk{selp_take_add, nullptr, 0};
  const int e = selp_expression_walk(sel_req.pick_list, sel_req.link_slot, false, &walk);
  if (e == REQ_BREAK) return selp_ended(selp_fail(run));
  // Matches taken before an error stay selected: a step even when the re-ask is cancelled.
  if (e != 3 && walk.taken == 0) return selp_no_step();
  return selp_took(walk.taken);
}

SelpPass selp_keyword_pass(SelpRun& run, std::int32_t chosen) {
  switch (chosen) {
    case SEL_OPT_ALL: return selp_took(selp_select_all());
    case SEL_OPT_PREVIOUS: return selp_took(selp_select_previous());
    case SEL_OPT_UNDO: return selp_undo_pass(run);
    case SEL_OPT_REMOVE_MODE: return selp_remove_pass(run);
    case SEL_OPT_LAST: return selp_last_pass(run);
    case SEL_OPT_ONE_PER_PICK:
    case SEL_OPT_ALL_PER_PICK:
      run.many_per_pick = chosen == SEL_OPT_ALL_PER_PICK;
      msg_show(run.many_per_pick ? MSG_SEL_ALL_PER_PICK : MSG_SEL_ONE_PER_PICK, nullptr, 1);
      return selp_no_step();
    case SEL_OPT_ATTRIBUTE: return selp_attribute_pass(run);
    case SEL_OPT_WINDOW: return selp_window_pass(run, nullptr);
    default:
      if (!selp_is_filter_option(chosen)) return selp_ended(selp_fail(run));
      dlg_sel_filter_run(chosen);
      return selp_no_step();
  }
}

SelpPass selp_take_answer(SelpRun& run, const SelpAnswer& a) {
  switch (a.r) {
    case REQ_DONE: return selp_ended(selp_finish(run));
    case 3: {
      int added = 0;
      if (a.object) added = sel_add(a.object, 1);
      const int more = selp_take_further_under_box(added, run.many_per_pick, run.finish_after_one, selp_take_add, nullptr);
      if (more < 0) return selp_ended(selp_fail(run));
      return selp_took(added + more);
    }
    case 4: {
      if (!sel_prompt_state.sel_auto_window) return selp_no_step();
      const double click[3] = {inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
      return selp_window_pass(run, click);
    }
    case 15: return selp_took(a.object ? sel_add(a.object, 1) : 0);
    case REQ_RETRY:
      if (cmd_check_break()) return selp_ended(selp_fail(run));
      return selp_no_step();
    case REQ_KEYWORD: return selp_keyword_pass(run, a.chosen);
    default: return selp_ended(selp_fail(run));
  }
}

// A counted pass reported and kept in the history; true when the run
// finishes with the one object it was to take.
bool selp_count_pass(SelpRun& run, int added) {
  run.selected += added;
  if (run.finish_after_one && run.selected == 1) return true;
  if (added == 0 && sel_state.reject_message) {
    msg_show(sel_state.reject_message, nullptr, 1);
  } else {
    msg_show_number(MSG_SEL_ADDED, added);
  }
  sel_state.reject_message = 0;
  if (run.selected > 0) run.first_stage = 0;
  if (added > 0) run.history_count = sel_history_push(run.history, run.history_count, added);
  return false;
}

int selp_run_select(SelpRun& run) {
  if (sel_req.object_count == 0) {
    msg_show(MSG_SEL_NO_OBJECTS, nullptr, 1);
    sel_req.pick_filter = nullptr;
    return REQ_BREAK;
  }
  mac_block_counter_if(run.no_block, 1);
  run.block_open = true;
  run.first_stage = (run.keywords || run.options) ? 1 : 0;
  sel_state.sel_empty_on_append = 1;
  int setting_seen = sel_prompt_state.sel_finish_after_one_setting;
  run.finish_after_one = setting_seen;
  std::int32_t list[kOptionSlots + 1];
  for (;;) {
    req_reset();
    const bool everything = !sel_req.check_owners && run.selected >= sel_req.object_count;
    const SelpOptionState os{run.selected > 0, everything, false, false, run.many_per_pick != 0, false};
    selp_build_options(os, list);
    sel_update_filter_checks();
    const char* prompt = selp_pass_prompt(run.prompt, everything, run.many_per_pick);
    if (run.first_stage) {
      const int r = selp_ask_first_stage(run, list, prompt);
      if (r == REQ_RETRY) {
        if (cmd_check_break()) return selp_fail(run);
        continue;
      }
      if (r != REQ_SECOND) {
        selp_close_block(run);
        sel_req.pick_filter = nullptr;
        return r;
      }
    }
    const SelpAnswer a = selp_next_answer(list, prompt);
    if (sel_prompt_state.sel_finish_after_one_setting != setting_seen) setting_seen = sel_prompt_state.sel_finish_after_one_setting;
    if (a.r == 3 || a.r == 4) {
      const bool shift = (inp_click.keys & INP_KEY_SHIFT) == INP_KEY_SHIFT;
      run.finish_after_one = shift ? !setting_seen : setting_seen;
    } else {
      run.finish_after_one = 0;
    }
    if (a.r != REQ_DONE) run.only_done_so_far = false;
    // A refusal the hover or an earlier walk left has nothing to do with this
    // step: only what the step itself resolves may leave one to show.
    if (a.r == REQ_KEYWORD || a.object) sel_state.reject_message = 0;
    const SelpPass pass = selp_take_answer(run, a);
    if (pass.end) return *pass.end;
    if (!pass.counts) continue;
    if (selp_count_pass(run, pass.taken)) return selp_finish(run);
  }
}

}  // namespace

int sel_select_objects(int no_block, const std::int32_t* keywords, const std::int32_t* options, const char* prompt,
                       int many_per_pick) {
  SelpRun run{no_block, keywords, options, prompt, many_per_pick};
  SelpHoverModeScope hover_mode_scope;
  try {
    return selp_run_select(run);
  } catch (...) {
    // Leave nothing selected behind a prompt that did not end.
    selp_unselect_everything();
    sel_req.pick_filter = nullptr;
    throw;
  }
}

int sel_select_objects_simple(int no_block, const std::int32_t* keywords, const char* prompt) {
  return sel_select_objects(no_block, keywords, keywords, prompt, 0);
}

int inp_select_objects_default(const char* prompt) { return sel_select_objects_simple(0, nullptr, prompt); }

int sel_pick_objects_prompt(const char* prompt) {
  sel_reset_request();
  return inp_select_objects_default(prompt);
}
