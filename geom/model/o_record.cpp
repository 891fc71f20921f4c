/*
 * Allocates, copies and destroys object records, which are one memory block with a header followed
 * by the data of the type. A tree copy is a walk whose visit function duplicates the object it
 * meets; the walk's user words carry the copy context (0), the destination list (1) and the owner
 * (2) from one duplicate to the next. Type-specific work goes through the copy and release cells
 * of the method table, so that table must be built before objects are made. Live objects are
 * counted up in obj_alloc and down in free_node.
 */
#include "geom/model/o_record.h"

#include <cstring>

#include "core/alloc/alloc.h"
#include "core/msg/kerr.h"
#include "core/msg/msg.h"
#include "core/msg/txt.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_seams.h"
#include "geom/model/o_walk.h"
#include "geom/model/scene_state.h"
#include "platform/text/numfmt.h"

namespace {

// Lives on copy_tree's stack for one walk. `result` points at the caller's first_copy, and a null
// there is how obj_duplicate recognises the root of the copy.
struct COPY_CTX {
  ENT_HEADER** result;
  int keep_handle;
  OBJ_MAP* map;
  int mode;  // 0 all, 1 leave selected members out, 2 map only selected members
};

ENT_LIST* dest_of(OMOD_WALK* w) { return reinterpret_cast<ENT_LIST*>(w->user[1]); }
COPY_CTX* ctx_of(OMOD_WALK* w) { return reinterpret_cast<COPY_CTX*>(w->user[0]); }

bool selected(ENT_HEADER* object) { return lst_contains_in_slot(1, &scene_state.scene_selection, object); }

// Duplicates with the result slot emptied around it, so that the map gets this object's copy.
int duplicate_mapped(ENT_HEADER* object, OMOD_WALK* w) {
  COPY_CTX* c = ctx_of(w);
  // obj_duplicate writes to the slot just when it is empty, and after the root it no longer is.
  // For the root itself `saved` is null, so the new copy stays in the slot as the result of the
  // walk.
  ENT_HEADER* saved = *c->result;
  *c->result = nullptr;
  const int r = obj_duplicate(object, w);
  ENT_HEADER* copy = *c->result;
  if (r && copy) c->map->put(c->map, object, copy);
  if (saved) *c->result = saved;
  return r;
}

// Both selective modes take a selected object off the scene selection as they meet it, so the
// selection shrinks as a side effect of copying. Mode 2 still duplicates unselected objects but
// leaves them out of the map.
int copy_visit(ENT_HEADER* object, OMOD_WALK* w) {
  COPY_CTX* c = ctx_of(w);
  const bool is_selected = c->mode != 0 && selected(object);
  if (is_selected) lst_remove_in_slot(1, &scene_state.scene_selection, object);
  // Nothing is duplicated for this object. copy_tree accepts 3 as success, so if the root itself
  // is left out the caller can get 1 with a null *first_copy.
  if (c->mode == 1 && is_selected) return 3;
  const bool mapped = c->map && (c->mode == 2 ? is_selected : true);
  return mapped ? duplicate_mapped(object, w) : obj_duplicate(object, w);
}

int copy_tree(ENT_HEADER* object, ENT_HEADER** first_copy, int keep_handle, OBJ_MAP* map, int mode) {
  *first_copy = nullptr;
  COPY_CTX ctx{first_copy, keep_handle, map, mode};
  OMOD_WALK w;
  omod_walk_init(&w);
  w.user[0] = reinterpret_cast<std::intptr_t>(&ctx);
  w.pre = &copy_visit;
  const int r = omod_walk_object(object, &w);
  // Results other than 1 and 3 undo the copy. Finished duplicates hang below the first one through
  // its member lists, so destroying that one takes them along.
  if (r == 0 || (r != 1 && r != 3)) {
    if (*first_copy) obj_destroy(*first_copy, nullptr);
    *first_copy = nullptr;
    return 0;
  }
  return 1;
}

void free_node(ENT_HEADER* object, OmodReleaseFn release);

// Members first, then the node itself. A type without a release cell stops
// the walk before its node is touched.
int destroy_tree(ENT_HEADER* object) {
  const auto release = omod_handler<OmodReleaseFn>(omod_method(object->type, omod_ops.omod_op_release));
  if (!release) {
    err_report_read_failure(2);
    return 0;
  }
  if (ENT_LIST* members = omod_member_list(object)) {
    for (ENT_HEADER* m = members->first; m;) {
      // Read before the call, because m is freed by it.
      ENT_HEADER* next = m->links[0].next;
      if (!destroy_tree(m)) return 0;
      m = next;
    }
    // Drops the links to the freed members before the release cell sees the node.
    lst_init(members);
  }
  // omod_member_list answers null for an Insert, so the objects of its block were not walked
  // above; just the use count changes, and not below 0.
  if (object->type == OT_INSERT)
    if (BLOCK_DEF* b = block_at(ent_data_as<INSERT_DATA>(object)->block); b && b->uses > 0) --b->uses;
  free_node(object, release);
  return 1;
}

// The views hook, the release cell and the attribute set lookup are still given the record, so
// VFree has to follow them.
void free_node(ENT_HEADER* object, OmodReleaseFn release) {
  if (model_seams.views_release_object) model_seams.views_release_object(object);
  mem_free_null(&object->blob);
  release(object);
  ext_free(object);
  attr_add_ref(obj_attr_set_id(object), -1);
  VFree(object);
  --scene_state.obj_live_count;
}

}  // namespace

