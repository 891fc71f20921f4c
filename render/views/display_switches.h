// The display switches and values: global settings that decide how objects
// are built for drawing. A and B are the first two 32-bit words of settings
// block 1001, D1..D6 the six words of block 1005, the first display value
// block 1002, the zoom margin (a fraction) block 1003, the arrow size the byte
// of block 1004; a scene's settings blocks replace them when it is read. The
// third word of block 1001 is the options page's redraw switch. C and the
// graphics factor are kept here alone.
#pragma once

#include <cstdint>

// Switch indices of display_switch / display_switch_set.
enum : int {
  DSW_A = 0,  // back faces; snap_display_extra 0x20
  DSW_B,      // base point; get_global13
  DSW_C,      // inner extents
  DSW_D1,     // display_switch_flags 0x01
  DSW_D2,     // 0x10
  DSW_D3,     // 0x02
  DSW_D4,     // 0x04
  DSW_D5,     // 0x08
  DSW_D6,     // 0x40
  DSW_COUNT
};

std::int32_t display_switch(int which);
void display_switch_set(int which, std::int32_t value);
// The flag byte of D1..D6 (0x20 and 0x80 never set here).
std::uint8_t display_switch_flags();
// 0x20 while switch A is on.
std::uint8_t snap_display_extra();
std::int32_t get_global13();

double display_accuracy();
void display_accuracy_set(double value);
double display_zoom_margin();
void display_zoom_margin_set(double fraction);
std::uint8_t display_arrow_size();
void display_arrow_size_set(std::uint8_t value);
// Text and dimension layout multiply their heights by it (1 at start).
double display_graphics_factor();
void display_graphics_factor_set(double value);

// All of them at once, as the options page edits them.
struct STDISPLAY_VALUES {
  std::int32_t switches[3] = {0, 0, 1};  // A, C, B
  double size = 0.2;                     // the display accuracy
  double fraction = 0.05;                // the zoom margin, shown as a whole percentage
  std::uint8_t count = 20;               // the arrow size
  double draft_scale_factor = 1.0;       // the graphics factor
  // D1..D6 packed as display_switch_flags packs them.
  std::uint8_t flags = 0x01 | 0x10 | 0x02;
  // When set, OK of the options redraws every view.
  std::int32_t redraw_switch = 1;
};
STDISPLAY_VALUES stdisplay_values_get();
void stdisplay_values_set(const STDISPLAY_VALUES& values);

// Back to the start-up values (those of STDISPLAY_VALUES{}).
void display_switches_reset();
