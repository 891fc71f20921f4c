// The program's named settings: one process-wide tree, filled from the user
// settings file at start-up and written back at shutdown, and the typed
// access every module reads and writes its settings through. Keys are dotted
// ("Osnaps.MarkerSize"), parts compared without regard to case; a whole key
// has at most 255 characters (the file's reader cannot rebuild a longer one,
// so a setter refuses it).
#pragma once

#include <cstdint>
#include <string>

#include "core/settings/opttree.h"

// The process-wide tree (initialised on first use).
OPT_STORE* opt_store();
// Frees every node and value of the process-wide tree.
void opt_clear();

// Getters take a value only from a leaf of the type asked for. A stored value
// shorter than asked overwrites the leading bytes of the default.
std::int32_t opt_get_int(const char* name, std::int32_t fallback);
std::uint8_t opt_get_byte(const char* name, std::uint8_t fallback);
double opt_get_double(const char* name, double fallback);
// The stored text (else the default) cut to size - 1 characters and terminated;
// its length. With no stored text and no default: 0, buffer untouched.
std::int32_t opt_get_text(const char* name, const char* fallback, char* buffer, std::int32_t size);
// The stored text, else the default, else empty.
std::string* opt_get_string(std::string* out, const char* name, const char* fallback);
// Bytes copied (0 when absent or of another type; OPT_ANY takes any type).
std::int32_t opt_get_raw(const char* name, void* buffer, std::int32_t size, std::uint32_t type);

// Setters: 1, or 0 for a bad or too long key, size 0, type 0, or a branch with children.
int opt_set_int(const char* name, std::int32_t value);
int opt_set_byte(const char* name, std::uint8_t value);
int opt_set_double(const char* name, double value);
int opt_set_text(const char* name, const char* text);  // length + 1 bytes
int opt_set_raw(const char* name, const void* data, std::int32_t size, std::uint32_t type);

// The same typed reads on another tree (a private one read straight from the file).
std::int32_t opt_get_raw_in(OPT_STORE* t, const char* name, void* buffer, std::int32_t size, std::uint32_t type);

// Registered settings: program variables kept in the tree as raw values of
// exactly their size. A table ends with a row of size 0; rows without a name
// or a variable are skipped.
struct OPT_REG_ITEM {
  const char* name;
  std::uint32_t size;
  void* variable;
};
// The core's table.
const OPT_REG_ITEM* opt_registered_core();
// Copy every registered variable (the core's, then the module's of hook 18)
// out of the tree after a load, or into it before a save.
void opt_load_registered();
void opt_store_registered();

// The core's registered variables, at their start-up defaults.
struct REG_SETTINGS {
  std::int32_t reg_wheel_percent = 10;
  std::int32_t reg_wheel_direction = 1;
  std::int32_t reg_dc2_render_by_attr = 0;
  std::int32_t reg_dc2_width_percent = 50;
  std::int32_t reg_dc2_height_percent = 69;
  std::int32_t reg_screen_verbose = 1;
  std::int32_t reg_screen_will = 1;
  std::int32_t reg_screen_ot_same_spot = 1;
  std::int32_t reg_screen_border_style = 3;
  std::uint8_t reg_screen_highlight_strong = 1;
  std::uint8_t reg_screen_highlight_strong_colour = 15;
  std::int32_t reg_screen_transparent_lt = 0;
  std::int32_t reg_render_drag_image = 100;
  std::int32_t reg_gl_brute_force = 0;
  std::int32_t reg_acf_first_column = 70;
  std::int32_t reg_autosave_usage = 0;
  std::int32_t reg_autosave_rate = 10;  // minutes
  std::int32_t reg_autosave_recover = 0;
  std::int32_t reg_osnap_show_marker = 1;
  std::int32_t reg_osnap_show_caption = 1;
  std::uint8_t reg_osnap_marker_colour = 15;
  std::int16_t reg_osnap_marker_size = 9;
  std::int32_t reg_work_no_help_button = 0;
  std::int32_t reg_work_button_hint = 0;
  std::int32_t reg_work_tall_hint = 1;
  std::int32_t reg_hk_show_in_menu = 1;
  std::int32_t reg_hk_single_char = 0;
  std::int32_t reg_app_single_instance = 1;
};
extern REG_SETTINGS reg_settings;
// Back to the start-up defaults.
void reg_settings_reset();
