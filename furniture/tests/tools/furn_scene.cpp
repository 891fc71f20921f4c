// Writes the scene of the furniture elements' case through the scene writer:
// a panel group (a 600 by 400 sheet of thickness 16 with one slot, built from
// its description, carrying its tag-61 blob) and a straight profile 700 long
// with a mitred finish in a group carrying its element description (tag 60).
// With "named" after the file, the scene also keeps a named shape "Rail" (a
// 40 by 20 rectangle, shape kind 1000) that no object uses, all entries saved.
// With "worktop" the scene holds instead one worktop element: the 600 by 400
// panel group inside a group carrying an element description that says
// otherwise (kind 1, sub-kind 2, 900 by 700 of material 15, a sheet of the
// program's demo catalogue, side 0 faced by profile 7), "ObjType" 1 and
// "Facer_D" 0, so a rebuild on opening shows in its sizes and facing.
#include <cstdio>
#include <cstring>
#include <numbers>

#include "frame/registration/ui_register.h"
#include "frame/seams.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/catalogue/db_records.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/elements/elem_desc.h"
#include "furniture/elements/profile_rail.h"
#include "furniture/elements/panel_element.h"
#include "furniture/elements/section_shapes.h"
#include "furniture/panels/panel_build.h"
#include "geom/model/o_group.h"
#include "geom/model/o_list.h"
#include "geom/model/scene_state.h"
#include "geom/surface/outline_steps.h"
#include "scene/attr/attr_defs.h"
#include "scene/file/scene_body.h"
#include "scene/named/named_tables.h"
#include "scene/panel/pnl_registry.h"
#include "scene/tools/sample_scene.h"

namespace {

ENT_HEADER* panel_group() {
  PanelDesc d;
  PanelDescInit(&d);
  d.material = 5;
  d.thickness = d.section.thickness = 16;
  d.direction = 90;
  CONTOUR outline{};
  OutlineSteps o(geo_tolerance, 0, 0);
  o.polygon({{0, 0, 0}, {600, 0, 0}, {600, 400, 0}, {0, 400, 0}});
  if (!o.take(&outline)) return nullptr;
  const int based = pnl_base_set_from_params(&d.section, 1, 0, &outline) > 0;
  cnt_free_points(&outline);
  if (!based) return nullptr;
  d.set_size(600, 400);
  d.outline_kind = PANEL_RECT;
  d.slots = {PanelSlot{0, 0, 3, 20, 4, 8, 30, 300, 0, 1}};
  ENT_HEADER* g = PanelDescMakeObject(&d, nullptr);
  if (g) elem_attr_set_text(g, "FurnType", "010100");
  return g;
}

ENT_HEADER* profile_group() {
  const ProfileSection plank{100, "", 0, 0, 0, 0, 40, 20};
  const ElemEnd finish{1, std::numbers::pi / 4, {}};
  ENT_HEADER* body = ProfileRailStraight(plank, nullptr, 700, 0, nullptr, &finish);
  if (!body) return nullptr;
  ElemDesc d;
  d.kind = ELEM_PROFILE;
  d.sub_kind = 3;
  d.profile.profile[16] = 9;
  d.profile.length = 700;
  d.profile.finish = finish;
  ENT_HEADER* g = ElemWrapInGroup(body, &d);
  if (!g) return nullptr;
  elem_attr_set_text(g, "FurnType", "040000");
  elem_attr_set_number(g, "PriceID", 9);
  elem_attr_set_number(g, "XUnit", 700);
  return g;
}

ENT_HEADER* worktop_element() {
  ENT_HEADER* panel = panel_group();
  if (!panel) return nullptr;
  ElemDesc d;
  d.kind = ELEM_PANEL;
  d.sub_kind = 2;
  d.element[16] = 4;
  d.panel.material = obj_id_of(db_oid_of(15));  // pine, a sheet material
  d.panel.sizes[0] = 900, d.panel.sizes[1] = 700;
  d.panel.sides[0].attach.flags = ATTACH_PROFILE;
  d.panel.sides[0].attach.profile[16] = 7;
  ENT_LIST one;
  lst_init(&one);
  lst_append(&one, panel);
  ENT_HEADER* g = omod_group_take(&one);
  if (!g || !ElemDescToBlob(g, &d)) return nullptr;
  elem_attr_set_number(g, "ObjType", 1);
  elem_attr_set_number(g, "Facer_D", 0);
  elem_attr_set_text(g, "FurnType", "030300");
  return g;
}

}  // namespace

int main(int argc, char** argv) {
  const bool named = argc == 3 && std::strcmp(argv[2], "named") == 0;
  const bool worktop = argc == 3 && std::strcmp(argv[2], "worktop") == 0;
  if (argc != 2 && !named && !worktop) {
    std::fprintf(stderr, "usage: furn_scene FILE.j7 [named|worktop]\n");
    return 2;
  }
  int ok = sample_model_setup();
  if (ok) {
    frame_seams.attributes.define = &attr_def_create;
    ui_registration_open = 1;
    AddModuleAttributes();
    ui_registration_open = 0;
    pnl_registry_init();
    named_tables_seams_install();
    ElemModuleSetUp();
    panel_element_install();
  }
  ENT_HEADER* panel = ok ? (worktop ? worktop_element() : panel_group()) : nullptr;
  ENT_HEADER* profile = ok && !worktop ? profile_group() : nullptr;
  ok = panel && (profile || worktop);
  if (ok && named) {
    const double rail[2] = {40, 20};
    ok = pnl_shape_define("Rail", 1000, sizeof rail, rail) > 0;
    named_tables.save_all = 1;
  }
  if (ok) {
    lst_append_in_slot(0, &scene_state.scene_objects, panel);
    if (profile) lst_append_in_slot(0, &scene_state.scene_objects, profile);
  }
  std::int32_t count = 0;
  ok = ok && scene_save(argv[1], 0, &count, nullptr, nullptr, nullptr);
  if (!ok) std::fprintf(stderr, "furn_scene: %s could not be written\n", argv[1]);
  return ok ? 0 : 1;
}
