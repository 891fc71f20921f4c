/*
 * Draws a catalogue colour's look into a dialog control and passes its colour values to a sphere
 * preview beside it. A page first calls furn_material_view_make, then hands furn_material_view's
 * pointer to furn_draw_swatch. From there the pointer travels through the material library's hook
 * back into MaterialPreviewCallback.
 */
#include "furniture/dialogs/swatch.h"

#include <algorithm>

#include "frame/seams.h"
#include "furniture/catalogue/requests.h"
#include "platform/ui/ui.h"
#include "ui/controls/com_controls.h"

void MaterialPreviewCallback(const float* c, int reset, void* view) {
  auto* sphere = static_cast<CNvxViewCtrl*>(view);
  if (!sphere) return;
  if (reset || !c) {
    sphere->Nvx_SetSphTransparent(1);
    return;
  }
  sphere->Nvx_SetSphColorF(c[4], c[5], c[6]);
  sphere->Nvx_SetSphDiffuseF(c[0], c[1], c[2]);
  sphere->Nvx_SetSphSpecularF(c[8], c[9], c[10]);
  sphere->Nvx_SetSphEmissionF(c[12], c[13], c[14]);
  sphere->Nvx_SetSphTransparent(c[7]);
  sphere->Nvx_SetSphShininnes(c[16]);
}

std::int32_t furn_draw_swatch(plat::TmplDialog& dialog, int control, plat::Surface2D* surface, const OID& colour,
                              double angle, void* view) {
  if (!frame_seams.matlib.show_look || !surface) return -1;
  DB_COLOR_INFO record{};
  const std::int32_t look = DbBridgeGetColor(&record, &colour, -1) ? record.look : 0;
  frame_seams.matlib.show_look(look, &dialog, control, surface, plat::ui().system_color(plat::COLOR_BTNFACE), angle,
                               &MaterialPreviewCallback, view);
  return look;
}

bool furn_material_view_make(plat::TmplDialog& dialog, int swatch, CNvxViewCtrl& view) {
  if (view.bound()) return true;
  // Without a swatch to divide, or with the view's control already in the template, there is
  // nothing to lay out and binding alone decides.
  if (!dialog.has_item(swatch) || dialog.has_item(FURN_MATERIAL_VIEW)) return view.Bind(dialog, FURN_MATERIAL_VIEW);
  const plat::UiRect r = dialog.rect(swatch);
  // A swatch 100 wide and 40 high gives min(40, 48) = 40: the sphere takes the right 40, the
  // swatch keeps 56.
  const int gap = 4, side = std::min(r.bottom - r.top, (r.right - r.left - gap) / 2);
  if (side <= 0) return false;
  const plat::UiRect sphere{r.right - side, r.top, r.right, r.top + side};
  if (!view.Create(dialog, FURN_MATERIAL_VIEW, sphere)) return false;
  dialog.move(swatch, {r.left, r.top, r.right - side - gap, r.bottom});
  return true;
}

void* furn_material_view(CNvxViewCtrl& view) { return view.bound() ? &view : nullptr; }
