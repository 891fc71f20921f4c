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
struct CORE_COLOURS {
  std::uint8_t clr_curr_vp = 7, clr_others_vp = 236, clr_edit_obj = 190, clr_edit_obj2 = 58, clr_curr_vp_border = 15,
               clr_grid = 0, clr_screen_bg = 0, clr_axis_bright = 15, clr_axis_dull = 0, clr_blink1 = 15,
               clr_blink2 = 0, clr_rubber = 14, clr_rubber_border = 0, clr_rubber_info = 0, clr_rubber_info_bg = 247,
               clr_rubber_err_info = 14, clr_rubber_err_bg = 4, clr_rubber_err_border = 14, clr_rubber_blink1 = 145,
               clr_rubber_blink2 = 157, clr_cursor = 15, clr_visible_box_on = 15, clr_visible_box_off = 0;
  std::uint32_t clr_odd_rgb = 16777200, clr_even_rgb = 15794175;  // 0x00BBGGRR
};
extern CORE_COLOURS core_colours;
// Back to the defaults.
void core_colours_reset();
