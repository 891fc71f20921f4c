/*
 * Asks for an option and runs its handler. An editing handler does its work itself; a creating
 * handler leaves pieces in the run builder and ElemPendingList, which ElementBuildPending turns
 * into scene objects within one undo step. These lists are shared state: they are emptied before a
 * handler runs and again afterwards, whether it succeeded or failed, so that no piece slips into
 * the next command.
 */
#include "furniture/panels/element_command.h"

#include <cmath>

#include "core/msg/lang_text.h"
#include "frame/commands/cmdreg.h"
#include "furniture/elements/balustrade.h"
#include "furniture/elements/bent_profile.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/elements/grips.h"
#include "furniture/elements/item_params.h"
#include "furniture/elements/option_handlers.h"
#include "furniture/elements/profile_rail.h"
#include "furniture/elements/runs.h"
#include "furniture/elements/templates.h"
#include "furniture/panels/elem_attrs.h"
#include "furniture/room/placement/place_table.h"
#include "furniture/room/wall_geometry.h"
#include "furniture/state/long_state.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "input/rubber.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"

// The entries are null until other code fills them; an option whose handler is null gives 0, the
// same as a failure.
ELEM_OPTION_HANDLERS elem_option_handlers{};

const std::int32_t element_command_options[19] = {28596, 28597, 28598, 28599, 28600, 28601, 28602,
                                                  28603, 28604, 28605, 28606, 28652, 28655, 28653,
                                                  28654, 28574, 28625, 28610, IDLIST_END};
// The same ids in the same order as the options, with 32766 put in after 28605. A new option
// belongs in both lists and in kCreating or run_editing; otherwise choosing it ends the command
// with 0.
const std::int32_t element_command_keywords[20] = {28596, 28597, 28598, 28599, 28600, 28601, 28602,
                                                   28603, 28604, 28605, 32766, 28606, 28652, 28655,
                                                   28653, 28654, 28574, 28625, 28610, IDLIST_END};

namespace element_command_work {

constexpr int kMarker = 1;

// A creating option: its handler and the sub-kind it draws (-1 none).
struct Creating {
  std::int32_t option;
  int (*handler)();
  int sub_kind;
};
constexpr Creating kCreating[] = {
    {28596, &ElemOptionSub1, 1},      {28597, &ElemOptionSub4, 4}, {28598, &ElemOptionSub6, 6},
    {28599, &ElemOptionSub2, 2},      {28600, &ElemOptionSub3, 3}, {28601, &ElemOptionSub0, 0},
    {28602, &ElemOptionBalusters, 7}, {28603, &ElemOptionConfirm, -1}, {28604, &ElemOptionSub5, 5},
    {28605, &ElemOptionSub9, 9},
};

int call_or_fail(int (*handler)()) { return handler ? handler() : 0; }
int cut_delete(int contour) {
  return elem_option_handlers.cut_place_delete ? elem_option_handlers.cut_place_delete(contour) : 0;
}

// The editing option's handler run; false for an id that is not one.
bool run_editing(std::int32_t id, int* result) {
  const ELEM_OPTION_HANDLERS& h = elem_option_handlers;
  switch (id) {
    case 28574: *result = ElemGripEdit(); return true;
    case 28610: *result = ElemTuneEdit(); return true;
    // This option and 28625 share one handler and differ only in the contour argument, 1 here and
    // 0 there.
    case 28606: *result = cut_delete(1); return true;
    case 28625: *result = cut_delete(0); return true;
    case 28652: *result = call_or_fail(h.cut_place_add); return true;
    case 28653: *result = call_or_fail(h.cut_place_move); return true;
    case 28654: *result = call_or_fail(h.cut_place_section); return true;
    case 28655: *result = call_or_fail(h.cut_place_edit); return true;
    default: return false;
  }
}

const Creating* creating(std::int32_t id) {
  for (const Creating& c : kCreating)
    if (c.option == id) return &c;
  return nullptr;
}

// Finished objects and pieces built from items both enter the scene here, which keeps the scene,
// the undo step, the tally and the placement table in agreement. The caller must have an undo step
// open.
void add_new(ENT_HEADER* e) {
  obj_add_to_scene(e);
  obj_set_modified(e);
  undo_note_added(e);
  TallyObjectKind(e);
  PlaceTableAdd(e);
}

// The objects the handler built whole: the run builder's, then the grouped
// profile bodies of the plinth frame.
void add_pending_objects(ElemRunBuilder& run) {
  for (ENT_HEADER* e : run.TakeObjects()) add_new(e);
  while (ENT_HEADER* e = ElemPendingList.first) {
    // Unlinked before it is added, so that release_pending cannot destroy an object that already
    // stands in the scene.
    lst_remove(&ElemPendingList, e);
    add_new(e);
  }
}

// Passes null through, so a builder's failure reaches the caller unchanged.
ENT_HEADER* placed(ENT_HEADER* e, const MAT4& m) {
  if (e) obj_transform_tree(e, &m);
  return e;
}

// One pending piece built; *required tells whether nothing built fails the step.
ENT_HEADER* build_item(ELEM_RUN_ITEM& it, bool* required) {
  const int sub_kind = it.desc.sub_kind;
  const D_POINT &A = it.pt_a, &B = it.pt_b, &C = it.pt_c;
  *required = true;
  MAT4 m;
  // Sub-kinds up to 2 carry a ready placement; the others get their frame from the item's points.
  if (sub_kind <= 2) return placed(ElemDescToObject(&it.desc), it.place);
  if (sub_kind == 7) {
    if (!it.bend) {
      MatrixFromOriginAndDir(&m, &B, &A);
      return placed(BalustradeBuildStraight(&it.desc, vec3_distance(&A, &B)), m);
    }
    // In a bend B is the corner: the legs run from B to C and from B to A. With C 300 and A 500
    // away from B, the lengths passed are 300 and 500.
    MatrixFromOriginAndDir(&m, &C, &B);
    return placed(BalustradeBuildBent(&it.desc, vec3_distance(&B, &C), vec3_distance(&B, &A), it.bend_radius), m);
  }
  if (it.bend) {
    MatrixFromOriginAndDir(&m, &C, &B);
    return placed(BentProfileBuildRun(&it.desc, vec3_distance(&B, &C), vec3_distance(&B, &A), it.bend_radius), m);
  }
  // Plinths run to their neighbours only when the module allows it.
  const bool limits = sub_kind != 5 || furn_long_state.plinth_limits;
  // A null pointer means no neighbour at that end. For sub-kind 5 with plinth_limits off both ends
  // are null, whatever the item says.
  const D_POINT* next = limits && it.has_next ? &it.next_far : nullptr;
  const D_POINT* prev = limits && it.has_prev ? &it.prev_far : nullptr;
  *required = false;
  // Gets the points themselves and returns the piece already placed, so no matrix is applied. Null
  // is allowed here: the piece is left out and the build goes on.
  return ElemStraightProfilePlaced(&it.desc, next, &B, &A, prev);
}

}  // namespace element_command_work

