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
  // New dimensions take it as their length factor (the reciprocal of the scale valcoeff asks).
  double value_coeff = 1.0;
};

// A block definition (one element of block_table). Its members are in no
// other list; they lie in the definition's own frame, which each instance
// places by its matrix. The undo journal hides a definition whose making step
// was undone and frees it once that step can no longer be redone.
constexpr int BLOCK_NAME_MAX = 255;
enum : std::uint8_t { BLOCK_IN_USE = 0, BLOCK_HIDDEN = 1, BLOCK_FREE = 2 };
enum : std::uint8_t {
  BLOCK_FROM_FILE = 0x1,  // made from a scene file (the name is its path); file inserts reuse it
  BLOCK_UNCOUNTED = 0x2,  // left out of user counts
};
struct BLOCK_DEF {
  char name[BLOCK_NAME_MAX + 1];
  std::uint16_t uses;  // instances made from it
  D_POINT extents[2];  // minimum, maximum of the members
  ENT_LIST members;    // linked through slot 0
  std::int32_t reserved;
  std::uint8_t state;
  std::int32_t attr_set;  // given to every new instance; 0 none
  std::uint8_t flags;
};

struct SCENE_STATE {
  ENT_LIST scene_objects{};    // slot 0
  ENT_LIST scene_selection{};  // slot 1
  D_POINT scene_extents[2] = {{GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN},
                              {GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX}};  // minimum, maximum
  BARR block_table{};          // BLOCK_DEF by block index (0-based)
  ENT_DEFAULTS ent_defaults{};
  std::int32_t obj_live_count = 0;
  // The extents of an empty scene (minimum first; they start at 100 and -100,
  // so the "minimum" lies above the "maximum": readers take the box by its
  // corners). The furniture module sets its own at start.
  D_POINT scene_default_extents[2] = {{100, 100, 100}, {-100, -100, -100}};
  // 1 while the scene extents are the defaults (an empty scene's recompute):
  // the first box added replaces them rather than widening them.
  int scene_extents_are_defaults = 0;
  // The scene extents widened by 0.05 of their size on each side: the box the
  // views frame. Left alone while the views' clip box is on.
  D_POINT scene_display_extents[2] = {{-105, -105, -105}, {105, 105, 105}};
  int scene_clip_box_on = 0;
  // The object walk's piece range, read by piece writers while the element
  // callback runs.
  int walk_first_piece = 0;
  int walk_last_piece = 0;
  // Set by the display options: flag 0x80 (box display) is then ignored.
  int walk_box_display_off = 0;
};
extern SCENE_STATE scene_state;
// Back to the values at start. Frees nothing: the lists and the block table
// are emptied by their owners first.
void scene_state_reset();

BLOCK_DEF* block_at(std::int32_t index);  // null out of range
void scene_extents_clear();

// Per-axis: *min lowered to low, *max raised to high.
void bbox_add_point(const D_POINT* low, const D_POINT* high, D_POINT* min, D_POINT* max);
void scene_display_extents_update();
// Recomputed from the scene's shown objects (flag 0x100 and objects on hidden
// layers left out); an empty scene takes the defaults (*used_defaults 1).
// Axes thinner than the length tolerance are widened by 100 times it; the
// tolerance is rescaled. 0 when an object had no extents: the old extents stay.
int scene_extents_recompute(int* used_defaults);
// Widens the extents by a box (one whose low x is 1e35 is ignored), rescales
// the tolerance and updates the display extents.
void scene_extents_add(const D_POINT* min, const D_POINT* max);
