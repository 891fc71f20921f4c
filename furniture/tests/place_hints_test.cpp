// Unique numbers, auxiliary parts, hints, pick filters and the module's hooks.
#include <gtest/gtest.h>

#include <string>

#include "core/text/resfield.h"
#include "furniture/room/placement/place_hints.h"
#include "furniture/tests/placement_fixture.h"

namespace {

using place_test::PlacementTest;

// The first holder in scene order keeps its number. Later duplicates and unnumbered furniture
// continue after the highest one in use: with 5 taken, b gets 6 and the cabinet without a number
// gets 7. A plain group loses its number instead of getting a new one.
TEST_F(PlacementTest, DuplicateNumbersAreGivenAnewAndReported) {
  ENT_HEADER* a = in_scene(cabinet({0, 0, 0}, {10, 10, 10}, 0, 0, 1));
  ENT_HEADER* b = in_scene(cabinet({0, 0, 0}, {10, 10, 10}, 0, 0, 2));
  ENT_HEADER* plain = in_scene(composite(OT_GROUP));
  ENT_HEADER* none = in_scene(cabinet({0, 0, 0}, {10, 10, 10}, 3));
  number(a, FA_UnicID, 5);
  number(b, FA_UnicID, 5);
  number(plain, FA_UnicID, 5);
  EnsureUniqueUnicIDs(nullptr);
  EXPECT_EQ(unic(a), 5);
  EXPECT_EQ(unic(b), 6);
  EXPECT_EQ(unic(plain), -1);  // no furniture: not numbered again
  EXPECT_EQ(unic(none), 7);
  // The counter holds the last number given, so the next object would get 8.
  EXPECT_EQ(furn_module_state.furn_unique_counter, 7);
  ASSERT_FALSE(lines().empty());
  EXPECT_EQ(lines().back(), txt_res_field(29463, 3));
  // Nothing to do: no message.
  lines().clear();
  EnsureUniqueUnicIDs(nullptr);
  EXPECT_TRUE(lines().empty());
  // From a given object on only.
  ENT_HEADER* later = in_scene(cabinet({0, 0, 0}, {10, 10, 10}, 0));
  number(later, FA_UnicID, 5);
  // The walk starts at none. The object a, which holds the same 5, stands before it and is not
  // compared, so later keeps its number.
  EnsureUniqueUnicIDs(none);
  EXPECT_EQ(unic(later), 5);
}

TEST_F(PlacementTest, AGroupOfFurnitureIsNumberedAndItsMembersAreNot) {
  ENT_HEADER* set = in_scene(composite(OT_GROUP));
  // ObjType 2 is what turns a plain group into a piece of furniture; without it the group would be
  // passed over.
  number(set, FA_ObjType, 2);
  ENT_HEADER* member = add(set, cabinet({0, 0, 0}, {10, 10, 10}, 0));
  EnsureUniqueUnicIDs(nullptr);
  EXPECT_EQ(unic(set), 1);
  // The group had no number when the walk reached it, so it took one itself and its member was
  // left without.
  EXPECT_EQ(unic(member), -1);
  // A numbered group numbers its unnumbered members.
  ENT_HEADER* numbered = in_scene(composite(OT_GROUP));
  number(numbered, FA_ObjType, 2);
  number(numbered, FA_UnicID, 40);
  ENT_HEADER* inner = add(numbered, cabinet({0, 0, 0}, {10, 10, 10}, 0));
  // By now set carries the 1 from the first run, so its member is due as well. Numbers go on from
  // the highest, 40, in scene order: 41 for member, 42 for inner.
  EnsureUniqueUnicIDs(nullptr);
  EXPECT_EQ(unic(member), 41);
  EXPECT_EQ(unic(inner), 42);
}

TEST_F(PlacementTest, AuxiliaryPartsAreHidden) {
  ENT_HEADER* g = in_scene(cabinet({0, 0, 0}, {10, 10, 10}, 0));
  ENT_HEADER* zero = add(g, line({0, 0, 0}, {1, 0, 0}));
  // A Contact value of 0 does not mark a part as auxiliary; the 3 below does.
  number(zero, FA_Contact, 0);
  ENT_HEADER* three = add(g, line({0, 0, 0}, {1, 0, 0}));
  number(three, FA_Contact, 3);
  ENT_HEADER* kept = add(g, line({0, 0, 0}, {1, 0, 0}));
  number(kept, FA_Contact, 3);
  // NoHide outweighs the contact mark, so this part stays visible although its Contact is also 3.
  yes(kept, FA_NoHide);
  ASSERT_EQ(MarkAuxiliaryParts(g), 1);
  EXPECT_EQ(zero->flags & ENT_HIDDEN, 0u);
  EXPECT_NE(three->flags & ENT_HIDDEN, 0u);
  EXPECT_EQ(kept->flags & ENT_HIDDEN, 0u);
  EXPECT_EQ(g->flags & ENT_HIDDEN, 0u);
}

TEST_F(PlacementTest, HintsByObjTypeAndPlaceType) {
  // The expected texts come from the same resources as the hint, so the test does not depend on
  // the language loaded.
  const std::string art = txt_load(5846);
  // The article is followed by two spaces and then the text for the place type. Place type 3 has
  // no such text, so the spaces stand directly before the line end.
  struct Case { int obj_type; int place_type; const char* article; std::string want; } cases[] = {
      {0, 3, "A-1", art + " A-1  \r\n"},
      {0, 0, "A-2", art + " A-2  " + txt_res_field(29464, 0) + "\r\n"},
      {0, 6, "A-3", art + " A-3  " + txt_res_field(29464, 4) + "\r\n"},
      {2, 0, nullptr, txt_res_field(29465, 1) + std::string("\r\n")},
      {0, 1, nullptr, ""},
  };
  // Without an article and a position, a cabinet of place type 1 gets a hint made of two fields, 4
  // and then 6.
  cases[4].want = txt_res_field(29465, 4);
  cases[4].want += txt_res_field(29465, 6);
  cases[4].want += "\r\n";
  for (const Case& c : cases) {
    ENT_HEADER* g = in_scene(cabinet({0, 0, 0}, {10, 10, 10}, c.obj_type, c.place_type));
    if (c.article) text(g, FA_Article, c.article);
    char buffer[PLACE_HINT_SIZE];
    ENT_HEADER* one[1] = {g};
    ASSERT_EQ(ObjectHintText(one, 1, buffer, sizeof buffer), 1);
    EXPECT_EQ(std::string(buffer), c.want) << c.obj_type << "/" << c.place_type;
  }
  // A position of a floor cabinet with its letter; a short buffer cuts the hint.
  ENT_HEADER* g = in_scene(cabinet({0, 0, 0}, {10, 10, 10}, 0, 0, 12));
  ENT_HEADER* one[1] = {g};
  char buffer[PLACE_HINT_SIZE];
  ASSERT_EQ(ObjectHintText(one, 1, buffer, sizeof buffer), 1);
  std::string want = txt_res_field(29464, 5);
  // The letter is picked from the position letters by place; this floor cabinet gets the one at
  // index 1. The resource text carries %c and %d for letter and number.
  want.replace(want.find("%c"), 2, std::string(1, PlacementPositionLetters()[1]));
  want.replace(want.find("%d"), 2, "12");
  EXPECT_EQ(std::string(buffer), want + "\r\n");
  char small[4];
  // Four bytes hold three characters and the closing zero. A cut hint still counts as success.
  ASSERT_EQ(ObjectHintText(one, 1, small, sizeof small), 1);
  EXPECT_EQ(std::string(small), want.substr(0, 3));
  ENT_HEADER* two[2] = {g, g};
  // A hint exists for a single object; two picks give 0, even when both are the same object.
  EXPECT_EQ(ObjectHintText(two, 2, buffer, sizeof buffer), 0);
}

TEST_F(PlacementTest, PicksResolveToTheFurnitureObject) {
  ENT_HEADER* cab = in_scene(cabinet({0, 0, 0}, {10, 10, 10}, 0, 0, 1));
  // The pick lands on a member deep inside, and the filter climbs from it to the cabinet. No owner
  // is recorded, as the cabinet stands on its own.
  ENT_HEADER* part = ent_data_as<COMPOSITE_DATA>(cab)->members.first;
  EXPECT_EQ(FurnitureRootFilter(part), cab);
  EXPECT_EQ(placement_pick_owner, nullptr);
  // An embedded appliance inside a cabinet is taken itself, its owner recorded.
  ENT_HEADER* oven = add(cab, cabinet({0, 0, 0}, {5, 5, 5}, 4, 5));
  EXPECT_EQ(FurnitureRootFilter(ent_data_as<COMPOSITE_DATA>(oven)->members.first), oven);
  EXPECT_EQ(placement_pick_owner, cab);
  // A long element gives its top-level object.
  ENT_HEADER* top = in_scene(composite(OT_GROUP));
  // ObjType 1 makes this a long element, and the filter goes on past it to the group at the top.
  // The same kind of group, picked by itself, yields null.
  ENT_HEADER* worktop = add(top, cabinet({0, 0, 0}, {5, 5, 5}, 1));
  EXPECT_EQ(FurnitureRootFilter(worktop), top);
  EXPECT_EQ(FurnitureRootFilter(in_scene(composite(OT_GROUP))), nullptr);
  placement_pick_owner = nullptr;
  // The filter relies on the element_code hook: nothing is found until the hook reports the '>'
  // code, and then the whole cabinet is taken and the marker set to 4.
  EXPECT_EQ(ElementOrPrototypeFilter(part), nullptr);
  placement_seams.element_code = [](const ENT_HEADER*) { return static_cast<int>('>'); };
  EXPECT_EQ(ElementOrPrototypeFilter(part), cab);
  EXPECT_EQ(placement_pick_marker, 4);
  placement_pick_marker = 0;
}

TEST_F(PlacementTest, TheHooksOpenAndReleaseThePlacementState) {
  placement_install();
  ASSERT_NE(furn_neighbours.smart_init, nullptr);
  EXPECT_STREQ(furn_neighbours.position_letters(), PlacementPositionLetters());
  EXPECT_EQ(std::strlen(PlacementPositionLetters()), 12u);
  in_scene(cabinet({0, 0, 0}, {10, 10, 10}, 0, 0, 4));
  // Any value but 0 would do here: it shows that smart_init starts the unique counter afresh.
  furn_module_state.furn_unique_counter = 9;
  RoomParamsInit(&furn_defaults->room, 1);  // no hanging levels
  furn_neighbours.smart_init();
  ASSERT_NE(place_table, nullptr);
  // Opening the table picks up the scene's cabinet with Position 4, so the next floor cabinet is
  // due 5.
  EXPECT_EQ(place_table->counters[0], 4);
  EXPECT_EQ(furn_module_state.furn_unique_counter, 0);
  EXPECT_EQ(place_run.hang_level, 1700);
  // The object-creation hook's entry tallies only while the switch is on.
  ENT_HEADER* made = in_scene(cabinet({0, 0, 0}, {10, 10, 10}, 0));
  furn_neighbours.auto_number(made);
  EXPECT_EQ(GetPositionAttr(made), -1);
  // With the switch on, the same call gives Position 4 + 1 = 5, and UnicID 1 because the counter
  // was reset.
  placement_auto_number = 1;
  furn_neighbours.auto_number(made);
  EXPECT_EQ(GetPositionAttr(made), 5);
  EXPECT_EQ(unic(made), 1);
  placement_auto_number = 0;
  // Freed through the hook table, so this has to come before placement_uninstall clears the hooks.
  furn_neighbours.smart_free();
  EXPECT_EQ(place_table, nullptr);
  placement_uninstall();
  EXPECT_EQ(furn_neighbours.smart_init, nullptr);
}

}  // namespace
