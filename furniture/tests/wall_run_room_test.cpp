// Runs along the walls of a room built by the room's own routines: one piece
// on the inner face of each wall the sub-kind follows, all on the floor.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "furniture/elements/templates.h"
#include "furniture/elements/wall_runs.h"
#include "furniture/tests/room_fixture.h"

namespace wall_run_room_test {

// Builds a rectangular room for each case, lets WallRunCollectIn fill the shared run builder, and
// compares the ends of the pieces not marked deleted with the corners of the inner outline. The
// builder and CurElemDesc are global, so both are reset before each case and again after the test;
// otherwise pieces or a sub-kind would carry over.
class WallRunRoomTest : public room_test::RoomTest {
 protected:
  void TearDown() override {
    elem_run_builder().Reset();
    ElemDescCopy(&CurElemDesc, ElemDesc{});
    RoomTest::TearDown();
  }
};

TEST_F(WallRunRoomTest, PiecesFollowTheInnerFacesOfTheWallsTheSubKindTakes) {
  // The 4000 x 3000 outline moved in by the 200 wall thickness: 4000 - 200 = 3800 and 3000 - 200 =
  // 2800.
  const D_POINT inner[] = {{200, 200, 0}, {3800, 200, 0}, {3800, 2800, 0}, {200, 2800, 0}};
  const struct {
    int sub_kind;
    double height;
    std::size_t pieces;
  } cases[] = {{5, 2700, 4}, {4, 2700, 4}, {4, 1000, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sub_kind * 10000 + c.height);
    elem_run_builder().Reset();
    ElemDescCopy(&CurElemDesc, ElemDesc{});
    CurElemDesc.kind = ELEM_PROFILE, CurElemDesc.sub_kind = c.sub_kind;
    ParamSet r;
    ENT_HEADER* room = room_of({{0, 0, 0}, {4000, 0, 0}, {4000, 3000, 0}, {0, 3000, 0}}, wall_record(&r, 200, 0, c.height));
    // Answers 1 even for the walls of height 1000, where sub-kind 4 keeps no piece, so the answer
    // alone does not mean that something was laid.
    ASSERT_EQ(WallRunCollectIn(room, c.sub_kind), 1);
    std::vector<const ELEM_RUN_ITEM*> kept;
    for (const ELEM_RUN_ITEM& it : elem_run_builder().items)
      if (!it.deleted) kept.push_back(&it);
    ASSERT_EQ(kept.size(), c.pieces);
    for (const ELEM_RUN_ITEM* it : kept) {
      EXPECT_EQ(it->desc.sub_kind, c.sub_kind);
      for (const D_POINT& p : {it->pt_a, it->pt_b}) {
        EXPECT_NEAR(p.z, 0, 1e-9);
        bool at_corner = false;
        for (const D_POINT& q : inner) at_corner = at_corner || (std::fabs(p.x - q.x) < 1e-6 && std::fabs(p.y - q.y) < 1e-6);
        EXPECT_TRUE(at_corner) << p.x << "," << p.y;
      }
    }
    ParamSetFreeOpenings(&r);
  }
  // A room without walls lays nothing.
  elem_run_builder().Reset();
  EXPECT_EQ(WallRunCollectIn(empty_room(), 5), 0);
  EXPECT_TRUE(elem_run_builder().items.empty());
}

}  // namespace wall_run_room_test
