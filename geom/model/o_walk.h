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

// Read by piece writers while the element callback runs.
extern int walk_first_piece;
extern int walk_last_piece;
extern std::int32_t walk_depth;
// Set by the display options: flag 0x80 (box display) is then ignored.
extern int walk_box_display_off;

// Zero-fills, then colour 242, line type 255, layer 255, mark -1; 255.
int omod_walk_init(OMOD_WALK* walk);
int omod_walk_object(ENT_HEADER* object, OMOD_WALK* enclosing);
int omod_walk_chain(int all, int slot, ENT_HEADER* first, int mode, OmodVisitFn pre, OmodVisitFn element,
                    OmodVisitFn post);
int omod_walk_chain_with(int all, int slot, ENT_HEADER* first, const OMOD_WALK* model);
int omod_walk_default(ENT_HEADER* object, OMOD_WALK* walk);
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
