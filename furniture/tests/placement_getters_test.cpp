// The furniture attribute getters and the placement flags of groups.
#include <gtest/gtest.h>

#include "core/msg/lang_text.h"
#include "furniture/room/placement/furn_getters.h"
#include "furniture/state/module_state.h"
#include "furniture/tests/furn_fixture.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_table.h"

namespace {

using furn_test::FurnTest;

// Checks what the furniture attribute getters answer for groups that carry a given set of
// attributes, or none. FurnTest supplies the attribute writers, and SetUp adds the two definitions
// that mark a group as parametric and give its type number. Table cases make a fresh group, write
// its attributes and call the getter, so one case's attributes can't affect the next.
class GettersTest : public FurnTest {
 protected:
  void SetUp() override {
    FurnTest::SetUp();
    ASSERT_GT(blk_create(txt_load(5810), "", ATTR_LINES, 30, 255, 2, nullptr), 0);
    type_id_ = blk_create("TObjTypeID", "", ATTR_NUMBER, 10, 0, 2, nullptr);
    ASSERT_GT(type_id_, 0);
  }
  ENT_HEADER* group() { return keep(composite(OT_GROUP)); }
  ENT_HEADER* keep(ENT_HEADER* e) {
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  void set_type_id(ENT_HEADER* e, double v) {
    // The value is handed over as the raw bytes of the double, not as text.
    ASSERT_TRUE(obj_set_attr(type_id_, e, reinterpret_cast<const char*>(&v)));
  }
  void parametric(ENT_HEADER* e) {
    const std::string lines = std::string("\x01;k;1") + '\0' + "\x01";
    ASSERT_TRUE(obj_set_attr(blk_find_by_name(txt_load(5810)), e, lines.c_str()));
  }
  std::int32_t type_id_ = 0;
};

TEST_F(GettersTest, LongsTypeComesFirstThenTheTypeCodeInItsOwnOrder) {
  ENT_HEADER* e = group();
  // The number 4 beats the type code, whose 0301 would give 0.
  set_number(e, FA_LongsType, 4);
  set_text(e, FA_FurnType, "030100");
  EXPECT_EQ(GetLongsType(e), 4);
  struct Case { const char* code; int kind; } cases[] = {
      {"0301", 0}, {"0305xx", 4}, {"0308", 5}, {"0306", 6}, {"0307", 7}, {"0309", 8}, {"0310", 9},
      {"030", -1}, {"0311", -1}};
  // The first four characters decide: 0305xx gives 4 in spite of its tail. 030 is too short and
  // 0311 is no known code, so both give -1.
  for (const Case& c : cases) {
    ENT_HEADER* o = group();
    set_text(o, FA_FurnType, c.code);
    EXPECT_EQ(GetLongsType(o), c.kind) << c.code;
  }
  EXPECT_EQ(GetLongsType(group()), -1);
}

TEST_F(GettersTest, FurnitureObjectsAndTheDefaultsOfMissingAttributes) {
  ENT_HEADER* base = group();
  set_text(base, FA_FurnType, "010000");
  // Type code 010000 alone is not enough; the same group counts once it also has unit code 10.
  EXPECT_EQ(IsFurnitureObject(base), 0);
  set_text(base, FA_UnitCode, "10");
  EXPECT_EQ(IsFurnitureObject(base), 1);
  ENT_HEADER* ten = group();
  set_number(ten, FA_ObjType, 10);
  EXPECT_EQ(IsFurnitureObject(ten), 0);
  ENT_HEADER* nine = group();
  set_number(nine, FA_ObjType, 9);
  EXPECT_EQ(IsFurnitureObject(nine), 1);
  ENT_HEADER* cabinet = group();
  set_text(cabinet, FA_FurnType, "020000");
  EXPECT_EQ(IsFurnitureObject(cabinet), 1);

  ENT_HEADER* bare = group();
  // A number that no other default gives, so the unique id's fallback is seen to come from this
  // counter.
  furn_module_state.furn_unique_counter = 17;
  EXPECT_EQ(GetObjType(bare), -1);
  EXPECT_EQ(GetPlaceTypeAttr(bare), 0);
  EXPECT_EQ(GetAngleTypeAttr(bare), -1);
  EXPECT_EQ(GetPositionAttr(bare), -1);
  EXPECT_EQ(GetUnicIDAttr(bare), 17);
  // Read back as 5: the fraction is cut off, where rounding would give 6.
  set_number(bare, FA_UnicID, 5.9);
  set_number(bare, FA_Position, 3);
  const double two = 2;
  ASSERT_TRUE(obj_set_attr(blk_find_by_name("AngleType"), bare, reinterpret_cast<const char*>(&two)));
  EXPECT_EQ(GetUnicIDAttr(bare), 5);
  EXPECT_EQ(GetPositionAttr(bare), 3);
  EXPECT_EQ(GetAngleTypeAttr(bare), 2);
  furn_module_state.furn_unique_counter = 0;
  D_POINT p{};
  EXPECT_EQ(GetInbuiltPoint(bare, &p), 0);
}

TEST_F(GettersTest, PlacementFlagsByUnitCodeAndParametricType) {
  struct Case { const char* code; double posit; std::uint32_t flags; } cases[] = {
      {"2Dx", -1, 0x2000000}, {"10", 10, 0x1030000}, {"10", 9, 0x1000000}, {"1055", -1, 0x1000000},
      {"23", -1, 0x2020203}, {"31", -1, 0x3010001}, {"50", -1, 0x20000}, {"72", -1, 18}, {"99", -1, 0}, {"A1", -1, 0}};
  // A posit of -1 means the attribute is not written. For unit code 10 the value matters: Posit 10
  // adds 0x30000 to the 0x1000000 that Posit 9 gives.
  for (const Case& c : cases) {
    ENT_HEADER* g = group();
    set_text(g, FA_UnitCode, c.code);
    if (c.posit >= 0) set_number(g, FA_Posit, c.posit);
    EXPECT_EQ(TObjTypePlacementFlags(g), c.flags) << c.code << " " << c.posit;
  }
  EXPECT_EQ(TObjTypePlacementFlags(group()), 0u);
  struct Typed { double id; std::uint32_t flags; } typed[] = {{1, 0x1000000}, {2, 0x2020000}, {3, 1}, {4, 255},
                                                              {7, 18}, {8, 0x2000000}, {9, 20}};
  // These groups also carry unit code 2D, yet the flags change with the type number, so the number
  // wins for a parametric group.
  for (const Typed& t : typed) {
    ENT_HEADER* g = group();
    parametric(g);
    set_text(g, FA_UnitCode, "2D");
    set_type_id(g, t.id);
    EXPECT_EQ(TObjTypePlacementFlags(g), t.flags) << t.id;
  }
  ENT_HEADER* untyped = group();
  // Without a type number a parametric group gets 255, the same as type 4, and not the 0 of a bare
  // group.
  parametric(untyped);
  EXPECT_EQ(TObjTypePlacementFlags(untyped), 255u);
}

}  // namespace
