/*
 * Asks for an operation and two operands in a two-stage dialogue, runs the solid driver over the
 * operand pairs and swaps the operands for the results in the scene. While the command holds an
 * operand set, its objects are off the selection list, so a way out without a result has to
 * release them back. Results gather on private lists and enter the scene inside one undo step,
 * opened once the computation has succeeded; a failed run adds and deletes nothing there. Operand
 * sets are chained through link slot 1, the result lists through slot 0.
 */
#include "commands/solid/boolean.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "geom/solid/bool_driver.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/scanner.h"
#include "render/draw/draw.h"
#include "scene/solid/bool_walk.h"
#include "scene/undo/undo.h"
#include "ui/select/pick_prompt.h"
#include "ui/select/sel_prompt.h"

namespace {

constexpr std::int32_t kBooleanCommand = 26;
constexpr std::int32_t kOpUnion = 17074, kOpCurves = 17077;
constexpr std::int32_t kBoolContinue = 17296, kBoolBack = 17007, kBoolSeveral = 17015, kBoolEnd = 32767;
constexpr int kBoolPromptA = 15513, kBoolPromptB = 15514, kPromptOperation = 15515;
constexpr int kBoolFailTexts = 12738, kBoolNoResult = 5032;

// An operand: a set taken over from the selection list (slot 1), or one
// picked object.
struct Operand {
  ENT_LIST set{};
  ENT_HEADER* picked = nullptr;

