/*
 * Turns the object a pick hit into the object a command should act on, or into null to refuse it,
 * mostly by climbing the owner links. The finders share one signature, so a command can install
 * whichever it needs as the request's root_finder. Some start from the outermost owner, others
 * from sel_candidate_of, which takes the filtered route through sel_accept_picked when
 * check_owners is set. That route applies the pick hook, the class and type filters, the owner
 * options and then the present selection. A refusal may leave a text id in sel_state, and the
 * closed-curve finders also write bits into the object's flags2.
 */
#include <cstdint>
#include <initializer_list>

#include "core/app/hooks.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_types.h"
#include "geom/model/o_walk.h"
#include "input/select/sel_req.h"

namespace {

// Text id left in reject_message when a part is refused for having an owner.
constexpr int kTopLevelOnly = 13161;
// Selection-word bits the root finders read besides the selected one.
constexpr std::uint16_t kMarked = 0x01, kClosedPicked = 0x08, kClosed = 0x10;

bool sel_bit_set(const ENT_HEADER* e) { return (e->flags2 & ENT2_SELECTED) != 0; }

// With check_owners set the answer can lie below the root, or be null for an object whose root
// would have passed.
ENT_HEADER* sel_candidate_of(ENT_HEADER* object) {
  return sel_req.check_owners ? sel_accept_picked(object) : obj_root(object);
}

// Only the return value decides; flag exists because the call needs an address.
bool closure_is_2(ENT_HEADER* e) {
  std::int32_t flag = 0;
  return omod_object_closure(e, &flag) == 2;
}

// With flag 0x200, a root whose flags are 0x280 is refused and one with 0x80 passes, unless its
// closure is 2.
ENT_HEADER* root_unless_flag(ENT_HEADER* object, std::uint32_t flag) {
  ENT_HEADER* r = obj_root(object);
  return r && !closure_is_2(r) && !(r->flags & flag) ? r : nullptr;
}

// A Circle, or an Arc whose ends meet within the tolerance.
bool sel_closed_curve(ENT_HEADER* e) {
  if (e->type == OT_CIRCLE) return true;
  if (e->type != OT_ARC) return false;
  const auto* a = ent_data_as<ARC_DATA>(e);
  // The comparison is strict, so a gap of exactly geo_tolerance leaves the arc open.
  return vec3_distance(&a->start, &a->end) < geo_tolerance;
}

// Reads the data as BREP_DATA without a check, so callers must test for OT_BREP first.
std::int16_t body_kind(const ENT_HEADER* e) { return ent_data_as<BREP_DATA>(e)->open; }

// Likewise valid only for an object whose data is a CONTOUR; callers test OT_POLYLINE first.
std::uint16_t polyline_flags(const ENT_HEADER* e) { return ent_data_as<CONTOUR>(e)->flags; }

// One method in any of the seven snap rows is enough.
bool offers_snaps(int type) {
  for (int row : {omod_ops.omod_op_snap1, omod_ops.omod_op_snap2, omod_ops.omod_op_snap3, omod_ops.omod_op_snap4,
                  omod_ops.omod_op_snap5, omod_ops.omod_op_snap6, omod_ops.omod_op_snap7})
    if (omod_method(type, row)) return true;
  return false;
}

// The class test of the resolution: the class list entry with the object's
// code must be chosen (an object whose code is not listed passes).
bool passes_class(ENT_HEADER* e) { return sel_kind_filter_accepts(e) != 0; }

// The object the walk starts from is kept in user[0] and passed over, so that its own selected bit
// does not count as a selected part. The 2 is the result holds_selected_part looks for.
int stop_at_selected(ENT_HEADER* object, OMOD_WALK* w) {
  if (object != reinterpret_cast<ENT_HEADER*>(w->user[0]) && sel_bit_set(object)) return 2;
  return 1;
}

// 1 when some part inside the object (not the object itself) is selected.
bool holds_selected_part(ENT_HEADER* object) {
  // An insert answers false without a walk, as does a type with no parts.
  if (object->type == OT_INSERT || !omod_is_composite(object->type)) return false;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.pre = &stop_at_selected;
  w.user[0] = reinterpret_cast<std::intptr_t>(object);
  return omod_walk_object(object, &w) == 2;
}

bool sel_type_among(int type, std::initializer_list<int> types) {
  for (int t : types)
    if (type == t) return true;
  return false;
}

}  // namespace

