// Walls built from their edges: footprints, bands, openings cut out or added,
// face codes and the prototype text of openings.
#include <gtest/gtest.h>

#include <string>

#include "furniture/room/room_plan.h"
#include "furniture/room/wall_geometry.h"
#include "furniture/tests/room_fixture.h"

namespace {

using room_test::RoomTest;

class WallBuildTest : public RoomTest {
 protected:
  // One straight wall 4000 long along x, 200 thick, centred (side 1).
  ENT_HEADER* single_wall(ParamSet* r, const std::vector<WALL_OPENING>& openings) {
    wall_record(r, 200, 1);
    for (const WALL_OPENING& o : openings) r->add_opening(o);
    return room_of({{0, 0, 0}, {4000, 0, 0}}, r, false);
  }
  static std::vector<int> bands(ENT_HEADER* wall) {
    std::vector<int> out;
    const ENT_LIST* m = omod_member_list(wall);
    for (ENT_HEADER* e = m->first; e; e = e->links[0].next)
      if (RoomPartKind(e) == RK_WALL_PIECE) out.push_back(PieceBand(e, nullptr, 0));
    return out;
  }
};

TEST_F(WallBuildTest, AWindowCutsEveryBandItCrosses) {
  ParamSet r;
  // 1000 x 900 at 800: from below the border (1100..1300) to above it.
  ENT_HEADER* room = single_wall(&r, {item(RK_WINDOW, 1000, 1000, 900, 800, -100, 200)});
  ENT_HEADER* wall = wall_of_edge(room, 1);
  ASSERT_NE(wall, nullptr);
  const double whole = 4000.0 * 200 * 2700;
  EXPECT_NEAR(pieces_volume(wall), whole - 1000.0 * 200 * 900, 1);
  // Each band's piece is cut through: no piece stays of the whole band's volume.
  const ENT_LIST* m = omod_member_list(wall);
  const double band_volume[4] = {0, 4000.0 * 200 * 1100, 4000.0 * 200 * 200, 4000.0 * 200 * 1400};
  for (ENT_HEADER* e = m->first; e; e = e->links[0].next) {
    if (RoomPartKind(e) == RK_WALL_PIECE) {
      EXPECT_LT(surf_test::measure_body(e).volume, band_volume[PieceBand(e, nullptr, 0)] - 1);
    }
  }
  // The opening object: its record and its hidden, edges-only body.
  EXPECT_EQ(members_of_kind(wall, RK_WINDOW), 1);
  ParamSet back;
  ParamSetFromWall(wall, &back, 1);
  ASSERT_EQ(back.opening_count(), 1);
  EXPECT_EQ(back.opening(0)->width, 1000);
  EXPECT_EQ(back.WallNo, 1);
  EXPECT_EQ(back.length, 4000);
  ENT_HEADER* window = nullptr;
  ASSERT_TRUE(FindWallOpening(wall, back.opening(0)->number, &window));
  ENT_HEADER* body = ent_data_as<GROUP_DATA>(window)->members.first;
  EXPECT_EQ(RoomPartKind(body), RK_WINDOW_BODY);
  EXPECT_EQ(body->flags & 0x300, 0x300u);
  EXPECT_EQ(body->owner, window);
}

// A later wall gives way to an earlier one: a footprint the earlier wall
// covers whole leaves no piece; one sticking out on both sides leaves two.
TEST_F(WallBuildTest, AFootprintCoveredByAnEarlierWallLeavesNothing) {
  ParamSet thick, later;
  ENT_HEADER* room = room_of({{0, 0, 0}, {4000, 0, 0}}, wall_record(&thick, 2000, 1), false);
  const D_POINT a{1000, 300, 0}, b{3000, 300, 0};
  ASSERT_EQ(AddWallToRoom(room, wall_record(&later, 3000, 1), &a, nullptr, &b), 1);
  struct Case { double thickness; std::int32_t pieces; } cases[] = {{200, 0}, {3000, 2}};
  for (const Case& c : cases) {
    ParamSet r;
    BARR pieces{};
    ASSERT_EQ(CutWallFootprints(room, wall_record(&r, c.thickness, 1), 2, &pieces), 1);
    EXPECT_EQ(pieces.count, c.pieces) << c.thickness;
    cnt_list_free_points(&pieces);
    barr_free(&pieces);
  }
}

TEST_F(WallBuildTest, BaysAndLugsWorkBandByBand) {
  ParamSet r;
  wall_record(&r, 200, 1);
  struct Case {
    double elevation, height;
    double want[3];
  };
  // Border 1100..1300.
  const Case cases[] = {
      {1200, 500, {0, 100, 400}},
      {0, 1200, {1100, 100, 0}},
      {500, 2000, {600, 200, 1200}},
      {1150, 100, {0, 100, 0}},
  };
  for (const Case& c : cases) {
    const WALL_OPENING bay = item(RK_BAY, 0, 500, c.height, c.elevation, -100, 100);
    for (int band = 1; band <= 3; ++band)
      EXPECT_NEAR(BayLugBandHeight(&r, &bay, band), c.want[band - 1], 1e-9) << c.elevation << " band " << band;
  }
  // A bay takes its depth out of each band it meets; a lug adds its volume to the wall.
  ENT_HEADER* room = single_wall(&r, {item(RK_BAY, 500, 600, 500, 1200, -100, 100),
                                      item(RK_LUG, 2500, 400, 2700, 0, 100, 300)});
  ENT_HEADER* wall = wall_of_edge(room, 1);
  EXPECT_NEAR(pieces_volume(wall), 4000.0 * 200 * 2700 - 600.0 * 100 * 500 + 400.0 * 300 * 2700, 1);
  EXPECT_EQ(members_of_kind(wall, RK_BAY), 1);
  EXPECT_EQ(members_of_kind(wall, RK_LUG), 1);
  for (int band : bands(wall)) EXPECT_GE(band, 1);
}

TEST_F(WallBuildTest, CornersAreMitredAndStraightRunsSquare) {
  ParamSet r;
  // Two walls at a right angle, then a third running straight on from the second.
  ENT_HEADER* room = room_of({{0, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}, {4000, 6000, 0}}, wall_record(&r, 200, 0), false);
  D_POINT c[4];
  ASSERT_TRUE(WallFootprint(room, 1, 200, 0, c));
  // Side 0: the body to the left of the edge; the corner at (4000, 0) meets wall 2's inner face.
  EXPECT_NEAR(c[1].x, 4000, 1e-9);
  EXPECT_NEAR(c[2].x, 3800, 1e-9);
  EXPECT_NEAR(c[2].y, 200, 1e-9);
  EXPECT_NEAR(c[0].x, 0, 1e-9);  // no neighbour at the first point: square
  ASSERT_TRUE(WallFootprint(room, 2, 200, 0, c));
  EXPECT_NEAR(c[0].y, 0, 1e-9);
  EXPECT_NEAR(c[3].x, 3800, 1e-9);
  EXPECT_NEAR(c[3].y, 200, 1e-9);
  EXPECT_NEAR(c[1].y, 3000, 1e-9);  // collinear with wall 3: square
  EXPECT_NEAR(c[2].y, 3000, 1e-9);
  // The mitred walls do not overlap: their volumes add up to the L's.
  EXPECT_NEAR(pieces_volume(wall_of_edge(room, 1)) + pieces_volume(wall_of_edge(room, 2)),
              (4000.0 * 200 + 2800.0 * 200) * 2700, 1);
}

TEST_F(WallBuildTest, FaceCodesOfBandsAndSlabs) {
  ParamSet r;
  ENT_HEADER* room = room_of({{0, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}, {0, 3000, 0}}, wall_record(&r, 200, 0));
  ENT_HEADER* wall = wall_of_edge(room, 1);
  struct Case {
    D_POINT at;
    int want;
  };
  const Case cases[] = {
      {{2000, 0, 500}, 4},    {{2000, 0, 1200}, 3},   {{2000, 0, 2000}, 2},   // the face on the edge
      {{2000, 200, 500}, 7},  {{2000, 200, 2000}, 5},                         // the far face
      {{2000, 100, 0}, 1},    {{2000, 100, 2700}, 1},                         // bottom, top
  };
  for (const Case& c : cases) EXPECT_EQ(SurfaceFaceCode(room, wall, &c.at), c.want) << c.at.y << " " << c.at.z;
  const D_POINT above{100, 100, 10}, below{100, 100, -10};
  EXPECT_EQ(SurfaceFaceCode(room, FindRoomPart(room, RK_FLOOR), &above), 2);
  EXPECT_EQ(SurfaceFaceCode(room, FindRoomPart(room, RK_FLOOR), &below), 1);
  const D_POINT under_ceiling{100, 100, 2700}, over{100, 100, 2730};
  EXPECT_EQ(SurfaceFaceCode(room, FindRoomPart(room, RK_CEILING), &under_ceiling), 2);
  EXPECT_EQ(SurfaceFaceCode(room, FindRoomPart(room, RK_CEILING), &over), 1);
}

TEST_F(WallBuildTest, OpeningsGetTheirPrototypeTextAndModel) {
  ParamSet r;
  wall_record(&r, 200, 1);
  // A bay has no prototype text, and one without a text stays without.
  WALL_OPENING bay = item(RK_BAY, 0, 500, 500, 0, -100, 100);
  EXPECT_EQ(OpeningProtoInfo(&bay), 0);
  EXPECT_EQ(bay.proto_info, nullptr);
  // No current library: nothing made.
  WALL_OPENING window = item(RK_WINDOW, 0, 1000, 900, 800, -100, 200);
  window.proto_id = 12;
  EXPECT_EQ(OpeningProtoInfo(&window), 0);
  static std::string library;
  library = "/no/such/lib.ptl";
  room_seams.proto_current_library = [] { return library.c_str(); };
  ASSERT_EQ(OpeningProtoInfo(&window), 1);
  // No parameter file: the library, the id and the closing field.
  static const char want[] = "\1/no/such/lib.ptl\0" "12\0" "0\0\1";
  EXPECT_EQ(std::string(window.proto_info, sizeof want), std::string(want, sizeof want));
  // A text of the current library is kept up to its closing field.
  ASSERT_EQ(OpeningProtoInfo(&window), 1);
  EXPECT_EQ(std::string(window.proto_info, sizeof want), std::string(want, sizeof want));
  // The model comes through the loader with height 1 for a hidden wall.
  static double loaded_height;
  room_seams.opening_model = [](const WALL_OPENING* o, const char*, int) {
    loaded_height = o->height;
    ENT_HEADER* e = obj_alloc(OT_GROUP);
    mat4_identity(&ent_data_as<GROUP_DATA>(e)->placement);
    return e;
  };
  r.Hidden = 1;
  ENT_HEADER* model = keep(OpeningSecondBody(&r, &window, 0));
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(loaded_height, 1);
  EXPECT_EQ(RoomPartKind(model), RK_WINDOW_BODY2);
  window.proto_id = 0;
  EXPECT_EQ(OpeningSecondBody(&r, &window, 0), nullptr);
  WallOpeningFree(&window);
}

}  // namespace