  Operand() { lst_init(&set); }
  // The copied array lets a caller unlink or delete objects while going through it. The picked
  // object counts when the set is empty.
  std::vector<ENT_HEADER*> objects() const {
    std::vector<ENT_HEADER*> out;
    for (ENT_HEADER* e = set.first; e; e = e->links[1].next) out.push_back(e);
    if (out.empty() && picked) out.push_back(picked);
    return out;
  }
  // Back to the user: a set becomes the selection again, unhighlighted; a
  // picked object is unhighlighted.
  void release() {
    if (set.count == 0) {
      if (picked) obj_unhighlight_redraw(picked);
    } else {
      for (ENT_HEADER* e = set.first; e; e = e->links[1].next) e->flags2 |= ENT2_SELECTED;
      scene_state.scene_selection = set;
      lst_init(&set);
      sel_unhighlight_all();
    }
    picked = nullptr;
  }
  // Takes the selection list as this set.
  void take_selection() {
    // The list head is copied and the selection emptied at once, so the chained objects belong to
    // one list. The function release does the reverse.
    set = scene_state.scene_selection;
    lst_init(&scene_state.scene_selection);
    picked = nullptr;
  }
  // Out of the set for good (before the object leaves the scene).
  void detach(ENT_HEADER* e) {
    // A picked object is not on this set's chain, so there is nothing to unlink.
    if (set.count == 0) return;
    lst_remove_in_slot(1, &set, e);
    e->links[1] = ENT_LINKS{};
  }
};

void allow_bodies_only() {
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add(&sel_req.allowed_types, OT_BREP);
  // An operand already picked is not offered again.
  sel_req.root_finder = &sel_root_unselected;
}

void allow_clipped_kinds() {
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add_list(&sel_req.allowed_types,
                  {OT_POINT, OT_LINE, OT_ARC, OT_CIRCLE, OT_SPLINE, OT_PATH, OT_FRAME, OT_BREP, OT_GROUP, OT_PANEL});
}

void show_failure() {
  char text[127];
  std::snprintf(text, sizeof text, "%s", txt_res_field(kBoolFailTexts, 2));
  msg_show(13001, text, 0);
}

// The name of a keyword without its accelerator mark.
std::string keyword_name(std::int32_t id) {
  std::string out;
  for (const char* p = txt_load(id); *p; ++p)
    if (*p != '&') out += *p;
  return out;
}

// Takes an operand out of the scene (or only unhighlights it when it stays).
void retire(Operand& owner, ENT_HEADER* e, bool keep) {
  // Detaching comes before the keep test, so an operand that stays in the scene also leaves the
  // set.
  owner.detach(e);
  if (keep || (e->flags2 & BOOL_KEEP_OPERAND)) {
    obj_unhighlight_redraw(e);
    return;
  }
  e->flags2 &= static_cast<std::uint16_t>(~(ENT2_SELECTED | ENT2_MARKER));
  obj_delete_from_scene(e);
}

void add_results(ENT_LIST* results) {
  // Drained from the head: an object is off the result list before it enters the scene, and the
  // loop ends when the list is empty.
  while (ENT_HEADER* e = results->first) {
    lst_remove(results, e);
    obj_set_modified(e);
    obj_add_to_scene(e);
    undo_note_added(e);
  }
}

// One walk of a against b with the driver's reports off: the command says
// once whether anything came out.
int walk_pair(ENT_HEADER* a, ENT_HEADER* b, std::int32_t operation, ENT_LIST* out) {
  BOOL_STATE s;
  // A failed start returns 0, which execute handles like a failed walk.
  if (!bool_state_init(&s, b, operation)) return 0;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.pre = &bool_walk_enter;
  w.post = &bool_walk_leave;
  w.user[0] = reinterpret_cast<std::intptr_t>(&s);
  const int r = omod_walk_object(a, &w);
  // The pieces move to out before the state is freed, and just when the walk returned 1 with
  // exactly one level left; otherwise out gets nothing from this pair.
  if (r == 1 && s.levels.count == 1) {
    ENT_LIST* level = bool_state_level(&s);
    while (ENT_HEADER* e = level->first) {
      lst_remove(level, e);
      lst_append(out, e);
    }
  }
  bool_state_free(&s);
  return r;
}

// Union of a set picked as A: no B.
int combine_set(Operand& a) {
  ENT_LIST results;
  lst_init(&results);
  // Computed before the undo step opens, so on failure there is no step to cancel and the set
  // simply becomes the selection again.
  if (!bool_combine_set(&a.set, &results)) {
    show_failure();
    a.release();
    return 0;
  }
  undo_begin_step(kBooleanCommand);
  const int batch = view_redraw_begin();
  for (ENT_HEADER* e : a.objects()) retire(a, e, false);
  add_results(&results);
  if (batch) view_redraw_end();
  undo_commit_step();
  return 3;
}

// Applies the tools one after the other, feeding the output of one round into the next. With
// sources A1 and A2 and tools B1 and B2, round one walks A1 and A2 against B1, and round two walks
// the resulting pieces against B2; the pieces of the last round become the result.
int execute(Operand& a, Operand& b, std::int32_t operation) {
  const std::vector<ENT_HEADER*> sources = a.objects();
  const std::vector<ENT_HEADER*> tools = b.objects();
  for (ENT_HEADER* e : tools) obj_unhighlight_redraw(e);
  // The driver's report setting is shared state, so both the failure exit and the normal path put
  // it back.
  const int report = solid_state.bool_report;
  solid_state.bool_report = 0;
  ENT_LIST previous;  // what the last B made; owned here
  lst_init(&previous);
  std::vector<ENT_HEADER*> current = sources;
  bool first = true;
  for (ENT_HEADER* tool : tools) {
    ENT_LIST step;
    lst_init(&step);
    for (ENT_HEADER* object : current) {
      // Later rounds work on intermediate pieces, which have not entered the scene, so the sources
      // alone need this redraw.
      if (first) obj_unhighlight_redraw(object);
      const int r = walk_pair(object, tool, operation, &step);
      // One failed pair ends the whole operation: the pieces of this round and of the one before
      // are owned here and destroyed, while the operands go back to the user.
      if (r == 0 || r == 2) {
        solid_state.bool_report = report;
        show_failure();
        obj_destroy_list(&step);
        obj_destroy_list(&previous);
        a.release();
        b.release();
        return 0;
      }
    }
    // The pieces of the round before have served as input and are no longer needed. In the first
    // round this list is empty, so the source objects are not touched.
    obj_destroy_list(&previous);
    previous = step;
    first = false;
    current.clear();
    for (ENT_HEADER* e = previous.first; e; e = e->links[0].next) current.push_back(e);
    // With nothing left to work on, further tools cannot add anything.
    if (current.empty()) break;
  }
  solid_state.bool_report = report;
  if (previous.count == 0) {
    // Nothing came out: the operands stay as they were.
    msg_show(13001, txt_load(kBoolNoResult), 1);
    a.release();
    b.release();
    return 2;
  }
  undo_begin_step(kBooleanCommand);
  const int batch = view_redraw_begin();
  // Intersection curves are added beside the bodies, so both operands stay in the scene.
  const bool keep = operation == BOOL_CURVES;
  for (ENT_HEADER* e : sources) retire(a, e, keep);
  for (ENT_HEADER* e : tools) retire(b, e, keep);
  a.picked = b.picked = nullptr;
  add_results(&previous);
  if (batch) view_redraw_end();
  undo_commit_step();
  return 3;
}

// Asks whether to go on after B was picked: 1 go on, 0 pick B again, else
// -1 with the result to end with in *r.
int confirm(int* r) {
  // The same four keywords as at the pick prompt, with the one for several objects negated here
  // and the one for continuing not.
  const std::int32_t keys[] = {kBoolContinue, kBoolBack, -kBoolSeveral, kBoolEnd};
  std::string prompt = keyword_name(kBoolContinue) + "?";
  if (prompt.size() > 255) prompt.resize(255);
  *r = req_ask(keys, keys, prompt.c_str(), REQ_F_KEYWORD);
  if (*r == REQ_DONE || *r == REQ_LABEL) return 1;
  if (*r == REQ_KEYWORD && inp_answer.chosen_id == kBoolContinue) return 1;
  if (*r == REQ_KEYWORD && inp_answer.chosen_id == kBoolBack) return 0;
  return -1;
}

}  // namespace

