// Small routines the modelling commands share with the construction tools:
// a circle taken as an arc, the class word of an object type (the
// elementary geometries its objects hold), type sets by class word, and an
// object's elementary geometry in world coordinates. The message for a
// modelling error code is modcmd_error_message (geom/surface/surf_state.h).
#pragma once

#include <cstdint>

#include "geom/model/o_model.h"

// Largest elementary geometry obj_world_geometry copies, plus one.
constexpr int MODCMD_GEOMETRY_MAX = OMOD_MAX_SIMPLE_SIZE + 1;

// A Circle (3) becomes an Arc (4) with *closed_flag 0; any other type stays
// with *closed_flag 1. The flag is 0 exactly for a full circle.
void cmd_state_take_pending(std::int32_t* type, std::int32_t* closed_flag);
// The type's class word; 0 for an index outside the registered types.
std::uint32_t objtype_class_word(std::int32_t type);
// Empties the set, then adds every registered type whose class word shares a
// bit with mask.
void selset_add_by_mask(OMOD_TYPESET* set, std::uint32_t mask);
// The object's elementary geometry in world coordinates: its type index and
// as many bytes as that type's data has (out holds MODCMD_GEOMETRY_MAX). 1,
// or 0 with geo_error 13216 when the object gives none.
int obj_world_geometry(ENT_HEADER* object, std::int32_t* type, void* out);
