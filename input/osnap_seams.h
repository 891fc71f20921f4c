// The object-snap service as the point input reaches it. Until a snap
// service fills the table, its empty form stands for one with no modes
// registered: the mode list {17058 no snap, 17744 automatic}, no snap point
// found and no marker drawn. Choosing and running a mode at a prompt are the
// prompts' own (ui/snap/snap_modes.h).
#pragma once

#include <cstdint>

#include "geom/kernel/vec.h"

constexpr std::int32_t OSNAP_ID_NONE = 17058;
constexpr std::int32_t OSNAP_ID_AUTO = 17744;

struct OSNAP_SEAMS {
  // The mode command list: 17058, 17744, every mode id, 0x7fff.
  const std::int32_t* (*mode_list)() = nullptr;
  // The snap search at a screen position: mode number + 1, 0 none, -1 interrupted.
  int (*osnap_find_point)(int x, int y, D_POINT* out) = nullptr;
  // The same for the current mode alone.
  int (*osnap_search_mode)(int x, int y, D_POINT* out) = nullptr;
  // Draws the found marker and its label; whether drawing may go on.
  int (*osnap_draw_marker)() = nullptr;
  // The index of the current mode (0 no snap, 1 automatic, 2.. a mode).
  int (*current_index)() = nullptr;
};
extern OSNAP_SEAMS osnap_seams;

// The seams with their empty forms.
const std::int32_t* snap_mode_list();
int osnap_find_point(int x, int y, D_POINT* out);
int osnap_search_mode(int x, int y, D_POINT* out);
int osnap_draw_marker();
int snap_mode_current_index();
// 0 for 17058, 1 for 17744, else the id's place in the mode list (0 when not there).
int snap_mode_index(std::int32_t id);
std::int32_t snap_mode_id(int index);

// The mode chosen while no snap service is filled in (0 or 1).
extern int osnap_plain_index;
