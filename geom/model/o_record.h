// Object records: allocation with the current defaults, creation (typed
// allocation with the default or a prototype's attributes, linking into the
// scene and the first draw), copies of one object or a whole tree, deletion
// from the scene and destruction.
//
// Allocation never fails for a valid type (the allocator ends the program
// when memory runs out); an invalid type is storage error kind 2 and null.
// Copies fail with 0 (and nothing left behind) when a type has no copy handler
// (message 13001 with text 5989). Deletion on a locked layer is message 12678.
#pragma once

#include <cstdint>

#include "geom/model/o_model.h"

struct OMOD_WALK;

// The caller's association of objects with their copies.
struct OBJ_MAP {
  void (*put)(OBJ_MAP* map, const ENT_HEADER* object, ENT_HEADER* copy);
};

ENT_HEADER* obj_alloc(int type);
// Zero-fills size bytes and sets the header from ent_defaults.
void obj_init_header(ENT_HEADER* record, int type, std::int32_t size);
int obj_copy_data(const ENT_HEADER* source, ENT_HEADER* copy);
// One copy inside a copy walk (the walk's user words carry the copy context).
int obj_duplicate(ENT_HEADER* source, OMOD_WALK* walk);
int obj_copy_tree(ENT_HEADER* object, ENT_HEADER** first_copy, int keep_handle, OBJ_MAP* map);
int obj_copy_tree_unselected(ENT_HEADER* object, ENT_HEADER** first_copy, int keep_handle, OBJ_MAP* map);
int obj_copy_tree_select_map(ENT_HEADER* object, ENT_HEADER** first_copy, int keep_handle, OBJ_MAP* map);
int obj_delete_from_scene(ENT_HEADER* object);
int obj_delete_quiet(ENT_HEADER* object);

// Takes the object out of the marked-object array, unlinks it from the list
// (when given) and frees it with its members and per-type resources, members
// first; an Insert lowers its block's use count and leaves the block alone.
// 0, read-failure kind 2, when a node's type has no release cell (that node
// and the rest stay).
int obj_destroy(ENT_HEADER* object, ENT_LIST* list);
void obj_destroy_list(ENT_LIST* list);
// Destroys what follows last in the list (the whole list when last is null):
// takes back what a failed step appended.
void omod_destroy_after(ENT_LIST* list, ENT_HEADER* last);
// Marks the object changed (flag 0x200) once the change hook accepts it; 1, or 0 when refused.
int obj_set_modified(ENT_HEADER* object);
// A copy of a block that begins with its own 16-bit length; null for null.
std::uint8_t* blob16_copy(const std::uint8_t* block);

// Creation.
int obj_place_and_draw(ENT_HEADER* object);
void obj_add_to_scene(ENT_HEADER* object);
// 1 when the type is in the by-layer set.
int omod_set_default_attrs(ENT_HEADER* object);
void omod_inherit_attrs(const ENT_HEADER* prototype, ENT_HEADER* object);
int obj_copy_geo(const ENT_HEADER* object, void* destination);
void obj_copy_with_geo(const ENT_HEADER* object, ENT_HEADER* header, void* data);
ENT_HEADER* ent_create_like(const ENT_HEADER* prototype, int type, const void* data);
ENT_HEADER* ent_alloc_typed(int type, const void* data);
ENT_HEADER* ent_create_in_scene(int type, const void* data);
