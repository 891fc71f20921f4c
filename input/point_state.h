// The point-input state: what the point prompts and the cursor filters share
// while a command asks for points. One record for the process, main thread;
// the input request saves and restores it whole (req_save, req_restore), so
// it must stay trivially copyable and within the request's room for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "geom/kernel/vec.h"

// Key flags of a click as the Scene window takes them from the keyboard.
enum : std::int32_t { INP_CLICK_SHIFT = 3, INP_CLICK_CTRL = 4, INP_CLICK_ALT = 8 };
// The key-state word of the last mouse message.
enum : std::uint16_t { INP_MK_LBUTTON = 1, INP_MK_RBUTTON = 2, INP_MK_SHIFT = 4, INP_MK_CONTROL = 8 };

struct INP_POINT_STATE {
  D_POINT last_point;        // world; origin of relative input and of ortho
  D_POINT last_point_view;   // last_point in the current view's coordinates when set
  D_POINT saved_last_point;  // inp_save_last_point's copy
  D_POINT* base_point;       // the innermost prompt's base point (on its frame); null none
  const D_POINT* reference_point;  // used instead of the base point in the relative-result mode
  std::int32_t relative, ortho, polar;  // working switches of the running prompt
  std::int32_t relative_default, ortho_default, polar_default;
  std::int32_t base_given;
  std::int32_t coord_mode;            // 0 the view's own, 1 view, 2 UCS, 3 world
  std::int32_t coord_mode_default;
  std::int32_t coord_mode_effective;  // 1..3
  std::int32_t relative_result;  // coordinates shown and answered relative to reference_point
  std::int32_t prompt_override;  // text id offset replacing the mode's own; 0 none
  std::int32_t snap_hits;
  std::int32_t snap_marker[2];   // screen position of the snapped point
  std::int32_t depth_axis;       // -1, or the axis normal to the work plane
  std::int32_t first_call;       // the first tracking call sets up and clears it
  std::int32_t click_keys;       // INP_CLICK_* of the click being answered
  std::int16_t depth;            // nested point prompts running (0..4)
  std::uint16_t key_state;       // INP_MK_* of the last mouse message
};

// The room the input request keeps for a copy.
constexpr std::size_t INP_POINT_STATE_ROOM = 216;
static_assert(sizeof(INP_POINT_STATE) <= INP_POINT_STATE_ROOM, "the point state outgrew the request's room");
static_assert(std::is_trivially_copyable_v<INP_POINT_STATE>);

extern INP_POINT_STATE inp_point_state;

// The shortest time between two refreshes of the live coordinate display while
// a point is asked for, milliseconds (500 at start).
extern std::int32_t inp_live_interval;
// The views' right-click menu while a request runs: set, the request's second
// keyword list is a submenu at the top; clear, the options come first (0 at start).
extern std::int32_t view_menu_nested_list;

// Start values: everything 0, the depth axis -1, coordinate modes 0 (the
// view's own; effective 3 until a view says otherwise).
void inp_point_state_reset();
