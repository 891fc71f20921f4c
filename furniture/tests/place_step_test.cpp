// Placement candidates, the collision test, the modes and the step.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "furniture/options/option_records.h"
#include "furniture/room/placement/place_modes.h"
#include "furniture/room/placement/place_step.h"
#include "furniture/tests/placement_fixture.h"

namespace {

using place_test::PlacementTest;

// The lambda set as the current_room hook captures nothing, so it reads the room from here.
// TearDown clears it, so the pointer does not outlive its test.
ENT_HEADER* g_current_room = nullptr;

// A bare box without owner or contacts. The planes are worked out from the corners, so the corners
// have to be filled in first.
PLACE_DESC box_desc(D_POINT lo, D_POINT hi) {
  PLACE_DESC d{};
  PlaceBoxCorners(&d, &lo, &hi);
  PlaceBoxPlanes(&d);
  return d;
}

TEST(PlaceBoxes, OverlapNeedsMoreThanTouching) {
  // A gap of 0.005 and a shared face both count as no overlap. The crossing slabs overlap although
  // neither has a corner inside the other, so a test of corners alone would miss them.
  struct Case { const char* name; D_POINT alo, ahi, blo, bhi; int want; } cases[] = {
      {"touching", {0, 0, 0}, {100, 100, 100}, {100.005, 0, 0}, {200, 100, 100}, 0},
      {"apart", {0, 0, 0}, {100, 100, 100}, {300, 0, 0}, {400, 100, 100}, 0},
      {"inside", {0, 0, 0}, {100, 100, 100}, {10, 10, 10}, {20, 20, 20}, 1},
      {"crossing slabs", {0, 0, 0}, {1000, 100, 20}, {450, -500, -10}, {550, 600, 30}, 1},
      {"sharing a face", {0, 0, 0}, {100, 100, 100}, {0, 0, 100}, {100, 100, 200}, 0},
      {"overlapping", {0, 0, 0}, {100, 100, 100}, {50, 50, 50}, {150, 150, 150}, 1},
  };
  for (const Case& c : cases) {
    const PLACE_DESC a = box_desc(c.alo, c.ahi), b = box_desc(c.blo, c.bhi);
    EXPECT_EQ(PlaceBoxesOverlap(&a, &b), c.want) << c.name;
    // The answer must not depend on which box comes first, so each case is asked both ways round.
    EXPECT_EQ(PlaceBoxesOverlap(&b, &a), c.want) << c.name;
  }
}

TEST(PlaceBoxes, TheEleventhCandidateIsDropped) {
  // The candidate list is global and may hold entries from an earlier test.
  place_candidates.count = 0;
  MAT4 m;
  mat4_identity(&m);
  for (int i = 0; i < PLACE_CANDIDATE_MAX; ++i) EXPECT_EQ(PushPlaceCandidate(&m, 3, i, "x"), 1);
  EXPECT_EQ(PushPlaceCandidate(&m, 3, 10, "x"), 0);
  MAT4 last;
  ASSERT_EQ(LastPlaceCandidate(&last), 1);
  // The list holds ten entries. The refused push changes nothing: the last one still carries value
  // 9.
  EXPECT_EQ(place_candidates.items[9].value, 9);
  place_candidates.count = 0;
  EXPECT_EQ(LastPlaceCandidate(&last), 0);
}

// Placement options and candidates are globals, so they are put back to defaults around each test.
// The base class sets up first and tears down last, which keeps its scene there for both.
class StepTest : public PlacementTest {
 protected:
  void SetUp() override {
    PlacementTest::SetUp();
    furn_placement_options() = PlacementOptions{};
  }
  void TearDown() override {
    furn_placement_options() = PlacementOptions{};
    place_candidates.count = 0;
    g_current_room = nullptr;
    PlacementTest::TearDown();
  }
  // One id serves as both Position and UnicID, so objects with different ids can be told apart by
  // either.
  ENT_HEADER* placed(D_POINT lo, D_POINT size, int obj_type, int place_type, int id) {
    ENT_HEADER* g = in_scene(cabinet(lo, size, obj_type, place_type, id));
    number(g, FA_UnicID, id);
    return g;
  }
  // A step at the cursor; the accepted placement applied to the box's own corners.
  static PLACE_DESC step_to(D_POINT cursor) {
    EXPECT_EQ(PlacementStep(&cursor, 0), 1);
    // A step changes accepted only when it finds a usable candidate. After a step without one, the
    // box returned is still that of the last accepted place.
    PlaceCurrentAt(&place_run.accepted);
    return place_run.current_desc;
  }
};

TEST_F(StepTest, ShelfStandsOnTheHighestTopBelow1700AndChecksDecideTheCandidate) {
  placed({0, 0, 0}, {600, 500, 720}, 0, 0, 1);
  placed({600, 0, 0}, {600, 500, 1800}, 0, 0, 2);
  ENT_HEADER* shelf = placed({0, 0, 0}, {1000, 300, 200}, 0, 2, 3);
  // The shelf starts well away from both cabinets, so it does not begin the run in a collision.
  move(shelf, 3000, 3000, 0);
  ASSERT_EQ(PlacementStateOpen(), 1);
  ASSERT_EQ(PlacementRunBegin(shelf), 1);
  // Over both cabinets: onto the 720 one; the lift overlaps the tall one.
  place_run.collision_check = 0;
  PLACE_DESC at = step_to({700, 0, 0});
  EXPECT_NEAR(at.corners[0].z, 720, 1e-9);
  // The cursor holds the middle of the shelf's width: 700 - 500 = 200. The shelf then covers x
  // 200..1200, over both cabinets, and the top at 1800 is passed over because it lies above 1700.
  EXPECT_NEAR(at.corners[0].x, 200, 1e-9);
  // With the check on every candidate collides: the last accepted place stays.
  place_run.collision_check = 1;
  at = step_to({900, 0, 0});
  // Cursor 900 would put the shelf at x 400..1400, lifted to 720 and so running into the 1800
  // cabinet.
  EXPECT_NEAR(at.corners[0].x, 200, 1e-9);
  EXPECT_NEAR(at.corners[0].z, 720, 1e-9);
  // Over the low cabinet alone the lifted shelf is free.
  at = step_to({-100, 0, 0});
  // The shelf now covers x -600..400. It rests on the low cabinet and ends well before the tall
  // one, which begins at 600.
  EXPECT_NEAR(at.corners[0].x, -600, 1e-9);
  EXPECT_NEAR(at.corners[0].z, 720, 1e-9);
}

TEST_F(StepTest, HangingLevelsCatchWithin50) {
  RoomParamsInit(&furn_defaults->room, 0);  // levels 1500, 1700
  ENT_HEADER* wall = placed({0, -200, 0}, {4000, 200, 2700}, 3, 0, 1);
  (void)wall;
  // 1460 and 1540 are both 40 from the 1500 level and are pulled to it from below and above. 1440
  // is 60 away and keeps its height; 1680 is 20 below 1700.
  struct Case { double bottom; double want; } cases[] = {{1460, 1500}, {1540, 1500}, {1440, 1440}, {1680, 1700}};
  for (const Case& c : cases) {
    ENT_HEADER* hanging = in_scene(cabinet({1000, 100, c.bottom}, {600, 300, 700}, 0, 1));
    PLACE_DESC d{};
    ASSERT_EQ(GetPlacementInfoByMode(hanging, &d, 1, 0), 1);
    const PLACE_DESC element = box_desc({0, -200, 0}, {4000, 0, 2700});
    MAT4 w;
    char label[PLACE_LABEL_SIZE];
    ASSERT_EQ(PlaceAtWall(&d, &element, &w, label), 1);
    D_POINT base;
    mat4_xform_point(&w, &d.corners[0], &base);
    EXPECT_NEAR(base.z, c.want, 1e-9) << c.bottom;
    EXPECT_STREQ(label, "");
    PlaceDescFree(&d);
  }
}

TEST_F(StepTest, TheWallDistanceAndTheSnapAreStrictLimits) {
  // value2 is the greatest distance at which a wall still attracts, and the limit itself is
  // excluded: a gap of 250 is ignored, 249.9 is taken.
  furn_placement_options().value2 = 250;
  furn_placement_options().snap = 10;
  const PLACE_DESC wall = box_desc({0, -200, 0}, {4000, 0, 2700});
  struct Case { double gap; int used; } cases[] = {{250, 0}, {249.9, 1}};
  for (const Case& c : cases) {
    // The wall's face lies at y = 0, so the box's lowest y is its distance from the wall.
    PLACE_DESC d = box_desc({1000, c.gap, 0}, {1600, c.gap + 500, 720});
    MAT4 w;
    char label[PLACE_LABEL_SIZE];
    EXPECT_EQ(PlaceAtWall(&d, &wall, &w, label), c.used) << c.gap;
    if (c.used) {
      EXPECT_STREQ(label, "У стены");
    }
  }
  // Corners 10 apart with a snap of 10: no corner; 9.8 apart: one.
  struct Corner { double gap; int pushed; } corners[] = {{10, 0}, {9.8, 1}};
  for (const Corner& c : corners) {
    // The table is opened anew for each case, so the wall pushed below is not joined by the one
    // from the case before.
    PlacementStateRelease();
    ASSERT_EQ(PlacementStateOpen(), 1);
    place_table->room.push_back(box_desc({0, -200, 0}, {4000, 0, 2700}));
    ENT_HEADER* cab = in_scene(cabinet({0, 0, 0}, {600, 500, 720}, 0, 4));
    ASSERT_EQ(PlacementRunBegin(cab), 1);
    // The wall ends at x = 4000, so the shift leaves the cabinet's corner exactly gap away from
    // the wall's corner.
    MAT4 at = model_test::shifted(4000 + c.gap, 0, 0);
    place_candidates.count = 0;
    // The corner mode works from candidates already in the list. This one is entry 0, so a corner
    // it finds becomes entry 1 and the count less one is what it added.
    PushPlaceCandidate(&at, 0, -1, nullptr);
    PlaceModeCorner();
    EXPECT_EQ(place_candidates.count - 1, c.pushed) << c.gap;
    if (c.pushed) {
      EXPECT_STREQ(place_candidates.items[1].label, "В углу");
    }
  }
}

// An appliance with a 0x1000 item into a niche with a 0x800 item.
TEST_F(StepTest, EmbeddingChecksTheSizesAndWinsOverItsOverlap) {
  // The opening is 600 wide. 600.05 still passes and 601 does not, so a little excess is allowed;
  // 595 passes and 590 is too narrow. Depth and height match exactly, so just the width can raise
  // the message.
  struct Case { double width; const char* message; bool embedded; } cases[] = {
      {601, "Габариты по ширине не подходят", false}, {600.05, "", true}, {595, "", true},
      {590, "Габариты по ширине не подходят", false}};
  for (const Case& c : cases) {
    // The table's descriptions point at scene objects, so it is released before those objects are
    // destroyed.
    PlacementStateRelease();
    scene_state.scene_objects.first && (obj_destroy_list(&scene_state.scene_objects), true);
    ENT_HEADER* niche = placed({0, 0, 0}, {800, 600, 900}, 0, 0, 1);
    ENT_HEADER* slot = add(niche, composite(OT_GROUP));
    ENT_HEADER* slot_body = add(slot, box({100, 0, 100}, {10, 10, 10}));
    number(slot_body, FA_Contact, 0x800);
    text(slot_body, FA_Inbuilt, "\x01\x01");  // an empty list value: its two marks
    ENT_HEADER* oven = placed({0, 0, 0}, {590, 550, 590}, 4, 5, 2);
    ENT_HEADER* oven_body = add(oven, box({0, 0, 0}, {10, 10, 10}));
    number(oven_body, FA_Contact, 0x1000);
    text(oven_body, FA_Inbuilt, "\x01\x01");
    // Static so that the lambda below can read it without a capture.
    static double s_width;
    s_width = c.width;
    placement_seams.body_reference_point = nullptr;
    placement_seams.inbuilt_point = [](const char*, int, D_POINT* p) {
      *p = {s_width, 560, 600};
      return 1;
    };
    ENT_HEADER* current_body = nullptr;
    (void)current_body;
    // The hook above answers with the same width for any item, the niche's included. Opening
    // builds the descriptions, so the opening's real sizes are written over them after this call
    // and before the run begins.
    ASSERT_EQ(PlacementStateOpen(), 1);
    // The niche's item gives the opening's sizes, the oven's its own.
    for (PLACE_DESC& d : place_table->objects)
      for (int i = 0; i < d.contact_count; ++i)
        if (d.contacts[i].kind == 0x800) d.contacts[i].vector = {600, 560, 600};
    ASSERT_EQ(PlacementRunBegin(oven), 1);
    PLACE_DESC at = step_to({300, 100, 0});
    (void)at;
    EXPECT_STREQ(place_run.message, c.message) << c.width;
    // Once embedded, the oven stands inside the niche's own box. It is accepted there with the
    // niche as owner, while a width that does not fit leaves another owner.
    EXPECT_EQ(place_run.owner_group == niche, c.embedded) << c.width;
  }
}

// Objects without a UnicID all read the same default id; that must not make
// them invisible to each other, while the moved object never meets itself.
TEST_F(StepTest, ObjectsWithoutAnIdStillCollide) {
  struct Case { const char* name; bool ids; } cases[] = {{"no ids", false}, {"ids", true}};
  for (const Case& c : cases) {
    PlacementStateRelease();
    scene_state.scene_objects.first && (obj_destroy_list(&scene_state.scene_objects), true);
    ENT_HEADER* standing = in_scene(cabinet({0, 0, 0}, {600, 500, 720}, 0, 0, 1));
    ENT_HEADER* moved = in_scene(cabinet({0, 0, 0}, {600, 500, 720}, 0, 0, 2));
    if (c.ids) {
      number(standing, FA_UnicID, 1);
      number(moved, FA_UnicID, 2);
    }
    move(moved, 2000, 0, 0);
    ASSERT_EQ(PlacementStateOpen(), 1);
    ASSERT_EQ(PlacementRunBegin(moved), 1);
    // Moved back by 1700 it stands over the other one, by 1300 beside it.
    MAT4 onto = place_run.start, beside = place_run.start;
    // The moved box starts at x 2000..2600. Back by 1700 it covers 300..900 and cuts into the
    // other at 0..600; back by 1300 it covers 700..1300 and stays 100 clear.
    const MAT4 back = model_test::shifted(-1700, 0, 0), near = model_test::shifted(-1300, 0, 0);
    mat4_premultiply(&onto, &back);
    mat4_premultiply(&beside, &near);
    EXPECT_EQ(PlacedObjectCollides(&place_run.start, &onto), 1) << c.name;
    EXPECT_EQ(PlacedObjectCollides(&place_run.start, &beside), 0) << c.name;
  }
}

TEST_F(StepTest, ACabinetWalksAlongAWallIntoTheCorner) {
  ParamSet r;
  wall_record(&r, 200, 0);
  // Four corners give a closed room of 4000 by 3000 with one wall per edge. The hook has to be in
  // place before the state is opened, because that is when the room is read into the table.
  g_current_room = room_of({{0, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}, {0, 3000, 0}}, &r);
  furn_neighbours.current_room = [] { return g_current_room; };
  furn_defaults->room.wall_contact = 1;
  ENT_HEADER* cab = placed({0, 0, 0}, {600, 500, 720}, 0, 0, 1);
  move(cab, 1500, 1500, 0);
  ASSERT_EQ(PlacementStateOpen(), 1);
  ASSERT_EQ(PlacementRunBegin(cab), 1);
  std::vector<PLACE_DESC> walls;
  for (const PLACE_DESC& e : place_table->room)
    if (e.obj_type == 101) walls.push_back(e);
  ASSERT_EQ(walls.size(), 4u);
  bool at_wall = false, in_corner = false;
  // The cursor runs along the wall at y = 0 towards the corner at the origin. The cabinet is 600
  // wide, so near x = 0 a box centred on the cursor would reach past the left wall, and the corner
  // has to take over.
  for (double x = 2500; x >= 0; x -= 250) {
    const PLACE_DESC at = step_to({x, 150, 0});
    for (const PLACE_DESC& w : walls) {
      // Whatever candidate the step settles on, the resulting box may touch a wall but must not
      // enter it.
      EXPECT_EQ(PlaceBoxesOverlap(&at, &w), 0) << x << " " << place_run.label << " " << at.corners[0].x << ","
                                               << at.corners[0].y << " " << at.corners[6].x << "," << at.corners[6].y
                                               << " wall " << w.corners[0].x << "," << w.corners[0].y << " "
                                               << w.corners[6].x << "," << w.corners[6].y;
    }
    if (std::string(place_run.label) == "У стены") {
      at_wall = true;
      // Its front edge runs along the wall.
      EXPECT_NEAR(at.corners[0].y, at.corners[1].y, 1e-6) << x;
    }
    if (std::string(place_run.label) == "В углу") in_corner = true;
  }
  // The two placements have to turn up somewhere along the walk; at which step is left open.
  EXPECT_TRUE(at_wall);
  EXPECT_TRUE(in_corner);
}

}  // namespace
