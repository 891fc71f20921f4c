// Writes, through the scene writer, a scene of furniture units for the
// whole-program cases of the exports: a cabinet (unit code 10, position 12)
// holding two sheet details (group 17) with their sizes, texture directions
// and names, and a long detail (object type 1) with its position. With
// "typed" after the file the units also carry furniture types (the cabinet
// "100000" with its article, the sheets "010100" with a price id, the long
// detail "030000"), for the model database. With "machined" instead the
// side is moreover a panel of the older kind with its machining: butts,
// fixing lines, a slot and its contour as a path of four lines.
#include <cstdio>
#include <string>

#include "frame/registration/ui_register.h"
#include "frame/seams.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/elements/elem_attr.h"
#include "furniture/tests/older_panel_attrs.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/o_types.h"
#include "geom/model/scene_state.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"
#include "scene/file/scene_body.h"
#include "scene/tools/sample_scene.h"

namespace {

// A group holding one line, in the owner or the scene.
ENT_HEADER* group(ENT_HEADER* owner, double length) {
  ENT_HEADER* g = obj_alloc(OT_GROUP);
  if (!g) return nullptr;
  mat4_identity(&ent_data_as<COMPOSITE_DATA>(g)->placement);
  ENT_HEADER* line = obj_alloc(OT_LINE);
  if (line) {
    *ent_data_as<LINE_DATA>(line) = LINE_DATA{{0, 0, 0}, {length, 0, 0}};
    lst_append_in_slot(0, &ent_data_as<COMPOSITE_DATA>(g)->members, line);
    line->owner = g;
  }
  if (owner) {
    lst_append_in_slot(0, &ent_data_as<COMPOSITE_DATA>(owner)->members, g);
    g->owner = owner;
  } else {
    lst_append_in_slot(0, &scene_state.scene_objects, g);
  }
  return g;
}

ENT_HEADER* sheet(ENT_HEADER* owner, const char* name, double x, double y, double z, double pan_dir) {
  ENT_HEADER* g = group(owner, x);
  if (!g) return nullptr;
  elem_attr_set_text(g, "UnitCode", "20");
  elem_attr_set_number(g, "GroupID", 17);
  elem_attr_set_text(g, "ElemName", name);
  elem_attr_set_number(g, "XUnit", x);
  elem_attr_set_number(g, "YUnit", y);
  elem_attr_set_number(g, "ZUnit", z);
  elem_attr_set_number(g, "PanDir", pan_dir);
  return g;
}

// The side's machining, in the attributes of the older panels, which the
// module itself does not define.
bool machine_side(ENT_HEADER* side) {
  if (furn_test::older_panel_attributes_define()) return false;
  elem_attr_set_number(side, "CurvePath", 0);
  elem_attr_set_text(side, "FRZTRC", "1,2,10,5,0,0,0,0,0,0,0,0,0,0,2,3,20,45,0,0,0,0,0,0,0,0,0,0");
  elem_attr_set_number(side, "Facer_B", 600);
  elem_attr_set_number(side, "Facer_D", 600);
  static const char fix[] = "\x01" "a\0b\0c\0" "12,1,1\0" "a\0b\0c\0" "7,2,1\0" "\x01";
  if (!obj_set_attr(blk_find_by_name("Fix"), side, fix)) return false;
  elem_attr_set_text(side, "CNPropil", "1,1,0,10,4,8,50,300");
  ENT_HEADER* path = obj_alloc(OT_PATH);
  if (!path) return false;
  mat4_identity(&ent_data_as<COMPOSITE_DATA>(path)->placement);
  lst_append_in_slot(0, &ent_data_as<COMPOSITE_DATA>(side)->members, path);
  path->owner = side;
  elem_attr_set_number(path, "FurnPath", 1);
  const D_POINT corners[5] = {{0, 0, 0}, {600, 0, 0}, {600, 400, 0}, {0, 400, 0}, {0, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    ENT_HEADER* line = obj_alloc(OT_LINE);
    if (!line) return false;
    *ent_data_as<LINE_DATA>(line) = LINE_DATA{corners[i], corners[i + 1]};
    lst_append_in_slot(0, &ent_data_as<COMPOSITE_DATA>(path)->members, line);
    line->owner = path;
    elem_attr_set_number(line, "PathSide", i + 1);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool machined = argc == 3 && std::string(argv[2]) == "machined";
  const bool typed = machined || (argc == 3 && std::string(argv[2]) == "typed");
  if (argc != 2 && !typed) {
    std::fprintf(stderr, "usage: make_furniture_scene FILE.j7 [typed|machined]\n");
    return 2;
  }
  int ok = sample_model_setup();
  if (ok) {
    frame_seams.attributes.define = &attr_def_create;
    ui_registration_open = 1;
    AddModuleAttributes();
    ui_registration_open = 0;
  }
  ENT_HEADER* cabinet = ok ? group(nullptr, 800) : nullptr;
  ok = cabinet != nullptr;
  if (ok) {
    elem_attr_set_text(cabinet, "UnitCode", "10");
    elem_attr_set_number(cabinet, "ObjType", 0);
    elem_attr_set_number(cabinet, "PorNumber", 12);
    ENT_HEADER* side = sheet(cabinet, "Side", 600, 400, 16, 2);
    ENT_HEADER* shelf = sheet(cabinet, "Shelf", 300, 200, 18, 1);
    ENT_HEADER* rail = group(cabinet, 700);
    ok = side && shelf && rail;
    if (ok) {
      elem_attr_set_number(side, "ZUDCount", 2);
      elem_attr_set_number(rail, "ObjType", 1);
      elem_attr_set_number(rail, "Position", 4);
    }
    if (ok && typed) {
      elem_attr_set_text(cabinet, "FurnType", "100000");
      elem_attr_set_text(cabinet, "UnitName", "Cabinet");
      elem_attr_set_text(cabinet, "Article", "CB-800");
      for (ENT_HEADER* sheet_unit : {side, shelf}) {
        elem_attr_set_text(sheet_unit, "FurnType", "010100");
        elem_attr_set_number(sheet_unit, "PriceID", 5);
      }
      elem_attr_set_text(rail, "FurnType", "030000");
    }
    // The shelf is a flat panel of the older kind without machining.
    if (ok && machined) {
      ok = machine_side(side);
      elem_attr_set_number(shelf, "CurvePath", 0);
      static const char none[] = "\x01\x01";
      ok = ok && obj_set_attr(blk_find_by_name("Fix"), shelf, none);
    }
  }
  std::int32_t count = 0;
  ok = ok && scene_save(argv[1], 0, &count, nullptr, nullptr, nullptr);
  if (!ok) std::fprintf(stderr, "make_furniture_scene: %s could not be written\n", argv[1]);
  return ok ? 0 : 1;
}
