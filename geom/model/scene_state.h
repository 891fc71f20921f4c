// The scene state that the object machinery reads and changes. The storage is
// here, below the scene layer, so that geometry code reaches it; the scene
// model (scene/) owns it: it sets it up, fills it and clears it.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/kernel/vec.h"
#include "geom/model/o_list.h"

// The current object defaults that new headers take. The five switches give
// new objects of composite types (and, in the walk's creation, of the
// by-layer types) the by-layer values instead.
struct ENT_DEFAULTS {
  std::uint8_t layer;
  std::uint8_t colour;
  std::uint8_t line_type;
  std::uint8_t line_width;
  double line_scale;
  std::int32_t by_layer_colour;
  std::int32_t by_layer_layer;
  std::int32_t by_layer_line_type;
  std::int32_t by_layer_scale;
  std::int32_t by_layer_width;
};

// A block definition: its objects, the number of inserts that use it and its attribute set.
struct BLOCK_DEF {
  ENT_LIST members;
  std::int32_t uses;
  std::int32_t attr_set;
};

extern ENT_LIST scene_objects;    // slot 0
extern ENT_LIST scene_selection;  // slot 1
extern D_POINT scene_extents[2];  // minimum, maximum; empty at +1e35 / -1e35
extern BARR block_table;          // BLOCK_DEF by block index (0-based)
extern ENT_DEFAULTS ent_defaults;
extern std::int32_t obj_live_count;

BLOCK_DEF* block_at(std::int32_t index);  // null out of range
void scene_extents_clear();
void scene_extents_add(const D_POINT* min, const D_POINT* max);
