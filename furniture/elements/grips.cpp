/*
 * Runs the interactive editing of a placed long element. ElemGripEdit picks an element and reads
 * it into CurElemDesc, the description that the handlers share. edit_element then loops: ElemGrips
 * marks the element, the answer selects an action that changes CurElemDesc, the matrix or
 * session.shift, and rebuild swaps a newly built object into the scene. The length and trim
 * handlers read the grip points that ElemGrips leaves in session, so the marks have to be laid out
 * first. With the several option the loop is bypassed, and ElemMultiApply passes the roots of the
 * picked elements to LongRebuildInScene.
 */
#include "furniture/elements/grips.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/app/hooks.h"
#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/elements/balustrade.h"
#include "furniture/elements/long_catalogue.h"
#include "furniture/elements/long_rebuild.h"
#include "furniture/elements/side_pick.h"
#include "furniture/elements/seams.h"
#include "furniture/elements/templates.h"
#include "furniture/frame/neighbours.h"
#include "furniture/model/pick_marks.h"
#include "furniture/options/option_records.h"
#include "furniture/panels/angle_cut_dialog.h"
#include "furniture/panels/elem_attrs.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/placement/place_desc.h"
#include "furniture/state/long_state.h"
#include "furniture/util/module_utils.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "input/point_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "input/select/typeset.h"
#include "macro/request.h"
#include "macro/scanner.h"
#include "render/aux/aux_draw.h"
#include "render/views/view_coords.h"
#include "render/views/view_pick.h"
#include "render/views/view_rec.h"
#include "scene/objops/objops.h"
#include "scene/undo/undo.h"
#include "ui/prompts/number_ask.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"
#include "ui/select/pick_prompt.h"

