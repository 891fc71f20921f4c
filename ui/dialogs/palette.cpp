/*
 * Fills the one shared table of colours and pens from the platform kit's fixed colours and the
 * current system colours. The values are a snapshot, so a later change of the system colours does
 * not show until the table is filled again. Freeing sets everything back to zero, the ready mark
 * included.
 */
#include "ui/dialogs/palette.h"

#include "platform/ui/pens.h"
#include "platform/ui/ui.h"

UI_PALETTE ui_palette{};

namespace {

constexpr const std::uint32_t (&kStandard)[16] = plat::kit_colours;
// The Windows indexes of the system colours, in the palette's order.
constexpr int kSystemIndex[PAL_SYSTEM_COUNT] = {21, 16, 15, 20, 17, 13, 14, 4, 7, 24, 23, 5, 8};
constexpr int kPenColours[9] = {PAL_3D_DARK_SHADOW, PAL_BUTTON_SHADOW, PAL_BUTTON_FACE, PAL_BUTTON_HIGHLIGHT,
                                PAL_GRAY_TEXT,      PAL_HIGHLIGHT,     PAL_HIGHLIGHT_TEXT, PAL_WINDOW,
                                PAL_WINDOW_TEXT};

}  // namespace

void ui_palette_init() {
  for (int i = 0; i < 16; ++i) {
    ui_palette.standard[i] = kStandard[i];
    ui_palette.standard_desc[15 - i] = kStandard[i];
    ui_palette.standard_pens[i] = {kStandard[i], 1};
  }
  for (int i = 0; i < PAL_SYSTEM_COUNT; ++i) ui_palette.system[i] = plat::ui().system_color(kSystemIndex[i]);
  // Needs the system colours filled in just above: pen 5, for example, copies
  // system[PAL_HIGHLIGHT].
  for (int i = 0; i < 9; ++i) ui_palette.system_pens[i] = {ui_palette.system[kPenColours[i]], 0};
  ui_palette.light_pen = {0xF0F0F0, 1};
  ui_palette.ready = 1;
}

void ui_palette_free() { ui_palette = UI_PALETTE{}; }
