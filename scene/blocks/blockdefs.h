// The block definition table (block_table of geom/model/scene_state.h):
// making, finding and instancing definitions, their states, and freeing
// them. A definition's slot stays where it is while instances refer to it by
// index; a freed slot (BLOCK_FREE) is reused by the next definition, and
// freeing the last slots shrinks the table.
//
// Failures: an index outside the table answers 0 (or null) and changes
// nothing; a definition whose objects have no extents is refused with its
// objects left as they were (see blockdef_create).
#pragma once

#include <cstdint>

#include "geom/kernel/mat4.h"
#include "geom/model/o_list.h"

struct BLOCK_DEF;
struct ENT_HEADER;

// Defines a block from the objects of list (slot 0): each is transformed by
// base into the definition's frame and its extents added. The definition
// takes the objects (the list is left empty), users 0, state in use, flags
// BLOCK_FROM_FILE when flags has it. It overwrites slot *index when that is
// a slot of the table, else takes the first free slot or appends; *index
// receives the slot. 0 with *index -1 when an object has no extents: the
// objects transformed so far are transformed back (when base can be
// inverted) and stay in the list.
// *index BLOCKDEF_APPEND appends the definition whatever slots are free, so
// that an undo step that notes appended definitions owns it.
constexpr std::int32_t BLOCKDEF_APPEND = -2;
int blockdef_create(ENT_LIST* list, const char* name, const MAT4* base, int flags, std::int32_t* index);
// The first definition in use from *index on whose name equals name (the
// first 256 characters, letter case counts): 1 with its index in *index, else 0.
int blockdef_find(const char* name, std::int32_t* index);
// A new instance of the definition (not linked anywhere) with the matrix, the
// definition's extents and its attribute set; the definition's users rise by
// one. Null when the index does not exist.
ENT_HEADER* blockdef_make_insert(std::int32_t index, const MAT4* matrix);
// Sets the definition's state (BLOCK_IN_USE, BLOCK_HIDDEN, BLOCK_FREE); 0 when the index does not exist.
int blockdef_set_flag(std::int32_t index, int state);
// Marks the slot free; freeing the last slot cuts the table back over every
// free slot at its end. The members must have been destroyed before.
void blockdef_free(std::int32_t index);
// Destroys the members of a definition that is not free, each passed to the
// object-change event (destroyed) first; the member list is left empty.
void blockdef_destroy_members(BLOCK_DEF* def);
// The members of one definition; the caller frees the slot afterwards.
void blockdef_destroy(std::int32_t index);
// Destroys the members of every definition from start on and cuts the table to start.
void blockdef_free_from(std::int32_t start);
// Destroys every definition's members and empties the table.
void blockdef_table_free();