namespace grips_work {

constexpr int kValuePrompts = 29379, kPositionMark = 29464, kKindNames = 29310;
constexpr std::size_t kHoverMax = 300;

// t is not held to 0..1, and callers rely on that: ElemGripPlaces passes -0.01 to step just
// outside a corner, and ask_change passes limit / length, which exceeds 1 while the element may
// still grow.
D_POINT lerp(const D_POINT& a, const D_POINT& b, double t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}
D_POINT mid(const D_POINT& a, const D_POINT& b) { return lerp(a, b, 0.5); }

// A balustrade counts as bent only in its run form; a straight one has a single length and is
// handled like a plain profile.
bool bent(const ElemDesc& d) { return d.kind == ELEM_BENT_PROFILE || (d.kind == ELEM_BALUSTRADE && d.rail.run_form); }

// The edited length by kind and end, and the least value a leg may take
// (0 for a plain length).
double* edited_length(ElemDesc* d, int at_start, double* least_leg) {
  *least_leg = 0;
  switch (d->kind) {
    case ELEM_PANEL: return &d->panel.sizes[0];
    case ELEM_PROFILE: return &d->profile.length;
    // A bent profile keeps its start leg in arc[0], its far leg in arc[1] and the bend radius in
    // arc[2], so each end edits its own leg and the radius becomes that leg's lower bound.
    case ELEM_BENT_PROFILE:
      *least_leg = std::fabs(d->profile.arc[2]);
      return &d->profile.arc[at_start ? 0 : 1];
    case ELEM_BALUSTRADE:
      // Both ends of a straight balustrade edit the same length; least_leg stays 0, so the general
      // minimum applies.
      if (!d->rail.run_form) return &d->rail.dims[RAIL_LENGTH];
      *least_leg = std::fabs(d->rail.dims[RAIL_RADIUS]);
      return &d->rail.dims[at_start ? RAIL_LENGTH : RAIL_SECOND_LEG];
    // Null tells the callers that this kind has no editable length; they return 0 without touching
    // the description.
    default: return nullptr;
  }
}

// A missing field becomes an empty string, since a std::string must not be built from a null
// pointer.
std::string field(int text, int n) {
  const char* t = txt_res_field(text, n);
  return t ? t : "";
}

char position_letter(int index) {
  const char* letters = furn_neighbours.position_letters ? furn_neighbours.position_letters() : nullptr;
  if (!letters || index < 0 || index >= static_cast<int>(std::char_traits<char>::length(letters))) return '?';
  return letters[index];
}

// Fills the placeholders by search and replace, so a text lacking %c or %d just omits that part.
// The letter index is the kind plus 2: kind 1 takes the letter at index 3, or '?' when the list is
// absent or too short.
std::string position_mark(int kind, int position) {
  std::string s = field(kPositionMark, 5);
  if (const std::size_t c = s.find("%c"); c != std::string::npos) s.replace(c, 2, std::string(1, position_letter(2 + kind)));
  if (const std::size_t n = s.find("%d"); n != std::string::npos) s.replace(n, 2, std::to_string(position));
  return s;
}

// The new object in the old one's place in undo step 7051: a root replaces
// the root; a member of a root group goes into a copy of the group made
// without the old member, the old group kept whole for the step back. 1, or
// 0 with the new object destroyed and the scene unchanged.
int replace_in_scene(ENT_HEADER* old, ENT_HEADER* made) {
  ENT_HEADER* old_root = old;
  ENT_HEADER* new_root = made;
  if (ENT_HEADER* parent = old->owner) {
    ENT_HEADER* copy = nullptr;
    // Only a member directly inside a root group can be replaced; a deeper nesting leaves copy
    // null and ends in the failure branch below.
    if (!parent->owner && parent->type == OT_GROUP) {
      // The follower is remembered before the old member is unlinked, so that after the copy the
      // member returns to its former spot and the old group is the same as before, whether or not
      // the copy succeeded.
      ENT_LIST* members = &ent_data_as<COMPOSITE_DATA>(parent)->members;
      ENT_HEADER* next = old->links[0].next;
      lst_remove(members, old);
      if (!obj_copy_tree(parent, &copy, 0, nullptr)) copy = nullptr;
      lst_insert_before(members, next, old);
    }
    // The new object is owned here once passed in, so it is destroyed on failure and callers must
    // not use or destroy it afterwards.
    if (!copy) {
      obj_destroy(made, nullptr);
      return 0;
    }
    // The new member goes to the end of the copied group, so the order of members can differ from
    // that of the old group.
    lst_append(&ent_data_as<COMPOSITE_DATA>(copy)->members, made);
    made->owner = copy;
    old_root = parent, new_root = copy;
  }
  ENT_LIST& scene = scene_state.scene_objects;
  undo_begin_step(LONG_REBUILD_UNDO);
  // The insertion needs the old root as its anchor, so it comes before the removal; the new root
  // thereby takes the same place in the scene order.
  lst_insert_before(&scene, old_root, new_root);
  undo_note_added(new_root);
  obj_erase(old_root);
  // The old root is unlinked and noted but not destroyed, because the step back has to bring it in
  // again.
  lst_remove(&scene, old_root);
  undo_note_removed(old_root);
  obj_draw_tree(new_root, 0);
  undo_commit_step();
  return 1;
}

}  // namespace grips_work

int ElemGripPlaces(const D_POINT c[8], const ElemDesc& d, ELEM_GRIP out[ELEM_GRIP_MAX]) {
  using namespace grips_work;
  // Every slot is reset first, so the entries past the returned count hold defaults when a
  // non-panel element fills just three.
  for (int i = 0; i < ELEM_GRIP_MAX; ++i) out[i] = ELEM_GRIP{};
  if (d.sub_kind == 2) {
    // Upright panels: between the short sides of the lower and the upper outline.
    out[0].at = mid(mid(c[3], c[0]), mid(c[7], c[4]));
    out[1].at = mid(mid(c[1], c[2]), mid(c[5], c[6]));
  } else if (bent(d)) {
    // The middle of a bent element's end side lies off its body.
    out[0].at = lerp(c[3], c[0], 0.01);
    out[1].at = lerp(c[0], c[1], 0.99);
  } else {
    out[0].at = mid(c[3], c[0]);
    out[1].at = mid(c[1], c[2]);
  }
  out[1].label_field = 1;
  // The end grips lie on sides 3-0 and 1-2, the middle one halfway along the diagonal. These
  // positions in the array are the numbers run_action switches on, so changing the order here
  // means changing it there too.
  out[2] = {mid(c[0], c[2]), 2, 29208, 29209, 0.8, -0.8};
  if (d.kind != ELEM_PANEL) return 3;
  out[3] = {mid(c[0], c[1]), 3, 29202, 29203, 1, 1};
  out[4] = {mid(c[2], c[3]), 4, 29202, 29203, 1, 1};
  // At 0.3 of the same diagonal the height handle stays clear of the middle grip at 0.5.
  out[5] = {lerp(c[0], c[2], 0.3), 5, 29214, 29215, 0.8, -0.8};
  // Each corner grip lies 1% of the diagonal beyond its corner, away from the opposite one: with
  // corner 0 at (0, 0) and corner 2 at (600, 400) it stands at (-6, -4). Label field 26 is the
  // value by which ElemGrips recognises a corner.
  for (int k = 0; k < 4; ++k) out[6 + k] = {lerp(c[k], c[(k + 2) % 4], -0.01), 26, 29212, 29213, -1, -1};
  return ELEM_GRIP_MAX;
}

