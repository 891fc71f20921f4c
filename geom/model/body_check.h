// The self-intersection check of a closed faceted body and its repair
// (geom/solid/check_pair.h holds the rules). The check takes the solid
// operations' run, so it refuses while one runs or a walk holds the work
// record (13004).
//
// Results: 1 when the check ran (*clean 1 when no faces cut each other;
// with a repair agreed to, *out the repaired body), 0 after a failure with
// its message: an open body (13510), a user break while reading or testing
// (13003, then 13509), anything else failing (13509, or the repair's own
// 13511/13512). A user break during the repair answers 1 without a body.
#pragma once

#include "geom/kernel/vec.h"
#include "geom/model/o_model.h"

struct OMOD_WALK;

// Filled by the command-line layer at its start.
struct BODY_CHECK_SEAMS {
  // Asks whether the body is to be repaired (prompt 15685): 1 yes. Empty: no repair.
  int (*ask_repair)() = nullptr;
  // Shows a segment along which faces cut each other. Empty: nothing shown.
  void (*show_overlap)(const D_POINT* p, const D_POINT* q) = nullptr;
};
extern BODY_CHECK_SEAMS body_check_seams;

// 0 while a check runs, 1 otherwise.
struct BODY_CHECK_STATE {
  int idle = 1;
};
extern BODY_CHECK_STATE body_check_state;

// Walk callback: the piece moved into the walk's coordinates, its edge flags
// kept to the low six bits, checked and added to the set in walk->user[0].
int check_collect_piece(ENT_HEADER* object, OMOD_WALK* walk);
int body_check(ENT_HEADER* body, ENT_HEADER** out, int* clean);
