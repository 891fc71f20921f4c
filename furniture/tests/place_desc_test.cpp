// Placement descriptions: the box, the contact items, gaps, cuts and the
// obj types an object's collision test passes over.
#include <gtest/gtest.h>

#include "furniture/room/placement/place_desc.h"
#include "furniture/tests/placement_fixture.h"

namespace {

using place_test::PlacementTest;

// Checks the descriptions that placement works with: cabinets are put in a scene, given attributes
// such as contacts, gaps or cut types, and described by GetPlacementInfo. The result holds a box
// with its planes, an optional list of contact items, the cut record and the ignored obj types.
// That list belongs to the description, so this wrapper releases it when the scope ends, even
// after a failed ASSERT.
struct Described {
  PLACE_DESC d{};
  ~Described() { PlaceDescFree(&d); }
};

TEST_F(PlacementTest, ABodyWithoutContactGivesItsExtentsInOwnAndWorldAxes) {
  ENT_HEADER* g = in_scene(cabinet({100, 200, 0}, {600, 560, 720}, 0, 0, 1));
  // The move shows only in the world description: x 100 to 700 becomes 1100 to 1700 and z 0 to 720
  // becomes 50 to 770, while the own axes keep the numbers of the cabinet.
  move(g, 1000, 0, 50);
  Described own, world;
  ASSERT_EQ(GetPlacementInfo(g, &own.d, 1), 1);
  expect_box(own.d, {100, 200, 0}, {700, 760, 720});
  EXPECT_EQ(own.d.contact_count, 0);
  EXPECT_EQ(own.d.contact_capacity, PLACE_CONTACT_CAPACITY);
  EXPECT_EQ(own.d.obj_type, 0);
  EXPECT_EQ(own.d.position, 1);
  ASSERT_EQ(GetPlacementInfoByMode(g, &world.d, 0, 0), 1);
  expect_box(world.d, {1100, 200, 50}, {1700, 760, 770});
  EXPECT_EQ(world.d.contacts, nullptr);
  // Front face (ymin) faces -y; the top faces +z.
  EXPECT_NEAR(world.d.planes[1].normal.y, -1, 1e-12);
  // The offset is positive because the plane is normal · p + offset = 0: at y = 200 with normal -y
  // that is -200 + 200.
  EXPECT_NEAR(world.d.planes[1].offset, 200, 1e-9);
  EXPECT_NEAR(world.d.planes[5].normal.z, 1, 1e-12);
  Described line;
  // An object that is just a line has no body to describe, so the call returns 0.
  EXPECT_EQ(GetPlacementInfo(in_scene(model_test::ModelTest::line({0, 0, 0}, {1, 0, 0})), &line.d, 1), 0);
}

TEST_F(PlacementTest, ContactItemsAreDroppedWithoutRoomAndFlagCoincidentOrigins) {
  ENT_HEADER* g = in_scene(cabinet({0, 0, 0}, {100, 100, 100}, 5));
  ENT_HEADER* edge = add(g, line({5, 0, 0}, {100, 0, 0}));
  number(edge, FA_Contact, 1);
  // Neither group is moved, so both origins fall on the same point and both items must be flagged.
  for (int i = 0; i < 2; ++i) number(add(g, composite(OT_GROUP)), FA_Contact, 0);
  Described none, with;
  // A last argument of 0 gives no room for contacts, and the three items are dropped without
  // making the call fail.
  ASSERT_EQ(GetPlacementInfo(g, &none.d, 0), 1);
  EXPECT_EQ(none.d.contact_capacity, 0);
  EXPECT_EQ(none.d.contact_count, 0);
  ASSERT_EQ(GetPlacementInfo(g, &with.d, 1), 1);
  ASSERT_EQ(with.d.contact_count, 3);
  EXPECT_EQ(with.d.contacts[0].kind, 1);
  EXPECT_EQ(with.d.contacts[0].coincident, 0);
  for (int i = 1; i < 3; ++i) {
    EXPECT_EQ(with.d.contacts[i].kind, 0x2000);
    EXPECT_EQ(with.d.contacts[i].coincident, 1);
    EXPECT_NEAR(with.d.contacts[i].p2.y, -1, 1e-12);
  }
  // A full list refuses further items.
  PLACE_DESC full{};
  PlaceDescContacts(&full, 1);
  const D_POINT p{};
  for (int i = 0; i < PLACE_CONTACT_CAPACITY; ++i) EXPECT_EQ(AddContactItem(&full, &p, &p, nullptr, &p, 8, 0), 1);
  EXPECT_EQ(AddContactItem(&full, &p, &p, nullptr, &p, 8, 0), 0);
  PlaceDescFree(&full);
}

TEST_F(PlacementTest, GapsWidenTheBoxAndCutTypesFillTheCutRecord) {
  ENT_HEADER* g = in_scene(cabinet({0, 0, 0}, {600, 500, 700}, 4));
  // Commas and blanks both separate. The first two values widen x, the next two y, and the fifth
  // lowers z to -5; the sixth is absent and counts as 0, so the top stays at 700.
  text(g, FA_GapValue, "10, 10,0 0,5");
  // The first negative number fills cut_b and cut[3], a second one cut_a and cut[2]. The code
  // after it picks the kind: 2 gives kind 4, 3 gives kind 3, and 4 gives kind 2 with one value cut
  // to a whole number, 7.9 to 7. Text without a leading negative number sets nothing, and numbers
  // after the second group are passed over.
  text(g, FA_CutType, "-30,2,1,2,3");
  Described d;
  ASSERT_EQ(GetPlacementInfo(g, &d.d, 1), 1);
  expect_box(d.d, {-10, 0, -5}, {610, 500, 700});
  EXPECT_EQ(d.d.cut_b.flag, 1);
  EXPECT_EQ(d.d.cut_b.value, -30);
  EXPECT_EQ(d.d.cut[3].kind, 4);
  EXPECT_EQ(d.d.cut[3].values[0], 1);
  EXPECT_EQ(d.d.cut[3].values[2], 3);
  EXPECT_EQ(d.d.cut_a.flag, 0);
  EXPECT_EQ(d.d.cut[2].kind, 0);

  struct Case { const char* text; int b_flag; int kind4; double v4; int a_flag; int kind3; double v3; } cases[] = {
      {"", 0, 0, 0, 0, 0, 0},
      {"5", 0, 0, 0, 0, 0, 0},
      {"-1,4,7.9", 1, 2, 7, 0, 0, 0},
      {"-1 3 1 1 1 -2 2 9 9 9 -8 -8", 1, 3, 1, 1, 4, 9},
      {"-1,x,1", 1, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CUT_ITEM cut[4];
    CUT_PART a, b;
    ParseCutType(cut, &a, &b, c.text);
    EXPECT_EQ(b.flag, c.b_flag) << c.text;
    EXPECT_EQ(cut[3].kind, c.kind4) << c.text;
    EXPECT_EQ(cut[3].values[0], c.v4) << c.text;
    EXPECT_EQ(a.flag, c.a_flag) << c.text;
    EXPECT_EQ(cut[2].kind, c.kind3) << c.text;
    EXPECT_EQ(cut[2].values[0], c.v3) << c.text;
  }
}

TEST_F(PlacementTest, PlacementFlagsDecideWhichPartsMakeTheBox) {
  // Flags 20: the parts are not visited, the unit box stands.
  ENT_HEADER* skipped = in_scene(cabinet({50, 50, 50}, {100, 100, 100}, 0));
  parametric(skipped, 9);
  Described unit;
  ASSERT_EQ(GetPlacementInfo(skipped, &unit.d, 1), 1);
  expect_box(unit.d, {0, 0, 0}, {1, 1, 1});
  // Class 2 parts go to the second box, used when nothing else gave one.
  ENT_HEADER* outer = in_scene(cabinet({0, 0, 0}, {10, 10, 10}, 0));
  ENT_HEADER* second = add(outer, cabinet({500, 0, 0}, {100, 100, 100}, -1));
  text(second, FA_UnitCode, "21");
  Described both;
  ASSERT_EQ(GetPlacementInfo(outer, &both.d, 1), 1);
  // Were the second box merged in, x would reach 600 instead of 10.
  expect_box(both.d, {0, 0, 0}, {10, 10, 10});
}

TEST_F(PlacementTest, CutLinesAndObjTypesSetTheIgnoredKinds) {
  // Unused slots hold -1. The cut line puts 1 and 2 into slots 1 and 2, while slot 0 depends on
  // the obj type: 0 for types 1 and 2, nothing for type 4.
  struct Case { int obj_type; bool cut_line; int want[5]; } cases[] = {
      {1, true, {0, 1, 2, -1, -1}},
      {0, true, {1, 1, 2, -1, -1}},
      {4, false, {-1, -1, -1, -1, -1}},
      {2, false, {0, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    ENT_HEADER* g = in_scene(cabinet({0, 0, 0}, {100, 100, 100}, c.obj_type));
    if (c.cut_line) {
      ENT_HEADER* circle = add(g, obj_alloc(OT_CIRCLE));
      *ent_data_as<CIRCLE_DATA>(circle) = CIRCLE_DATA{10, {0, 0, 1}, {50, 50, 0}};
      yes(circle, FA_CutLine);
    }
    Described d;
    ASSERT_EQ(GetPlacementInfo(g, &d.d, 1), 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(d.d.ignored[i], c.want[i]) << c.obj_type << " slot " << i;
  }
}

TEST_F(PlacementTest, ArcEndsSnapAndTheNearestContactIsFound) {
  const D_POINT c{0, 0, 0};
  D_POINT e1{70, 71, 0}, e2{-1, -100, 0};
  SnapArcEndsToQuadrants(&c, &e1, &e2);
  // Both ends land at e1's distance from the centre, about 99.70, although e2 itself lies about
  // 100.005 away. The arc thus keeps one radius.
  const double r = std::hypot(70.0, 71.0);
  EXPECT_NEAR(e1.y, r, 1e-9);
  EXPECT_NEAR(e2.y, -r, 1e-9);

  PLACE_DESC d{};
  const D_POINT lo{0, 0, 0}, hi{100, 50, 10};
  PlaceBoxCorners(&d, &lo, &hi);
  D_POINT p1, p2, p3;
  std::int16_t third = 0;
  const D_POINT a{40, 60, 0}, b{60, 60, 0};
  // The probe line runs at y = 60, 10 behind the box. Mask 8 matches no edge there; 16 finds the
  // back edge at y = 50.
  EXPECT_EQ(FindNearestContact(&d, &a, &b, 8, &p1, &p2, &p3, &third), 0);
  ASSERT_EQ(FindNearestContact(&d, &a, &b, 16, &p1, &p2, &p3, &third), 1);
  EXPECT_EQ(p1.y, 50);  // the back edge, corner 2 to 3
  EXPECT_EQ(p1.x, 100);
  PlaceDescContacts(&d, 1);
  const D_POINT q1{0, 0, 0}, q2{0, 10, 0}, zero{};
  // The mask 16 | 64 still matches a search for 16. The item lies farther from the probe than the
  // back edge does, yet it is the one returned, so a matching contact item goes before the box
  // edges.
  AddContactItem(&d, &q1, &q2, nullptr, &zero, 16 | 64, 0);
  ASSERT_EQ(FindNearestContact(&d, &a, &b, 16, &p1, &p2, &p3, &third), 1);
  EXPECT_EQ(p2.y, 10);
  PlaceDescFree(&d);
}

}  // namespace