ENT_HEADER* obj_alloc(int type) {
  if (!omod_type_valid(type)) {
    err_report_read_failure(2);
    return nullptr;
  }
  const auto size = static_cast<std::int32_t>(ENT_DATA_OFFSET + omod_type_memory_size(type));
  auto* e = static_cast<ENT_HEADER*>(VMalloc(size));
  obj_init_header(e, type, size);
  ++scene_state.obj_live_count;
  return e;
}

void obj_init_header(ENT_HEADER* record, int type, std::int32_t size) {
  std::memset(record, 0, size);
  record->type = type;
  const bool c = omod_is_composite(type);
  const ENT_DEFAULTS& d = scene_state.ent_defaults;
  // A composite whose by-layer switch is on gets the marker value (LAYER_NONE, or 0 for scale and
  // width); otherwise the current default itself is stored.
  record->colour = c && d.by_layer_colour ? COLOUR_BY_LAYER : d.colour;
  record->layer = c && d.by_layer_layer ? LAYER_NONE : d.layer;
  record->line_type = c && d.by_layer_line_type ? LAYER_NONE : d.line_type;
  record->line_scale = c && d.by_layer_scale ? 0.0f : static_cast<float>(d.line_scale);
  record->line_width = c && d.by_layer_width ? 0 : d.line_width;
}

int obj_copy_data(const ENT_HEADER* source, ENT_HEADER* copy) {
  // The handler writes data laid out for the source's type, so the copy must have been allocated
  // for the same type.
  if (source->type != copy->type) return 0;
  auto fn = omod_handler<OmodCopyFn>(omod_method(source->type, omod_ops.omod_op_copy));
  if (!fn) {
    msg_show(13001, plat::c_format(txt_load(5989), static_cast<int>(source->type)).c_str(), 0);
    return 0;
  }
  return fn(source, copy);
}

int obj_duplicate(ENT_HEADER* source, OMOD_WALK* w) {
  COPY_CTX* c = ctx_of(w);
  ENT_HEADER* copy = obj_alloc(source->type);
  if (!copy) return 0;
  const bool first = !*c->result;
  if (first) *c->result = copy;
  omod_inherit_attrs(source, copy);
  // omod_inherit_attrs took over flags2 whole, but the copy has not been put into the selection
  // and must not claim to be there.
  copy->flags2 &= static_cast<std::uint16_t>(~(ENT2_SELECTED | ENT2_MARKER));
  attr_share(source, copy);
  copy->blob = blob16_copy(source->blob);
  if (c->keep_handle) copy->handle = source->handle;
  const int r = obj_copy_data(source, copy);
  if (!r) {
    // Emptied before the copy is destroyed, so that copy_tree does not destroy it a second time.
    if (first) *c->result = nullptr;
    obj_destroy(copy, nullptr);
    return 0;
  }
  // No list is set for the root, which stays unlinked for the caller to place.
  if (ENT_LIST* dest = dest_of(w)) {
    copy->owner = reinterpret_cast<ENT_HEADER*>(w->user[2]);
    lst_append_in_slot(0, dest, copy);
  }
  // Points the walk at this copy's own member list, so that the members duplicated next are linked
  // below it and owned by it.
  if (ENT_LIST* members = omod_member_list(copy)) {
    w->user[1] = reinterpret_cast<std::intptr_t>(members);
    w->user[2] = reinterpret_cast<std::intptr_t>(copy);
  }
  return r;
}

