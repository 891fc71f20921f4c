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

// Hands a look's 17 colour values to the preview control `view` (a
// CNvxViewCtrl, may be null: nothing); reset makes its sphere clear.
void MaterialPreviewCallback(const float* colours, int reset, void* view);

// Draws the look of catalogue colour `colour` into control `control` on the
// surface of the dialog's paint, over the dialog's background, turned by
// angle degrees; its colours go to the preview control `view`. The look
// drawn (0 when the catalogue knows none), -1 when nothing was drawn.
std::int32_t furn_draw_swatch(plat::TmplDialog& dialog, int control, plat::Surface2D* surface, const OID& colour,
                              double angle, void* view = nullptr);
