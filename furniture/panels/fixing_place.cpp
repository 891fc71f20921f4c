/*
 * Places fixings along the edges of furniture panels and removes them, as command 7066.
 * FixingCommand lets the user pick objects and a mode, and FixingRun works on a copy of each
 * picked object, swapping it in only if something changed. In the copy, fixing_walk finds the
 * panels, drops their old fixing groups and, in mode 0, has PlacePanelFixings fill new ones. The
 * positions come one by one from NextFixingPosition, either from the panel's description or from a
 * "Fix" attribute list, and become rows of the fixing tables spread along an edge.
 * fixing_half_turn is shared state set along with each position and cleared when a panel is done.
 */
#include "furniture/panels/fixing_place.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/msg/msg.h"
#include "core/text/resfield.h"
#include "frame/commands/cmdreg.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/seams.h"
#include "furniture/elements/section_shapes.h"
#include "furniture/panels/fixing_spread.h"
#include "furniture/panels/fixing_tables.h"
#include "furniture/panels/panel_desc.h"
#include "geom/model/conv_walk.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_group.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "geom/surface/surf_state.h"
#include "input/select/sel_list.h"
#include "input/select/sel_req.h"
#include "macro/request.h"
#include "platform/text/numfmt.h"
#include "render/views/ucs_frames.h"
#include "scene/attr/attr_defs.h"
#include "scene/blocks/selection.h"
#include "scene/objops/objops.h"
#include "scene/panel/pnl_build.h"
#include "scene/undo/undo.h"
#include "ui/select/sel_prompt.h"

