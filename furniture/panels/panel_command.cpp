#include "furniture/panels/panel_command.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/hooks.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/elements/cut_places.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/seams.h"
#include "furniture/elements/section_shapes.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/panels/angle_cut_dialog.h"
#include "furniture/panels/fixing_place.h"
#include "furniture/panels/panel_build.h"
#include "furniture/panels/pdomain.h"
#include "furniture/panels/section_bodies.h"
#include "furniture/panels/sheet_stand_in.h"
#include "furniture/panels/ucs_keeper.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/placement/place_table.h"
#include "furniture/util/module_utils.h"
#include "geom/curves/contour.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_list.h"
#include "geom/model/o_model.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/obj_refs.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/views/ucs_history.h"
#include "render/views/view_coords.h"
#include "scene/objops/objops.h"
#include "scene/panel/pnl_codes.h"
#include "scene/select/select.h"
#include "scene/undo/undo.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/yesno.h"
#include "ui/select/pick_prompt.h"

namespace {

constexpr std::int32_t kCommand = 7070;
constexpr std::int32_t kCreate = 17217, kEdit = 17200, kSteps = 17940, kExecute = 17279, kEditPage = 28611,
                       kTryPage = 28612, kCutPlaces = 28606;
constexpr int kPrompts = 28756, kStepTexts = 28762, kStepPrompts = 28763, kShapeCodes = 28764, kNotFilled = 29404,
              kOutcome = 29494, kCutTypeTexts = 5400, kUnavailable = 5367;
// "The object is deleted already": a typed reference to a panel gone from the scene.
constexpr int kGone = 6502;
constexpr int kLastStep = 50;
// Outline parameter offsets: the sizes, the four points, the corner cuts (36
// bytes each: i32 type, four f64), the side values and the end values.
constexpr int kWidth = 0, kHeight = 8, kPoints = 16, kCorners = 80, kCornerBytes = 36, kSides = 224, kEnds = 256;

int orientation_last = 12;

void show(const std::string& text) { msg_show(13001, text.c_str(), 0); }

// "The current panel is not set", naming the option that needed it.
void show_not_filled(const char* who) {
  const std::string text = txt_res_field(kNotFilled, 0);
  show(std::string(who) + ": " + text);
}

std::string formatted(int id, int field, const char* text, int number) {
  char line[512];
  std::snprintf(line, sizeof line, txt_res_field(id, field), text, number);
  return line;
}

// The names and codes of a "name~code~name~code..." text.
std::vector<std::pair<std::string, int>> shape_codes() {
  std::vector<std::pair<std::string, int>> out;
  for (int f = 0;; f += 2) {
    const std::string name = txt_res_field(kShapeCodes, f);
    const std::string code = txt_res_field(kShapeCodes, f + 1);
    if (name.empty() || code.empty()) break;
    out.emplace_back(name, std::atoi(code.c_str()));
  }
  return out;
}

void show_list(int head, const std::vector<std::pair<std::string, int>>& list) {
  std::string text = txt_res_field(kStepTexts, head);
  char line[200];
  for (const auto& [name, code] : list) {
    std::snprintf(line, sizeof line, "\n\t%s: %d", name.c_str(), code);
    text += line;
  }
  show(text);
}

int step_check(double v) {
  if (v >= 0 && v <= kLastStep && v == std::floor(v)) return 1;
  char line[256];
  std::snprintf(line, sizeof line, txt_res_field(kStepTexts, 1), 1, kLastStep);
  show(line);
  return 0;
}

int shape_check(double v) {
  const auto codes = shape_codes();
  for (const auto& entry : codes)
    if (v == entry.second) return 1;
  show_list(2, codes);
  return 0;
}

int cut_type_check(double v) {
  std::vector<std::pair<std::string, int>> types;
  for (std::int32_t code : AngleCutCodes) {
    if (v == code) return 1;
    types.emplace_back(txt_res_field(kCutTypeTexts + code, 1), code);
  }
  show_list(4, types);
  return 0;
}

int orientation_check(double v) { return IsPanelOrientation(int(v)); }

int ask_int(std::int32_t* value, const std::string& prompt, ReqCheckFn check) {
  int v = *value;
  const int r = req_ask_int(0, nullptr, nullptr, &v, prompt.c_str(), check, 0, nullptr);
  if (r == 3) *value = v;
  return r;
}

int ask_real(double* value, const std::string& prompt) {
  return req_ask_double(0, nullptr, nullptr, value, prompt.c_str(), nullptr);
}

int ask_outline(PanelDesc* d, int offset, const std::string& prompt) {
  double v = panel_outline_get(d, offset);
  const int r = ask_real(&v, prompt);
  if (r == 3) panel_outline_put(d, offset, v);
  return r;
}

std::int32_t corner_type(const PanelDesc* d, int corner) {
  std::int32_t t = 0;
  std::memcpy(&t, d->outline.data() + kCorners + kCornerBytes * corner, sizeof t);
  return t;
}

// Corner k's type (value 0) or its value i (1..4): a type's own text
// prompts as many values as it declares; the others are still asked.
int ask_corner(PanelDesc* d, int corner, int i, const std::string& step_prompt) {
  const int at = kCorners + kCornerBytes * corner;
  if (i == 0) {
    std::int32_t t = corner_type(d, corner);
    const int r = ask_int(&t, step_prompt, &cut_type_check);
    if (r == 3) std::memcpy(d->outline.data() + at, &t, sizeof t);
    return r;
  }
  const int text = kCutTypeTexts + corner_type(d, corner);
  const int count = std::atoi(txt_res_field(text, 2));
  std::string own;
  if (i <= count) {
    own = txt_res_field(text, i + 2);
  } else {
    const std::string name = txt_res_field(text, 1);
    own = formatted(kStepTexts, 5, name.c_str(), count);
  }
  const std::string prompt = formatted(kStepTexts, 6, own.c_str(), i);
  return ask_outline(d, at + 4 + 8 * (i - 1), prompt);
}

int run_step(PanelDesc* d, int step) {
  const std::string prompt = txt_res_field(kStepPrompts, step - 1);
  switch (step) {
    case 1: return ask_int(&d->material, prompt, nullptr);
    case 2: return ask_real(&d->direction, prompt);
    case 3: return ask_int(&d->shape, prompt, &shape_check);
    case 4: return ask_outline(d, kWidth, prompt);
    case 5: case 44: case 49: return ask_outline(d, kHeight, prompt);
    case 42: case 45: return ask_real(&d->bent.chord, prompt);
    case 43: case 46: return ask_real(&d->bent.rise, prompt);
    case 47: return ask_real(&d->bent.run1, prompt);
    case 48: return ask_real(&d->bent.run2, prompt);
    case 50: {
      int v = d->bent.spare ? 1 : 0;
      const int r = req_ask_yes_no(&v, prompt.c_str(), 0, 0, 0, nullptr, 0);
      if (r == 3) d->bent.spare = v;
      return r;
    }
    default: break;
  }
  if (step <= 13) return ask_outline(d, kPoints + 8 * (step - 6), prompt);
  if (step <= 17) return ask_outline(d, kSides + 8 * (step - 14), prompt);
  if (step <= 21) return ask_outline(d, kEnds + 8 * (step - 18), prompt);
  return ask_corner(d, (step - 22) / 5, (step - 22) % 5, prompt);
}

// Only panel groups (those with a tag-61 blob) are offered: the picked
// object's nearest one, so that a side of a cabinet gives its own panel; a
// group holding one panel group alone (a catalogue product's panel) gives it.
ENT_HEADER* panel_pick_filter(ENT_HEADER* picked) {
  for (ENT_HEADER* o = picked; o; o = o->owner) {
    if (IsObjBlob61(o)) return o;
    if (o->type != OT_GROUP) continue;
    ENT_HEADER* only = ent_data_as<COMPOSITE_DATA>(o)->members.first;
    if (only && !only->links[0].next && IsObjBlob61(only)) return only;
  }
  return nullptr;
}

ENT_HEADER* pick_panel() {
  const HookFn saved = app_hooks[HOOK_RESOLVE_PICK];
  hook_set(HOOK_RESOLVE_PICK, &panel_pick_filter);
  ENT_HEADER* object = nullptr;
  sel_reset_request();
  int type = 0, picked = 0;
  const int r = inp_pick_object(0, txt_res_field(kPrompts, 3), nullptr, nullptr, 0, 0, nullptr, &type, &object, &picked);
  app_hooks[HOOK_RESOLVE_PICK] = saved;
  if (r != 3) return nullptr;
  // A typed reference comes past the filter resolved to its top object: the
  // panel is looked for from the object it named (a cabinet's side).
  if (!picked) {
    std::int32_t reference = 0;
    std::memcpy(&reference, inp_answer.data, sizeof reference);
    if (ENT_HEADER* named = mac_ref_object(reference)) {
      ENT_HEADER* top = named;
      while (top->owner) top = top->owner;
      if (top == object) object = named;
    }
  }
  return panel_pick_filter(object);
}

// The core's current colour and layer, restored on leaving.
class ColourKeeper {
 public:
  ColourKeeper() : colour_(scene_state.ent_defaults.colour), layer_(scene_state.ent_defaults.layer) {}
  ~ColourKeeper() {
    scene_state.ent_defaults.colour = colour_;
    scene_state.ent_defaults.layer = layer_;
  }
  ColourKeeper(const ColourKeeper&) = delete;
  ColourKeeper& operator=(const ColourKeeper&) = delete;
  void take(ENT_HEADER* panel) {
    const int colour = PanelCommonColour(panel), layer = PanelCommonLayer(panel);
    if (colour >= 0) scene_state.ent_defaults.colour = std::uint8_t(colour);
    if (layer >= 0 && layer < 255) scene_state.ent_defaults.layer = std::uint8_t(layer);
  }