int ElementBuildPending() {
  using namespace element_command_work;
  ElemRunBuilder& run = elem_run_builder();
  // Opened before the finished objects are added, so that they and the pieces built below are
  // undone together.
  undo_begin_step(ELEMENT_COMMAND);
  add_pending_objects(run);
  for (ELEM_RUN_ITEM& it : run.items) {
    // Deleted items and sub-kinds above 7 have no builder here and are passed over.
    if (it.deleted || it.desc.sub_kind > 7) continue;
    bool required = true;
    ENT_HEADER* made = build_item(it, &required);
    if (!made) {
      if (!required) continue;
      // One required piece that cannot be built ends the whole build with 0, even if others were
      // made before it.
      undo_cancel_step();
      inp_marker_redraw(kMarker);
      return 0;
    }
    SetElementAttributes(made, &it.desc);
    add_new(made);
  }
  undo_commit_step();
  return 3;
}

namespace element_command_work {

// Both pending lists emptied (what they still hold is destroyed).
void release_pending() {
  // Safe only after the wanted objects have been moved into the scene, as add_pending_objects
  // does.
  elem_run_builder().Reset();
  obj_destroy_list(&ElemPendingList);
  ProfileListClear();
}

// Returns the result it was given, so a caller can clean up and leave in one statement.
int failed(int result) {
  undo_cancel_step();
  inp_marker_redraw(kMarker);
  release_pending();
  return result;
}

}  // namespace element_command_work

int ElementCommand() {
  using namespace element_command_work;
  inp_marker_redraw(kMarker);
  const int r = req_ask(element_command_keywords, element_command_options, txt_load(ELEMENT_PROMPT), REQ_F_KEYWORD);
  // Any other answer leaves before the pending lists or the placement state are touched.
  if (r != REQ_KEYWORD) return 0;
  const std::int32_t id = inp_answer.chosen_id;
  PlacementStateOpen();
  // Drops what an earlier run may have left, since the build would otherwise add it to this one.
  release_pending();
  int result = 0;
  if (run_editing(id, &result)) {
    if (result != 3) return failed(result);
    release_pending();
    return result;
  }
  const Creating* c = creating(id);
  if (!c) {
    inp_marker_redraw(kMarker);
    return 0;
  }
  // Set before the handler runs. Option 28603 has -1 and so leaves the current kind as it was.
  if (c->sub_kind >= 0) furn_long_state.current_kind = c->sub_kind;
  result = c->handler();
  // For option 28604 an answer of 2 counts as success as well, and what is pending is still built.
  const bool ok = result == 3 || (id == 28604 && result == 2);
  if (!ok) return failed(result);
  if (id != 28605) inp_marker_redraw(kMarker);
  result = ElementBuildPending();
  // Also runs after a failed build, which cancels its own step but leaves the lists as they are.
  release_pending();
  return result;
}

void element_command_install() { cmd_set_handler(ELEMENT_COMMAND, &ElementCommand); }
