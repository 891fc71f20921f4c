// The object walk: visits an object with everything it contains (members of
// groups and paths, the objects of an inserted block, the pieces of a body),
// each with the attributes and the transform it inherits on the way down.
// The walk calls, for every node, the handler of the node's type from the
// walk row of the method table (or from the row the record names); the
// handlers of containers walk their members again with the same record.
//
// Results of a visit: 1 done, 3 skipped (hidden), 0 failure, any other value
// a callback's own code, passed up unchanged. List walkers go on after 1 and 3.
#pragma once

#include <cstdint>

#include "core/containers/bstream.h"
#include "geom/kernel/mat4.h"
#include "geom/model/o_model.h"
#include "geom/model/o_seams.h"
#include "geom/model/scene_state.h"

struct CNTR;
struct OMOD_WALK;
using OmodVisitFn = int (*)(ENT_HEADER* object, OMOD_WALK* walk);

struct OMOD_WALK {
  std::int32_t type;
  std::intptr_t user[3];       // the caller's; the walk copies them and never reads them
  const MAT4* transform;       // to the walk's coordinates; null identity
  BSTREAM_POS stream_pos;      // the current body piece; null outside pieces
  std::uint16_t flag_word;     // the object's flags2, 0x20 and 0x100 toggled by the enclosing ones
  std::uint32_t flags;
  std::uint8_t colour;         // 242 and 243: none inherited
  std::uint8_t line_type;      // 255: none
  std::uint8_t extra;          // the line width byte; 0 none
  std::uint8_t marker;
  float width;                 // the line-type scale; 0 none; multiplied down the tree
  std::int16_t layer;          // 255 none
  std::int16_t level;          // block nesting depth
  std::int32_t mode;           // 1 display, 2 with panel bodies, 3 reversed paths in stored order
  std::int32_t hidden;         // the hidden selector
  std::int16_t mark;           // the closure answer; -1 none
  std::int32_t draw_switch;    // the closure flag; 0 for edges only in mode 1
  ENT_HEADER* object;
  OmodVisitFn pre;             // any result but 1 ends the visit with it
  OmodVisitFn element;         // elementary objects and body pieces
  OmodVisitFn post;            // gives the visit's result
  const OmodCell* row;         // the handlers to call; null: the walk row
  const void* inserts;         // the blocks being walked above this node
};

// The walk's piece range and its box display switch are in scene_state
// (geom/model/scene_state.h).

// Zero-fills, then colour 242, line type 255, layer 255, mark -1; 255.
int omod_walk_init(OMOD_WALK* walk);
int omod_walk_object(ENT_HEADER* object, OMOD_WALK* enclosing);
int omod_walk_chain(int all, int slot, ENT_HEADER* first, int mode, OmodVisitFn pre, OmodVisitFn element,
                    OmodVisitFn post);
int omod_walk_chain_with(int all, int slot, ENT_HEADER* first, const OMOD_WALK* model);
int omod_walk_default(ENT_HEADER* object, OMOD_WALK* walk);
// Shortcuts for a walk from one object, for callers that would otherwise set
// up a record for it. The object is single when its type's walk handler is
// the default one: the walk visits it alone, with no members and no
// transform of its own.
inline int omod_walk_single(const ENT_HEADER* object) {
  return typeset_test(&omod_table.single_types, object->type);
}
// What a display walk (mode 1, no hidden selector, nothing inherited) does
// with a single object of a simple type before its element callback: 3 it
// skips the object as hidden, 1 it calls the element callback with the
// object's type and the caller's transform; -1 the full walk is needed (not
// single or simple, or shown as its box).
inline int omod_walk_single_display(const ENT_HEADER* object);
// The colour a walk resolves for an object at its top: what the object's
// layer gives, else the object's own colour when the layer gives none.
std::uint8_t omod_walk_top_colour(const ENT_HEADER* object);
// The work record as an edges-only piece; mark 2.
void omod_walk_reset_shape(OMOD_WALK* walk);
// The walk handlers of the core types.
int omod_walk_path(ENT_HEADER* object, OMOD_WALK* walk);
int omod_walk_brep(ENT_HEADER* object, OMOD_WALK* walk);
int omod_walk_group(ENT_HEADER* object, OMOD_WALK* walk);
int omod_walk_insert(ENT_HEADER* object, OMOD_WALK* walk);
int omod_walk_matrix_elem(ENT_HEADER* object, OMOD_WALK* walk);
int omod_walk_panel(ENT_HEADER* object, OMOD_WALK* walk);
using OmodPieceFn = int (*)(ENT_HEADER* object, OMOD_WALK* walk, void* argument);
int omod_walk_body_parts(ENT_HEADER* object, ENT_HEADER* body, OMOD_WALK* walk, void* argument,
                         OmodPieceFn piece);
// The work record the pieces are loaded into (null outside a body walk).
CNTR* omod_walk_piece_record();

// New count × size bytes (zero-filled) with the old content; null when the
// size overflows 32 bits or is not positive.
void* mem_regrow(std::int32_t old_count, std::int32_t new_count, std::int32_t size, void* old_block);

// The one rule for layers: only state 1 (hidden) hides what lies on a layer;
// every other state, a layer that does not exist and 255 (none) show it. The
// display, picking, the scene extents and sections all ask this.
inline bool omod_layer_hidden(int layer) {
  return layer != LAYER_NONE && model_seams.layer_get_state && model_seams.layer_get_state(layer) == 1;
}

// A display walk skips an object hidden by its flags, by the hidden selector
// or by its layer's state.
inline bool omod_walk_hides(std::uint32_t flags, std::int32_t selector, int layer) {
  return (flags & ENT_HIDDEN) || ((flags & ENT_HIDDEN_SEL) && selector) || omod_layer_hidden(layer);
}

// Inline: extents ask it for every object.
inline int omod_walk_single_display(const ENT_HEADER* object) {
  // The walk hands a simple type straight to its handler, and the default
  // handler to the element callback; only box display takes another way.
  if (!typeset_test(&omod_table.simple_types, object->type) || !omod_walk_single(object)) return -1;
  if (omod_walk_hides(object->flags, 0, object->layer)) return 3;
  return (object->flags & ENT_BOX_DISPLAY) && !scene_state.walk_box_display_off ? -1 : 1;
}
