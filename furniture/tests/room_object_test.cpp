// The room object: its type, the standard room, the contour queries and the
// contour edits with the rebuild of walls, floor and ceiling.
#include <gtest/gtest.h>

#include "geom/model/o_extents.h"
#include "furniture/frame/hook_table.h"
#include "furniture/frame/neighbours.h"
#include "furniture/room/wall_geometry.h"
#include "geom/model/o_extents.h"
#include "scene/objops/objops.h"
#include "furniture/tests/room_fixture.h"

namespace {

using room_test::RoomTest;

D_POINT point_of(ENT_HEADER* room, int n) {
  const ROOM_POINT* p = RoomPoint(room, n);
  return {p->x, p->y, p->z};
}

class StandardRoomTest : public RoomTest {
 protected:
  void SetUp() override {
    RoomTest::SetUp();
    RoomParamsInit(&params_, 0);
    params_.side[0] = 4000;
    params_.side[1] = 3000;
    params_.side[2] = 4000;
    params_.side[3] = 3000;
    params_.diagonal = 5000;
    params_.shape = 1;
  }
  ENT_HEADER* build() {
    ENT_HEADER* room = nullptr;
    EXPECT_EQ(BuildStandardRoom(&params_, &room), 3);
    return keep(room);
  }
  ROOM_PARAMS params_;
};

TEST_F(StandardRoomTest, QuadrilateralsAndTheirFallBack) {
  struct Case {
    double diagonal;
    D_POINT p2, p3;
  };
  // A right-angled quadrilateral; a diagonal longer than two sides gives the rectangle of sides 1 and 2.
  const Case cases[] = {{5000, {4000, 3000, 0}, {0, 3000, 0}}, {9000, {4000, 3000, 0}, {0, 3000, 0}}};
  for (const Case& c : cases) {
    params_.diagonal = c.diagonal;
    ENT_HEADER* room = build();
    ASSERT_NE(room, nullptr);
    ASSERT_EQ(RoomPointCount(room), 4) << c.diagonal;
    ASSERT_EQ(RoomEdgeCount(room), 4);
    const D_POINT want[4] = {{0, 0, 0}, {4000, 0, 0}, c.p2, c.p3};
    for (int i = 0; i < 4; ++i) {
      const D_POINT p = point_of(room, i + 1);
      EXPECT_NEAR(p.x, want[i].x, 1e-6) << c.diagonal << " point " << i + 1;
      EXPECT_NEAR(p.y, want[i].y, 1e-6) << c.diagonal << " point " << i + 1;
    }
    // The last edge closes back onto point 1; members are walls, then floor and ceiling.
    EXPECT_EQ(RoomEdge(room, 4)->second, 1);
    const ENT_LIST* m = RoomMembers(room);
    ASSERT_EQ(m->count, 6);
    EXPECT_EQ(RoomPartKind(m->last->links[0].prev), RK_FLOOR);
    EXPECT_EQ(RoomPartKind(m->last), RK_CEILING);
    int walls, doors, windows, bays, lugs;
    EXPECT_EQ(CountRoomElements(room, &walls, &doors, &windows, &bays, &lugs), 1);
    EXPECT_EQ(walls, 4);
  }
  params_.shape = 3;
  ENT_HEADER* none = nullptr;
  EXPECT_EQ(BuildStandardRoom(&params_, &none), 2);
  EXPECT_EQ(none, nullptr);
}

TEST_F(StandardRoomTest, HideTypeHidesItsWalls) {
  params_.HideType = 22;
  ENT_HEADER* room = build();
  ASSERT_NE(room, nullptr);
  for (int edge = 1; edge <= 4; ++edge) {
    ParamSet r;
    ASSERT_TRUE(ParamSetFromWall(wall_of_edge(room, edge), &r, 0));
    EXPECT_EQ(r.Hidden != 0, edge == 2 || edge == 3) << edge;
    EXPECT_EQ(RoomEdge(room, edge)->hidden != 0, edge == 2 || edge == 3) << edge;
    // A hidden wall is one body of height 1; a shown one three bands.
    EXPECT_EQ(members_of_kind(wall_of_edge(room, edge), RK_WALL_PIECE), r.Hidden ? 1 : 3) << edge;
    D_POINT lo, hi;
    ASSERT_TRUE(obj_extents(omod_member_list(wall_of_edge(room, edge))->first, &lo, &hi));
    EXPECT_NEAR(hi.z - lo.z, r.Hidden ? 1 : 1100, 1e-9) << edge;
  }
  // Floor and ceiling follow the module's HideType (here 0: shown); a toggle hides the ceiling.
  ROOM_SLAB slab{};
  ASSERT_TRUE(RoomSlabRead(FindRoomPart(room, RK_CEILING), &slab));
  EXPECT_EQ(slab.shown, 1);
  ToggleCeiling(room);
  ASSERT_TRUE(RoomSlabRead(FindRoomPart(room, RK_CEILING), &slab));
  EXPECT_EQ(slab.shown, 0);
}

TEST_F(RoomTest, AnEmptyRoomCountsNothing) {
  ENT_HEADER* room = empty_room();
  int walls = 9, doors = 9, windows = 9, bays = 9, lugs = 9;
  EXPECT_EQ(CountRoomElements(room, &walls, &doors, &windows, &bays, &lugs), 1);
  EXPECT_EQ(walls + doors + windows + bays + lugs, 0);
  EXPECT_EQ(CountRoomElements(nullptr, &walls, &doors, &windows, &bays, &lugs), 0);
  EXPECT_EQ(MaxWallHeight(room), 0);
  EXPECT_EQ(FindRoomPart(room, RK_FLOOR), nullptr);
}

TEST_F(RoomTest, NearestEdgesAndTheirEnds) {
  ParamSet r;
  ENT_HEADER* room = room_of({{0, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}, {0, 3000, 0}}, wall_record(&r));
  struct Case {
    D_POINT at;
    double limit;
    int want;
    D_POINT foot;
  };
  const Case cases[] = {
      {{2000, 8, 0}, 10, 1, {2000, 0, 0}},     // plain foot on edge 1
      {{5, 3, 0}, 10, -1, {0, 0, 0}},          // 5 from the first point of edge 1: snapped, negated
      {{4003, 1500, 0}, 10, 2, {4000, 1500, 0}},
      {{2000, 500, 0}, 10, 0, {0, 0, 0}},      // too far
  };
  for (const Case& c : cases) {
    D_POINT foot{};
    EXPECT_EQ(NearestEdgeSnapped(&c.at, room, c.limit, &foot), c.want) << c.at.x << " " << c.at.y;
    if (c.want) {
      EXPECT_NEAR(foot.x, c.foot.x, 1e-9);
      EXPECT_NEAR(foot.y, c.foot.y, 1e-9);
    }
  }
  // Side 0 walls stand to the left of their edges: inside the room.
  D_POINT foot, face[2], other[2];
  const D_POINT inside{2000, 190, 0};
  EXPECT_EQ(NearestWallFace(&inside, room, 50, &foot, face, other), 1);
  EXPECT_NEAR(foot.y, 200, 1e-9);
  EXPECT_NEAR(other[0].y, 0, 1e-9);
  int neighbour = 0;
  EXPECT_EQ(EdgesAtPoint(room, 1, 2, &neighbour), 1);
  EXPECT_EQ(neighbour, 2);
  EXPECT_EQ(EdgesAtPoint(room, 1, 9, &neighbour), -1);
  EXPECT_EQ(EdgesAtPoint(room, 1, 3, &neighbour), 0);
}

TEST_F(RoomTest, APointWithinTheToleranceIsReused) {
  ParamSet r;
  ENT_HEADER* room = empty_room();
  const D_POINT a{0, 0, 0}, b{3000, 0, 0}, b_near{3006, 4, 0}, c{3000, 2000, 0};
  ASSERT_EQ(AddWallToRoom(room, wall_record(&r), &a, nullptr, &b), 1);
  ASSERT_EQ(AddWallToRoom(room, &r, &b_near, nullptr, &c), 1);
  EXPECT_EQ(RoomPointCount(room), 3);
  EXPECT_EQ(RoomEdge(room, 2)->first, 2);
  EXPECT_EQ(RoomEdge(room, 2)->wall_no, 2);
  EXPECT_EQ(RoomContourOf(room)->next_wall, 3);
  // The arrays grow: a contour of 150 points is accepted.
  for (int i = 0; i < 150; ++i) {
    const D_POINT p{100.0 * i, 50000, 0};
    EXPECT_EQ(AddPlanVertex(room, &p), 4 + i);
  }
  // A wall of no length is refused and leaves the contour as it was.
  const D_POINT z{9000, 9000, 0};
  EXPECT_EQ(AddWallToRoom(room, &r, &z, nullptr, &z), 0);
  EXPECT_EQ(RoomEdgeCount(room), 2);
  EXPECT_EQ(RoomPointCount(room), 153);
}

TEST_F(RoomTest, DeletingWallsKeepsSharedCornersOnly) {
  ParamSet r;
  ENT_HEADER* room = room_of({{0, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}}, wall_record(&r), false);
  ASSERT_EQ(RoomEdgeCount(room), 2);
  // Wall 2 alone meets point 3: the point goes with it; point 2 stays with wall 1.
  EXPECT_EQ(DeleteWallFromRoom(wall_of_edge(room, 2), room), 1);
  EXPECT_EQ(RoomPointCount(room), 2);
  EXPECT_EQ(members_of_kind(room, RK_WALL), 1);
  EXPECT_EQ(RoomEdge(room, 1)->changed, 1);
  // Walls are found by their number: a wall of another room names wall 1 here.
  ENT_HEADER* other = room_of({{0, 0, 0}, {10, 5000, 0}}, &r, false);
  EXPECT_EQ(DeleteWallFromRoom(wall_of_edge(other, 1), room), 0);
  EXPECT_EQ(RoomEdgeCount(room), 0);
  EXPECT_EQ(RoomPointCount(room), 0);
  EXPECT_EQ(DeleteWallFromRoom(wall_of_edge(other, 1), room), 0);
}

TEST_F(RoomTest, ACrossingWallGivesWayToTheEarlierOne) {
  ParamSet r;
  ENT_HEADER* room = empty_room();
  const D_POINT a{0, 1000, 0}, b{4000, 1000, 0}, c{2000, 0, 0}, d{2000, 3000, 0};
  ASSERT_EQ(AddWallToRoom(room, wall_record(&r, 200, 1), &a, nullptr, &b), 1);
  ASSERT_EQ(AddWallToRoom(room, &r, &c, nullptr, &d), 1);
  ParamSet first;
  ParamSetFromWall(wall_of_edge(room, 1), &first, 0);
  const double whole = 200.0 * 2700;
  EXPECT_NEAR(pieces_volume(wall_of_edge(room, 1)), 4000 * whole, 1);
  // The later wall loses the 200 x 200 square where the first one stands, in two pieces a band.
  EXPECT_NEAR(pieces_volume(wall_of_edge(room, 2)), (3000 - 200) * whole, 1);
  EXPECT_EQ(members_of_kind(wall_of_edge(room, 2), RK_WALL_PIECE), 6);
  EXPECT_EQ(members_of_kind(wall_of_edge(room, 1), RK_WALL_PIECE), 3);
}

TEST_F(RoomTest, FloorAndCeilingFollowTheWalls) {
  ParamSet r;
  ENT_HEADER* room = room_of({{0, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}, {0, 3000, 0}}, wall_record(&r, 200, 2));
  // A higher wall: the ceiling sits on it.
  ENT_HEADER* wall = wall_of_edge(room, 2);
  ParamSet high;
  ParamSetFromWallWithLooks(wall, &high);
  high.HWall = 3100;
  WallDataWrite(wall, &high);
  RebuildRoom(room);
  EXPECT_EQ(MaxWallHeight(room), 3100);
  D_POINT lo, hi;
  ASSERT_TRUE(obj_extents(FindRoomPart(room, RK_CEILING), &lo, &hi));
  EXPECT_NEAR(lo.z, 3100, 1e-9);
  EXPECT_NEAR(hi.z, 3130, 1e-9);
  // Side 2 walls stand outside the contour: the slabs cover their rectangle.
  EXPECT_NEAR(lo.x, -200, 1e-9);
  EXPECT_NEAR(hi.y, 3200, 1e-9);
  ENT_HEADER* floor = FindRoomPart(room, RK_FLOOR);
  EXPECT_NEAR(surf_test::measure_body(floor).volume, 4400.0 * 3400 * 60, 1);
  EXPECT_EQ(floor->flags & 0x8000, 0x8000u);
  // Hidden, the floor is a 1 x 1 x 1 body at the rectangle's first corner, and stays hidden through a rebuild.
  ToggleFloor(room);
  RebuildRoom(room);
  floor = FindRoomPart(room, RK_FLOOR);
  EXPECT_NEAR(surf_test::measure_body(floor).volume, 1, 1e-9);
  ASSERT_TRUE(obj_extents(floor, &lo, &hi));
  EXPECT_NEAR(lo.x, -200, 1e-9);
  EXPECT_NEAR(lo.y, -200, 1e-9);
  EXPECT_NEAR(hi.z, 0, 1e-9);
  // Order after a rebuild: the walls in edge order, floor, ceiling.
  const ENT_LIST* m = RoomMembers(room);
  int i = 0;
  const int want[] = {RK_WALL, RK_WALL, RK_WALL, RK_WALL, RK_FLOOR, RK_CEILING};
  for (ENT_HEADER* e = m->first; e; e = e->links[0].next) EXPECT_EQ(RoomPartKind(e), want[i++]);
}

TEST_F(RoomTest, AMovedWallRefitsItsCornersUnlessAParallelNeighbourMeetsIt) {
  ParamSet r;
  ENT_HEADER* room = room_of({{0, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}, {0, 3000, 0}}, wall_record(&r));
  int neighbours[2];
  D_POINT l1[2], l2[2];
  EdgeNeighbours(room, 1, 1, 2, neighbours, l1, l2);
  EXPECT_EQ(neighbours[0], 4);
  EXPECT_EQ(neighbours[1], 2);
  // Wall 1 moved 500 up and slanted: the corners slide along walls 4 and 2.
  D_POINT a{-100, 500, 0}, b{4100, 700, 0};
  ASSERT_EQ(FitMovedWallEnds(&a, &b, neighbours[0], neighbours[1], l1, l2), 1);
  EXPECT_NEAR(a.x, 0, 1e-9);
  EXPECT_NEAR(a.y, 500 + 200.0 * 100 / 4200, 1e-9);
  EXPECT_NEAR(b.x, 4000, 1e-9);
  // A neighbour parallel to the moved wall: refused, nothing written.
  const D_POINT parallel[2] = {{0, 0, 0}, {1000, 0, 0}};
  D_POINT c{0, 100, 0}, d{1000, 100, 0};
  EXPECT_EQ(FitMovedWallEnds(&c, &d, 1, 0, parallel, l2), 0);
  EXPECT_EQ(c.y, 100);
  // Without neighbours the ends stay.
  EXPECT_EQ(FitMovedWallEnds(&c, &d, 0, 0, l1, l2), 1);
  EXPECT_EQ(d.x, 1000);
}

// A moved room takes its contour along: rebuilt, the walls stay where the room went.
TEST_F(RoomTest, AMovedRoomRebuildsWhereItWent) {
  ParamSet r;
  ENT_HEADER* room = room_of({{0, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}, {0, 3000, 0}}, wall_record(&r));
  const MAT4 m = model_test::shifted(1000, 500, 0);
  ASSERT_TRUE(obj_transform_tree(room, &m));
  EXPECT_EQ(RoomPoint(room, 3)->x, 5000);
  EXPECT_EQ(RoomPoint(room, 3)->y, 3500);
  D_POINT before_lo, before_hi, lo, hi;
  ASSERT_TRUE(obj_extents(wall_of_edge(room, 1), &before_lo, &before_hi));
  RebuildRoom(room);
  ASSERT_TRUE(obj_extents(wall_of_edge(room, 1), &lo, &hi));
  EXPECT_NEAR(lo.x, before_lo.x, 1e-9);
  EXPECT_NEAR(hi.y, before_hi.y, 1e-9);
  EXPECT_NEAR(lo.y, 500, 1e-9);
}

TEST_F(RoomTest, PickFiltersClimbToTheElementOfTheKind) {
  ParamSet r;
  wall_record(&r, 200, 1);
  r.add_opening(item(RK_WINDOW, 1000, 1000, 900, 800, -100, 200));
  ENT_HEADER* room = room_of({{0, 0, 0}, {4000, 0, 0}}, &r, false);
  ENT_HEADER* wall = wall_of_edge(room, 1);
  ENT_HEADER* window = nullptr;
  ASSERT_TRUE(FindWallOpening(wall, 0, &window));
  ENT_HEADER* body = ent_data_as<GROUP_DATA>(window)->members.first;
  ENT_HEADER* piece = omod_member_list(wall)->first;
  ASSERT_EQ(RoomPartKind(piece), RK_WALL_PIECE);
  struct Case {
    int kind;
    ENT_HEADER* picked;
    ENT_HEADER* want;
    int message;
  };
  const Case cases[] = {
      {RK_WALL, piece, wall, 0},   {RK_WINDOW, body, window, 0}, {RK_WALL, body, wall, 0},
      {RK_DOOR, body, nullptr, 29042}, {RK_LUG, piece, nullptr, 29045},
  };
  for (const Case& c : cases) {
    SetPickKind(c.kind);
    EXPECT_EQ(RoomElementPickFilter(c.picked), c.want) << c.kind;
    if (c.message) {
      EXPECT_EQ(PickMessage(), c.message) << c.kind;
    }
  }
  // The surface filter takes wall pieces, floors and ceilings; an object without a block stops it.
  EXPECT_EQ(RoomSurfacePickFilter(piece), piece);
  EXPECT_EQ(RoomSurfacePickFilter(FindRoomPart(room, RK_FLOOR)), FindRoomPart(room, RK_FLOOR));
  EXPECT_EQ(RoomSurfacePickFilter(wall), nullptr);
  EXPECT_EQ(PickMessage(), 13115);
  ENT_HEADER* bare = keep(obj_alloc(OT_LINE));
  EXPECT_EQ(RoomSurfacePickFilter(bare), nullptr);
}

// The module asks for the scene's room afresh each time, and for a wall piece's band.
TEST_F(RoomTest, TheModuleFindsTheScenesRoomAndThePiecesBands) {
  ParamSet r;
  ENT_HEADER* room = room_of({{0, 0, 0}, {4000, 0, 0}}, wall_record(&r), false);
  made_.clear();
  to_scene(room);
  room_install();
  EXPECT_NE(furn_later_slots.room_type_register, nullptr);
  ASSERT_NE(furn_neighbours.current_room, nullptr);
  EXPECT_EQ(furn_neighbours.current_room(), room);
  std::vector<int> bands;
  for (ENT_HEADER* e = omod_member_list(wall_of_edge(room, 1))->first; e; e = e->links[0].next)
    bands.push_back(furn_neighbours.room_part_class(e));
  EXPECT_EQ(bands, (std::vector<int>{1, 2, 3}));
  obj_destroy(room, &scene_state.scene_objects);
  EXPECT_EQ(furn_neighbours.current_room(), nullptr);
  room_uninstall();
  EXPECT_EQ(furn_neighbours.current_room, nullptr);
  EXPECT_EQ(furn_later_slots.room_type_operations, nullptr);
}

}  // namespace
