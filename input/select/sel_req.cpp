/*
 * Runs picks in the current view and decides which object, if any, a hit stands for. sel_req holds
 * what the running prompt accepts, and sel_state holds the pick's input, its hit and the reason
 * for a refusal. A prompt resets the request, narrows it, and may save and restore it around
 * another one. pick_object_in_view then gets the hit and passes it to obj_resolve_picked, which
 * applies the filters. The hit is kept until the next pick, so that nearest-point routines can
 * read its geometry.
 */
#include "input/select/sel_req.h"

#include <cstring>

#include "core/app/hooks.h"
#include "core/containers/barr.h"
#include "core/msg/kerr.h"
#include "frame/commands/cmdreg.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "input/select/typeset.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "scene/attr/sys_attrs.h"
#include "scene/layers/layers.h"
#include "scene/select/select.h"

SEL_REQ sel_req{};
SEL_STATE sel_state{};
SEL_SEAMS sel_seams{};

void sel_state_reset() { sel_state = SEL_STATE{}; }

namespace {

constexpr int kLayerLockRefused = 12704;
constexpr std::int32_t kMenuObjectFilter = 17608, kMenuClassFilter = 17353, kMenuLayerFilter = 17349,
                       kMenuColourFilter = 17465;

void sel_set_every_type(OMOD_TYPESET* set) {
  std::memset(set, 0, sizeof *set);
  bitset_add(set, omod_table.all);
}

// The kind code of an object: the 16-bit word at offset 2 of its block; -1
// without a block or for a code the kind table does not list.
int kind_code_of(const ENT_HEADER* object) {
  if (!object->blob) return -1;
  // Both words are stored low byte first: bytes 04 00 2A 00 mean length 4 and code 42. A block
  // shorter than 2 bytes has no room for a code.
  const std::uint16_t length = static_cast<std::uint16_t>(object->blob[0] | object->blob[1] << 8);
  if (length < 2) return -1;
  const int code = static_cast<std::int16_t>(object->blob[2] | object->blob[3] << 8);
  for (std::int32_t i = 0; i < sys_attrs_state.obj_kinds.count; ++i)
    if (sys_attrs_state.obj_kinds.entries[i].code != -1 && sys_attrs_state.obj_kinds.entries[i].code == code)
      return code;
  return -1;
}

// The exclusion array holds object pointers as raw bytes, hence the copy into a pointer before
// comparing.
bool sel_excluded(const ENT_HEADER* object) {
  if (!sel_state.sel_exclusion) return false;
  const std::int32_t n = sel_state.sel_exclusion->count;
  for (std::int32_t i = 0; i < n; ++i) {
    ENT_HEADER* listed = nullptr;
    std::memcpy(&listed, barr_at(sel_state.sel_exclusion, i), sizeof listed);
    if (listed == object) return true;
  }
  return false;
}

// An object with mixed or no value matches no list, so an active layer or colour filter refuses
// it.
bool sel_value_listed(const std::uint8_t* list, int count, int value) {
  if (value < 0) return false;  // mixed (-2) or none (-1)
  for (int i = 0; i < count; ++i)
    if (list[i] == value) return true;
  return false;
}

int sel_reverse_visit(ENT_HEADER* object, OMOD_WALK*) {
  const auto fn = omod_handler<OmodReverseFn>(omod_method(object->type, omod_ops.omod_op_reverse));
  if (!fn) {
    err_check_raise(2, 0);
    return 0;
  }
  // An Insert answers 3: its block is not descended into.
  return fn(object);
}

}  // namespace

int inp_pick_aperture() { return view_coords_state.pick_size; }

