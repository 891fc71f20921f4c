// The long elements' part of the module state: the parameters of the next
// element of each sub-kind (the templates), and the switches the element
// command's handlers and the placing steps share between commands.
#pragma once

#include <cstdint>

#include "furniture/elements/elem_desc.h"

constexpr int LONG_KIND_COUNT = 10;

struct FURN_LONG_STATE {
  // One description per long-element sub-kind 0..9; its editing state holds
  // the placing option last chosen for that sub-kind (0: none yet).
  ElemDesc templates[LONG_KIND_COUNT];
  std::int32_t current_kind = 0;   // the sub-kind "longcreate" and the rebuilds take
  std::int32_t upper = 0;          // 1: placing against the upper cabinets
  double offset = 0;               // the placing offset across a run
  // How a typed length counts: 17327 the new total, 17326 added to the old.
  std::int32_t typed_length = 17327;
  std::int32_t join_corners = 1;   // runs join their pieces at corners
  std::int32_t plinth_limits = 0;  // straight plinths keep the limits of their neighbours
  std::int32_t kind_filter = -1;   // the sub-kind the long-element pick accepts, -1 any
  // Colour indices of grip markers and of shown cut places; they start as
  // the core's marker and cut-blink colours.
  std::int32_t grip_colour = 15;
  std::int32_t cut_place_colour = 1;
};
extern FURN_LONG_STATE furn_long_state;

// The templates back to empty descriptions and the switches to their start
// values; what the templates held is released.
void furn_long_state_reset();
