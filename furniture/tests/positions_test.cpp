// Furniture type codes, position numbering and the module's small callbacks
// over the real object model and attribute store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/app/hooks.h"
#include "core/app/product.h"
#include "core/msg/txt.h"
#include "core/params/mapper.h"
#include "core/text/resfield.h"
#include "furniture/frame/furn_positions.h"
#include "furniture/frame/module_info.h"
#include "furniture/frame/small_callbacks.h"
#include "furniture/state/module_state.h"
#include "furniture/tests/furn_fixture.h"
#include "furniture/util/module_utils.h"
#include "geom/model/o_list.h"
#include "geom/model/scene_state.h"
#include "platform/files/paths.h"

namespace {

// The scene list and the position counter are global, so each test has to start and end with both
// empty. Objects reach the scene through furniture(), and their numbers are read back through
// number().
class PositionsTest : public furn_test::FurnTest {
 protected:
  void SetUp() override {
    FurnTest::SetUp();
    PositionCounterSet(0);
    furn_insert_numbering = 1;
  }
  // The objects are destroyed while the base fixture is still set up, and the counter goes back to
  // 0 so that later numbering starts at 1.
  void TearDown() override {
    obj_destroy_list(&scene_state.scene_objects);
    PositionCounterSet(0);
    FurnTest::TearDown();
  }
  // A furniture object of the type in the scene (or in the owner).
  ENT_HEADER* furniture(const char* type, ENT_HEADER* owner = nullptr, int kind = OT_GROUP) {
    ENT_HEADER* e = composite(kind);
    // A null type leaves the attribute off altogether, which is how the tests get an object with
    // no type code.
    if (type) set_text(e, FA_FurnType, type);
    if (owner) add(owner, e);
    else lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  // Returns -1 when the object lacks the attribute, so a -1 in the expectations below means not
  // numbered. The attribute's bytes are copied into a double, because the char buffer need not be
  // aligned for one.
  static double number(const ENT_HEADER* e, FurnAttr a) {
    char value[ATTR_VALUE_MAX + 1] = {};
    if (!obj_get_attr(furn_attrs[a], e, value)) return -1;
    double d = 0;
    std::memcpy(&d, value, sizeof d);
    return d;
  }
};

// The lead digit is 0 for 100000 although the code begins with 1, while 520300 gives 5 and the
// one-character code 2 gives 2. An object without a code reads like the base type.
TEST_F(PositionsTest, TypeCodesAsTheModuleReadsThem) {
  struct Case {
    const char* type;
    bool not_base, type10;
    int lead;
  } cases[] = {{"010000", false, false, 0}, {"100000", true, true, 0}, {"520300", true, false, 5},
               {"2", true, false, 2},       {nullptr, false, false, 0}};
  for (const Case& c : cases) {
    ENT_HEADER* e = furniture(c.type);
    EXPECT_EQ(IsFurnTypeNotBase(e), c.not_base) << (c.type ? c.type : "none");
    EXPECT_EQ(IsFurnType10(e), c.type10) << (c.type ? c.type : "none");
    EXPECT_EQ(FurnTypeLeadDigit(e), c.lead) << (c.type ? c.type : "none");
  }
  // Room for six digits and the terminator. A null object makes the read return 0, but the buffer
  // is still filled with zeros and can be used.
  char code[7];
  EXPECT_EQ(ReadFurnTypeAttr(nullptr, code), 0);
  EXPECT_STREQ(code, "000000");
}

// Units are numbered parent first, then its members in order: cabinet 1, side 2, shelf 3. The base
// object uses up no number, so the counter stands at 3 afterwards.
TEST_F(PositionsTest, NumberingTwiceKeepsUnitsAndNumbersOnlyNewObjects) {
  ENT_HEADER* cabinet = furniture("100000");
  ENT_HEADER* side = furniture("010100", cabinet);
  ENT_HEADER* shelf = furniture("010200", cabinet);
  ENT_HEADER* base = furniture("010000");
  ASSERT_EQ(furn_number_scene(1), 1);
  EXPECT_EQ(number(cabinet, FA_UnitPos), 1);
  EXPECT_EQ(number(side, FA_UnitPos), 2);
  EXPECT_EQ(number(shelf, FA_UnitPos), 3);
  EXPECT_EQ(number(base, FA_UnitPos), -1) << "the base type is not numbered";
  // Parents: a top-level object has TopParentPos 0, its members the top's unit.
  EXPECT_EQ(number(cabinet, FA_TopParentPos), 0);
  EXPECT_EQ(number(cabinet, FA_DetailPos), 1);
  // ParentPos holds the unit number of the owner, here the cabinet's 1. DetailPos counts anew
  // within each owner, so side and shelf get 1 and 2, while LevelPos is the depth, 2 for a member.
  EXPECT_EQ(number(side, FA_ParentPos), 1);
  EXPECT_EQ(number(side, FA_TopParentPos), 1);
  EXPECT_EQ(number(side, FA_LevelPos), 2);
  EXPECT_EQ(number(side, FA_DetailPos), 1);
  EXPECT_EQ(number(shelf, FA_DetailPos), 2);
  EXPECT_EQ(PositionCounterGet(), 3);

  // The second run skips objects that already have a unit and goes on from the counter, so the
  // door gets 3 + 1 = 4.
  ENT_HEADER* door = furniture("100000");
  ASSERT_EQ(furn_number_scene(1), 1);
  EXPECT_EQ(number(cabinet, FA_UnitPos), 1);
  EXPECT_EQ(number(side, FA_UnitPos), 2);
  EXPECT_EQ(number(shelf, FA_UnitPos), 3);
  EXPECT_EQ(number(door, FA_UnitPos), 4);
  EXPECT_EQ(PositionCounterGet(), 4);

  // Renumbering from scratch starts again at 1; clearing only leaves none.
  ASSERT_EQ(NumberFurnitureObjects(1, 0), 1);
  // Starting again at 1, the scene order cabinet, side, shelf, door brings the door back to 4.
  EXPECT_EQ(number(door, FA_UnitPos), 4);
  // A second argument of 1 stops after clearing, so the numbers are gone and the counter is back
  // at 0.
  ASSERT_EQ(NumberFurnitureObjects(1, 1), 1);
  EXPECT_EQ(number(cabinet, FA_UnitPos), -1);
  EXPECT_EQ(number(side, FA_DetailPos), -1);
  EXPECT_EQ(number(side, FA_LevelPos), 2) << "LevelPos stays";
  EXPECT_EQ(PositionCounterGet(), 0);
}

// Both objects get the same two numbers, so the type code alone makes the difference. The visit
// returns 1 for the skipped base object as well, and on the other one it leaves CommonPos in
// place.
TEST_F(PositionsTest, ClearingLeavesTheBaseTypeAlone) {
  ENT_HEADER* base = furniture("010000");
  ENT_HEADER* unit = furniture("100000");
  for (ENT_HEADER* e : {base, unit}) {
    set_number(e, FA_UnitPos, 7);
    set_number(e, FA_CommonPos, 9);
  }
  EXPECT_EQ(ClearPositionsVisit(base), 1);
  EXPECT_EQ(ClearPositionsVisit(unit), 1);
  EXPECT_EQ(number(base, FA_UnitPos), 7);
  EXPECT_EQ(number(unit, FA_UnitPos), -1);
  EXPECT_EQ(number(unit, FA_CommonPos), 9);
}

TEST_F(PositionsTest, RoomOwnersAndTheOperationsThatMayNotPickThem) {
  // The room type is global module state and is put back in the last line. The checks in between
  // are EXPECTs, which do not leave the test early and so cannot skip that line.
  const std::int32_t kept = furn_module_state.furn_room_type;
  furn_module_state.furn_room_type = OT_PANEL;  // panels stand for rooms here
  ENT_HEADER* room = furniture(nullptr, nullptr, OT_PANEL);
  ENT_HEADER* wall = furniture(nullptr, room);
  ENT_HEADER* piece = furniture(nullptr, wall);
  ENT_HEADER* loose = furniture(nullptr);
  // The search climbs through more than one owner: from the piece to the wall, then to the room.
  EXPECT_EQ(ResolvePickToRoom(piece), room);
  EXPECT_EQ(ResolvePickToRoom(room), room) << "a room without a Room owner is itself";
  EXPECT_EQ(ResolvePickToRoom(loose), loose);
  // For these commands a room is turned into no pick at all. Command 11 lets the room through, and
  // command 23 lets through an object that is no room.
  for (int command : {23, 29, 30, 43, 1010}) EXPECT_EQ(FilterRoomForOperation(command, room), nullptr) << command;
  EXPECT_EQ(FilterRoomForOperation(11, room), room);
  EXPECT_EQ(FilterRoomForOperation(23, loose), loose);
  furn_module_state.furn_room_type = kept;
}

// Needs neither scene nor attributes, so it loads the language resources itself; the expected
// texts are read from the same resources.
class SmallCallbacksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(txt_lang_load((plat::program_folder() + "OrdelRu.so").c_str()));
    hook_set(HOOK_PRODUCT_INFO, &ProductInfo);
  }
  // The hook and the neighbour callbacks are global, and the lambdas a test puts there must not
  // answer calls from later tests.
  void TearDown() override {
    app_hooks[HOOK_PRODUCT_INFO] = nullptr;
    furn_neighbours = FURN_NEIGHBOURS{};
  }
};