// Filters whose lock is set survive the reset, and pick_filter is left alone as well. pick_list,
// link_slot and object_count describe one list and must change together.
void sel_reset_request() {
  SEL_REQ& r = sel_req;
  if (!r.lock_classes) {
    std::memset(&r.class_set, 0, sizeof r.class_set);
    classset_fill_all(&r.class_set);
  }
  r.check_owners = 0;
  r.object_count = scene_state.scene_objects.count;
  r.link_slot = 0;
  r.pick_list = &scene_state.scene_objects;
  r.on_unselect = nullptr;
  r.on_select = nullptr;
  r.root_finder = &obj_root;
  if (!r.lock_filter_types) sel_set_every_type(&r.filter_types);
  sel_set_every_type(&r.allowed_types);
  sel_set_every_type(&r.pick_types);
  r.mode = SEL_MODE_NORMAL;
  if (!r.lock_layers) r.layer_count = 0;
  if (!r.lock_colours) r.colour_count = 0;
  sel_state.owner_options = 0;
}

void sel_set_pick_filter(SelPickFilterFn filter) { sel_req.pick_filter = filter; }

// Only these ten fields are kept. Changes to the layer, colour, class and type filters or to
// check_owners outlive a restore.
void sel_request_save(SEL_REQ_SAVE* buffer) {
  const SEL_REQ& r = sel_req;
  *buffer = SEL_REQ_SAVE{r.pick_types, r.allowed_types, r.mode,      r.root_finder,  r.on_select,
                         r.on_unselect, r.pick_list,    r.link_slot, r.object_count, r.pick_filter};
}

void sel_request_restore(const SEL_REQ_SAVE* buffer) {
  SEL_REQ& r = sel_req;
  r.pick_types = buffer->pick_types;
  r.allowed_types = buffer->allowed_types;
  r.mode = buffer->mode;
  r.root_finder = buffer->root_finder;
  r.on_select = buffer->on_select;
  r.on_unselect = buffer->on_unselect;
  r.pick_list = buffer->pick_list;
  r.link_slot = buffer->link_slot;
  r.object_count = buffer->object_count;
  r.pick_filter = buffer->pick_filter;
}

void sel_update_filter_checks() {
  const SEL_REQ& r = sel_req;
  bool types_narrowed = false;
  // A type counts as filtered only if the request allows it: allowed 0110 with filter 0010 leaves
  // 0100, so the menu entry is checked; allowed 0010 leaves nothing.
  for (int i = 0; i < 8; ++i)
    if (r.allowed_types.w[i] & ~r.filter_types.w[i]) types_narrowed = true;
  bool classes_narrowed = false;
  for (std::int32_t i = 0; i < sys_attrs_state.obj_kinds.count && i < OMOD_MAX_TYPES; ++i)
    if (!typeset_test(&r.class_set, i)) classes_narrowed = true;
  keyword_set_checked(kMenuObjectFilter, types_narrowed);
  keyword_set_checked(kMenuClassFilter, classes_narrowed);
  keyword_set_checked(kMenuLayerFilter, r.layer_count > 0);
  keyword_set_checked(kMenuColourFilter, r.colour_count > 0);
}

int sel_type_index_check(int t) {
  if (t >= 0 && t < omod_table.type_count) return t;
  err_check_raise(2, 0);
  return -1;
}

int obj_tree_reverse(ENT_HEADER* object) {
  if (!object) return 0;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.pre = &sel_reverse_visit;
  const int r = omod_walk_object(object, &w);
  // 3 is the answer of an Insert, which reverses without its block being entered, so it counts as
  // done.
  return r == 1 || r == 3 ? 1 : 0;
}

int sel_kind_filter_accepts(ENT_HEADER* object) {
  const int code = kind_code_of(object);
  // class_set is indexed by the row in the kind table, not by the code: code 42 in row 3 tests bit
  // 3. A code that no row holds is accepted.
  for (std::int32_t i = 0; i < sys_attrs_state.obj_kinds.count; ++i)
    if (sys_attrs_state.obj_kinds.entries[i].code == code) return typeset_test(&sel_req.class_set, i) ? 1 : 0;
  return 1;
}

