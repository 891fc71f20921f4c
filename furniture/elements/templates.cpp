/*
 * Creates and tunes long elements from per-sub-kind templates. A creation option loads its
 * template into CurElemDesc, and the editing state selects the placing step to run. Steps and
 * dialogs are reached through function pointers in furn_elem_seams; a null pointer gives a message
 * and result 0. A step that answers 6 means the user chose another option, whose id becomes the
 * new state for the next round. Tuning takes its own path: pick, read into CurElemDesc, edit a
 * copy, replace the object. templates_install must run before the dialogs can open.
 */
#include "furniture/elements/templates.h"

#include "core/app/hooks.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "furniture/elements/balustrade.h"
#include "furniture/elements/long_catalogue.h"
#include "furniture/elements/runs.h"
#include "furniture/elements/seams.h"
#include "furniture/frame/neighbours.h"
#include "furniture/options/option_records.h"
#include "furniture/panels/angle_cut_dialog.h"
#include "furniture/panels/elem_attrs.h"
#include "furniture/room/furniture_defaults.h"
#include "furniture/room/long_defaults.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/room_seams.h"
#include "furniture/state/long_state.h"
#include "geom/model/o_types.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/request.h"
#include "scene/objops/objops.h"
#include "ui/dialogs/dlg_entries.h"
#include "ui/select/pick_prompt.h"