double ElemGripLengthApply(ElemDesc* d, MAT4* matrix, int at_start, double t, double max_length) {
  double least_leg = 0;
  double* value = grips_work::edited_length(d, at_start, &least_leg);
  if (!value) return 0;
  // The upper bound is applied before the lower one, so the lower wins should they conflict. For a
  // plain length of 1000 and t = -995, the lower bound turns t into -990 and leaves 10.
  if (*value + t > max_length) t = max_length - *value;
  // A bent element whose radius is 0 gets the general minimum, as a plain length does.
  const double least = least_leg > 0 ? least_leg : ELEM_GRIP_MIN_SIZE;
  // The change kept is the one made, so that the far end and the cut places
  // stay where they belong also when a bound was met.
  if (*value + t < least) t = least - *value;
  *value += t;
  if (at_start && matrix) {
    // matrix x Translate(-t, 0, 0): the start moves back along the element's own x.
    MAT4& m = *matrix;
    // The translation sits in elements 3, 7 and 11 and the element's x axis in 0, 4 and 8. With
    // that axis along world x and t = 50, the origin moves by -50 and the far end, now 50 further
    // from the start, stays put.
    m[3] -= m[0] * t, m[7] -= m[4] * t, m[11] -= m[8] * t;
  }
  if (d->kind == ELEM_PANEL) ElemPanelShiftItems(d, at_start, t);
  return t;
}

void ElemGripTrimApply(ElemDesc* d, int side, double c, double max_depth) {
  double* sizes = d->panel.sizes;
  double& edited = sizes[side ? 3 : 2];
  const double other = sizes[side ? 2 : 3];
  const double depth = sizes[1] - sizes[2] - sizes[3];
  // The limit works on the resulting depth, so even c = 0 shrinks a depth that is already too
  // large: 530 against a limit of 500 gives c = -30.
  if (depth + c > max_depth) c = max_depth - depth;
  // A deeper usable area means a smaller offset, hence the minus. With width 600 and offsets 50
  // and 20 the depth is 530; c = 30 on the first offset makes it 20 and the depth 560. An offset
  // stops at 0.
  edited = std::max(0.0, edited - c);
  if (sizes[1] - edited - other < ELEM_GRIP_MIN_SIZE) edited = std::max(0.0, sizes[1] - other - ELEM_GRIP_MIN_SIZE);
}

std::string ElemHoverText(const ENT_HEADER* e) {
  using namespace grips_work;
  if (!e || GetObjType(e) != 1) return {};
  const int kind = GetLongsType(e);
  const int position = GetPositionAttr(e);
  std::string text;
  // The position mark is limited to kinds 0 to 8 with a position set, while the kind name below
  // needs just a non-negative kind.
  if (position >= 0 && kind >= 0 && kind <= 8) text = position_mark(kind, position) + "\r\n";
  if (kind >= 0) text += field(kKindNames, kind);
  char article[256] = {};
  if (furn_attr_text(e, FA_Article, article, sizeof article) && article[0]) text += std::string("\r\n") + article;
  double length = 0;
  if (furn_attr_number(e, FA_Length, &length))
    text += "\r\n" + field(kValuePrompts, 19) + std::to_string(std::lround(length));
  if (text.size() > kHoverMax) text.resize(kHoverMax);
  return text;
}