int cmd_boolean() {
  const std::int32_t operations[] = {kOpUnion, kOpUnion + 1, kOpUnion + 2, kOpCurves, kBoolEnd};
  int r = req_ask(operations, operations, txt_load(kPromptOperation), REQ_F_KEYWORD);
  if (r != REQ_KEYWORD) return r;
  // The operation keywords are consecutive: 17074 gives 0 and 17077 gives 3. The range check below
  // stops a keyword outside that run.
  const std::int32_t operation = inp_answer.chosen_id - kOpUnion;
  if (operation < BOOL_UNION || operation > BOOL_CURVES) return 0;

  Operand operand[2];
  int stage = 0;
  for (;;) {
    // Type filters and the root finder set in an earlier round would otherwise carry over into
    // this pick.
    sel_reset_request();
    if (stage == 1 || operation == BOOL_UNION || operation == BOOL_CURVES) allow_bodies_only();
    // A may be a set except for curves; B may be a set for a difference alone.
    const bool several = stage == 0 ? operation != BOOL_CURVES : operation == BOOL_DIFFERENCE;
    const std::int32_t keys[] = {-kBoolContinue, stage == 1 ? kBoolBack : -kBoolBack, several ? kBoolSeveral : -kBoolSeveral, kBoolEnd};
    const char* prompt = txt_load(stage == 0 ? kBoolPromptA : kBoolPromptB);
    ENT_HEADER* object = nullptr;
    r = inp_pick_object_ex(0, prompt, keys, &object);
    if (r == REQ_LABEL && object) {
      // The flag keeps sel_root_unselected from offering this object again when B is picked.
      object->flags2 |= ENT2_SELECTED;
      operand[stage].picked = object;
      if (stage == 0) {
        stage = 1;
        continue;
      }
      const int go = confirm(&r);
      if (go == 1) break;
      // Picking B again keeps stage 1 and operand A, and gives back just the rejected B.
      if (go == 0) {
        operand[1].release();
        continue;
      }
      operand[1].release();
      operand[0].release();
      return r;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kBoolBack && stage == 1) {
      operand[0].release();
      stage = 0;
      continue;
    }
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kBoolSeveral && several) {
      sel_reset_request();
      if (stage == 0 && (operation == BOOL_INTERSECTION || operation == BOOL_DIFFERENCE))
        allow_clipped_kinds();
      else
        allow_bodies_only();
      r = sel_select_objects_simple(0, nullptr, txt_load(stage == 0 ? kBoolPromptA : kBoolPromptB));
      if (r != REQ_LABEL) {
        // At stage 1 operand A is already held and has to go back; at stage 0 nothing has been
        // taken yet.
        if (stage == 1) operand[0].release();
        return r;
      }
      operand[stage].take_selection();
      // The union of a set needs no second operand.
      if (stage == 0 && operation == BOOL_UNION) return combine_set(operand[0]);
      if (stage == 1) break;
      stage = 1;
      continue;
    }
    // Any other ending gives A back; at stage 0 the operand is empty and release changes no
    // object.
    operand[0].release();
    return r;
  }
  return execute(operand[0], operand[1], operation);
}

void boolean_set_handlers() { cmd_set_handler(kBooleanCommand, &cmd_boolean); }
