// Unit numbering before the exports, the shared attribute readers, panel
// side lengths, and the unit code classes with their selection filters.
#include "furniture/model/unit_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "furniture/elements/elem_attr.h"
#include "furniture/model/unit_filters.h"
#include "furniture/tests/furn_fixture.h"
#include "geom/curves/contour.h"
#include "geom/model/o_list.h"
#include "geom/model/o_seams.h"
#include "geom/model/scene_state.h"
#include "geom/surface/outline_steps.h"
#include "scene/panel/pnl_codes.h"

namespace {

// Each test builds a small scene of groups with attributes, runs the numbering, reading or
// selection code on it and compares what comes back. The helpers rely on two conventions: a group
// made with a null code has no UnitCode, and an attribute that cannot be read as a number shows as
// -1.
class UnitNumbersTest : public furn_test::FurnTest {
 protected:
  // A group with the unit code, in the owner or the scene.
  ENT_HEADER* unit(ENT_HEADER* owner, const char* code) {
    ENT_HEADER* g = composite(OT_GROUP);
    if (code) elem_attr_set_text(g, "UnitCode", code);
    // Groups are appended in creation order, and the numbers expected below follow that order.
    if (owner) add(owner, g);
    else lst_append_in_slot(0, &scene_state.scene_objects, g);
    return g;
  }
  static double number(const ENT_HEADER* e, const char* name) {
    double v = -1;
    return elem_attr_get_number(e, name, &v) ? v : -1;
  }
};

TEST_F(UnitNumbersTest, NestedUnitsCountWithinTheirTopLevelUnit) {
  // In creation order a, a1 and a2 get NUnit 1 to 3, plain is skipped, and b, b1 and b2 get 4 to
  // 6.
  ENT_HEADER* a = unit(nullptr, "10");
  elem_attr_set_number(a, "PorNumber", 7);
  ENT_HEADER* a1 = unit(a, "11");
  ENT_HEADER* a2 = unit(a, "12");
  ENT_HEADER* plain = unit(a, nullptr);  // ObjType 12: no unit
  elem_attr_set_number(plain, "ObjType", 12);
  ENT_HEADER* b = unit(nullptr, "20");
  elem_attr_set_number(b, "PorNumber", 2.5);  // not whole: its nested units still count on
  ENT_HEADER* b1 = unit(b, "21");
  ENT_HEADER* b2 = unit(b, nullptr);
  elem_attr_set_number(b2, "ObjType", 3);
  // The export's numbers leave the scene's changed mark alone.
  static int marks = 0;
  // The lambda captures nothing, so the counter has to be static.
  model_seams.mark_modified = [] { ++marks; };
  ASSERT_EQ(RenumberUnitsForExport(), 1);
  ASSERT_EQ(RenumberUnitsInObject(a), 1);
  ASSERT_EQ(RenumberUnitsForExport(), 1);
  EXPECT_EQ(marks, 0);
  elem_attr_set_number(a, "PorNumber", 8);
  EXPECT_GT(marks, 0);  // the seam is back in place
  // The table below expects the 7 again.
  elem_attr_set_number(a, "PorNumber", 7);
  model_seams.mark_modified = nullptr;
  struct Want {
    ENT_HEADER* object;
    // ULayers is the NUnit of the enclosing unit, 0 at the top: b1 lies in b, which is number 4,
    // so it holds 4. PorNumber stays as set on a and b, while nested units count from 1 within
    // their owner. The -1 values for plain mean that nothing was written to it.
    double nunit, ulayers, por;
  } const wants[] = {{a, 1, 0, 7}, {a1, 2, 1, 1}, {a2, 3, 1, 2}, {plain, -1, -1, -1},
                     {b, 4, 0, 2.5}, {b1, 5, 4, 1}, {b2, 6, 4, 2}};
  for (const Want& w : wants) {
    EXPECT_EQ(number(w.object, "NUnit"), w.nunit) << w.nunit;
    EXPECT_EQ(number(w.object, "ULayers"), w.ulayers) << w.nunit;
    EXPECT_EQ(number(w.object, "PorNumber"), w.por) << w.nunit;
  }
  // One object alone starts at 1 again.
  ASSERT_EQ(RenumberUnitsInObject(b), 1);
  EXPECT_EQ(number(b, "NUnit"), 1);
  EXPECT_EQ(number(b2, "NUnit"), 3);
}

TEST_F(UnitNumbersTest, UnitTestAndTextLimit) {
  ENT_HEADER* e = unit(nullptr, nullptr);
  EXPECT_EQ(HasAttrOrSmallValue("ObjType", "UnitCode", e), 0);
  elem_attr_set_number(e, "ObjType", 12);
  EXPECT_EQ(HasAttrOrSmallValue("ObjType", "UnitCode", e), 0);
  elem_attr_set_number(e, "ObjType", 9);
  EXPECT_EQ(HasAttrOrSmallValue("ObjType", "UnitCode", e), 1);
  elem_attr_set_number(e, "ObjType", 12);
  // The attribute's presence is what counts: an empty UnitCode makes a unit even with ObjType 12.
  elem_attr_set_text(e, "UnitCode", "");
  EXPECT_EQ(HasAttrOrSmallValue("ObjType", "UnitCode", e), 1);

  const std::string forty(40, 'x');
  elem_attr_set_text(e, "ElemName", forty.c_str());
  char out[64] = "kept";
  // The limit of 35 includes the terminating zero, so 34 characters arrive.
  EXPECT_EQ(ReadTextAttr("ElemName", e, out, 35), 1);
  EXPECT_EQ(std::string(out), std::string(34, 'x'));
  char untouched[8] = "kept";
  EXPECT_EQ(ReadTextAttr("HoldName", e, untouched, 8), 0);
  EXPECT_STREQ(untouched, "kept");
}

TEST_F(UnitNumbersTest, SideLengthsSumByTheCodesSide) {
  // 20 along side 1, a quarter arc of radius 10 on side 3, the rest side 9 (passed over).
  OutlineSteps o(geo_tolerance, 0, 0);
  o.move(0, 0);
  o.line(20, 0);
  // The first pair is the arc's point at 45 degrees, about (27.07, 2.93), on the circle around
  // (20, 10); the second pair is its end.
  o.arc(20 + 10 * std::sin(std::numbers::pi / 4), 10 - 10 * std::cos(std::numbers::pi / 4), 30, 10);
  o.line(0, 10);
  o.line(0, 0);
  CONTOUR c{};
  ASSERT_NE(o.take(&c), nullptr);
  const std::int32_t sides[] = {1, 3, 9, 1};
  int k = 0;
  // Only points flagged as a line or an arc take a code, so k advances once per segment and stays
  // within the four sides.
  for (std::int32_t i = 0; i < c.point_count && k < 4; ++i)
    if (c.points[i].flags & (CNT_PT_LINE | CNT_PT_ARC)) c.points[i].tag = static_cast<std::uint32_t>(pnl_code_make(2, sides[k++]));
  double lengths[8];
  ASSERT_EQ(PanelSideLengths(&c, lengths), 1);
  // Slot 0 holds side 1: the bottom line of 20 plus the closing line of 10.
  EXPECT_NEAR(lengths[0], 30, 1e-9);
  EXPECT_NEAR(lengths[2], 10 * std::numbers::pi / 2, 1e-3);  // 15.708
  EXPECT_EQ(lengths[1], 0);
  cnt_free_points(&c);
  EXPECT_EQ(ObjectPanelSideLengths(unit(nullptr, "10"), lengths), 0);
}

TEST_F(UnitNumbersTest, UnitCodeClasses) {
  // The cases pin the class borders: 69 falls in class 1 and 70 in class 0. "X9" reads as 0 and so
  // matches class 1, as "00" does.
  struct Case {
    const char* code;
    int unit_class;
    bool match;
  } const cases[] = {{"70", 0, true}, {"99", 0, true}, {"69", 0, false}, {"00", 1, true}, {"69", 1, true},
                     {"70", 1, false}, {"55", 2, true}, {"60", 2, false}, {"30", 3, true},  {"31", 3, false},
                     {"3", 1, true},   {"X9", 1, true}, {"X9", 0, false}, {"30", 4, false}};
  for (const Case& c : cases)
    EXPECT_EQ(UnitCodeClassMatch(UnitCodeNumber(c.code), c.unit_class) != 0, c.match) << c.code << " " << c.unit_class;
  EXPECT_EQ(UnitCodeNumber("3"), 3);
  EXPECT_EQ(UnitCodeNumber("X9"), 0);
}

TEST_F(UnitNumbersTest, FiltersPickTheFurnitureObjectThenAPartOfTheClass) {
  ENT_HEADER* cabinet = unit(nullptr, "10");
  elem_attr_set_number(cabinet, "ObjType", 0);
  ENT_HEADER* door = unit(cabinet, "72");
  ENT_HEADER* handle = add(door, composite(OT_GROUP));  // no unit code: its owner is taken
  ENT_HEADER* shelf = unit(cabinet, "31");
  ENT_HEADER* other = unit(nullptr, "10");
  elem_attr_set_number(other, "ObjType", 2);

  EXPECT_EQ(SelectFurnitureRoot(handle), cabinet);
  EXPECT_EQ(SelectFurnitureRoot(other), nullptr);
  unit_filter_state = UNIT_FILTER_STATE{0, cabinet};
  // The search climbs from the handle, which has no code, to the door, whose 72 is class 0.
  EXPECT_EQ(SelectPartOfClass(handle), door);
  EXPECT_EQ(SelectPartOfClass(shelf), nullptr);  // 31 and 10 are not class 0
  unit_filter_state.unit_class = 1;
  EXPECT_EQ(SelectPartOfClass(shelf), shelf);
  EXPECT_EQ(SelectPartOfClass(handle), cabinet);  // "72" is not class 1, "10" is
  unit_filter_state.unit_class = 3;
  // Neither the shelf's 31 nor the cabinet's 10 is in class 3, so the climb ends with nothing.
  EXPECT_EQ(SelectPartOfClass(shelf), nullptr);
  unit_filter_state.chosen = other;
  unit_filter_state.unit_class = 1;
  EXPECT_EQ(SelectPartOfClass(shelf), nullptr);  // not inside the chosen object
  // The filter state is global and would otherwise keep pointing at an object of this test.
  unit_filter_state = UNIT_FILTER_STATE{};
}

}  // namespace