namespace templates_work {

constexpr int kNotThere = 5367, kBadKind = 29668, kUnreadable = 29467, kPickPrompt = 29452;

int not_there() {
  msg_show(kNotThere, nullptr, 0);
  return 0;
}

int between_cabinets(int sub_kind) {
  const auto step = furn_elem_seams.placing.between_cabinets;
  return step ? step(sub_kind) : not_there();
}
int auto_menu() { return furn_elem_seams.placing.auto_menu ? furn_elem_seams.placing.auto_menu() : not_there(); }
int by_points() { return furn_elem_seams.placing.by_points ? furn_elem_seams.placing.by_points() : not_there(); }
int pick_cabinets() {
  return furn_elem_seams.placing.pick_cabinets ? furn_elem_seams.placing.pick_cabinets() : not_there();
}
int profile_run(int mode, int sub_kind, int flag) {
  const auto step = furn_elem_seams.placing.profile_run;
  return step ? step(mode, sub_kind, flag) : not_there();
}

// The option the user chose instead, as a template's editing state.
std::int16_t chosen_option() { return static_cast<std::int16_t>(inp_answer.chosen_id); }

// The placing steps of the panel-type sub-kinds 0 and 1 by editing state;
// false for a state they do not know.
bool panel_step(std::int16_t state, int sub_kind, int* result) {
  // Two answers leave here: the bool says whether the state is known, while result carries the
  // step's own code. A step that fails with 0 therefore still returns true and is not mistaken for
  // an unknown state.
  switch (state) {
    // State 0 means no step has been chosen yet, as ElemTemplatesInit leaves it after loading room
    // defaults. Sub-kind 0 then starts between cabinets and sub-kind 1 by points.
    case 0: *result = sub_kind == 0 ? between_cabinets(0) : by_points(); return true;
    case LONG_OPT_BETWEEN_CABINETS: *result = between_cabinets(sub_kind); return true;
    case LONG_OPT_BY_POINTS: *result = by_points(); return true;
    case LONG_OPT_AUTO: *result = auto_menu(); return true;
    // The dialog answers 3 or 0, not 6, so choosing parameters ends the option instead of leading
    // on to another step.
    case LONG_OPT_PARAMETERS: *result = ElemParamsDialog(&CurElemDesc, 0, 0); return true;
    case LONG_OPT_PICK_CABINETS: *result = pick_cabinets(); return true;
    default: return false;
  }
}

// The profile sub-kinds 6 and 7: the run by points, along objects, or one
// bent piece (sub-kind 6 draws that as sub-kind 4).
bool profile_step(std::int16_t state, int sub_kind, int* result) {
  switch (state) {
    case 0:
    case LONG_OPT_BY_POINTS: *result = profile_run(0, sub_kind, 0); return true;
    case LONG_OPT_BETWEEN_CABINETS: *result = profile_run(1, sub_kind, 0); return true;
    case LONG_OPT_BENT: *result = profile_run(0, sub_kind == 6 ? 4 : sub_kind, 1); return true;
    case LONG_OPT_PARAMETERS: *result = ElemParamsDialog(&CurElemDesc, 0, 0); return true;
    default: return false;
  }
}

// Sub-kinds 0 and 1: the current description's editing state chooses the
// step; another option chosen (6) becomes the state and runs.
bool run_panel_steps(int sub_kind, int* result) {
  // For example, sub-kind 1 in state 0 runs by_points; if that answers 6 with 28608 chosen,
  // editing becomes 28608 and the next round runs between_cabinets(1). A result of 3 or 0 then
  // ends the loop.
  for (;;) {
    if (!panel_step(CurElemDesc.editing, sub_kind, result)) return false;
    if (*result != 6) return true;
    CurElemDesc.editing = chosen_option();
  }
}

int profile_option(int sub_kind, bool balusters) {
  ElemDesc& tmpl = furn_long_state.templates[sub_kind];
  ElemDescCopy(&CurElemDesc, tmpl);
  CurElemDesc.sub_kind = sub_kind;
  if (balusters) {
    double* dims = CurElemDesc.rail.dims;
    // Set after the template has been copied in, so these four dimensions start at 50, 15, 15 and
    // 200 on each run, whatever the template held.
    dims[RAIL_STEP] = 50, dims[RAIL_TOP] = 15, dims[RAIL_BOTTOM] = 15, dims[RAIL_RADIUS] = 200;
  }
  int result = 0;
  for (;;) {
    if (!profile_step(tmpl.editing, sub_kind, &result)) return 0;
    if (result != 6) break;
    tmpl.editing = chosen_option();
  }
  ElemDescCopy(&tmpl, CurElemDesc);
  return result;
}

// The picked long element through the panel-type filter; the request's result.
int pick_panel_element(ENT_HEADER** object) {
  // The resolve hook is shared by the whole application, so the previous one is kept and put back
  // straight after the pick. A return added between the two would leave the panel filter active
  // for other commands.
  const HookFn saved = app_hooks[HOOK_RESOLVE_PICK];
  hook_set(HOOK_RESOLVE_PICK, &PickPanelLongElement);
  sel_reset_request();
  bitset_add(&sel_req.allowed_types, omod_table.none);
  bitset_add(&sel_req.allowed_types, OT_GROUP);
  bitset_add(&sel_req.allowed_types, OT_BREP);
  int type = 0, picked = 0;
  const int r = inp_pick_object(0, txt_res_field(kPickPrompt, 0), nullptr, nullptr, 0, PICK_HIGHLIGHT, nullptr, &type,
                                object, &picked);
  app_hooks[HOOK_RESOLVE_PICK] = saved;
  // A typed reference comes past the filter.
  if (r == 3) *object = PickPanelLongElement(*object);
  return r;
}

// The element that stands for a picked object: the root when it is an
// element (ObjType 1), for a furniture item (2) the first element among the
// picked object's owners, else the picked object itself.
ENT_HEADER* long_candidate(ENT_HEADER* picked) {
  if (!picked) return nullptr;
  ENT_HEADER* root = obj_root(picked);
  const int type = GetObjType(root);
  if (type == 1) return root;
  if (type != 2) return picked;
  // The walk starts at the picked object itself, so an element picked directly is its own answer.
  // Reaching the top without meeting an element gives null, which the pick filters reject.
  for (ENT_HEADER* e = picked; e; e = e->owner)
    if (GetObjType(e) == 1) return e;
  return nullptr;
}

int params_dialog_entry(ElemDesc* d, int argument) { return RunLongElementDialog(d, argument); }
int tune_dialog_entry(ElemDesc* d) { return RunDesktuneDialog(d); }

}  // namespace templates_work

// Just the attach members are taken; the target's cuts, side values and sizes stay as they were.
void ElemDescCopyAttachments(ElemPanelBlock* target, const ElemPanelBlock& source) {
  for (int k = 0; k < 4; ++k) {
    target->sides[k].attach = source.sides[k].attach;
    target->corners[k].attach = source.corners[k].attach;
  }
}