void sel_set_protected_layer_filter(int on) {
  if (on)
    sel_state.sel_flags |= SEL_FLAG_PROTECTED_LAYERS;
  else
    sel_state.sel_flags &= ~SEL_FLAG_PROTECTED_LAYERS;
}

ENT_HEADER* obj_resolve_picked(ENT_HEADER* object, int* type) {
  if (!object) return nullptr;
  const SEL_REQ& r = sel_req;
  int dummy = 0;
  if (!type) type = &dummy;
  *type = object->type;
  // pick_types judges the entity that was hit, while allowed_types and filter_types further down
  // judge what it resolved to. A prompt for containers must therefore admit their parts in
  // pick_types too.
  if (!typeset_test(&r.pick_types, object->type)) return nullptr;
  if (r.root_finder && !(object = r.root_finder(object))) return nullptr;
  // The hook may swap the object for another or refuse it with null; the checks below apply to its
  // answer.
  if (const auto replace = hook_get<ENT_HEADER* (*)(int, ENT_HEADER*)>(HOOK_FILTER_OBJECT))
    if (!(object = replace(sel_seams.sel_running_command ? sel_seams.sel_running_command() : 0, object)))
      return nullptr;
  if ((sel_state.sel_flags & SEL_FLAG_PROTECTED_LAYERS) && ent_on_flagged_layer(object, 0)) {
    // The other refusals here return null without setting a message.
    sel_state.reject_message = kLayerLockRefused;
    return nullptr;
  }
  if (obj_hidden_or_on_hidden_layers(object)) return nullptr;
  if (r.check_owners)
    for (ENT_HEADER* o = object->owner; o; o = o->owner)
      if (obj_hidden_or_on_hidden_layers(o)) return nullptr;
  *type = object->type;
  if (!typeset_test(&r.allowed_types, object->type) || !typeset_test(&r.filter_types, object->type)) return nullptr;
  if (!sel_kind_filter_accepts(object)) return nullptr;
  if (r.layer_count > 0 && !sel_value_listed(r.layer_list, r.layer_count, ent_uniform_layer(object))) return nullptr;
  if (r.colour_count > 0 && !sel_value_listed(r.colour_list, r.colour_count, ent_uniform_color(object))) return nullptr;
  if (sel_excluded(object)) return nullptr;
  return object;
}

// Answers 3 for a hit, 4 when the picker answers 2, and 0 for no hit or no current view. A hit
// that the filters refuse still gives 3 with a null out, so callers must test out as well.
int pick_object_in_view(int mode, int pick_mode, int* type, ENT_HEADER** out, int* element) {
  *out = nullptr;
  if (!views_state.view_current) return 0;
  PICK_HIT& hit = sel_state.sel_pick_hit;
  // The previous hit is released before the picker fills the same record.
  pick_hit_release(&hit);
  int r;
  if (mode == 0)
    r = view_pick_at_screen(sel_state.sel_pick_at[0], sel_state.sel_pick_at[1], inp_pick_aperture(), views_state.view_current,
                            pick_mode, &sel_req.pick_types, &hit, 0, element ? 1 : 0);
  else
    r = view_pick_in_rect(sel_state.sel_pick_corners[0], sel_state.sel_pick_corners[1], views_state.view_current, pick_mode,
                          &sel_req.pick_types, &hit, 0);
  if (r == 2) return 4;
  if (r != 0) return 0;
  // The element's geometry for the nearest-point routines; a type without
  // geometry leaves the hit without it.
  pick_hit_load_geometry((views_state.view_current->flags & VIEW_GL) ? nullptr : pick_last_inserts(), &hit);
  ENT_HEADER* picked = hit.drawn ? hit.drawn : hit.top;
  *out = obj_resolve_picked(picked, type);
  // The index belongs to the entity that was hit. If resolving led to another object, such as an
  // owner, it would mean nothing there, so -1 is given.
  if (element) {
    const int index = hit.element >= 0 ? hit.element : hit.selection_element;
    *element = *out && *out == picked ? index : -1;
  }
  return 3;
}
