#include "scene/params/colours.h"

#include "core/app/hooks.h"
#include "core/settings/opt.h"

std::uint8_t clr_curr_vp = 7, clr_others_vp = 236, clr_edit_obj = 190, clr_edit_obj2 = 58, clr_curr_vp_border = 15,
             clr_grid = 0, clr_screen_bg = 0, clr_axis_bright = 15, clr_axis_dull = 0, clr_blink1 = 15, clr_blink2 = 0,
             clr_rubber = 14, clr_rubber_border = 0, clr_rubber_info = 0, clr_rubber_info_bg = 247,
             clr_rubber_err_info = 14, clr_rubber_err_bg = 4, clr_rubber_err_border = 14, clr_rubber_blink1 = 145,
             clr_rubber_blink2 = 157, clr_cursor = 15, clr_visible_box_on = 15, clr_visible_box_off = 0;
std::uint32_t clr_odd_rgb = 16777200, clr_even_rgb = 15794175;

namespace {

constexpr std::uint8_t kIndex = 0;
constexpr std::uint8_t kRgb = 1;

const COLOUR_SETTING kCoreColours[] = {
    {"Colors.Core.CurrVP", &clr_curr_vp, 7, kIndex},
    {"Colors.Core.OthersVP", &clr_others_vp, 236, kIndex},
    {"Colors.Core.EditObj", &clr_edit_obj, 190, kIndex},
    {"Colors.Core.EditObj2", &clr_edit_obj2, 58, kIndex},
    {"Colors.Core.CurrVpBorder", &clr_curr_vp_border, 15, kIndex},
    {"Colors.Core.Grid", &clr_grid, 0, kIndex},
    {"Colors.Core.ScreenBg", &clr_screen_bg, 0, kIndex},
    {"Colors.Core.AxisBright", &clr_axis_bright, 15, kIndex},
    {"Colors.Core.AxisDull", &clr_axis_dull, 0, kIndex},
    {"Colors.Core.Blink1", &clr_blink1, 15, kIndex},
    {"Colors.Core.Blink2", &clr_blink2, 0, kIndex},
    {"Colors.Core.Rubber", &clr_rubber, 14, kIndex},
    {"Colors.Core.RubberBorder", &clr_rubber_border, 0, kIndex},
    {"Colors.Core.RubberInfo", &clr_rubber_info, 0, kIndex},
    {"Colors.Core.RubberInfoBg", &clr_rubber_info_bg, 247, kIndex},
    {"Colors.Core.RubberErrInfo", &clr_rubber_err_info, 14, kIndex},
    {"Colors.Core.RubberErrBg", &clr_rubber_err_bg, 4, kIndex},
    {"Colors.Core.RubberErrBorder", &clr_rubber_err_border, 14, kIndex},
    {"Colors.Core.RubberBlink1", &clr_rubber_blink1, 145, kIndex},
    {"Colors.Core.RubberBlink2", &clr_rubber_blink2, 157, kIndex},
    {"Colors.Core.Cursor", &clr_cursor, 15, kIndex},
    {"Colors.Core.VisibleBoxOn", &clr_visible_box_on, 15, kIndex},
    {"Colors.Core.ClrIdxVisibleBoxOff", &clr_visible_box_off, 0, kIndex},
    {"Colors.Core.Odd", &clr_odd_rgb, 16777200, kRgb},
    {"Colors.Core.Even", &clr_even_rgb, 15794175, kRgb},
    {nullptr, nullptr, 0, 0},
};

void load_table(const COLOUR_SETTING* t) {
  for (; t->name && t->variable; ++t) {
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