int obj_copy_tree(ENT_HEADER* object, ENT_HEADER** first_copy, int keep_handle, OBJ_MAP* map) {
  return copy_tree(object, first_copy, keep_handle, map, 0);
}

int obj_copy_tree_unselected(ENT_HEADER* object, ENT_HEADER** first_copy, int keep_handle, OBJ_MAP* map) {
  return copy_tree(object, first_copy, keep_handle, map, 1);
}

int obj_copy_tree_select_map(ENT_HEADER* object, ENT_HEADER** first_copy, int keep_handle, OBJ_MAP* map) {
  return copy_tree(object, first_copy, keep_handle, map, 2);
}

namespace {

// Unlinks the object from the scene, then either passes it to the undo handoff, which takes over
// its fate, or destroys it here. On a flagged layer nothing is touched and the answer is 0.
int delete_from_scene(ENT_HEADER* object, bool quiet) {
  if (model_seams.ent_on_flagged_layer && model_seams.ent_on_flagged_layer(object, 0)) {
    msg_show(12678, nullptr, 0);
    return 0;
  }
  if (quiet) {
    if (model_seams.draw_discard_display) model_seams.draw_discard_display(object);
  } else if (model_seams.obj_erase) {
    model_seams.obj_erase(object);
  }
  lst_remove_in_slot(0, &scene_state.scene_objects, object);
  if (model_seams.sel_undo_handoff) {
    model_seams.sel_undo_handoff(object);
  } else {
    // Without this the selection would keep a pointer to a freed object.
    if (lst_contains_in_slot(1, &scene_state.scene_selection, object))
      lst_remove_in_slot(1, &scene_state.scene_selection, object);
    obj_destroy(object, nullptr);
  }
  model_mark_modified();
  return 1;
}

}  // namespace

int obj_delete_from_scene(ENT_HEADER* object) { return delete_from_scene(object, false); }
int obj_delete_quiet(ENT_HEADER* object) { return delete_from_scene(object, true); }

int obj_destroy(ENT_HEADER* object, ENT_LIST* list) {
  if (!object) return 1;
  if (model_seams.marked_remove) model_seams.marked_remove(object);
  if (list) lst_remove_in_slot(0, list, object);
  return destroy_tree(object);
}

// obj_destroy unlinks the object before trying to free it, so the loop moves on even when a type
// has no release cell.
void obj_destroy_list(ENT_LIST* list) {
  while (list->first) obj_destroy(list->first, list);
}

// The successor is looked up afresh after each removal. With A, B, C, D in the list and last = B,
// C goes first, then D, and A and B stay.
void omod_destroy_after(ENT_LIST* list, ENT_HEADER* last) {
  for (;;) {
    ENT_HEADER* e = nullptr;
    if (last)
      lst_next(last, &e);
    else
      e = list->first;
    if (!e) return;
    obj_destroy(e, list);
  }
}

std::uint8_t* blob16_copy(const std::uint8_t* block) {
  if (!block) return nullptr;
  // The length is stored low byte first and does not count its own two bytes: 05 01 means 261, so
  // 263 bytes are copied.
  const std::int32_t length = block[0] | block[1] << 8;
  return static_cast<std::uint8_t*>(mem_dup(block, length + 2));
}

int obj_place_and_draw(ENT_HEADER* object) {
  D_POINT lo, hi;
  // Without extents the object neither widens the scene extents nor gets drawn.
  if (!model_seams.obj_extents || !model_seams.obj_extents(object, &lo, &hi)) return 0;
  scene_extents_add(&lo, &hi);
  return model_seams.obj_redraw ? model_seams.obj_redraw(object, 0) : 1;
}