// An object without an owner is its own root, and null stays null. The loop ends only because
// owner chains have no cycles.
ENT_HEADER* obj_root(ENT_HEADER* object) {
  while (object && object->owner) object = object->owner;
  return object;
}

ENT_HEADER* obj_top_level_only(ENT_HEADER* object) {
  if (object && object->owner) {
    sel_state.reject_message = kTopLevelOnly;
    return nullptr;
  }
  return object;
}

// While a container is open, its parts resolve to it when it is a root, and are refused here; with
// none open every root passes.
ENT_HEADER* obj_root_outside_container(ENT_HEADER* object) {
  ENT_HEADER* r = obj_root(object);
  return r && r != sel_state.sel_open_container ? r : nullptr;
}

// Returns the direct member of the open container, not the part hit: if the container owns B and B
// owns C, a hit on C gives B. The container itself gives null.
ENT_HEADER* obj_member_in_container(ENT_HEADER* object) {
  if (!sel_state.sel_open_container) return nullptr;
  for (ENT_HEADER* e = object; e; e = e->owner)
    if (e->owner == sel_state.sel_open_container) return e;
  return nullptr;
}

ENT_HEADER* sel_root_no_flag200(ENT_HEADER* object) { return root_unless_flag(object, 0x200); }
ENT_HEADER* sel_root_no_flag4000(ENT_HEADER* object) { return root_unless_flag(object, 0x4000); }
ENT_HEADER* sel_root_no_flag8000(ENT_HEADER* object) { return root_unless_flag(object, 0x8000); }

// Any one of the bits 0x8000, 0x4000, 0x200 and 0x80 is enough, and closure is not tested.
ENT_HEADER* sel_root_flag_c280(ENT_HEADER* object) {
  ENT_HEADER* r = obj_root(object);
  return r && (r->flags & 0xc280u) ? r : nullptr;
}

ENT_HEADER* sel_root_unselected(ENT_HEADER* object) {
  ENT_HEADER* r = obj_root(object);
  return r && !sel_bit_set(r) ? r : nullptr;
}

ENT_HEADER* sel_root_selected(ENT_HEADER* object) {
  ENT_HEADER* r = obj_root(object);
  return r && sel_bit_set(r) ? r : nullptr;
}

ENT_HEADER* sel_pick_root(ENT_HEADER* object) {
  ENT_HEADER* r = obj_root(object);
  // A selected root leaves before its closed bit is touched.
  if (!r || sel_bit_set(r)) return nullptr;
  if (r->type == OT_CIRCLE || r->type == OT_ARC) {
    if (sel_closed_curve(r)) {
      // The curve is refused, but the bit stays on it as a record that it was found closed.
      r->flags2 |= kClosed;
      return nullptr;
    }
    // Drops a bit left by an earlier pick, so that it agrees with the arc's present ends.
    r->flags2 &= static_cast<std::uint16_t>(~kClosed);
  }
  return r;
}

// Unlike sel_pick_root, this also takes a root that is already selected.
ENT_HEADER* sel_pick_closed_root(ENT_HEADER* object) {
  ENT_HEADER* r = obj_root(object);
  if (!r || !sel_closed_curve(r)) return nullptr;
  r->flags2 |= kClosed | kClosedPicked;
  return r;
}

ENT_HEADER* sel_root_no_brep2(ENT_HEADER* object) {
  ENT_HEADER* r = sel_root_unselected(object);
  return r && r->type == OT_BREP && body_kind(r) == 2 ? nullptr : r;
}

ENT_HEADER* sel_root_brep1(ENT_HEADER* object) {
  ENT_HEADER* r = sel_root_unselected(object);
  return r && r->type == OT_BREP && body_kind(r) == 1 ? r : nullptr;
}