// Kinds 12 and 13 read their names from different resources, and the catalogue backend picks the
// field: backend 0 takes field 1 and backend 1 takes field 0.
TEST_F(SmallCallbacksTest, ProductInfoLeavesKinds9And16ToTheCoreAndNamesTheDatabases) {
  char out[260];
  for (int kind : {9, 16}) EXPECT_EQ(ProductInfo(kind, out), 0) << kind;
  furn_neighbours.catalogue_backend = [] { return 0; };
  ASSERT_EQ(ProductInfo(12, out), 1);
  EXPECT_STREQ(out, txt_res_field(29309, 1));
  ASSERT_EQ(ProductInfo(13, out), 1);
  EXPECT_STREQ(out, txt_res_field(29308, 1));
  furn_neighbours.catalogue_backend = [] { return 1; };
  ASSERT_EQ(ProductInfo(12, out), 1);
  EXPECT_STREQ(out, txt_res_field(29309, 0));
}

// Mapper 1003 has parts 0 to 7, and part 8 is the first that returns 0. Each provider answers 0
// for what it does not have.
TEST_F(SmallCallbacksTest, MapperPartsEndAtTheMappersLastPart) {
  char out[MAPPER_NAME_SIZE];
  for (int part = 0; part < 8; ++part) {
    ASSERT_EQ(MapperPartText(1003, part, out), 1) << part;
    EXPECT_STREQ(out, txt_res_field(29225, part));
  }
  EXPECT_EQ(MapperPartText(1003, 8, out), 0);
  EXPECT_EQ(MapperPartText(1004, 0, out), 0) << "1004 is the second provider's";
  EXPECT_EQ(MapperPartText2(1004, 4, out), 1);
  EXPECT_EQ(MapperPartText2(1009, 2, out), 0);
}

// Nothing here sets the caption style, so the title buffer must come back untouched.
TEST_F(SmallCallbacksTest, TheTitleStaysWithoutCaptionStyleOne) {
  char title[64] = "a.j3d";
  AddSetNameToTitle(title, sizeof title);
  EXPECT_STREQ(title, "a.j3d");
}

}  // namespace
