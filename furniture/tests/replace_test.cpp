// Parts of a unit replaced through pick procedures that stand in for the
// catalogue forms: which parts are offered, the new tree the walk builds,
// placing a replacement, and the unit-code routines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "furniture/room/replace.h"
#include "furniture/tests/placement_fixture.h"
#include "geom/model/o_walk.h"

namespace {

class ReplaceTest : public place_test::PlacementTest {
 protected:
  void SetUp() override {
    PlacementTest::SetUp();
    ReplaceWalkInit(&rw_);
    rw_.folder = "/nowhere";
    calls_ = 0;
    codes_.clear();
  }
  void TearDown() override {
    for (ENT_LIST& l : rw_.targets) obj_destroy_list(&l);
    ClearPickedNames();
    PlacementTest::TearDown();
  }
  // A part: a box carrying the unit code.
  ENT_HEADER* part(const char* code, D_POINT lo = {0, 0, 0}, D_POINT size = {100, 100, 100}) {
    ENT_HEADER* e = cabinet(lo, size, -1);
    if (code) text(e, FA_UnitCode, code);
    return e;
  }
  // A unit group holding the parts (destroyed with the test).
  ENT_HEADER* unit(std::initializer_list<ENT_HEADER*> parts) {
    ENT_HEADER* g = keep(composite(OT_GROUP));
    for (ENT_HEADER* p : parts) add(g, p);
    return g;
  }
  // The walk of the unit with the two handlers; the new tree.
  ENT_HEADER* walk(ENT_HEADER* object) {
    OMOD_WALK w;
    omod_walk_init(&w);
    w.pre = &ReplaceStep;
    w.post = &CloseGroupStep;
    w.user[0] = reinterpret_cast<std::intptr_t>(&rw_);
    const int r = omod_walk_object(object, &w);
    EXPECT_TRUE(r == 1 || r == 3) << r;
    return rw_.targets.front().first;
  }
  static std::vector<std::string> member_codes(ENT_HEADER* group) {
    std::vector<std::string> out;
    for (ENT_HEADER* m = omod_member_list(group)->first; m; m = m->links[0].next) {
      char code[32] = "";
      furn_attr_text(m, FA_UnitCode, code, sizeof code);
      out.push_back(code);
    }
    return out;
  }
  static double low_z(ENT_HEADER* e) {
    D_POINT lo{}, hi{};
    EXPECT_TRUE(obj_extents(e, &lo, &hi));
    return lo.z;
  }
  // Kind 0 stand-in: a copy of the part (1), with P1..P3 and a new price id.
  static int furniture_pick(const char*, char*, char*, const char* code, std::int32_t* price, std::int32_t* p1,
                            std::int32_t* p2, std::int32_t* p3, std::int32_t) {
    ++calls_;
    codes_.push_back(code);
    *price = 4711;
    *p1 = 1, *p2 = 2, *p3 = 3;
    return 1;
  }
  static int material_pick(const char*, const char* code, std::int32_t* price, std::int32_t*, std::int32_t*,
                           std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t) {
    ++calls_;
    codes_.push_back(code);
    *price = 77;
    return 1;
  }
  static int facade_refused(const char*, char*, double, double, double, const char*, std::int32_t*, std::int32_t,
                            std::int32_t) {
    ++calls_;
    return 0;
  }
  ReplaceWalk rw_;
  static inline int calls_ = 0;
  static inline std::vector<std::string> codes_;
};

TEST_F(ReplaceTest, WhichPartsAreOfferedByKindAndByList) {
  ENT_HEADER* a = keep(part("7012"));
  ENT_HEADER* b = keep(part("6501"));
  ENT_HEADER* box = keep(part("3000"));
  ENT_HEADER* near_box = keep(part("3100"));
  ENT_HEADER* facade = keep(part("5500"));
  ENT_HEADER* lift = keep(part("7100"));
  ENT_HEADER* none = keep(part(nullptr));
  ENT_HEADER* group = unit({part("0500")});
  const struct {
    int kind;
    ENT_HEADER* object;
    int flag, offered;
  } cases[] = {
      {0, a, 0, 1},      {0, b, 0, 0},      {3, box, 0, 1},   {3, near_box, 0, 0}, {2, facade, 0, 1},
      {2, b, 0, 0},      {1, b, 1, 1},      {1, a, 0, 0},     {0, none, 0, 0},     {1, none, 0, 0},
      {9, a, 0, 0},
  };
  for (const auto& c : cases) {
    rw_.kind = c.kind;
    EXPECT_EQ(ShouldReplace(&rw_, c.object, c.flag), c.offered) << c.kind << " " << UnitCodeClass(c.object);
  }
  // Kind 1 offers a group only with the flag.
  text(group, FA_UnitCode, "0500");
  rw_.kind = 1;
  EXPECT_EQ(ShouldReplace(&rw_, group, 0), 0);
  EXPECT_EQ(ShouldReplace(&rw_, group, 1), 1);
  // With a list: its objects, and class 71 with the extra flag.
  const std::vector<ENT_HEADER*> chosen{b};
  rw_.kind = 0;
  rw_.objects = &chosen;
  EXPECT_EQ(ShouldReplace(&rw_, b, 0), 1);
  EXPECT_EQ(ShouldReplace(&rw_, a, 0), 0);
  EXPECT_EQ(ShouldReplace(&rw_, lift, 0), 0);
  rw_.extra = 1;
  EXPECT_EQ(ShouldReplace(&rw_, lift, 0), 1);
}

TEST_F(ReplaceTest, TheWalkBuildsANewUnitWithTheOfferedPartsReplaced) {
  ENT_HEADER* offered = part("7012");
  offered->colour = 12;
  ENT_HEADER* kept = part("6501", {200, 0, 0});
  kept->colour = 5;
  ENT_HEADER* old = unit({offered, kept});
  text(old, FA_UnitCode, "1000");
  rw_.kind = 0;
  rw_.pick = reinterpret_cast<void*>(&furniture_pick);
  ENT_HEADER* made = walk(old);
  ASSERT_NE(made, nullptr);
  ASSERT_NE(made, old);
  EXPECT_EQ(calls_, 1);
  EXPECT_EQ(codes_, std::vector<std::string>{"70"});
  EXPECT_EQ(member_codes(made), (std::vector<std::string>{"7012", "6501"}));
  ENT_HEADER* first = omod_member_list(made)->first;
  ENT_HEADER* second = first->links[0].next;
  EXPECT_EQ(first->colour, COLOUR_BY_LAYER);  // 12 becomes "by layer"
  EXPECT_EQ(second->colour, 5);
  double v = 0;
  EXPECT_TRUE(furn_attr_number(first, FA_PriceID, &v));
  EXPECT_EQ(v, 4711);
  EXPECT_TRUE(furn_attr_number(first, FA_P3, &v));
  EXPECT_EQ(v, 3);
  EXPECT_FALSE(furn_attr_number(second, FA_P3, &v));
  EXPECT_EQ(rw_.not_replaced, 0);
  // The new group carries the unit's attributes; the floor list has the copy on the floor.
  char code[32] = "";
  EXPECT_TRUE(furn_attr_text(made, FA_UnitCode, code, sizeof code));
  EXPECT_STREQ(code, "1000");
  EXPECT_EQ(rw_.floor.size(), 1u);
}

TEST_F(ReplaceTest, APartTheFormRefusesIsCopiedAndCounted) {
  ENT_HEADER* old = unit({part("5500"), part("2D10"), part("0100")});
  rw_.kind = 2;
  rw_.pick = reinterpret_cast<void*>(&facade_refused);
  ENT_HEADER* made = walk(old);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(rw_.not_replaced, 1);
  ENT_HEADER* facade_copy = omod_member_list(made)->first;
  EXPECT_EQ(facade_copy->colour, 12);  // marked as left unchanged

  // Material kind: a "2D" unit code never reaches the form.
  for (ENT_LIST& l : rw_.targets) obj_destroy_list(&l);
  ReplaceWalkInit(&rw_);
  calls_ = 0;
  codes_.clear();
  rw_.kind = 1;
  rw_.pick = reinterpret_cast<void*>(&material_pick);
  ENT_HEADER* drawing = part("2D10");
  ENT_HEADER* shelf = part("0400");
  const std::vector<ENT_HEADER*> chosen{drawing, shelf};
  rw_.objects = &chosen;
  made = walk(unit({drawing, shelf}));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(codes_, std::vector<std::string>{"04"});
  double price = 0;
  EXPECT_TRUE(furn_attr_number(omod_member_list(made)->last, FA_PriceID, &price));
  EXPECT_EQ(price, 77);
}

TEST_F(ReplaceTest, AClass72ReplacementSitsOnItsClass50Sibling) {
  // The sibling spans 0..900: its lower third ends at 300.
  const struct {
    double old_bottom, new_bottom, expected_bottom;
  } cases[] = {
      {100, 40, 100},  // its own old bottom, above the sibling's
      {-50, 40, 0},    // the sibling's bottom, above its own
  };
  for (const auto& c : cases) {
    ENT_HEADER* old = part("7200", {20, 0, c.old_bottom}, {500, 500, 100});
    unit({part("5000", {0, 0, 0}, {16, 500, 900}), old});
    ENT_HEADER* made = keep(part("7200", {20, 0, c.new_bottom}, {500, 500, 80}));
    ASSERT_EQ(PlaceReplacement(old, made, &rw_.placement, 1, nullptr), 1);
    EXPECT_NEAR(low_z(made), c.expected_bottom, 1e-6) << c.old_bottom;
  }
}

TEST_F(ReplaceTest, UnitCodeFlagsAndPickedNames) {
  const struct {
    const char* code;
    int result;
    std::int32_t flags[4];
  } cases[] = {
      {"0000", 1, {1, 1, 1, 1}}, {"1000", 1, {0, 1, 1, 1}}, {"5000", 1, {0, 1, 1, 1}},
      {"5001", 0, {0, 0, 0, 0}}, {nullptr, 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    std::int32_t out[4] = {9, 9, 9, 9};
    EXPECT_EQ(UnitCodeFlags(keep(part(c.code)), out), c.result);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], c.flags[i]) << (c.code ? c.code : "none") << i;
  }
  AddPickedName("Shelf", 12);
  AddPickedName("Shelf", 13);
  AddPickedName("", 1);
  AddPickedName("Door", 0);
  ASSERT_EQ(PickedNames().size(), 2u);
  EXPECT_EQ(PickedNames()[0].price_id, 12);
}

TEST_F(ReplaceTest, FacadesAreCollectedAndReplacedByCopies) {
  ENT_HEADER* door = part("5500");
  ENT_HEADER* lift = part("7200");
  ENT_HEADER* shelf = part("0100");
  ENT_HEADER* inner = composite(OT_GROUP);  // owned by the tree
  add(inner, part("5100"));
  ENT_HEADER* tree = unit({door, lift, shelf});
  add(tree, inner);
  std::vector<ENT_HEADER*> found;
  CollectFacades(&found, tree, nullptr);
  EXPECT_EQ(found.size(), 3u);  // the one inside the inner group too
  EXPECT_EQ(found[0], door);
  ENT_HEADER* new_door = keep(part("5600"));
  const std::vector<ENT_HEADER*> out{new_door};
  CollectFacades(nullptr, tree, &out);
  EXPECT_EQ(member_codes(tree), (std::vector<std::string>{"0100", "", "5600"}));
  EXPECT_EQ(member_codes(inner), std::vector<std::string>{});
  EXPECT_EQ(omod_member_list(tree)->last->owner, tree);
}

}  // namespace