 private:
  decltype(scene_state.ent_defaults.colour) colour_;
  decltype(scene_state.ent_defaults.layer) layer_;
};

const MAT4& placement_of(ENT_HEADER* object) { return ent_data_as<COMPOSITE_DATA>(object)->placement; }

bool in_scene(ENT_HEADER* object) { return lst_contains_in_slot(0, &scene_state.scene_objects, object); }

constexpr std::int32_t kBendKind = 100, kElementSource = 12;
// The sides of a contour turned free are numbered from here on.
constexpr std::int32_t kFirstFreeSide = 10;

// The outline with its outline operations applied becomes a free contour
// whose elements are numbered 10, 11, ...; everything laid out on the old
// shape goes with them.
int outline_to_free(PanelDesc* d) {
  CONTOUR outline{};
  double corners[8];
  double size = 0;
  std::int32_t failures = 0;
  if (!pnl_outline_build(&d->section, &outline, corners, &size, &failures) || outline.point_count < 3) {
    cnt_free_points(&outline);
    return 0;
  }
  // One number a line or arc, one a spline run; end points keep the number
  // of the piece they end.
  std::int32_t side = kFirstFreeSide - 1, current = kFirstFreeSide;
  for (std::int32_t i = 0; i < outline.point_count; ++i) {
    CNT_PT& p = outline.points[i];
    const bool starts = !(p.flags & CNT_PT_LAST) && ((p.flags & (CNT_PT_LINE | CNT_PT_ARC)) ||
                                                     ((p.flags & CNT_PT_SPLINE) && (p.flags & CNT_PT_RUN_FIRST)));
    if (starts) current = ++side;
    p.tag = static_cast<std::uint32_t>(pnl_code_make(0, current));
  }
  mat4_identity(&outline.placement);
  pnl_ops_clear(&d->section);
  const std::int32_t item = pnl_base_set_from_params(&d->section, PANEL_FREE, 0, &outline);
  cnt_free_points(&outline);
  if (item <= 0) return 0;
  d->outline_item = item;
  d->outline_kind = PANEL_FREE;
  d->slots.clear(), d->fixings.clear(), d->butts.clear();
  return 1;
}

// The shape kind made true in the draft: a free contour keeps its outline
// as a contour and loses the items laid out on the old shape; the parameter
// shapes take the outline parameters; bent ones their developed size and
// the bend body first. Only bent shapes keep a bend.
int shape_to_draft(PanelDesc* d) {
  if (d->shape < PANEL_FREE || d->shape > PANEL_BENT_RUNS) return 0;
  pnl_assign_remove_matching(&d->section, -1, -1, kBendKind);
  d->bent.shape = d->shape;
  if (d->shape == PANEL_FREE) return d->outline_kind == PANEL_FREE || outline_to_free(d);
  const bool bent = d->shape == PANEL_BENT_ARC || d->shape == PANEL_BENT_RUNS;
  if (bent && !PanelDescBentSizes(d)) return 0;
  const std::int32_t kind = d->shape == PANEL_FOUR_POINTS ? PANEL_FOUR_POINTS : PANEL_RECT;
  const std::int32_t item = pnl_base_set_from_params(&d->section, kind, PANEL_OUTLINE_PARAMS, d->outline.data());
  if (item <= 0) return 0;
  d->outline_item = item, d->outline_kind = kind;
  if (!bent) return 1;
  const std::int32_t bend = panel_bend_item(&d->bent);
  return bend > 0 && pnl_assign_add_by_treatment(&d->section, 0, 0, bend) > 0;
}

// 1 when the item's outline still has an element of that side number.
bool names_element(DRAFT* section, std::int32_t item, std::int32_t element) {
  CONTOUR c{};
  if (!pnl_op_outline_sides(section, &c, item)) return false;
  bool found = false;
  for (std::int32_t i = 0; i + 1 < c.point_count && !found; ++i) {
    const CNT_PT& p = c.points[i];
    found = !(p.flags & CNT_PT_LAST) && (p.flags & (CNT_PT_LINE | CNT_PT_ARC | CNT_PT_SPLINE)) &&
            static_cast<std::int32_t>(p.tag) == element;
  }
  cnt_free_points(&c);
  return found;
}

// Fixings on elements the outline no longer has are dropped.
void drop_lost_fixings(PanelDesc* d) {
  for (std::size_t i = d->fixings.size(); i-- > 0;)
    if (!names_element(&d->section, d->fixings[i].contour, d->fixings[i].element))
      d->fixings.erase(d->fixings.begin() + static_cast<std::ptrdiff_t>(i));
}

// A new panel standing for a mirrored one gets its orientation marks turned.
void follow_mirror(ENT_HEADER* old, ENT_HEADER* made) {
  MAT4 frame;
  int mirror = 0;
  if (old && made && omod_object_frame(old, &frame, &mirror) && mirror && furn_elem_seams.orientation.flip)
    furn_elem_seams.orientation.flip(made);
}

// Messages said while a panel is built wait until it is done; then they are
// said, or (for a preview) shown together in one box. A build inside
// another leaves the waiting to the outer one.
class BusyIndicator {
 public:
  explicit BusyIndicator(int report) : report_(report), own_(!msg_state.msg_suspend) {
    if (own_) msg_show(MSG_PENDING_SUSPEND, nullptr, 0);
  }
  ~BusyIndicator() {
    if (!own_) return;
    std::int32_t waiting = 0;
    msg_pending_control(MSG_PENDING_COUNT, &waiting, 0);
    if (report_ && waiting > 0) msg_pending_box(txt_res_field(kOutcome, 5), plat::MB_OK | plat::MB_ICONERROR);
    else msg_show(MSG_PENDING_REPLAY, nullptr, 0);
  }
  BusyIndicator(const BusyIndicator&) = delete;
  BusyIndicator& operator=(const BusyIndicator&) = delete;

