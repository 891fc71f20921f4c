/*
 * Moves colour values between global variables and the user settings through tables that pair a
 * key with a variable's address, a default and a width. Loading and storing walk the same tables,
 * the core's first and then the one a hook may supply, so a new colour needs only a table row and
 * its variable. The hook is asked again on every load and store, and without a table from it only
 * the core's colours are handled.
 */
#include "scene/params/colours.h"

#include "core/app/hooks.h"
#include "core/settings/opt.h"

CORE_COLOURS core_colours{};

// Assigns in place, so the addresses held in the table stay valid; the settings and the module's
// variables are untouched.
void core_colours_reset() { core_colours = CORE_COLOURS{}; }

namespace {

constexpr std::uint8_t kIndex = 0;
constexpr std::uint8_t kRgb = 1;

// Each default here repeats the member initialiser in CORE_COLOURS; change both together, or a
// reset and a load without settings will disagree. The type must match the variable's width, since
// the pointer is untyped. The last two are 0x00BBGGRR: 16777200 is 0xFFFFF0, so blue 255, green
// 255, red 240.
const COLOUR_SETTING kCoreColours[] = {
    {"Colors.Core.CurrVP", &core_colours.clr_curr_vp, 7, kIndex},
    {"Colors.Core.OthersVP", &core_colours.clr_others_vp, 236, kIndex},
    {"Colors.Core.EditObj", &core_colours.clr_edit_obj, 190, kIndex},
    {"Colors.Core.EditObj2", &core_colours.clr_edit_obj2, 58, kIndex},
    {"Colors.Core.CurrVpBorder", &core_colours.clr_curr_vp_border, 15, kIndex},
    {"Colors.Core.Grid", &core_colours.clr_grid, 0, kIndex},
    {"Colors.Core.ScreenBg", &core_colours.clr_screen_bg, 0, kIndex},
    {"Colors.Core.AxisBright", &core_colours.clr_axis_bright, 15, kIndex},
    {"Colors.Core.AxisDull", &core_colours.clr_axis_dull, 0, kIndex},
    {"Colors.Core.Blink1", &core_colours.clr_blink1, 15, kIndex},
    {"Colors.Core.Blink2", &core_colours.clr_blink2, 0, kIndex},
    {"Colors.Core.Rubber", &core_colours.clr_rubber, 14, kIndex},
    {"Colors.Core.RubberBorder", &core_colours.clr_rubber_border, 0, kIndex},
    {"Colors.Core.RubberInfo", &core_colours.clr_rubber_info, 0, kIndex},
    {"Colors.Core.RubberInfoBg", &core_colours.clr_rubber_info_bg, 247, kIndex},
    {"Colors.Core.RubberErrInfo", &core_colours.clr_rubber_err_info, 14, kIndex},
    {"Colors.Core.RubberErrBg", &core_colours.clr_rubber_err_bg, 4, kIndex},
    {"Colors.Core.RubberErrBorder", &core_colours.clr_rubber_err_border, 14, kIndex},
    {"Colors.Core.RubberBlink1", &core_colours.clr_rubber_blink1, 145, kIndex},
    {"Colors.Core.RubberBlink2", &core_colours.clr_rubber_blink2, 157, kIndex},
    {"Colors.Core.Cursor", &core_colours.clr_cursor, 15, kIndex},
    {"Colors.Core.VisibleBoxOn", &core_colours.clr_visible_box_on, 15, kIndex},
    {"Colors.Core.ClrIdxVisibleBoxOff", &core_colours.clr_visible_box_off, 0, kIndex},
    {"Colors.Core.Odd", &core_colours.clr_odd_rgb, 16777200, kRgb},
    {"Colors.Core.Even", &core_colours.clr_even_rgb, 15794175, kRgb},
    {nullptr, nullptr, 0, 0},
};

void load_table(const COLOUR_SETTING* t) {
  // A null variable ends the walk just as a null name does, so rows after it are not read.
  for (; t->name && t->variable; ++t) {
    // The width decides the access: a 32-bit write to a one-byte colour would overwrite its
    // neighbours in the struct.
    if (t->type == kIndex)
      *static_cast<std::uint8_t*>(t->variable) = opt_get_byte(t->name, static_cast<std::uint8_t>(t->fallback));
    else
      *static_cast<std::int32_t*>(t->variable) = opt_get_int(t->name, t->fallback);
  }
}

void store_table(const COLOUR_SETTING* t) {
  for (; t->name && t->variable; ++t) {
    if (t->type == kIndex)
      opt_set_byte(t->name, *static_cast<const std::uint8_t*>(t->variable));
    else
      opt_set_int(t->name, *static_cast<const std::int32_t*>(t->variable));
  }
}

// The module's table, or null.
const COLOUR_SETTING* module_table() {
  const COLOUR_SETTING* table = nullptr;
  auto hook = hook_get<HookColourTableFn>(HOOK_MORE_COLOUR_SETTINGS);
  // A table counts only if the hook exists, returns nonzero and has filled in the pointer.
  return hook && hook(0, &table) ? table : nullptr;
}

}  // namespace

const COLOUR_SETTING* colour_settings_core() { return kCoreColours; }

void colors_load() {
  load_table(kCoreColours);
  if (const COLOUR_SETTING* t = module_table()) load_table(t);
}

void colors_store() {
  store_table(kCoreColours);
  if (const COLOUR_SETTING* t = module_table()) store_table(t);
}
