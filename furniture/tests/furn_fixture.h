// Furniture tests over the real object model and attribute store: the
// definitions registered as at start-up, small object trees built in the test.
#pragma once

#include <cstring>
#include <string>

#include "core/alloc/alloc.h"
#include "frame/registration/ui_register.h"
#include "frame/seams.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/frame/neighbours.h"
#include "geom/tests/model/model_fixture.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_seams.h"

namespace furn_test {

class FurnTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    blk_create_stores();
    attr_seams_install();
    frame_seams.attributes.define = &attr_def_create;
    ui_registration_open = 1;
    AddModuleAttributes();
    ui_registration_open = 0;
    furn_neighbours = FURN_NEIGHBOURS{};
  }
  void TearDown() override {
    furn_neighbours = FURN_NEIGHBOURS{};
    frame_seams.attributes.define = nullptr;
    ModelTest::TearDown();
    attr_seams_remove();
    blk_free_stores();
    std::memset(furn_attrs, 0, sizeof furn_attrs);
  }

  // An object carrying a data record of the kind (a composite when it has members).
  static ENT_HEADER* with_kind(int kind, int type = OT_GROUP) {
    ENT_HEADER* e = composite(type);
    auto* blob = static_cast<std::uint8_t*>(VMalloc(4));
    blob[0] = 2;
    blob[1] = 0;
    blob[2] = static_cast<std::uint8_t>(kind & 0xFF);
    blob[3] = static_cast<std::uint8_t>((kind >> 8) & 0xFF);
    e->blob = blob;
    return e;
  }
  static void set_number(ENT_HEADER* e, FurnAttr a, double v) {
    ASSERT_TRUE(obj_set_attr(furn_attrs[a], e, reinterpret_cast<const char*>(&v)));
  }
  static void set_text(ENT_HEADER* e, FurnAttr a, const std::string& v) {
    ASSERT_TRUE(obj_set_attr(furn_attrs[a], e, v.c_str()));
  }
};

// A closed path of four lines round the rectangle (0, 0)-(w, h): the section
// outline the element tests save as a contour file.
inline ENT_HEADER* rectangle_path(double w, double h) {
  ENT_HEADER* path = obj_alloc(OT_PATH);
  if (!path) return nullptr;
  auto* pd = ent_data_as<PATH_DATA>(path);
  mat4_identity(&pd->placement);
  pd->box[0] = D_POINT{0, 0, 0};
  pd->box[1] = D_POINT{w, h, 0};
  const D_POINT corners[5] = {{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, h, 0}, {0, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    ENT_HEADER* piece = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(piece) = LINE_DATA{corners[i], corners[i + 1]};
    lst_append_in_slot(0, &pd->members, piece);
    piece->owner = path;
  }
  return path;
}

}  // namespace furn_test