namespace {

constexpr std::int32_t kCommand = 7066;
constexpr int kFixingTexts = 29474;
// Fields of 29474 this unit fills.
constexpr int kNoTables = 5, kNotStraight = 11, kGroupName = 12;
constexpr std::int32_t kOptPlace = 17217, kOptRemoveAll = 28650, kOptRemoveAuto = 28651;
constexpr int kMostFixFixings = 4;

void say(int field) { msg_show(13001, txt_res_field(kFixingTexts, field), 0); }

D_POINT sub(const D_POINT& a, const D_POINT& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D_POINT add(const D_POINT& a, const D_POINT& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D_POINT scaled(const D_POINT& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
D_POINT cross(const D_POINT& a, const D_POINT& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
D_POINT placed(const MAT4& m, const D_POINT& p) {
  D_POINT out{};
  mat4_xform_point(&m, &p, &out);
  return out;
}

MAT4 identity() {
  MAT4 m;
  mat4_identity(&m);
  return m;
}

const MAT4& placement_of(ENT_HEADER* object) { return ent_data_as<PLACED_DATA>(object)->placement; }

// --- positions from the panel part ---

// The frame that puts an operation's contour into the panel's plane; the
// contour is mirrored as its operation says. 0 when the item has no operation.
int operation_frame(PanelDesc* d, std::int32_t item, CONTOUR* c, MAT4* frame, std::int32_t* flags) {
  PNL_OP* op = nullptr;
  if (!pnl_op_find_by_item(&d->section, item, &op, nullptr, nullptr) || !op) return 0;
  // The outline is built only for its corner values, which the operation's frame is measured from,
  // so its points are freed at once.
  CONTOUR outline{};
  double corners[8] = {};
  if (!draft_outline(&d->section, &outline, corners)) return 0;
  cnt_free_points(&outline);
  // The frame is computed from a copy of the place, so the panel's own operation is not passed on
  // for writing.
  PNL_PLACE place = op->place;
  D_POINT origin{}, direction{}, normal{};
  double depth = 0;
  if (!pnl_place_frame(&place, corners, 0, &origin, &direction, &normal, &depth)) return 0;
  pnl_outline_mirror_by_place(&place, c);
  *frame = identity();
  mat4_rotate_axis(frame, -3, std::atan2(direction.y, direction.x));
  // Only the plan position of the origin is used; the contour stays in the panel's plane whatever
  // the operation's depth.
  const D_POINT shift{origin.x, origin.y, 0};
  mat4_translate(frame, &shift);
  *flags = op->place.flags;
  return 1;
}

// The edge of one fixing item, or kind 0 when it places nothing.
void item_position(ENT_HEADER* panel, PanelDesc* d, const PanelFixing& item, FIXING_POSITION* pos) {
  pos->kind = item.kind;
  pos->contour = item.contour, pos->element = item.element;
  // The item's flag picks the face, and a FixOver of 1 on the panel swaps the faces for each item.
  // A flagged item on such a panel therefore ends up on side 0 again.
  pos->side = (item.flags & FIXING_OTHER_FACE) ? 1 : 0;
  double over = 0;
  if (elem_attr_get_number(panel, "FixOver", &over) && over == 1) pos->side ^= 1;
  pos->thickness = d->thickness;
  CONTOUR c{};
  // A contour the panel lacks places nothing; the items after it still do.
  if (!pnl_op_outline_sides(&d->section, &c, item.contour)) {
    pos->kind = 0;
    return;
  }
  const bool outline = item.contour == d->section.base_item;
  MAT4 local = identity();
  std::int32_t flags = 0;
  if (!outline && !operation_frame(d, item.contour, &c, &local, &flags)) {
    cnt_free_points(&c);
    pos->kind = 0;
    return;
  }
  int found = -1;
  // The bound i + 1 keeps the following point readable, since it is the segment's end. Only points
  // that start a line, arc or spline are compared, and the first one with the item's tag wins.
  for (std::int32_t i = 0; i + 1 < c.point_count && found < 0; ++i) {
    const CNT_PT& p = c.points[i];
    if ((p.flags & CNT_PT_LAST) || !(p.flags & (CNT_PT_LINE | CNT_PT_ARC | CNT_PT_SPLINE))) continue;
    if (static_cast<std::int32_t>(p.tag) != item.element) continue;
    found = i;
  }
  // Fixings are placed on straight segments only. A curved one is reported to the user, a segment
  // that is not there is skipped silently; both give kind 0, so the items after it still get their
  // turn.
  if (found < 0 || !(c.points[found].flags & CNT_PT_LINE)) {
    if (found >= 0) say(kNotStraight);
    cnt_free_points(&c);
    pos->kind = 0;
    return;
  }
  // The edge is taken at half the thickness, in the middle of the panel.
  const double h = d->thickness / 2;
  D_POINT a{c.points[found].x, c.points[found].y, h}, b{c.points[found + 1].x, c.points[found + 1].y, h};
  cnt_free_points(&c);
  // Cut-outs run the other way round.
  if (!outline && !(flags & PNL_ADD)) std::swap(a, b);
  const D_POINT v = sub(b, a);
  // p3 lies to the left of the edge as it runs from a to b: for (0,0) to (600,0) it is (0,600). It
  // is taken before FIXING_FROM_END swaps the ends, so the side it marks does not depend on the
  // end measured from.
  const D_POINT p3{a.x - v.y, a.y + v.x, h};
  D_POINT p1 = (item.flags & FIXING_FROM_END) ? b : a, p2 = (item.flags & FIXING_FROM_END) ? a : b;
  const double length = std::hypot(v.x, v.y);
  // The insets are measured from p1 and p2 after the swap. On an edge from 0 to 600 with first 50
  // and second 100, the fixings run from 50 to 500, or from 550 down to 100 when measured from the
  // end. Insets up to 0.1 count as none, and an edge without length is left alone to avoid
  // dividing by 0.
  if (length > 0) {
    const D_POINT unit = scaled(sub(p2, p1), 1 / length);
    const D_POINT m1 = item.first > 0.1 ? scaled(unit, item.first) : D_POINT{0, 0, 0};
    const D_POINT m2 = item.second > 0.1 ? scaled(unit, item.second) : D_POINT{0, 0, 0};
    p1 = add(p1, m1);
    p2 = sub(p2, m2);
  }
  // The operation's frame applies first and the panel's placement after it; for the outline the
  // first is the identity.
  mat4_premultiply(&local, &d->placement);
  pos->p1 = placed(local, p1), pos->p2 = placed(local, p2), pos->p3 = placed(local, p3);
}

// --- positions from a "Fix" list ---

// The strings of the object's "Fix" list; false when it has none.
bool fix_strings(ENT_HEADER* object, std::vector<std::string>* out) {
  const std::int32_t definition = blk_find_by_name("Fix");
  if (!definition) return false;
  std::vector<char> buffer(ATTR_VALUE_MAX + 2, '\0');
  if (!obj_get_attr(definition, object, buffer.data()) || buffer[0] != '\x01') return false;
  // The value starts with the byte 1, holds strings that each end in a zero byte, and closes with
  // another byte 1. The buffer's end stops the loop too, should the closing byte be absent.
  for (std::size_t i = 1; i < buffer.size() && buffer[i] != '\x01';) {
    const std::string s = buffer.data() + i;
    out->push_back(s);
    i += s.size() + 1;
  }
  return true;
}

bool point_of(const std::string& text, D_POINT* p) {
  if (std::count(text.begin(), text.end(), ',') != 2) return false;
  char tail = 0;
  // The extra %c catches anything after the third number: "1,2,3" gives 3 and passes, "1,2,3x"
  // gives 4 and is refused.
  return std::sscanf(text.c_str(), "%lf,%lf,%lf%c", &p->x, &p->y, &p->z, &tail) == 3;
}

int fix_position(ENT_HEADER* object, int* cursor, FIXING_POSITION* pos) {
  std::vector<std::string> strings;
  double thickness = 0;
  if (!fix_strings(object, &strings) || !elem_attr_get_number(object, "ZUnit", &thickness)) return 0;
  // The edge number 1 to 4 is turned into the element number 7, 3, 1 or 5. Numbers outside that
  // range are clamped, so an edge of 0 is treated as 1.
  static constexpr std::int32_t kElements[4] = {7, 3, 1, 5};
  // Points of a group or panel are in its own frame; those of any other object are taken as they
  // stand.
  const MAT4 m = (object->type == OT_GROUP || object->type == OT_PANEL) ? placement_of(object) : identity();
  while (*cursor < kMostFixFixings) {
    // Each fixing takes four strings, three points and then "kind,edge,side", so cursor 2 reads
    // strings 8 to 11. An incomplete or unreadable set ends the list, while a kind of 0 is passed
    // over and the search goes on.
    const std::size_t at = static_cast<std::size_t>(*cursor) * 4;
    if (at + 4 > strings.size()) return 0;
    D_POINT p[3];
    for (int k = 0; k < 3; ++k)
      if (!point_of(strings[at + k], &p[k])) return 0;
    int kind = 0, edge = 0, side = 0;
    // Only the kind has to be there; a lacking edge or side stays 0.
    if (std::sscanf(strings[at + 3].c_str(), "%d,%d,%d", &kind, &edge, &side) < 1) return 0;
    ++*cursor;
    if (kind == 0) continue;
    pos->kind = kind;
    pos->contour = 1;
    pos->element = kElements[std::clamp(edge, 1, 4) - 1];
    pos->side = side;
    pos->thickness = thickness;
    pos->p1 = placed(m, p[0]), pos->p2 = placed(m, p[1]), pos->p3 = placed(m, p[2]);
    fixing_half_turn = pos->element == 7 || pos->element == 5;
    return 1;
  }
  return 0;
}

// --- placement ---

// The rows of the kind: the run of the fixes array from its first row.
std::pair<std::size_t, std::size_t> kind_rows(const FixingTables& t, std::int32_t kind) {
  // This relies on the rows of one kind standing together: a later run of the same kind would not
  // be seen. A kind without rows gives an empty range at the end of the array, and spread_kind
  // then places nothing.
  std::size_t first = 0;
  while (first < t.fixes.size() && t.fixes[first].HFID != kind) ++first;
  std::size_t end = first;
  while (end < t.fixes.size() && t.fixes[end].HFID == kind) ++end;
  return {first, end};
}

// Spreads every element of the position's kind into the group; the kind's name.
int spread_kind(FixingTables& t, const FIXING_POSITION& pos, ENT_HEADER* group, std::int32_t karkas,
                std::string* name) {
  const auto [first, end] = kind_rows(t, pos.kind);
  // The rows are handled by their HFB value, in the order in which the values first appear. Each
  // row is given the smallest and greatest HFX of its own HFB: rows at 0, 32 and 64 all get 0 and
  // 64.
  std::vector<std::int32_t> orders;
  for (std::size_t i = first; i < end; ++i)
    if (std::find(orders.begin(), orders.end(), t.fixes[i].HFB) == orders.end()) orders.push_back(t.fixes[i].HFB);
  int placed_count = 0;
  for (std::int32_t order : orders) {
    double mn = 1e35, mx = -1e35;
    for (std::size_t i = first; i < end; ++i)
      if (t.fixes[i].HFB == order) mn = std::min(mn, t.fixes[i].HFX), mx = std::max(mx, t.fixes[i].HFX);
    for (std::size_t i = first; i < end; ++i) {
      // A copy: spreading may load models into the tables but never reshapes the arrays.
      const OBFIX_FIX row = t.fixes[i];
      if (row.HFB != order) continue;
      if (name->empty()) *name = row.name;
      placed_count += SpreadFixingRow(row, group, pos.p1, pos.p2, pos.p3, pos.contour, pos.element, pos.thickness,
                                      pos.side, mn, mx, karkas);
    }
  }
  return placed_count;
}

// These are attributes that SetFixingGroupAttributes writes, so changing their names there would
// stop old groups from being found and removed.
bool is_fixing_group(const ENT_HEADER* e) { return elem_attr_present(e, "AutoPlace") && elem_attr_present(e, "FixID"); }

bool automatic(const ENT_HEADER* e) {
  double a = 0;
  // The value is cut to a whole number first, so 0.5 counts as not automatic, and so does an
  // absent attribute.
  return elem_attr_get_number(e, "AutoPlace", &a) && std::trunc(a) != 0;
}

// The panel callback: removes fixing groups by the mode and, in mode 0,
// places the panel's fixings. Groups that are no panel are looked into.
void fixing_walk(ENT_HEADER* object, int mode, int* changed) {
  if (object->type != OT_GROUP) return;
  ENT_LIST& members = ent_data_as<COMPOSITE_DATA>(object)->members;
  if (!IsFixingPanel(object)) {
    for (ENT_HEADER* m = members.first; m; m = m->links[0].next) fixing_walk(m, mode, changed);
    return;
  }
  // The next member is read before the current one may be destroyed, and a group leaves the list
  // before it is freed.
  for (ENT_HEADER* m = members.first; m;) {
    ENT_HEADER* next = m->links[0].next;
    // Mode 1 removes all fixing groups; modes 0 and 2 remove only the automatic ones. In mode 0
    // this has to come before placing, or each run would add a second set beside the first.
    if (is_fixing_group(m) && (mode == 1 || automatic(m))) {
      lst_remove_in_slot(0, &members, m);
      obj_destroy(m, nullptr);
      *changed = 1;
    }
    m = next;
  }
  if (mode == 0) PlacePanelFixings(object, changed);
}

bool is_piece(const ENT_HEADER* e) {
  std::string type;
  return elem_attr_get_text(e, "FurnType", &type) && type == "040400";
}

// This changes the scene list and the selection, so FixingRun goes through its own vector and not
// through either list.
void take_out_of_scene(ENT_HEADER* e) {
  obj_erase(e);
  lst_remove(&scene_state.scene_objects, e);
  sel_drop_object(e);
}

}  // namespace

// An object counts as a panel when its description can be read, or when its Posit attribute is 11
// to 14.
int IsFixingPanel(ENT_HEADER* object) {
  if (!object) return 0;
  PanelDesc d;
  if (PanelDescReadBlob61(object, &d, 0)) return 1;
  double posit = 0;
  if (!elem_attr_get_number(object, "Posit", &posit)) return 0;
  return posit == 11 || posit == 12 || posit == 13 || posit == 14 ? 1 : 0;
}

// The description is read anew on each call, so the cursor is all that carries over; start it at
// 0. A result of 1 may still come with kind 0, for an item that places nothing: the caller has to
// skip it and call again, not stop.
int NextFixingPosition(ENT_HEADER* panel, int* cursor, FIXING_POSITION* position) {
  *position = FIXING_POSITION{};
  PanelDesc d;
  if (PanelDescFromObject(panel, &d, 1)) {
    fixing_half_turn = 0;
    if (*cursor < 0 || *cursor >= static_cast<int>(d.fixings.size())) return 0;
    const PanelFixing item = d.fixings[static_cast<std::size_t>((*cursor)++)];
    item_position(panel, &d, item, position);
    return 1;
  }
  return fix_position(panel, cursor, position);
}

void SetFixingGroupAttributes(ENT_HEADER* group, std::int32_t kind, const char* name, std::int32_t contour,
                              std::int32_t element) {
  elem_attr_set_text(group, "FurnType", "800400");
  elem_attr_set_number(group, "AutoPlace", 1);
  elem_attr_set_number(group, "FixID", kind);
  if (name && *name)
    elem_attr_set_text(group, "ElemName", plat::c_format(txt_res_field(kFixingTexts, kGroupName), name).c_str());
  // Contour and element are joined by a semicolon, so contour 1 and element 7 give "1;7".
  const std::string side = std::to_string(contour) + ";" + std::to_string(element);
  elem_attr_set_text(group, "FixSide", side.c_str());
}

// Expects the panel's old automatic groups to be gone already, as fixing_walk sees to. changed is
// only ever set, never cleared, so one flag can serve several panels.
void PlacePanelFixings(ENT_HEADER* panel, int* changed) {
  FixingTables* tables = fixing_tables();
  if (!tables || !panel || panel->type != OT_GROUP) return;
  double karkas = 0;
  elem_attr_get_number(panel, "KarkasNumb", &karkas);
  int cursor = 0;
  FIXING_POSITION pos;
  while (NextFixingPosition(panel, &cursor, &pos)) {
    if (pos.kind == 0) continue;
    ENT_LIST none;
    lst_init(&none);
    ENT_HEADER* group = omod_group_take(&none);
    if (!group) break;
    group->owner = panel;
    // The group gets its owner and its frame on the edge before it is filled, but joins the
    // panel's members only once it holds something. An empty one can thus be destroyed without
    // unlinking it.
    ent_data_as<COMPOSITE_DATA>(group)->placement = FixingEdgeFrame(pos.p1, pos.p2, pos.p3);
    std::string name;
    if (spread_kind(*tables, pos, group, static_cast<std::int32_t>(karkas), &name) == 0) {
      obj_destroy(group, nullptr);
      continue;
    }
    // Bending moves the pieces, so it has to come before the group's box is made.
    FitFixingsToBentPanel(panel, group);
    *changed = 1;
    FixingGroupBox(group);
    lst_append_in_slot(0, &ent_data_as<COMPOSITE_DATA>(panel)->members, group);
    SetFixingGroupAttributes(group, pos.kind, name.c_str(), pos.contour, pos.element);
  }
  fixing_half_turn = 0;
}

int FixingRun(int mode) {
  // The selection is copied because sel_empty clears it and the objects in it are replaced during
  // the loop.
  std::vector<ENT_HEADER*> work;
  for (ENT_HEADER* e = scene_state.scene_selection.first; e; e = e->links[1].next) work.push_back(e);
  sel_empty();
  undo_begin_step(kCommand);
  obj_redraw_batch_begin();
  std::vector<ENT_HEADER*> made;
  bool any = false;
  int result = 0;
  for (ENT_HEADER*& e : work) {
    obj_unhighlight_redraw(e);
    // A loose piece without an owner has no panel to be removed from, so in the removing modes it
    // leaves the scene directly.
    if (mode != 0 && is_piece(e) && !e->owner && (mode == 1 || automatic(e))) {
      take_out_of_scene(e);
      e = nullptr;
      any = true;
      continue;
    }
    ENT_HEADER* copy = nullptr;
    // A failed copy ends the loop with 0, but objects already replaced stay so and their undo step
    // is still committed.
    if (!obj_copy_tree(e, &copy, 0, nullptr) || !copy) {
      result = 0;
      break;
    }
    int changed = 0, hinges_changed = 0;
    fixing_walk(copy, mode, &changed);
    result = 3;
    const auto& hinges = furn_elem_seams.fixing.place_hinges;
    const int hinged = hinges ? hinges(copy, &hinges_changed) : 0;
    // A copy in which neither the fixings nor the hinges changed is thrown away, and the original
    // stays in the scene and in work.
    if (!changed && !(hinged == 3 && hinges_changed)) {
      obj_destroy(copy, nullptr);
      continue;
    }
    // The copy goes in just before the original, so it takes over that place in the scene list
    // when the original is removed.
    lst_insert_before(&scene_state.scene_objects, e, copy);
    undo_note_added(copy);
    take_out_of_scene(e);
    // e refers to the entry in work, so clearing it keeps the removed original from being selected
    // again at the end.
    e = nullptr;
    made.push_back(copy);
    obj_place_and_draw(copy);
    any = true;
  }
  obj_redraw_batch_end();
  for (ENT_HEADER* e : made) sel_list_put(e);
  for (ENT_HEADER* e : work)
    if (e) sel_list_put(e);
  if (any) undo_commit_step();
  else undo_cancel_step();
  return result;
}

int FixingCommand() {
  if (!FixingTablesLoaded()) {
    say(kNoTables);
    return 0;
  }
  int mode = 0;
  for (;;) {
    const std::int32_t words[] = {kOptRemoveAll, kOptRemoveAuto, kOptPlace, IDLIST_END};
    // The option of the current mode is passed with its sign reversed, and the list is rebuilt on
    // each round because the mode may have changed.
    const std::int32_t options[] = {SEL_OPT_FINISH, mode == 1 ? -kOptRemoveAll : kOptRemoveAll,
                                    mode == 2 ? -kOptRemoveAuto : kOptRemoveAuto, mode == 0 ? -kOptPlace : kOptPlace,
                                    IDLIST_END};
    // The request is cleared on each round, so the two hooks have to be set again before the
    // selection starts.
    sel_reset_request();
    if (furn_elem_seams.fixing.pick_owner) sel_req.root_finder = furn_elem_seams.fixing.pick_owner;
    if (furn_elem_seams.fixing.hover_info) sel_set_pick_filter(furn_elem_seams.fixing.hover_info);
    const int r = sel_select_objects(0, words, options, txt_res_field(5823, 2), 0);
    // A 6 means an option was chosen, which only changes the mode and asks again. A 3 runs the
    // command on the selection, and any other result goes back to the caller.
    if (r != 6) return r == 3 ? FixingRun(mode) : r;
    if (inp_answer.chosen_id == kOptPlace) mode = 0;
    else if (inp_answer.chosen_id == kOptRemoveAll) mode = 1;
    else if (inp_answer.chosen_id == kOptRemoveAuto) mode = 2;
  }
}

namespace {

// The two ends of a bent marker line: the start of its first piece and the
// end of its last.
bool bent_ends(ENT_HEADER* line, const D_POINT points[4], double radius, double angle, D_POINT* a, D_POINT* b) {
  CONV_RESULT result;
  if (!conv_walk(line, points, radius, angle, 0, &result)) return false;
  // The bend may leave the line in several pieces, so the far end is found by following the list.
  // Both points are copied before the result that owns the pieces is freed.
  auto* top = static_cast<CONV_ENTRY*>(barr_at(&result.entries, 0));
  ENT_HEADER* first = top ? top->objects.first : nullptr;
  ENT_HEADER* last = first;
  while (last && last->links[0].next) last = last->links[0].next;
  const bool ok = first && first->type == OT_LINE && last->type == OT_LINE;
  if (ok) *a = ent_data_as<LINE_DATA>(first)->start, *b = ent_data_as<LINE_DATA>(last)->end;
  conv_result_free(&result);
  return ok;
}

// Runs from the origin of the frame m to a point given in that frame. The caller has to destroy
// it.
ENT_HEADER* marker_line(const MAT4& m, const D_POINT& to) {
  ENT_HEADER* e = obj_alloc(OT_LINE);
  *ent_data_as<LINE_DATA>(e) = LINE_DATA{placed(m, {0, 0, 0}), placed(m, to)};
  return e;
}

}  // namespace

void FitFixingsToBentPanel(ENT_HEADER* panel, ENT_HEADER* group) {
  PanelDesc d;
  if (!group || group->type != OT_GROUP || !PanelDescFromObject(panel, &d, 1)) return;
  // Flat panels, and those with another bent shape, leave the group as it was placed.
  if (d.bent.shape != PANEL_BENT_ARC && d.bent.shape != PANEL_BENT_RUNS) return;
  const MAT4 flat = identity();
  D_POINT axis[3];
  double angle = 0, radius = 0;
  if (!BendAxis(d.thickness, &flat, axis, &d.bent, &angle, &radius)) return;
  MAT4 to_panel;
  if (!mat4_invert(&d.placement, &to_panel)) return;
  // As the panel's bodies were bent: arcs keep their chord error at 5 % of the rise.
  const std::int16_t steps = surf_state.segment_count_setting;
  if (d.bent.shape == PANEL_BENT_ARC) {
    // Example: with radius 1000 and rise 100 the allowed error is 5, the angle is acos(0.995) =
    // 0.100, a full turn holds 62.8 of them and the count becomes 63. Without a rise the angle is
    // 0, and the test avoids dividing by it.
    const double e = std::acos((radius - 0.05 * std::fabs(d.bent.rise)) / radius);
    if (e > 0) segment_count_set(static_cast<int>(std::clamp(1 - std::trunc(-2 * std::acos(-1.0) / e), 3.0, 32766.0)));
  }
  // The correction the bent bodies got: down by the thickness when bent
  // downward, turned back by half the arc, mirrored for runs with the flag.
  MAT4 fix = identity();
  if (d.bent.rise < -0.1) {
    const D_POINT down{0, 0, -d.thickness};
    mat4_translate(&fix, &down);
  }
  // The core's bend takes the material's start on the panel (the axis's foot),
  // a point the bend runs towards (across the axis, into the panel) and the
  // centre.
  const D_POINT across = BendRunDirection(&d.bent);
  const D_POINT points[4] = {axis[2], add(axis[2], across), axis[2], axis[0]};
  const D_POINT dir = sub(axis[1], axis[0]);
  MAT4 turn = identity();
  mat4_rotate_about_line(&turn, &axis[0], &dir, (d.bent.rise < 0 ? -1 : 1) * angle / 2);
  mat4_premultiply(&fix, &turn);
  if (d.bent.shape == PANEL_BENT_RUNS && d.bent.spare) mat4_scale_axis(&fix, BendMirrorScaleAxis(&d.bent), -1);
  for (ENT_HEADER* piece = ent_data_as<COMPOSITE_DATA>(group)->members.first; piece; piece = piece->links[0].next) {
    if (piece->type != OT_GROUP) continue;
    const MAT4 before = placement_of(piece);
    MAT4 m = before;
    mat4_premultiply(&m, &to_panel);
    ENT_HEADER* along_y = marker_line(m, {0, 100, 0});
    ENT_HEADER* along_z = marker_line(m, {0, 0, 100});
    D_POINT a{}, b{}, a2{}, c{};
    const bool bent = bent_ends(along_y, points, radius, angle, &a, &b) && bent_ends(along_z, points, radius, angle, &a2, &c);
    obj_destroy(along_y, nullptr);
    obj_destroy(along_z, nullptr);
    if (!bent) continue;
    a = placed(fix, a), b = placed(fix, b), c = placed(fix, c);
    // The cross product of the bent y and z directions gives a point on x, so the new frame is
    // right-handed. The piece is moved and turned as a whole; its own shape is not bent.
    const D_POINT on_x = add(a, cross(sub(b, a), sub(c, a)));
    MAT4 frame;
    if (!ucs_from_three_points(&a, &on_x, &b, &frame)) continue;
    MAT4 t;
    if (!mat4_invert(&before, &t)) continue;
    // Read from the inside out: the inverse of the old placement brings the piece to its own
    // frame, frame puts it on the bent panel, and the panel's placement brings it back. The result
    // is a change relative to where the piece stands now.
    mat4_premultiply(&t, &frame);
    mat4_premultiply(&t, &d.placement);
    obj_transform_tree(piece, &t);
    if (mat4_is_mirror(&t) && furn_elem_seams.orientation.flip) furn_elem_seams.orientation.flip(piece);
  }
  surf_state.segment_count_setting = steps;
}

void fixing_place_install() { cmd_set_handler(kCommand, &FixingCommand); }
