// The operand walk of the solid operations: an object A (a body, or for
// intersection and difference also points and curves, and containers of
// them) walked against a body B. The pre-order handler runs the
// solid-operation driver on each body and clips points and curves; the
// post-order handler rebuilds the containers (paths, groups, panels) around
// the pieces that came out. It lives in the scene layer because it moves
// bodies with obj_transform_tree.
#pragma once

#include <cstdint>

#include "core/containers/barr.h"
#include "geom/model/o_model.h"

struct OMOD_WALK;

// The operation codes of the driver.
enum BoolOperation : std::int32_t {
  BOOL_UNION = 0,
  BOOL_INTERSECTION = 1,
  BOOL_DIFFERENCE = 2,  // A minus B
  BOOL_CURVES = 3,      // the intersection curves
};

// The walk's user data (walk->user[0]), on the caller's stack.
struct BOOL_STATE {
  ENT_HEADER* tool;       // B
  std::int32_t operation;  // BoolOperation
  BARR levels;            // ENT_LIST per open container level; the last receives
};

struct BOOL_WALK_SEAMS {
  // Called with the first operand and the result list after each solid
  // operation of the walk, when set (the furniture module sets it at start-up).
  int (*bool_post_op_hook)(ENT_HEADER* body, ENT_LIST* results) = nullptr;
};
extern BOOL_WALK_SEAMS bool_walk_seams;

// A state with one open level; bool_state_free destroys whatever the levels
// still hold.
int bool_state_init(BOOL_STATE* state, ENT_HEADER* tool, std::int32_t operation);
void bool_state_free(BOOL_STATE* state);
// The list of the innermost level; null when none is open.
ENT_LIST* bool_state_level(BOOL_STATE* state);

// The walk handlers: 1 go on, 0 failure, 2 a user break, 3 skip the subtree.
int bool_walk_enter(ENT_HEADER* object, OMOD_WALK* walk);
int bool_walk_leave(ENT_HEADER* object, OMOD_WALK* walk);

// Walks a against the body b with the operation and appends what it made to
// out: 1 success, 0 failure, 2 stopped by the user, 3 nothing made. The
// driver's message switch is off during the walk.
int bool_apply_to_object(ENT_HEADER* a, ENT_HEADER* b, std::int32_t operation, ENT_LIST* out);

// Unites the bodies of an operand set (linked through slot 1, as the
// selection is; they are left as they are) pairwise until no pair merges and
// appends the resulting bodies, new objects, to out (slot 0): a body that
// merged with none comes out as a copy. 1, or 0 when an operation failed
// (out then unchanged).
int bool_combine_set(ENT_LIST* set, ENT_LIST* out);
