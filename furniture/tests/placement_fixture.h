// Placement tests: the room's object model with the module's attributes
// registered as at start-up, furniture boxes and groups built in the test.
#pragma once

#include <cstring>
#include <string>

#include "core/msg/lang_text.h"
#include "frame/registration/ui_register.h"
#include "frame/seams.h"
#include "furniture/attrs/attr_defs.h"
#include "furniture/frame/neighbours.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/room/placement/place_table.h"
#include "furniture/room/placement/placement_seams.h"
#include "furniture/state/module_state.h"
#include "furniture/tests/room_fixture.h"
#include "geom/model/o_extents.h"
#include "scene/objops/objops.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"

namespace place_test {

// Gives tests a scene in which furniture groups can be built, marked with attributes, moved and
// compared with a placement result. SetUp registers the module's attributes on top of the room
// fixture, and the static helpers then build bodies and groups and write attribute values through
// those definitions. Results are read back through expect_box and unic. The neighbour, placement
// and counter state is global, so it is reset both before and after a test.
class PlacementTest : public room_test::RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    // The define seam is filled before AddModuleAttributes, and registration is open for that call
    // alone.
    frame_seams.attributes.define = &attr_def_create;
    ui_registration_open = 1;
    AddModuleAttributes();
    ui_registration_open = 0;
    ASSERT_GT(blk_create(txt_load(5810), "", ATTR_LINES, 30, 255, 2, nullptr), 0);
    ASSERT_GT(blk_create("TObjTypeID", "", ATTR_NUMBER, 10, 0, 2, nullptr), 0);
    furn_neighbours = FURN_NEIGHBOURS{};
    placement_seams = PLACEMENT_SEAMS{};
    furn_module_state.furn_unique_counter = 0;
  }
  void TearDown() override {
    PlacementStateRelease();
    place_run = PLACEMENT_RUN{};
    furn_neighbours = FURN_NEIGHBOURS{};
    placement_seams = PLACEMENT_SEAMS{};
    furn_module_state.furn_unique_counter = 0;
    frame_seams.attributes.define = nullptr;
    RoomTest::TearDown();
    // With the ids zeroed, text and yes look a definition up by name instead of using an id from a
    // finished test.
    std::memset(furn_attrs, 0, sizeof furn_attrs);
  }

  // Appended to the scene (freed with it).
  static ENT_HEADER* in_scene(ENT_HEADER* e) {
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  // A box body from lo of the size.
  static ENT_HEADER* box(D_POINT lo, D_POINT size) {
    CNTR* piece = box_piece(1, 0, size);
    // The size lies in the body's own coordinates and lo goes into its placement, so a size of 500
    // at lo.x 100 covers 100 to 600.
    ENT_HEADER* b = body({piece}, model_test::shifted(lo.x, lo.y, lo.z));
    cntr_free(&piece);
    // The body's own box, as the program keeps it.
    ent_data_as<BREP_DATA>(b)->box[0] = D_POINT{0, 0, 0};
    ent_data_as<BREP_DATA>(b)->box[1] = size;
    return b;
  }
  // A group holding one box, carrying the furniture attributes given (-1: none).
  static ENT_HEADER* cabinet(D_POINT lo, D_POINT size, int obj_type, int place_type = -1, int position = -1) {
    ENT_HEADER* g = composite(OT_GROUP);
    add(g, box(lo, size));
    // A negative value leaves the attribute unset, which is not the same as 0: zero is a real
    // type.
    if (obj_type >= 0) number(g, FA_ObjType, obj_type);
    if (place_type >= 0) number(g, FA_PlaceType, place_type);
    if (position >= 0) number(g, FA_Position, position);
    return g;
  }
  // Moves the object with its members, as the program moves objects.
  static void move(ENT_HEADER* e, double x, double y, double z) {
    const MAT4 m = model_test::shifted(x, y, z);
    ASSERT_EQ(obj_transform_tree(e, &m), 1);
  }
  static void number(ENT_HEADER* e, FurnAttr a, double v) { EXPECT_TRUE(furn_attr_set_number(e, a, v)); }
  static void text(ENT_HEADER* e, FurnAttr a, const std::string& v) {
    // An id of 0 means no definition is cached for the attribute, so the row's name is used to
    // find one.
    const std::int32_t definition = furn_attrs[a] ? furn_attrs[a] : blk_find_by_name(furn_attr_rows[a].name);
    ASSERT_TRUE(obj_set_attr(definition, e, v.c_str()));
  }
  // A yes/no attribute set to yes.
  static void yes(ENT_HEADER* e, FurnAttr a) {
    // The first byte carries the yes; the other nine are zero.
    const char bytes[10] = {1};
    const std::int32_t definition = furn_attrs[a] ? furn_attrs[a] : blk_find_by_name(furn_attr_rows[a].name);
    ASSERT_TRUE(obj_set_attr(definition, e, bytes));
  }
  static void parametric(ENT_HEADER* e, double type_id) {
    // The zero byte between the two lines is added as a character, because a literal turned into a
    // string would end there.
    const std::string lines = std::string("\x01;k;1") + '\0' + "\x01";
    ASSERT_TRUE(obj_set_attr(blk_find_by_name(txt_load(5810)), e, lines.c_str()));
    ASSERT_TRUE(obj_set_attr(blk_find_by_name("TObjTypeID"), e, reinterpret_cast<const char*>(&type_id)));
  }
  static void expect_box(const PLACE_DESC& d, D_POINT lo, D_POINT hi) {
    // Corners 0 and 6 are opposite ends of the box, so these two fix its extent on the three axes.
    EXPECT_NEAR(d.corners[0].x, lo.x, 1e-6);
    EXPECT_NEAR(d.corners[0].y, lo.y, 1e-6);
    EXPECT_NEAR(d.corners[0].z, lo.z, 1e-6);
    EXPECT_NEAR(d.corners[6].x, hi.x, 1e-6);
    EXPECT_NEAR(d.corners[6].y, hi.y, 1e-6);
    EXPECT_NEAR(d.corners[6].z, hi.z, 1e-6);
  }
  static int unic(const ENT_HEADER* e) {
    // The stored number is cut to a whole one, and -1 stands for a missing attribute.
    double v = 0;
    return furn_attr_number(e, FA_UnicID, &v) ? static_cast<int>(v) : -1;
  }
};

}  // namespace place_test
