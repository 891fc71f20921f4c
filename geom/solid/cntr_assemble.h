// Body assembly: a contour set whose pieces touch along free edges becomes
// one body per connected shell. Coincident free edges are linked (the side's
// face becomes minus the edge, its next the id of the piece across), every
// piece is oriented like the first of its shell, the dihedral angle across
// each link is measured, and a closed shell is turned to enclose a positive
// volume. Welding also joins free edges that lie within a gap of each other.
//
// Assembly ends the set and free the crossing stack in every mode and on
// failure. Objects come from the body maker slot, which the object model
// fills; an empty slot refuses every body.
#pragma once

#include <cstdint>

#include "core/containers/bstream.h"
#include "geom/solid/cntr_set.h"
#include "geom/solid/solid_state.h"

struct ENT_LIST;

// One assembled shell, its pieces in stream form mode 0.
struct CNTR_SHELL {
  double box[6];  // minimum x, y, z, then maximum x, y, z
  std::int16_t open;
  std::int16_t next_id;  // largest piece id + 1
  std::int16_t pieces;
  LST_HEAD chunks;
};

// Makes a body of the shell and appends it to the list. The chunks pass to
// the body only on success; on failure neither an object nor a table entry
// is left and the chunks stay the caller's. 1, or 0.

// Mode 2 only ends the set (answer 0). Mode 0 assembles the first shell and
// hands its chunks over in *raw (the number of its pieces). Mode 1 makes a
// body per shell appended to the list (the number of bodies). 0 on failure:
// the bodies appended before stay.
int cntr_set_make_bodies(CNTR_SET* set, int mode, double x, ENT_LIST* list, LST_HEAD* raw);
// The same, also joining free edges whose ends lie within the gap of each
// other's line: an end inside the other edge splits it there, an end within
// the gap of the other's end takes that end's point.
int cntr_set_weld_bodies(CNTR_SET* set, int mode, double x, ENT_LIST* list, LST_HEAD* raw, double gap);