void ElemDescFromTemplate(ElemDesc* target, const ElemDesc& tmpl, int with_ends) {
  // Without this test, a description used as its own template would be cleared below before its
  // values were read.
  if (target == &tmpl) return;
  if (tmpl.kind == ELEM_PANEL) {
    ElemPanelBlockClear(&target->panel);
    PanelDescInit(&target->panel_part);
    target->sub_kind = tmpl.sub_kind, target->kind = tmpl.kind;
    ElemPanelBlock& p = target->panel;
    ElemDescCopyAttachments(&p, tmpl.panel);
    target->common_int = tmpl.common_int;
    double width = 0, thickness = 0;
    // A failed lookup and a zero width are treated alike: a catalogue width of 450 is kept, while
    // 0 becomes 600.
    if (!LongDescResolveCatalogue(&tmpl, &width, &thickness) || width == 0) width = 600;
    p.sizes[1] = width;
    p.material = tmpl.panel.material;
    target->element = tmpl.element;
    p.sizes[2] = tmpl.panel.sizes[2], p.sizes[3] = tmpl.panel.sizes[3];
    // Without this flag the corner cuts and side values stay as ElemPanelBlockClear left them.
    if (with_ends)
      for (int k = 0; k < 4; ++k) {
        p.corners[k].cut = tmpl.panel.corners[k].cut;
        p.sides[k].value = tmpl.panel.sides[k].value;
      }
    return;
  }
  if (tmpl.kind == ELEM_PROFILE) {
    ElemDescFree(target);  // a panel part it held goes before the kind changes
    ElemProfileBlock& p = target->profile;
    // Points, ends and length belong to one placed piece, so they are reset and just the profile
    // and element are carried over from the template.
    p.second = ObjId{}, p.start = ElemEnd{}, p.finish = ElemEnd{}, p.length = 0;
    p.profile = tmpl.profile.profile;
    target->element = tmpl.element;
    target->sub_kind = tmpl.sub_kind, target->kind = tmpl.kind;
    return;
  }
  ElemDescCopy(target, tmpl);
}

void ElemDescClearEnds(ElemDesc* d) {
  switch (d->kind) {
    case ELEM_PANEL:
      // Zeroing the type leaves the other members of the cut in place, so code reading them must
      // look at the type first.
      for (ElemCorner& c : d->panel.corners) c.cut.type = 0;
      d->panel.sizes[2] = d->panel.sizes[3] = 0;
      break;
    case ELEM_PROFILE:
    case ELEM_BENT_PROFILE:
      d->profile.start.mitre = d->profile.finish.mitre = 0;
      break;
    default:
      break;
  }
}

int PendingElementAdd() {
  ElemRunBuilder& run = elem_run_builder();
  // The object is built from the description alone; the matrix is applied next and the attributes
  // are set afterwards. A failed build returns before the pending list is touched.
  ENT_HEADER* made = ElemDescToObject(&run.current.desc);
  if (!made) return 0;
  obj_transform_tree(made, &run.current.place);
  SetElementAttributes(made, &run.current.desc);
  run.objects.push_back(made);
  return 1;
}

int ElemAngleCutDialog(ElemDesc* d, int argument) { return EditAngleCut(d, argument) == 1 ? 3 : 0; }

int ElemParamsDialog(ElemDesc* d, int filled, int argument) {
  // Written to the caller's description before the checks, so the flag stays changed even when the
  // sub-kind is refused or the dialog is cancelled. The copy below picks it up too.
  d->filled = filled;
  if (d->sub_kind < 0 || d->sub_kind > 9) {
    msg_show_number(templates_work::kBadKind, d->sub_kind);
    return 0;
  }
  const auto run = furn_elem_seams.dialogs.params_dialog_run;
  if (!run) return templates_work::not_there();
  ElemDesc copy;
  ElemDescCopy(&copy, *d);
  const int ok = run(&copy, argument);
  if (ok == 1) ElemDescCopy(d, copy);
  // The copy holds its own arrays, so it is freed after OK and cancel alike.
  ElemDescFree(&copy);
  return ok == 1 ? 3 : 0;
}

void ElemPanelShiftItems(ElemDesc* d, int selector, double dx) {
  for (PanelSlot& s : d->panel_part.slots) {
    // Position -1 counts as the start side. With a non-zero selector and dx 50, a slot at position
    // 9 and offset 100 moves to 150, while one at position 5 stays put.
    const bool start_side = s.position == 1 || s.position == 9 || s.position == -1;
    if (selector ? start_side : s.position == 5) s.along += dx;
  }
}

int ElemOptionSub0() {
  ElemDesc& tmpl = furn_long_state.templates[0];
  ElemDescFromTemplate(&CurElemDesc, tmpl, 0);
  // ElemDescFromTemplate brings over a panel's third and fourth sizes even without ends, so this
  // call is what sets them to 0.
  ElemDescClearEnds(&CurElemDesc);
  CurElemDesc.sub_kind = 0;
  // The step last chosen for worktops, not whatever another sub-kind left.
  CurElemDesc.editing = tmpl.editing;
  int result = 0;
  if (!templates_work::run_panel_steps(0, &result)) return 0;
  ElemDescFree(&CurElemDesc);
  ElemDescCopy(&tmpl, CurElemDesc);
  return result;
}

