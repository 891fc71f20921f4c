// The panel slots of the parametric-object engine's cut step: a panel read
// into a description, a contour operation added, the panel built again and
// the material record applied.
#include "furniture/panels/panel_cut.h"

#include <memory>

#include "furniture/elements/elem_attr.h"
#include "furniture/panels/panel_build.h"
#include "furniture/panels/panel_desc.h"
#include "furniture/tobj/tobj_panel.h"
#include "geom/model/o_entity.h"
#include "geom/model/o_types.h"
#include "scene/panel/pnl_registry.h"

namespace {

// A panel group reads its whole description; a bare Panel object only its
// working record. The frame comes out and the description stays unplaced,
// so the rebuilt panel is made in the panel's own frame.
void* info_from_object(ENT_HEADER* panel, MAT4* frame) {
  if (!panel) return nullptr;
  auto d = std::make_unique<PanelDesc>();
  if (IsObjBlob61(panel)) {
    if (!PanelDescFromObject(panel, d.get(), 0)) return nullptr;
  } else if (panel->type == OT_PANEL) {
    if (!draft_from_panel(&d->section, panel, 1)) return nullptr;
    d->thickness = d->section.thickness;
    mat4_identity(&d->placement);
  } else {
    return nullptr;
  }
  *frame = d->placement;
  mat4_identity(&d->placement);
  return d.release();
}

// The contour is kept by the registry's stored-contour generator (kind 1).
int add_item(void* info, const CONTOUR* contour, const PNL_PLACE* place) {
  auto* d = static_cast<PanelDesc*>(info);
  return pnl_op_add(&d->section, place, PNL_FROM_PARAMS, 1, 0, contour, 0, nullptr) > 0 ? 1 : 0;
}

ENT_HEADER* build(void* info) { return PanelDescMakeObject(static_cast<PanelDesc*>(info), nullptr); }

void free_info(void* info) { delete static_cast<PanelDesc*>(info); }

// The record's material becomes the panel's (its colours, "PriceID" and the
// blob), with the grain along the record's angle.
int apply_material(ENT_HEADER* panel, const TObjPanelMaterial* record) {
  PanelDesc d;
  if (!PanelDescFromObject(panel, &d, 1)) return 0;
  d.material = record->material;
  d.direction = record->grain_angle;
  PanelApplyMaterial(panel, nullptr, &d);
  elem_attr_set_number(panel, "PriceID", d.material);
  return PanelDescToBlob(panel, &d);
}

}  // namespace

void panel_cut_install() {
  tobj_panel_seams.panel_info_from_object = &info_from_object;
  tobj_panel_seams.panel_info_add_item = &add_item;
  tobj_panel_seams.panel_info_build = &build;
  tobj_panel_seams.panel_info_free = &free_info;
  tobj_panel_seams.panel_material = &apply_material;
}

void panel_cut_uninstall() {
  tobj_panel_seams.panel_info_from_object = nullptr;
  tobj_panel_seams.panel_info_add_item = nullptr;
  tobj_panel_seams.panel_info_build = nullptr;
  tobj_panel_seams.panel_info_free = nullptr;
  tobj_panel_seams.panel_material = nullptr;
}
