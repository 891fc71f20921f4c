// The placement table: furniture and room descriptions, Position counters
// and unique numbers.
#include <gtest/gtest.h>

#include "furniture/tests/placement_fixture.h"

namespace {

using place_test::PlacementTest;

// Read by the current_room lambda below, which captures nothing.
ENT_HEADER* g_room = nullptr;

// Each place type has its own counter holding the highest Position found: 3 and 7 give 7 for the
// floor cabinets, 12 stands alone for the hanging one. The plain group is not furniture and gets
// no description.
TEST_F(PlacementTest, OpeningCountsTheHighestPositionAndTheNextFollowsIt) {
  in_scene(cabinet({0, 0, 0}, {600, 500, 700}, 0, -1, 3));
  in_scene(cabinet({600, 0, 0}, {600, 500, 700}, 0, -1, 7));
  in_scene(cabinet({0, 900, 0}, {600, 300, 400}, 0, 1, 12));
  ENT_HEADER* plain = in_scene(composite(OT_GROUP));
  (void)plain;
  ASSERT_EQ(PlacementStateOpen(), 1);
  EXPECT_EQ(place_table->counters[0], 7);
  EXPECT_EQ(place_table->counters[1], 12);
  EXPECT_EQ(place_table->objects.size(), 3u);
  // Descriptions follow scene order, so entry 1 belongs to the object linked after the first.
  EXPECT_EQ(place_table->objects[1].owner, scene_state.scene_objects.first->links[0].next);
  EXPECT_EQ(place_run.current_desc.contact_capacity, PLACE_CONTACT_CAPACITY);
  ENT_HEADER* next = in_scene(cabinet({0, 0, 0}, {10, 10, 10}, 0));
  TallyObjectKind(next);
  EXPECT_EQ(GetPositionAttr(next), 8);
  // None of the scene's objects has a UnicID, so the count starts at 1, independent of the
  // Position, which went on from 7 to 8.
  EXPECT_EQ(unic(next), 1);
  // A long element of a kind outside 0..9 gets nothing.
  ENT_HEADER* odd = in_scene(cabinet({0, 0, 0}, {10, 10, 10}, 1));
  number(odd, FA_LongsType, 12);
  TallyObjectKind(odd);
  EXPECT_EQ(GetPositionAttr(odd), -1);
  EXPECT_EQ(unic(odd), -1);
}

TEST_F(PlacementTest, AGroupOfFurnitureNumbersItselfAndGivesItsMembersPositions) {
  ASSERT_EQ(PlacementStateOpen(), 1);
  ENT_HEADER* set = in_scene(composite(OT_GROUP));
  number(set, FA_ObjType, 2);
  ENT_HEADER* a = add(set, cabinet({0, 0, 0}, {10, 10, 10}, 0));
  ENT_HEADER* b = add(set, cabinet({10, 0, 0}, {10, 10, 10}, 0));
  // The tally goes into the group: its members take Positions 1 and 2 in order, while the single
  // UnicID goes to the group itself, so the unique counter moves by one.
  TallyObjectKind(set);
  EXPECT_EQ(GetPositionAttr(a), 1);
  EXPECT_EQ(GetPositionAttr(b), 2);
  EXPECT_EQ(unic(a), -1);  // members have an owner: no new number
  EXPECT_EQ(unic(b), -1);
  EXPECT_EQ(unic(set), 1);
  EXPECT_EQ(GetPositionAttr(set), -1);
  EXPECT_EQ(furn_module_state.furn_unique_counter, 1);
}

TEST_F(PlacementTest, DescriptionsAreFoundByKindPlaceAndPositionOnly) {
  ENT_HEADER* c = in_scene(cabinet({0, 0, 0}, {600, 500, 700}, 0, 0, 4));
  ASSERT_EQ(PlacementStateOpen(), 1);
  ASSERT_EQ(place_table->objects.size(), 1u);
  // Moved and refreshed: the description follows.
  move(c, 100, 0, 0);
  // A description holds its own copy of the corners, so moving the object does not change it until
  // it is refreshed.
  EXPECT_EQ(PlaceTableRefresh(c), 1);
  EXPECT_NEAR(place_table->objects[0].corners[0].x, 100, 1e-9);
  // A changed Position is no longer found.
  number(c, FA_Position, 5);
  // The entry is looked up by kind, place type and Position, not by the object's address. It is
  // still filed under 4, so an object that now says 5 matches nothing and the entry stays.
  PlaceTableRemove(c);
  EXPECT_EQ(place_table->objects.size(), 1u);
  number(c, FA_Position, 4);
  PlaceTableRemove(c);
  EXPECT_TRUE(place_table->objects.empty());
  EXPECT_EQ(PlaceTableAdd(c), 1);
  EXPECT_EQ(place_table->objects.size(), 1u);
}

TEST_F(PlacementTest, OpeningNumbersAreRefusedWhenTheyDoNotFit) {
  // The id is (r + 1) * 10000 + n + 1: r = 3 and n = 2 give 40003. For r = 214747 that is
  // 2147480001, which still fits 32 bits; 214748 would give 2147490001, and -214750 falls below
  // the lower limit, so both are refused.
  struct Case { std::int32_t r, n; int ok; std::int32_t id; } cases[] = {
      {0, 2, 1, 10003}, {3, 2, 1, 40003}, {214747, 0, 1, 2147480001}, {214748, 0, 0, 0}, {-214750, 0, 0, 0}};
  for (const Case& c : cases) {
    std::int32_t id = 0;
    EXPECT_EQ(OpeningUnicId(c.r, c.n, &id), c.ok) << c.r;
    if (c.ok) {
      EXPECT_EQ(id, c.id);
    }
  }
}

TEST_F(PlacementTest, TheRoomGivesWallsOpeningsFloorAndCeiling) {
  WALL_OPENING window = item(RK_WINDOW, 1000, 1000, 900, 800, 0, 200);
  window.number = 2;
  ParamSet with_window;
  wall_record(&with_window);
  with_window.add_opening(window);
  // Two points that are not closed give a single wall, so the counts below can be exact.
  ENT_HEADER* room = room_of({{0, 0, 0}, {4000, 0, 0}}, &with_window, false);
  g_room = room;
  furn_neighbours.current_room = [] { return g_room; };
  ASSERT_EQ(PlacementStateOpen(), 1);
  int walls = 0, windows = 0, floors = 0, ceilings = 0;
  for (const PLACE_DESC& d : place_table->room) {
    // The descriptions are told apart by obj_type: 101 for a wall, 103 a window, 114 the floor,
    // 116 the ceiling. Each comparison adds 0 or 1.
    walls += d.obj_type == 101;
    floors += d.obj_type == 114;
    ceilings += d.obj_type == 116;
    if (d.obj_type == 103) {
      ++windows;
      // The window's number 2 on the first wall gives (0 + 1) * 10000 + 2 + 1.
      EXPECT_EQ(d.unic_id, 10003);
      EXPECT_EQ(d.place_type, 1);
      // Corner 4 lies above corner 0, so their difference in z is the height: 900 for the window,
      // 2700 for the wall.
      EXPECT_NEAR(d.corners[4].z - d.corners[0].z, 900, 1e-6);
    }
    if (d.obj_type == 101) {
      EXPECT_NEAR(d.corners[4].z - d.corners[0].z, 2700, 1e-9);
    }
  }
  EXPECT_EQ(walls, 1);
  EXPECT_EQ(windows, 1);
  EXPECT_EQ(floors, 1);
  EXPECT_EQ(ceilings, 1);
  // A wall described alone gives the same box.
  ENT_HEADER* wall = wall_of_edge(room, 1);
  PLACE_DESC alone{};
  // Filled outside the table, so the description belongs to the caller, who has to free it.
  ASSERT_EQ(GetPlacementInfo(wall, &alone, 1), 1);
  EXPECT_EQ(alone.obj_type, 101);
  EXPECT_NEAR(alone.corners[6].z, 2700, 1e-9);
  PlaceDescFree(&alone);
  g_room = nullptr;
}

}  // namespace