int ElemOptionSub1() {
  ElemDesc& tmpl = furn_long_state.templates[1];
  // Unlike sub-kind 0, the whole template is taken, so corner cuts and end sizes from the last use
  // remain.
  ElemDescCopy(&CurElemDesc, tmpl);
  CurElemDesc.sub_kind = 1;
  int result = 0;
  if (!templates_work::run_panel_steps(1, &result)) return 0;
  ElemDescCopy(&tmpl, CurElemDesc);
  return result;
}

int ElemOptionSub6() { return templates_work::profile_option(6, false); }
int ElemOptionBalusters() { return templates_work::profile_option(7, true); }

int ElemTuneEdit() {
  using namespace templates_work;
  // Picking repeats until an object can be read or the request ends with something other than 3,
  // for instance a cancel; that code goes back unchanged.
  for (;;) {
    ENT_HEADER* picked = nullptr;
    const int r = pick_panel_element(&picked);
    if (r != 3) return r;
    // The pick succeeded but the filter found no panel-type element, so the user is asked again
    // without a message.
    if (!picked) continue;
    if (!ElemDescFromObject(picked, &CurElemDesc, 0)) {
      msg_show(kUnreadable, nullptr, 0);
      continue;
    }
    const auto run = furn_elem_seams.dialogs.tune_dialog_run;
    ElemDesc copy;
    ElemDescCopy(&copy, CurElemDesc);
    const int ok = run ? run(&copy) : not_there();
    int result = 0;
    if (ok == 1) {
      // The replacing step is handed just the picked object, so the edited description must be in
      // CurElemDesc before it is called.
      ElemDescCopy(&CurElemDesc, copy);
      const auto replace = furn_elem_seams.placing.replace_object;
      result = (replace ? replace(picked) : not_there()) == 3 ? 3 : 0;
    }
    ElemDescFree(&copy);
    ElemDescFree(&CurElemDesc);
    return result;
  }
}

ENT_HEADER* PickLongElement(ENT_HEADER* picked) {
  ENT_HEADER* e = templates_work::long_candidate(picked);
  if (!e) return nullptr;
  const int kind = GetLongsType(e);
  if (kind < 0) return nullptr;
  // A filter of -1 lets every kind of 0 or above through; a filter of 3 passes kind 3 alone.
  return furn_long_state.kind_filter == -1 || kind == furn_long_state.kind_filter ? e : nullptr;
}

ENT_HEADER* PickPanelLongElement(ENT_HEADER* picked) {
  ENT_HEADER* e = templates_work::long_candidate(picked);
  // No candidate becomes kind -1, which the range test below rejects together with unknown kinds.
  // The module's kind_filter plays no part here.
  const int kind = e ? GetLongsType(e) : -1;
  return kind >= 0 && kind <= 2 ? e : nullptr;
}

ENT_HEADER* PickCabinet(ENT_HEADER* picked) {
  ENT_HEADER* root = picked ? obj_root(picked) : nullptr;
  return root && GetObjType(root) == 0 ? root : nullptr;
}

void ElemTemplatesInit() {
  const FURN_OPTIONS* options = furn_options_session();
  for (int k = 0; k < LONG_KIND_COUNT; ++k) {
    ElemDesc& t = furn_long_state.templates[k];
    // A template may still hold arrays from an earlier fill, since this function also runs when
    // the room defaults change; they are released before the slot is refilled.
    ElemDescFree(&t);
    if (furn_defaults) {
      ElemDescCopy(&t, furn_defaults->long_defaults[k]);
      // The step stored with the defaults is dropped, so each option begins with its state 0 step.
      t.editing = 0;
      continue;
    }
    ElemDescCopy(&t, ElemDesc{});
    t.kind = LongDefaultKind(k);
    t.sub_kind = k;
    if (t.kind == ELEM_PANEL) ElemPanelBlockClear(&t.panel);
    // An id of 0 means no default element, and the template's element stays empty. These ids count
    // just when no room defaults are loaded.
    if (options && options->work.long_ids[k]) {
      OID id;
      oid_init(&id, static_cast<std::uint32_t>(options->work.long_ids[k]));
      t.element = obj_id_of(id);
    }
  }
}

void templates_install() {
  // The same function serves the first fill and later changes of the defaults, so a change
  // discards parameters and steps remembered since.
  furn_neighbours.elem_defaults_init = &ElemTemplatesInit;
  room_seams.long_defaults_changed = &ElemTemplatesInit;
  furn_elem_seams.dialogs.params_dialog_run = &templates_work::params_dialog_entry;
  furn_elem_seams.dialogs.tune_dialog_run = &templates_work::tune_dialog_entry;
}