// The result of the drawing step is ignored: the object stays in the scene even when it has no
// extents.
void obj_add_to_scene(ENT_HEADER* object) {
  lst_append_in_slot(0, &scene_state.scene_objects, object);
  obj_place_and_draw(object);
}

// Replaces what obj_init_header chose by composite type: here the by-layer markers go to members
// of simple_types, and other types get the plain defaults.
int omod_set_default_attrs(ENT_HEADER* object) {
  const bool by_layer = typeset_test(&omod_table.simple_types, object->type);
  const ENT_DEFAULTS& d = scene_state.ent_defaults;
  object->colour = by_layer && d.by_layer_colour ? COLOUR_BY_LAYER : d.colour;
  object->layer = by_layer && d.by_layer_layer ? LAYER_NONE : d.layer;
  object->line_type = by_layer && d.by_layer_line_type ? LAYER_NONE : d.line_type;
  object->line_scale = by_layer && d.by_layer_scale ? 0.0f : static_cast<float>(d.line_scale);
  object->line_width = by_layer && d.by_layer_width ? 0 : d.line_width;
  return by_layer ? 1 : 0;
}

void omod_inherit_attrs(const ENT_HEADER* prototype, ENT_HEADER* object) {
  const ENT_DEFAULTS& d = scene_state.ent_defaults;
  if (typeset_test(&omod_table.simple_types, object->type)) {
    object->layer = prototype->layer;
    object->colour = prototype->colour;
    object->line_type = prototype->line_type;
    object->line_scale = prototype->line_scale;
  } else {
    // Types outside the simple set get by-layer markers resolved at once: a prototype with
    // LAYER_NONE and a default layer of 3 gives layer 3.
    object->layer = prototype->layer == LAYER_NONE ? d.layer : prototype->layer;
    object->colour = prototype->colour == COLOUR_BY_LAYER ? d.colour : prototype->colour;
    object->line_type = prototype->line_type == LAYER_NONE ? d.line_type : prototype->line_type;
    object->line_scale = prototype->line_scale == 0 ? static_cast<float>(d.line_scale) : prototype->line_scale;
  }
  object->flags = prototype->flags;
  object->flags2 = prototype->flags2;
  object->line_width = prototype->line_width;
  ext_copy_sections(object, prototype);
  ext_set_rec120(object, ext_get_rec120(prototype));
}

// The destination needs room for the type's memory size. Pointers inside the data are copied as
// they are, so what they point to still belongs to the object.
int obj_copy_geo(const ENT_HEADER* object, void* destination) {
  std::memcpy(destination, ent_data(object), omod_type_memory_size(object->type));
  return object->type;
}

void obj_copy_with_geo(const ENT_HEADER* object, ENT_HEADER* header, void* data) {
  *header = *object;
  obj_copy_geo(object, data);
}

// With a prototype the new object is left out of the scene and the model is not marked modified,
// so the caller must link it. Without one it takes the defaults and joins the scene.
ENT_HEADER* ent_create_like(const ENT_HEADER* prototype, int type, const void* data) {
  ENT_HEADER* e = obj_alloc(type);
  if (!e) return nullptr;
  if (prototype) {
    omod_inherit_attrs(prototype, e);
  } else {
    omod_set_default_attrs(e);
    model_mark_modified();
  }
  if (data) std::memcpy(ent_data(e), data, omod_type_memory_size(type));
  // Comes after the data is in place, because extents and drawing are worked out from it.
  if (!prototype) obj_add_to_scene(e);
  return e;
}

// Neither links the object nor marks the model; the caller owns the result.
ENT_HEADER* ent_alloc_typed(int type, const void* data) {
  ENT_HEADER* e = obj_alloc(type);
  if (!e) return nullptr;
  omod_set_default_attrs(e);
  if (data) std::memcpy(ent_data(e), data, omod_type_memory_size(type));
  return e;
}

ENT_HEADER* ent_create_in_scene(int type, const void* data) { return ent_create_like(nullptr, type, data); }
