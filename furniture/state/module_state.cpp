/*
 * Holds the single instance of the module's process-wide state and the tables that point into its
 * fields. Two hook functions hand those tables out, so whoever follows a row's pointer reaches the
 * live setting and not a copy. The dialogs' options are the exception: they are copied from the
 * same settings at each call.
 */
#include "furniture/state/module_state.h"

#include <cstdint>
#include <iterator>

#include "core/settings/opt.h"
#include "scene/params/colours.h"

FURN_MODULE_STATE furn_module_state{};

// Assignment keeps the object's address, so the pointers in the tables below stay valid.
// furn_state and furn_event_dll just become null, so whatever they point to must be released
// beforehand.
void furn_module_state_reset() { furn_module_state = FURN_MODULE_STATE{}; }

DialogOptions furn_dialog_options() {
  const FURN_SETTINGS& s = furn_module_state.furn_settings;
  // Filled by position in the order AngleCutSource, ColouredCaptions, MarkChanges; all three have
  // one type, so a swap would compile unnoticed.
  return {s.long_cutting, s.caption_style, s.mark_updated};
}

namespace {

const OPT_REG_ITEM kSettings[] = {
    {"M.Order.nDraftToSmbd", 4, &furn_module_state.furn_settings.draft_to_symbols},
    {"M.Order.bCreatePic", 4, &furn_module_state.furn_settings.create_picture},
    {"M.Order.nPicMode", 4, &furn_module_state.furn_settings.picture_mode},
    {"M.Order.PostProcessing", 4, &furn_module_state.furn_settings.order_post_processing},
    {"M.Init.bOldRDT", 4, &furn_module_state.furn_settings.old_catalogue},
    {"M.Work.bMoreColors4DB", 4, &furn_module_state.furn_settings.more_colours_db},
    {"M.Work.MarkUpdated", 4, &furn_module_state.furn_settings.mark_updated},
    {"M.Work.EdgingColor", 4, &furn_module_state.furn_settings.edging_colour},
    {"Smart.Add.BySet", 4, &furn_module_state.furn_settings.add_by_set},
    {"Smart.Add.PostProc", 4, &furn_module_state.furn_settings.add_post_processing},
    {"Smart.LL.Cutting", 4, &furn_module_state.furn_settings.long_cutting},
    {"M.Work.nCaptionStyle", 4, &furn_module_state.furn_settings.caption_style},
    {nullptr, 0, nullptr},
};

// The third column repeats the initial values in FURN_MODULE_STATE, so change both together. The
// last column is 0 for byte variables and 1 for 32-bit ones.
const COLOUR_SETTING kColours[] = {
    {"App.Core.ClrIdxHangUp", &furn_module_state.furn_clr_hang_up, 1, 0},
    {"App.Core.ClrIdxHangUpAll", &furn_module_state.furn_clr_hang_up_all, 9, 0},
    {"App.Core.ClrIdxBlinkCut", &furn_module_state.furn_clr_blink_cut, 1, 0},
    {"App.Core.InCorner", &furn_module_state.furn_in_corner, 57616, 1},
    {"App.Core.Marker", &furn_module_state.furn_marker, 15, 1},
    {"App.Core.rgb1", &furn_module_state.furn_rgb1, 16760832, 1},
    {nullptr, nullptr, 0, 0},
};

// Unlike the two tables above, this one has no closing null row; its length is given by request 2.
const FURN_COLOUR_ROW kColourRows[] = {
    {&furn_module_state.furn_marker, 29378, 2, 2, "schemeMarkers"},
    {&furn_module_state.furn_distance_scheme, 29378, 1, 2, "schemeDistance"},
    {&furn_module_state.furn_in_corner, 29378, 0, 2, "schemeInCorner"},
    {&furn_module_state.furn_clr_hang_up, 29376, 0, 0, "ClrIdxHangUp"},
    {&furn_module_state.furn_clr_hang_up_all, 29376, 1, 0, "ClrIdxHangUpAll"},
    {&furn_module_state.furn_clr_blink_cut, 29376, 2, 0, "ClrIdxBlinkCut"},
};

}  // namespace

int ModuleSettingsList(int request, const OPT_REG_ITEM** out) {
  if (request != 0 || !out) return 0;
  *out = kSettings;
  return 1;
}

int ModuleColourSettings(int request, const COLOUR_SETTING** out) {
  if (!out) return 0;
  switch (request) {
    case 0:
      *out = kColours;
      return 1;
    case 1:
      *reinterpret_cast<const FURN_COLOUR_ROW**>(out) = kColourRows;
      return 1;
    // Here the caller's pointer receives a number, 6 for the present rows, to be read as an
    // integer and not followed.
    case 2:
      *reinterpret_cast<std::intptr_t*>(out) = static_cast<std::intptr_t>(std::size(kColourRows));
      return 1;
    default:
      return 0;
  }
}
