#include "furniture/state/module_state.h"

#include <cstdint>
#include <iterator>

#include "core/settings/opt.h"
#include "scene/params/colours.h"

ModuleState* furn_state = nullptr;
FURN_ANSWER furn_answer{};
std::int32_t furn_unique_counter = 0;
D_POINT furn_room_extents_default[2] = {};
D_POINT furn_room_extents[2] = {};
std::int32_t furn_catalogue_db = 0;
std::int32_t furn_room_type = 0;

FURN_SETTINGS furn_settings{0, 2, 2, 0, 0, 1, 0, 0, 1, 0, 0, 0};
std::uint8_t furn_clr_hang_up = 1, furn_clr_hang_up_all = 9, furn_clr_blink_cut = 1;
std::int32_t furn_in_corner = 57616, furn_marker = 15, furn_rgb1 = 16760832, furn_distance_scheme = 57601;

namespace {

const OPT_REG_ITEM kSettings[] = {
    {"M.Order.nDraftToSmbd", 4, &furn_settings.draft_to_symbols},
    {"M.Order.bCreatePic", 4, &furn_settings.create_picture},
    {"M.Order.nPicMode", 4, &furn_settings.picture_mode},
    {"M.Order.PostProcessing", 4, &furn_settings.order_post_processing},
    {"M.Init.bOldRDT", 4, &furn_settings.old_catalogue},
    {"M.Work.bMoreColors4DB", 4, &furn_settings.more_colours_db},
    {"M.Work.MarkUpdated", 4, &furn_settings.mark_updated},
    {"M.Work.EdgingColor", 4, &furn_settings.edging_colour},
    {"Smart.Add.BySet", 4, &furn_settings.add_by_set},
    {"Smart.Add.PostProc", 4, &furn_settings.add_post_processing},
    {"Smart.LL.Cutting", 4, &furn_settings.long_cutting},
    {"M.Work.nCaptionStyle", 4, &furn_settings.caption_style},
    {nullptr, 0, nullptr},
};

const COLOUR_SETTING kColours[] = {
    {"App.Core.ClrIdxHangUp", &furn_clr_hang_up, 1, 0},
    {"App.Core.ClrIdxHangUpAll", &furn_clr_hang_up_all, 9, 0},
    {"App.Core.ClrIdxBlinkCut", &furn_clr_blink_cut, 1, 0},
    {"App.Core.InCorner", &furn_in_corner, 57616, 1},
    {"App.Core.Marker", &furn_marker, 15, 1},
    {"App.Core.rgb1", &furn_rgb1, 16760832, 1},
    {nullptr, nullptr, 0, 0},
};

const FURN_COLOUR_ROW kColourRows[] = {
    {&furn_marker, 29378, 2, 2, "schemeMarkers"},
    {&furn_distance_scheme, 29378, 1, 2, "schemeDistance"},
    {&furn_in_corner, 29378, 0, 2, "schemeInCorner"},
    {&furn_clr_hang_up, 29376, 0, 0, "ClrIdxHangUp"},
    {&furn_clr_hang_up_all, 29376, 1, 0, "ClrIdxHangUpAll"},
    {&furn_clr_blink_cut, 29376, 2, 0, "ClrIdxBlinkCut"},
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
    case 2:
      *reinterpret_cast<std::intptr_t*>(out) = static_cast<std::intptr_t>(std::size(kColourRows));
      return 1;
    default:
      return 0;
  }
}