// The search starts at the owner, so a group that is hit itself yields the next group around it,
// or null.
ENT_HEADER* sel_owner_group(ENT_HEADER* object) {
  for (ENT_HEADER* e = object ? object->owner : nullptr; e; e = e->owner)
    if (e->type == OT_GROUP) return e;
  return nullptr;
}

ENT_HEADER* sel_root_no_closed_polyline(ENT_HEADER* object) {
  ENT_HEADER* c = sel_candidate_of(object);
  if (!c || sel_bit_set(c)) return nullptr;
  return c->type == OT_POLYLINE && (polyline_flags(c) & 1) ? nullptr : c;
}

ENT_HEADER* sel_root_closed_polyline(ENT_HEADER* object) {
  ENT_HEADER* r = obj_root(object);
  if (!r || sel_bit_set(r) || r->type != OT_POLYLINE) return nullptr;
  // Either bit will do. An unselected polyline with 0x20 but not 1 is also accepted by
  // sel_root_no_closed_polyline, which tests bit 1 alone.
  return polyline_flags(r) & (1 | 0x20) ? r : nullptr;
}

ENT_HEADER* sel_root_with_snaps(ENT_HEADER* object) {
  ENT_HEADER* c = sel_candidate_of(object);
  return c && offers_snaps(c->type) && !(c->flags & ENT_BOX_DISPLAY) ? c : nullptr;
}

ENT_HEADER* sel_root_marked(ENT_HEADER* object) {
  ENT_HEADER* c = sel_candidate_of(object);
  return c && (c->flags2 & kMarked) ? c : nullptr;
}

ENT_HEADER* sel_root_unmarked(ENT_HEADER* object) {
  ENT_HEADER* c = sel_candidate_of(object);
  return c && !(c->flags2 & kMarked) ? c : nullptr;
}

ENT_HEADER* sel_root_with_attr_class(ENT_HEADER* object) {
  ENT_HEADER* c = sel_candidate_of(object);
  // Only live sets (some pairs) have an id here.
  return c && obj_attr_set_id(c) ? c : nullptr;
}

ENT_HEADER* sel_accept_picked(ENT_HEADER* object) {
  if (!object) return nullptr;
  // The hook's answer replaces the object before any filter sees it, and null ends the resolution.
  // The two loops after it then climb, first to an owner whose class passes, and from there to one
  // whose type is in filter_types.
  if (const auto hook = hook_get<ENT_HEADER* (*)(ENT_HEADER*)>(HOOK_RESOLVE_PICK))
    if (!(object = hook(object))) return nullptr;
  while (object && !passes_class(object)) object = object->owner;
  while (object && !typeset_test(&sel_req.filter_types, object->type)) object = object->owner;
  if (!object) return nullptr;
  if (sel_state.owner_options & 1) {
    // Climbs through directly nested paths, so a line in a path within a path yields the outer
    // path.
    while (sel_type_among(object->type, {OT_LINE, OT_ARC, OT_PATH, OT_SPLINE}) && object->owner &&
           object->owner->type == OT_PATH)
      object = object->owner;
    // Takes the nearest enclosing panel at any depth; without one the object stays.
    for (ENT_HEADER* e = object->owner; e; e = e->owner)
      if (e->type == OT_PANEL) {
        object = e;
        break;
      }
    // A group with at most one member stands for that member. The climb repeats through such
    // groups and stops below a group of two or more.
    while (object->owner && object->owner->type == OT_GROUP &&
           ent_data_as<GROUP_DATA>(object->owner)->members.count <= 1)
      object = object->owner;
  }
  if (sel_state.remove_mode) {
    // Unselecting needs the object that carries the selected bit, which may be an owner of the
    // part hit.
    for (ENT_HEADER* e = object; e; e = e->owner)
      if (sel_bit_set(e)) return e;
    return nullptr;
  }
  // Refuses an object whose owner or inner part is already selected, which would otherwise be
  // covered twice. The object's own selected bit is not tested here.
  for (ENT_HEADER* e = object->owner; e; e = e->owner)
    if (sel_bit_set(e)) return nullptr;
  return holds_selected_part(object) ? nullptr : object;
}
