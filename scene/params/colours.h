// The core's colour settings: the colours of the views, the rubber-band
// preview and the markers, bound to "Colors.Core." keys of the user settings
// file with their defaults. The furniture module adds a table of its own
// through hook 20.
#pragma once

#include <cstdint>

// One binding; a table ends with an entry without a name. Type 0: the
// variable is one byte (a colour index); any other: 32 bits (a colour index
// or red, green and blue).
struct COLOUR_SETTING {
  const char* name;
  void* variable;
  std::int32_t fallback;
  std::uint8_t type;
};
using HookColourTableFn = int (*)(int kind, const COLOUR_SETTING** table);

// The core's table.
const COLOUR_SETTING* colour_settings_core();

// Every variable of the core's table, then of the module's, from its setting
// (the default when absent).
void colors_load();
// Every variable's present value into its setting (one byte or 32 bits).
void colors_store();

// The variables, at their defaults until the settings are read.
extern std::uint8_t clr_curr_vp, clr_others_vp, clr_edit_obj, clr_edit_obj2, clr_curr_vp_border, clr_grid,
    clr_screen_bg, clr_axis_bright, clr_axis_dull, clr_blink1, clr_blink2, clr_rubber, clr_rubber_border,
    clr_rubber_info, clr_rubber_info_bg, clr_rubber_err_info, clr_rubber_err_bg, clr_rubber_err_border,
    clr_rubber_blink1, clr_rubber_blink2, clr_cursor, clr_visible_box_on, clr_visible_box_off;
extern std::uint32_t clr_odd_rgb, clr_even_rgb;  // 0x00BBGGRR