// On success CurElemDesc is freed here; on failure it is left as it was, so the caller still has
// to free it. A failed replacement has already destroyed the new object.
int ElemReplaceObject(ENT_HEADER* picked) {
  if (!picked || (picked->type != OT_GROUP && picked->type != OT_BREP)) return 0;
  ENT_HEADER* made = ElemDescToObject(&CurElemDesc);
  if (!made) return 0;
  // The new element is built from the description alone, without a place, so the picked object's
  // matrix is copied and applied to it.
  const MAT4 placement = *ent_data_as<MAT4>(picked);
  obj_transform_tree(made, &placement);
  SetElementAttributes(made, &CurElemDesc);
  CopyPositionAndUnicID(picked, made);
  made->layer = picked->layer;
  made->colour = picked->colour;
  if (!grips_work::replace_in_scene(picked, made)) return 0;
  ElemDescFree(&CurElemDesc);
  return 3;
}

namespace grips_work {

constexpr int kPickPrompt = 29452, kUnreadable = 29467, kCornerPrompt = 29236;
constexpr int kGripPrompt = 38800;
// kOptDone and kOptKeepCut share one number: in the grip prompt it is among the options offered,
// in the corner cut prompt it keeps the present cut.
enum : std::int32_t {
  kOptDone = 17002, kOptSeveral = 17015, kOptDialog = 17319, kOptRelative = 17326, kOptAbsolute = 17327,
  kOptStart = 28627, kOptEnd = 28628, kOptFourth = 28629, kOptThird = 28630, kOptCorner = 28631,
  kOptHeight = 28632, kOptSide = 28656, kOptKeepCut = 17002,
};

// What one editing session shares with its callbacks.
struct GripSession {
  ELEM_GRIP grips[ELEM_GRIP_MAX];
  int count = 0;
  // An offset in the element's own axes: the height handle writes z and the side option y.
  // edit_element clears it before each prompt and rebuild applies it.
  D_POINT shift{};
};
GripSession session;

bool macro_ended() { return inp_req.input_mode == 8; }

void show_unreadable() { msg_show(kUnreadable, nullptr, 0); }

// The hover callback of the pick prompts: the tooltip of the element under the cursor.
int hover_draw(int x, int y) {
  if (!views_state.view_current) return 1;
  OMOD_TYPESET types{};
  bitset_add(&types, OT_GROUP);
  bitset_add(&types, OT_BREP);
  PICK_HIT hit{};
  if (view_pick_at_screen(std::int16_t(x), std::int16_t(y), inp_pick_aperture(), views_state.view_current, 1, &types,
                          &hit, 0, 0) != 0)
    return 1;
  // The hit's object is read before the hit is released, and nothing is drawn when it does not
  // resolve to a long element.
  ENT_HEADER* top = PickLongElement(hit.top);
  pick_hit_release(&hit);
  return top ? ElemHoverInfo(x, y, &top, 1, 1) : 1;
}

// Installs PickLongElement as the pick resolver for one request and puts the former hook back
// right after it, whatever the result, so that other picks are not affected. Any new early return
// has to keep that. Result 3 can still come with a null object, so callers check it.
int pick_element(const char* prompt, const std::int32_t* options, ENT_HEADER** object) {
  const HookFn saved = app_hooks[HOOK_RESOLVE_PICK];
  hook_set(HOOK_RESOLVE_PICK, &PickLongElement);
  sel_reset_request();
  bitset_add(&sel_req.allowed_types, OT_GROUP);
  bitset_add(&sel_req.allowed_types, OT_BREP);
  int type = 0, picked = 0;
  const int r = inp_pick_object(0, prompt, options, options, 0, PICK_HIGHLIGHT, &hover_draw, &type, object, &picked);
  app_hooks[HOOK_RESOLVE_PICK] = saved;
  if (r == 3) *object = PickLongElement(*object);
  return r;
}

// The corner's label: its name by sub-kind, and the cut name when it has one.
std::string corner_label(const ElemDesc& d, int k) {
  const std::string name = LongKindSideName(std::clamp(d.sub_kind, 0, 2), 4 + k);
  std::string format = field(kValuePrompts, 26);
  const char* cut = d.panel.cut_names[k];
  if (cut[0]) format += " (%s)";
  std::string out;
  // Placeholders are filled in order, the side name first and the cut name after it. With the text
  // "X %s", name "A" and cut "R5", the format becomes "X %s (%s)" and the label "X A (R5)". The
  // cut name is read with a length limit because it may fill its array without a terminator.
  for (std::size_t i = 0, n = 0; i < format.size(); ++i) {
    if (format.compare(i, 2, "%s") == 0) {
      out += n++ == 0 ? name : std::string(cut, strnlen(cut, ELEM_CUT_NAME_SIZE));
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

// Asks for a value with the stretch preview from fixed to moving: 3 with the
// change (relative input) or the new total turned into a change.
int ask_change(int relative_field, int absolute_field, const D_POINT& fixed, const D_POINT& moving, double current,
               double limit, double* change) {
  static const std::int32_t options[] = {kOptRelative, kOptAbsolute, IDLIST_END};
  // Choosing relative or absolute input does not end the request: the choice is stored in
  // furn_long_state, where later requests find it too, and the question is asked again with the
  // other prompt.
  for (;;) {
    const bool relative = furn_long_state.typed_length == kOptRelative;
    keyword_set_checked(kOptRelative, relative);
    keyword_set_checked(kOptAbsolute, !relative);
    SIDE_PICK_STATE& s = side_pick_state;
    s.run[0] = fixed, s.run[1] = moving;
    // Keeps the division below from failing on a zero length. With a current value of 1000 and a
    // limit of 2500, the third point lies at 2.5 times the distance from fixed to moving.
    const double l = std::max(current, 1e-9);
    s.run[2] = lerp(fixed, moving, limit / l);
    s.stretch_mode = 0, s.upper_limit = limit, s.offset = 0;
    double value = 0;
    D_POINT picked{};
    const std::string prompt = field(kValuePrompts, relative ? relative_field : absolute_field);
    const int r = req_get_point_ex(0, options, options, prompt.c_str(), 0x20, nullptr, &StretchPreviewDraw, &picked,
                                   &value);
    if (r == REQ_KEYWORD && (inp_answer.chosen_id == kOptRelative || inp_answer.chosen_id == kOptAbsolute)) {
      furn_long_state.typed_length = inp_answer.chosen_id;
      continue;
    }
    if (r == REQ_POINT) {
      // A point gives the new total as the stretch measures it.
      *change = StretchLength(nullptr, picked, 0) - current;
      return 3;
    }
    if (r != 3) return r;
    *change = relative ? value : value - current;
    return 3;
  }
}

// ElemGrips adds the marks in grip order to an emptied list, so the mark found serves as the grip
// index; a negative result means that no grip was meant.
int grip_at_answer() {
  D_POINT cursor{inp_answer.point[0], inp_answer.point[1], inp_answer.point[2]};
  return MarkNearest(&cursor);
}

// One edit by grip index; 3 when the description is to be rebuilt.
int run_action(int grip, ENT_HEADER* picked, MAT4* matrix) {
  switch (grip) {
    case 0:
    case 1: return ElemGripLength(picked, matrix, grip == 0);
    case 2: return ElemParamsDialog(&CurElemDesc, 1, 0) == 3 ? 3 : 0;
    case 3:
    case 4: return ElemGripTrim(grip == 4);
    case 5: return AskValue12(&session.shift.z);
    default:
      // Grips 6 to 9 stand for corners 0 to 3, and the dialog's 1 for accepted is turned into the
      // 3 expected here.
      if (grip >= 6 && grip <= 9) return EditAngleCut(&CurElemDesc, grip - 6) == 1 ? 3 : 0;
      return 0;
  }
}

// The new object in the old one's place (its matrix given) inside one undo
// step; the new object, or null with the scene unchanged.
ENT_HEADER* rebuild(ENT_HEADER* old, const MAT4& matrix) {
  MarkListFree();
  ENT_HEADER* made = ElemDescToObject(&CurElemDesc);
  if (!made) return nullptr;
  made->layer = old->layer;
  made->colour = old->colour;
  MAT4 shift;
  mat4_identity(&shift);
  // The shift is applied before the placement, so it follows the element's own axes: for an
  // element turned a quarter counter-clockwise about z, a shift of 100 along y ends up as -100
  // along world x. Swapping the two transforms would move it along the world axes instead.
  shift[3] = session.shift.x, shift[7] = session.shift.y, shift[11] = session.shift.z;
  obj_transform_tree(made, &shift);
  obj_transform_tree(made, &matrix);
  SetElementAttributes(made, &CurElemDesc);
  CopyPositionAndUnicID(old, made);
  CopyMissingAttributes(old, made);
  return replace_in_scene(old, made) ? made : nullptr;
}

// The grip prompt on one element until the user leaves it: 3 ended, 0
// failed (the caller picks again), other input results.
int edit_element(ENT_HEADER* picked) {
  static const std::int32_t options[] = {kOptDone, kOptDialog, kOptStart,  kOptEnd,  kOptFourth,
                                         kOptThird, kOptHeight, kOptSide, kOptCorner, IDLIST_END};
  static const std::int32_t keywords[] = {kOptDone, kOptDialog, kOptStart,  kOptEnd,  kOptFourth,
                                          kOptThird, kOptHeight, kOptSide, kOptCorner, IDLIST_END};
  for (;;) {
    MarkListFree();
    ElemGrips(picked);
    // A copy, so a start edit can move the matrix without disturbing the object, which stays as it
    // is if the edit is cancelled.
    MAT4 matrix = *ent_data_as<MAT4>(picked);
    // Without this reset the height or side shift of one round would be applied again by the next.
    session.shift = D_POINT{};
    // The point prompt, so that a macro or an answer file can type a grip's
    // point as well as click it.
    const int r = inp_get_point(0, 1, keywords, options, field(kGripPrompt, 0).c_str(), &MarkHoverCallback);
    int grip = -1, action = 0;
    if (r == REQ_DONE) return macro_ended() ? 2 : 3;
    if (r == REQ_POINT || r == REQ_LABEL) {
      grip = grip_at_answer();
      // An answer away from the grips ends the editing normally.
      if (grip < 0) return 3;
      action = run_action(grip, picked, &matrix);
    } else if (r == REQ_EMPTY) {
      if (ElemParamsDialog(&CurElemDesc, 1, 0) != 3) return 0;
      action = 3;
    } else if (r == REQ_KEYWORD) {
      switch (inp_answer.chosen_id) {
        case kOptDialog: action = run_action(2, picked, &matrix); break;
        case kOptStart: action = run_action(0, picked, &matrix); break;
        case kOptEnd: action = run_action(1, picked, &matrix); break;
        case kOptFourth: action = run_action(4, picked, &matrix); break;
        case kOptThird: action = run_action(3, picked, &matrix); break;
        case kOptHeight: action = run_action(5, picked, &matrix); break;
        // Unlike the corner grips, which know their corner, this option asks for the corner number
        // first.
        case kOptCorner: action = ElemGripCornerCut(picked); break;
        case kOptSide: action = AskValue12Neg(&session.shift.y); break;
        default: return 0;
      }
    } else {
      return r;
    }
    if (action != 3) return 0;
    ENT_HEADER* made = rebuild(picked, matrix);
    if (!made) return 0;
    // The next round starts from a description read back from the object just built. picked has to
    // follow to the new object, because the old one is no longer in the scene.
    ElemDescFree(&CurElemDesc);
    if (!ElemDescFromObject(made, &CurElemDesc, 0)) return 0;
    picked = made;
  }
}

}  // namespace grips_work

int ElemGrips(ENT_HEADER* picked) {
  using namespace grips_work;
  PLACE_DESC desc{};
  const int described = GetPlacementInfoByMode(picked, &desc, 0, 0);
  D_POINT corners[8];
  // The corners are copied out first because the placement description is freed at once, also when
  // it could not be filled.
  std::copy(desc.corners, desc.corners + 8, corners);
  PlaceDescFree(&desc);
  if (!described) return 0;
  session.count = ElemGripPlaces(corners, CurElemDesc, session.grips);
  MarkListAlloc(ELEM_GRIP_MAX);
  for (int i = 0; i < session.count; ++i) {
    const ELEM_GRIP& g = session.grips[i];
    const std::string label = g.label_field == 26 ? corner_label(CurElemDesc, i - 6) : field(kValuePrompts, g.label_field);
    D_POINT out;
    AddMark(&g.at, nullptr, 0, label.c_str(), g.x_text, g.y_text, nullptr, &out, 0, g.x_scale, g.y_scale,
            furn_long_state.grip_colour);
  }
  if (session.count > 1) inp_point_state.last_point = session.grips[1].at;
  return 1;
}

int ElemGripLength(ENT_HEADER* picked, MAT4* matrix, int at_start) {
  using namespace grips_work;
  (void)picked;
  double least_leg = 0;
  double* value = edited_length(&CurElemDesc, at_start, &least_leg);
  if (!value) return 0;
  double max_length = 3000;
  // The limit is reset to 3000 when the lookup fails or gives nothing positive, whatever it left
  // in the variable.
  if (!LongDescMaxLength(&CurElemDesc, &max_length) || max_length <= 0) max_length = 3000;
  // The end opposite the edited one is the fixed point of the preview.
  const D_POINT& fixed = session.grips[at_start ? 1 : 0].at;
  const D_POINT& moving = session.grips[at_start ? 0 : 1].at;
  double t = 0;
  const int r = ask_change(10, 20, fixed, moving, *value, max_length, &t);
  if (r != 3) return r;
  ElemGripLengthApply(&CurElemDesc, matrix, at_start, t, max_length);
  return 3;
}

int ElemGripTrim(int side) {
  using namespace grips_work;
  double first = 600, second = 0;
  if (!LongDescResolveCatalogue(&CurElemDesc, &first, &second) || first <= 0) first = 600;
  const double* sizes = CurElemDesc.panel.sizes;
  const double depth = sizes[1] - sizes[2] - sizes[3];
  // Side 1 moves grip 4 and measures from grip 3, side 0 the other way round, matching the offset
  // that ElemGripTrimApply changes.
  const D_POINT& fixed = session.grips[side ? 3 : 4].at;
  const D_POINT& moving = session.grips[side ? 4 : 3].at;
  double c = 0;
  const int r = ask_change(11, 21, fixed, moving, depth, first, &c);
  if (r != 3) return r;
  ElemGripTrimApply(&CurElemDesc, side, c, first);
  return 3;
}

int ElemGripCornerCut(ENT_HEADER* picked) {
  using namespace grips_work;
  (void)picked;
  int corner = 0;
  // Repeats until a number from 1 to 4 is given; the user's numbers start at 1, the array at 0, so
  // corner 1 is corners[0].
  for (;;) {
    const int r = req_ask_int(0, nullptr, nullptr, &corner, field(kValuePrompts, 13).c_str(), nullptr, 1, nullptr);
    if (r != 3) return 0;
    if (corner >= 1 && corner <= 4) break;
  }
  static const std::int32_t options[] = {kOptKeepCut, 28617, 28618, 28619, 28620, 28621, 28624, IDLIST_END};
  ElemCornerCut& cut = CurElemDesc.panel.corners[corner - 1].cut;
  const int r = req_ask(options, options, field(kCornerPrompt, 2).c_str(), REQ_F_KEYWORD);
  if (r == REQ_DONE || r == REQ_EMPTY) return 3;
  if (r != REQ_KEYWORD) return 0;
  // Starts from the stored numbers, so those a cut type does not ask for are written back
  // unchanged: type 4 asks for the first one and keeps the other two.
  D_POINT v{cut.v[0], cut.v[1], cut.v[2]};
  int asked = 3;
  switch (inp_answer.chosen_id) {
    case kOptKeepCut: return 3;
    case 28617: cut.type = 0; return 3;
    case 28618: cut.type = 1, asked = AskPoint2(&v); break;
    case 28619: cut.type = 2, asked = AskPoint3(&v); break;
    case 28620: cut.type = 3, asked = AskPoint3(&v); break;
    case 28621: cut.type = 4, asked = AskValue12(&v.x); break;
    // Type 7 is written but never rebuilt: what it should build is not settled.
    case 28624: cut.type = 7; return 0;
    default: return 0;
  }
  // The type has already been changed at this point, but the 0 makes edit_element leave without a
  // rebuild and ElemGripEdit free the description, so the half-made edit is dropped.
  if (asked != 3) return 0;
  cut.v[0] = v.x, cut.v[1] = v.y, cut.v[2] = v.z;
  return 3;
}

int ElemMultiApply(ENT_HEADER* first) {
  using namespace grips_work;
  std::string kind = field(kKindNames, CurElemDesc.sub_kind);
  std::string prompt = field(kPickPrompt, 3);
  if (const std::size_t at = prompt.find("%s"); at != std::string::npos) prompt.replace(at, 2, kind);
  // The filter restricts to the first element's sub-kind while the others are picked; it is global
  // state, so it is put back before any of the ways out below.
  const std::int32_t saved_filter = furn_long_state.kind_filter;
  furn_long_state.kind_filter = CurElemDesc.sub_kind;
  std::vector<ENT_HEADER*> picked{first};
  int r = 3;
  for (;;) {
    ENT_HEADER* e = nullptr;
    r = pick_element(prompt.c_str(), nullptr, &e);
    if (r != 3) break;
    // The first element is in the list from the start, so picking it again, like any repeat, adds
    // nothing.
    if (e && std::find(picked.begin(), picked.end(), e) == picked.end()) picked.push_back(e);
  }
  furn_long_state.kind_filter = saved_filter;
  int confirmed = 0;
  // Done or an empty answer closes the selection and opens the dialog; any other result, or done
  // when macro_ended() holds, counts as a cancel.
  if (!(r == REQ_DONE && macro_ended()) && (r == REQ_DONE || r == REQ_EMPTY)) {
    // The dialog works on a copy, so CurElemDesc changes only on confirmation.
    ElemDesc edited;
    ElemDescCopy(&edited, CurElemDesc);
    confirmed = ElemParamsDialog(&edited, 1, 1) == 3;
    if (confirmed) {
      ElemDescCopy(&CurElemDesc, edited);
    }
    ElemDescFree(&edited);
  }
  for (ENT_HEADER* e : picked) obj_unhighlight_redraw(e);
  if (!confirmed) {
    ElemDescFree(&CurElemDesc);
    return 3;
  }
  // The distinct roots, each rebuilt with the edited element and material.
  std::vector<ENT_HEADER*> roots;
  // The rebuild works on whole roots, so a group with several picked members must be listed once:
  // two panels of one group and a single panel give two roots.
  for (ENT_HEADER* e : picked) {
    ENT_HEADER* root = e;
    while (root->owner) root = root->owner;
    if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
  }
  LongRebuildInScene(roots.data(), static_cast<int>(roots.size()), 0);
  ElemDescFree(&CurElemDesc);
  return 3;
}

int ElemHoverInfo(int x, int y, ENT_HEADER** objects, int count, int mode) {
  if (mode != 1) return 1;
  if (!objects || count < 1) return 1;
  const std::string text = ElemHoverText(objects[0]);
  if (text.empty()) return 1;
  // Moves the text off the pick box: an aperture of 10 gives an offset of 8 in both directions.
  const int off = inp_pick_aperture() / 2 + 3;
  view_draw_text_current(x + off, y + off, 10, 0, text.c_str());
  return 1;
}

int ElemGripEdit() {
  using namespace grips_work;
  static const std::int32_t several_on[] = {kOptSeveral, IDLIST_END};
  bool several = false;
  int result = 3;
  for (;;) {
    ENT_HEADER* picked = nullptr;
    // Once several has been chosen, the option is no longer offered in the repeated prompt.
    const int r = pick_element(field(kPickPrompt, 0).c_str(), several ? nullptr : several_on, &picked);
    if (r == REQ_KEYWORD && inp_answer.chosen_id == kOptSeveral) {
      several = true;
      continue;
    }
    if (r != 3) {
      result = r;
      break;
    }
    if (!picked) continue;
    if (!ElemDescFromObject(picked, &CurElemDesc, 0)) {
      // A failed read may leave the description partly filled, so it is freed before the next pick
      // reads into it.
      ElemDescFree(&CurElemDesc);
      show_unreadable();
      continue;
    }
    if (several) {
      result = ElemMultiApply(picked);
      break;
    }
    const int edited = edit_element(picked);
    MarkListFree();
    ElemDescFree(&CurElemDesc);
    // 0 leads back to picking, while any other result ends the command and is handed to the
    // caller.
    if (edited == 0) {
      show_unreadable();
      continue;
    }
    result = edited;
    break;
  }
  // Shared exit for every way out of the loop. On some paths the marks and the description have
  // been freed already, so both free functions must accept being called again.
  MarkListFree();
  sel_unhighlight_all();
  ElemDescFree(&CurElemDesc);
  return result;
}

// The placing code gets ElemReplaceObject through this pointer, so it has to be set before a
// replacement is requested.
void grips_install() { furn_elem_seams.placing.replace_object = &ElemReplaceObject; }
