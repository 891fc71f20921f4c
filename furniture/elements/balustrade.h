// Balustrades (kind 4): identical balusters standing on a bottom rail and
// carrying a top rail, along a straight run or a bent one. The baluster is
// the model file the catalogue list names ("Baluster.j7" when it names none)
// from the module's data folder; the rails are rectangles of the rail width
// and their heights.
//
// A zero step is reported (text 29347); every other failure gives null
// silently. What was built before a failure is destroyed.
#pragma once

#include <cstdint>

#include "furniture/elements/elem_desc.h"

// The run's values in the block's dims.
enum : int {
  RAIL_WIDTH = 0,
  RAIL_HEIGHT = 1,
  RAIL_TOP = 2,
  RAIL_BOTTOM = 3,
  RAIL_FIRST = 4,
  RAIL_MARGIN = 5,
  RAIL_STEP = 6,
  RAIL_LENGTH = 7,
  RAIL_SECOND_LEG = 8,
  RAIL_RADIUS = 9,
};

// The whole balustrade as one group: top rail, bottom rail, then the balusters.
ENT_HEADER* BalustradeBuild(const ElemRailBlock* block, std::int32_t list_id);
// The pending element's run set (straight of the length, or bent by its two
// legs and radius), built with its common integer as list id, its packed
// description attached. Null when either fails (nothing is left).
ENT_HEADER* BalustradeBuildStraight(ElemDesc* pending, double length);
ENT_HEADER* BalustradeBuildBent(ElemDesc* pending, double first_leg, double second_leg, double radius);

// Fills the balustrade builder of elem_builders.
void balustrade_install();
