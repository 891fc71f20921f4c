// The colour swatches of the furniture dialogs: a catalogue colour's look,
// drawn by the material library through frame_seams.matlib.show_look (no
// library: nothing is drawn).
#pragma once

#include <cstdint>

#include "furniture/catalogue/db_records.h"

namespace plat {
class Surface2D;
class TmplDialog;
}
class CNvxViewCtrl;

// The material preview's control id on the pages that show a swatch.
constexpr int FURN_MATERIAL_VIEW = 1014;

// Hands a look's 17 colour values to the preview control `view` (a
// CNvxViewCtrl, may be null: nothing); reset makes its sphere clear.
void MaterialPreviewCallback(const float* colours, int reset, void* view);

// Draws the look of catalogue colour `colour` into control `control` on the
// surface of the dialog's paint, over the dialog's background, turned by
// angle degrees; its colours go to the preview control `view`. The look
// drawn (0 when the catalogue knows none), -1 when nothing was drawn.
std::int32_t furn_draw_swatch(plat::TmplDialog& dialog, int control, plat::Surface2D* surface, const OID& colour,
                              double angle, void* view = nullptr);

// The material preview of a page with a swatch (view control 1014): a square
// at the swatch's top right, as high as the swatch or half as wide, the
// swatch narrowed to leave it room. Only when the preview class is there to make; otherwise the
// page stays as it is and `view` unbound. True when `view` is bound.
bool furn_material_view_make(plat::TmplDialog& dialog, int swatch, CNvxViewCtrl& view);
// The view to hand furn_draw_swatch: `view` when bound, else null.
void* furn_material_view(CNvxViewCtrl& view);