 private:
  int report_;
  bool own_;
};

// The description read back from the object; the defaults when it cannot be.
void read_back(ENT_HEADER* object, PanelDesc* d) {
  if (!object || !PanelDescFromObject(object, d, 0)) PanelDescInit(d);
}

// The panel shown again after a sheet or a failed rebuild: entries it kept
// are unhidden and drawn; one the sheet erased (its entries released) is
// drawn anew, else it would be missing from the views until a regen.
void show_again(ENT_HEADER* object) {
  if (in_scene(object)) obj_draw_back(object);
  else obj_redraw_refresh(object);
}

// ---- Steps of the new-panel option

int create_panel() {
  // On a fresh start the current panel is the built-ins' new one.
  if (!panel_buffer_loaded() && panel_buffer_new() < 0) {
    panel_buffer_release();
    show_not_filled("ObPanel Create ...");
    return 0;
  }
  PanelDescCopy(&CurPanelDesc, panel_buffer);
  int r = inp_get_point(0, 0, nullptr, nullptr, txt_res_field(kPrompts, 1), nullptr);
  if (r != 3) return r;
  const D_POINT at{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
  int orientation = orientation_last;
  r = req_ask_int(0, nullptr, nullptr, &orientation, txt_res_field(kPrompts, 2), &orientation_check, 0, nullptr);
  if (r != 3) return r;
  orientation_last = orientation;
  undo_begin_step(kCommand);
  ENT_HEADER* made = PanelDescMakeOriented(&CurPanelDesc, orientation, &at);
  if (!made) {
    undo_cancel_step();
    show(txt_res_field(kOutcome, 1));
    return 0;
  }
  read_back(made, &CurPanelDesc);
  // Numbered now, as placed furniture is: else the next open would number
  // it and so change the scene it reads.
  if (IsFurnitureObject(made)) furn_attr_set_number(made, FA_UnicID, NextUnicID());
  obj_add_to_scene(made);
  undo_note_added(made);
  undo_commit_step();
  return 3;
}

int execute_on_panel() {
  if (!panel_buffer_loaded()) {
    show_not_filled("ObPanel Execute ...");
    return 0;
  }
  ENT_HEADER* object = pick_panel();
  if (!object) return 0;
  ucs_set_current(&placement_of(object));
  PanelDescCopy(&CurPanelDesc, panel_buffer);
  CurPanelDesc.placement = placement_of(object);
  return PanelRebuild(object);
}

// The sheet on a panel made from CurPanelDesc for the trial only.
int try_page() {
  int page = 0;
  const int r = req_ask_int(0, nullptr, nullptr, &page, txt_res_field(kOutcome, 3), nullptr, 0, nullptr);
  if (r != 3) return r;
  ENT_HEADER* trial = PanelDescMakeObject(&CurPanelDesc, nullptr);
  if (!trial) {
    show(txt_res_field(kOutcome, 1));
    return 0;
  }
  read_back(trial, &CurPanelDesc);
  std::int32_t item = 0;
  const auto run = furn_elem_seams.panel_command.sheet_run;
  const int answer = run ? run(&CurPanelDesc, &trial, page, &item) : (msg_show(kUnavailable, nullptr, 0), 0);
  if (trial) obj_destroy(trial, nullptr);
  return answer >= 1 ? 3 : 0;
}

// The figure editor in restricted mode (no contours added or taken away):
// 3 with the edited figure in out, else the editor's status. Finishing
// without a change still gives the figure back.
int edit_in_figure_editor(const CONTOUR* in, CONTOUR* out) {
  int r = 0;
  {
    PDomain editor(nullptr);
    editor.SetRestricted(1);
    r = editor.EditPDomainByGeo(in, out);
  }
  if ((r == 3 || r == 2) && out->point_count >= 3) return 3;
  if (out->points) cnt_free_points(out);
  return r == 3 || r == 2 ? 0 : r;
}

// An operation's contour placed for the editor: its own frame on the
// outline, then the panel's; mirrored as its place says.
int operation_contour(PanelDesc* d, std::int32_t item, const PNL_PLACE& place, CONTOUR* out) {
  CONTOUR base{};
  double corners[8] = {};
  if (!draft_outline(&d->section, &base, corners)) return 0;
  cnt_free_points(&base);
  PNL_PLACE p = place;
  D_POINT origin{}, direction{}, normal{};
  double depth = 0;
  MAT4 frame;
  if (!pnl_place_frame(&p, corners, d->thickness, &origin, &direction, &normal, &depth) ||
      !tool_frame(&normal, &direction, &origin, &frame))
    return 0;
  if (!pnl_op_outline_sides(&d->section, out, item)) return 0;
  pnl_outline_mirror_by_place(&place, out);
  out->placement = frame;
  mat4_premultiply(&out->placement, &d->placement);
  return 1;
}

// The cut-place menu picks the panel and edits its places in CurPanelDesc;
// the panel is then built again with them.
int cut_places_of_panel() {
  ENT_HEADER* picked = nullptr;
  const int r = PanelCutPlaceMenu(&CurPanelDesc, &picked);
  ENT_HEADER* panel = panel_pick_filter(picked);
  if (r != 3 || !panel) {
    PanelDescFree(&CurPanelDesc);
    sel_unhighlight_all();
    return r;
  }
  ucs_set_current(&placement_of(panel));
  return PanelRebuild(panel);
}

// A catalogue product's panel sits alone in a group that carries the
// detail's sizes, material and bands for the exports: they follow the
// rebuilt panel.
void follow_in_wrapper(ENT_HEADER* made) {
  ENT_HEADER* wrapper = made->owner;
  if (!wrapper || wrapper->type != OT_GROUP || IsObjBlob61(wrapper) ||
      ent_data_as<COMPOSITE_DATA>(wrapper)->members.count != 1)
    return;
  for (const char* name : {"XUnit", "YUnit", "ZUnit", "PriceID", "PanDir", "KID", "KBID", "KCID", "KDID", "KEID"}) {
    double value = 0;
    if (elem_attr_get_number(made, name, &value)) elem_attr_set_number(wrapper, name, value);
  }
}

}  // namespace

int PanelDescNextStep(const PanelDesc* d, int step) {
  const bool arc = d->shape == PANEL_BENT_ARC, runs = d->shape == PANEL_BENT_RUNS;
  switch (step) {
    case 3:
      switch (d->shape) {
        case PANEL_RECT: return 4;
        case PANEL_FOUR_POINTS: return 6;
        case PANEL_BENT_RUNS: return 45;
        default: return 42;
      }
    case 5:
    case 13: return d->outline_kind == PANEL_FREE ? 42 : 14;
    case 17: return d->outline_kind == PANEL_FREE ? 42 : d->outline_kind == PANEL_RECT ? 18 : 23;
    case 42:
    case 43: return arc ? step + 1 : 3;
    case 44: return arc ? 14 : 3;
    case 50: return runs ? 14 : 3;
    default: break;
  }
  if (step >= 45 && step <= 49) return runs ? step + 1 : 3;
  return step >= 1 && step < kLastStep ? step + 1 : 1;
}

int PanelCarryOverFittings(ENT_HEADER* old_group, ENT_HEADER* new_group) {
  if (!old_group || !new_group) return 0;
  bool again = false;
  ENT_LIST& members = ent_data_as<COMPOSITE_DATA>(new_group)->members;
  for (ENT_HEADER* m = ent_data_as<COMPOSITE_DATA>(old_group)->members.first; m; m = m->links[0].next) {
    std::string type;
    double automatic = 0;
    if (!elem_attr_get_text(m, "FurnType", &type) || (type != "040400" && type != "800400")) continue;
    if (!elem_attr_get_number(m, "AutoPlace", &automatic)) continue;
    if (automatic != 0) {
      again = true;
      continue;
    }
    ENT_HEADER* copy = nullptr;
    if (!obj_copy_tree_unselected(m, &copy, 0, nullptr) || !copy) continue;
    copy->owner = new_group;
    lst_append_in_slot(0, &members, copy);
  }
  if (!again) return 0;
  int changed = 0;
  PlacePanelFixings(new_group, &changed);
  return 1;
}

int PanelDescBuildBody(PanelDesc* d, ENT_HEADER** slot, int report) {
  BusyIndicator busy(report);
  ENT_HEADER* old = slot ? *slot : nullptr;
  ENT_HEADER* made = nullptr;
  // A long element's panel (material source 12) keeps the section its
  // element made of the material.
  const bool sized = d->material_source == kElementSource || PanelDescSetMaterial(d, d->material);
  if (sized && shape_to_draft(d)) {
    drop_lost_fixings(d);
    made = PanelDescMakeObject(d, nullptr);
  }
  if (!made) {
    if (old) read_back(old, d);
    show(txt_res_field(kOutcome, 1));
    return 0;
  }
  if (!old) {
    if (slot) *slot = made;
    else obj_destroy(made, nullptr);
    return 1;
  }
  follow_mirror(old, made);
  PanelCarryOverFittings(old, made);
  read_back(made, d);
  CopyMissingAttributes(old, made);
  made->colour = old->colour;
  made->layer = old->layer;
  sel_remove(old, nullptr, 1);
  obj_swap_in_scene(old, made);
  obj_destroy(old, nullptr);
  *slot = made;
  return 1;
}

int PanelRebuild(ENT_HEADER* object) {
  if (!object || object->type != OT_GROUP) return 0;
  ColourKeeper colours;
  colours.take(object);
  // A panel inside a cabinet is rebuilt in its place there: the cabinet is
  // replaced by a copy holding the new panel, its other members kept.
  ENT_HEADER* top = object;
  while (top->owner) top = top->owner;
  if (!in_scene(top)) {
    PanelDescFree(&CurPanelDesc);
    msg_show(kGone, nullptr, 0);
    return 0;
  }
  ENT_HEADER* made = nullptr;
  const int built = PanelDescBuildBody(&CurPanelDesc, &made, 0);
  PanelDescFree(&CurPanelDesc);
  if (!built || !made) {
    if (made) obj_destroy(made, nullptr);
    show_again(object);
    return 0;
  }
  follow_mirror(object, made);
  made->colour = object->colour;
  made->layer = object->layer;
  PanelCarryOverFittings(object, made);
  if (const auto links = furn_elem_seams.panel_command.room_links_update) links(made);
  CopyMissingAttributes(object, made);
  undo_begin_step(kCommand);
  if (top == object) {
    sel_remove(object, nullptr, 1);
    obj_swap_in_scene(object, made);
    undo_note_removed(object);
    undo_note_added(made);
  } else {
    ENT_HEADER* targets[] = {object};
    ENT_HEADER* replacements[] = {made};
    const REPLACE_REQUEST request{targets, replacements, 1, 0, REPLACE_KEEP};
    if (!obj_replace_members(&request)) {
      undo_cancel_step();
      obj_destroy(made, nullptr);
      show_again(top);
      return 0;
    }
    follow_in_wrapper(made);
  }
  undo_commit_step();
  return 3;
}

int PanelEditShapeItem(PanelDesc* d, ENT_HEADER** preview, std::int32_t item) {
  if (!d) return 0;
  const bool outline = item == 0 || item == d->outline_item;
  PNL_OP* op = nullptr;
  if (!outline && (!pnl_op_find_by_item(&d->section, item, &op, nullptr, nullptr) || !op)) return 0;
  CONTOUR in{};
  PNL_PLACE place{};
  if (outline) {
    double corners[8];
    if (!draft_outline(&d->section, &in, corners)) return 0;
    in.placement = d->placement;
  } else {
    place = op->place;
    if (!operation_contour(d, item, place, &in)) return 0;
  }
  CONTOUR out{};
  const int r = edit_in_figure_editor(&in, &out);
  cnt_free_points(&in);
  if (r != 3) return r;
  mat4_identity(&out.placement);
  std::int32_t made = 0;
  if (outline) {
    made = pnl_base_set_from_params(&d->section, PANEL_FREE, 0, &out);
  } else {
    pnl_outline_mirror_by_place(&place, &out);
    made = pnl_op_replace_from_params(&d->section, item, PANEL_FREE, 0, &out, &place);
  }
  cnt_free_points(&out);
  if (made <= 0) return 0;
  if (outline) {
    d->outline_item = made;
    d->outline_kind = d->shape = d->bent.shape = PANEL_FREE;
  }
  PanelDescBuildBody(d, preview, 1);
  return 3;
}

int PanelEditInDialog(ENT_HEADER* object, PanelDesc* d, int start_page, std::int32_t* item) {
  if (!object || !d) return 0;
  const auto run = furn_elem_seams.panel_command.sheet_run;
  if (!run) {
    msg_show(kUnavailable, nullptr, 0);
    return 0;
  }
  ColourKeeper colours;
  colours.take(object);
  // The sheet rebuilds a preview copy while the panel itself stays hidden
  // and unchanged until it is rebuilt after the sheet was accepted.
  const std::uint32_t flags = object->flags;
  const auto colour = object->colour;
  const auto layer = object->layer;
  ENT_HEADER* preview = SheetStandInBegin(object, true);
  std::int32_t own_item = 0;
  std::int32_t* shape_item = item ? item : &own_item;
  int answer = 0;
  for (;;) {
    answer = run(d, &preview, start_page, shape_item);
    if (answer == 3) continue;
    if (answer != 2) break;
    PanelEditShapeItem(d, &preview, *shape_item);
  }
  SheetStandInEnd(preview);
  object->flags = flags;
  object->colour = colour;
  object->layer = layer;
  if (answer != 1) {
    show_again(object);
    return 0;
  }
  return 1;
}

int PanelEditInDialogOf(ENT_HEADER* object) {
  UcsKeeper keeper;
  sel_unhighlight_all();
  if (!object || !PanelDescFromObject(object, &CurPanelDesc, 0)) return 0;
  ucs_set_current(&placement_of(object));
  if (PanelEditInDialog(object, &CurPanelDesc, -1, nullptr)) return PanelRebuild(object);
  PanelDescFree(&CurPanelDesc);
  return 0;
}

int PanelDescPromptEdit(PanelDesc* d) {
  int proposed = 1;
  for (;;) {
    int step = proposed;
    const int r = req_ask_int(0, nullptr, nullptr, &step, txt_res_field(kStepTexts, 0), &step_check, 0, nullptr);
    if (r != 3) return r;
    if (step == 0) return 3;
    const int done = run_step(d, step);
    if (done != 3) return done;
    proposed = PanelDescNextStep(d, step);
  }
}

int CmdObPanel() {
  UcsKeeper keeper;
  // The menu's options are answers as well: the cut places are offered
  // there only, and a choice of the menu comes as its word.
  const std::int32_t options[] = {kCreate, kEdit, kSteps, kExecute, kEditPage, kTryPage, kCutPlaces, IDLIST_END};
  const std::int32_t second[] = {kEdit, kCutPlaces, IDLIST_END};
  const int asked = req_ask(options, second, txt_res_field(kPrompts, 0), 1024);
  if (asked != REQ_KEYWORD) return asked;
  const std::int32_t option = inp_answer.chosen_id;
  if (option == kCreate) return create_panel();
  if (option == kExecute) return execute_on_panel();
  if (option == kTryPage) return try_page();
  if (option == kCutPlaces) return cut_places_of_panel();
  ENT_HEADER* object = pick_panel();
  if (!object) return 0;
  read_back(object, &CurPanelDesc);
  ucs_set_current(&placement_of(object));
  int r = 0;
  if (option == kSteps) {
    r = PanelDescPromptEdit(&CurPanelDesc);
  } else {
    int page = -1;
    if (option == kEditPage) {
      page = 0;
      r = req_ask_int(0, nullptr, nullptr, &page, txt_res_field(kOutcome, 3), nullptr, 0, nullptr);
      if (r != 3) return r;
    }
    r = PanelEditInDialog(object, &CurPanelDesc, page, nullptr) ? 3 : 0;
  }
  if (r == 3) return PanelRebuild(object);
  PanelDescFree(&CurPanelDesc);
  sel_unhighlight_all();
  return r;
}
