// Box snapping of a move: corner and side snaps, the handle size, the
// reference measured where it stood before the move.
#include <gtest/gtest.h>

#include "macro/tests/macro_scene_env.h"
#include "scene/objops/objops.h"
#include "ui/prompts/box_snap.h"

namespace {

// Fixture for the snapping of a moved selection to a reference box. box_snap_state is global, so
// it is reset before and after each test, and the tests set its inputs directly.
class BoxSnapTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    box_snap_state_reset();
  }
  void TearDown() override {
    // The state can point at an entity of the scene, so it is reset before the base class takes
    // the scene down.
    box_snap_state_reset();
    MacroSceneTest::TearDown();
  }
  // Makes a line whose end points span the wanted box. It goes into the scene's object list, so
  // the tests do not free it themselves.
  static ENT_HEADER* Segment(D_POINT a, D_POINT b) {
    ENT_HEADER* e = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(e) = LINE_DATA{a, b};
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    return e;
  }
  // The selection's box is 20..24 x 0..2; the reference's is given.
  void Prepare(D_POINT ref_a, D_POINT ref_b, double fraction) {
    box_snap_state.reference = Segment(ref_a, ref_b);
    macro_test::select_object(Segment({20, 0, 0}, {24, 2, 0}));
    box_snap_state.fraction = fraction;
    // The build reads the reference, the selection and the fraction, so all three must be set
    // before it.
    ASSERT_EQ(box_snap_build(&kBoxSnapIdentity), 1);
  }
};

void ExpectPoint(const D_POINT& got, D_POINT want) {
  EXPECT_NEAR(got.x, want.x, 1e-9);
  EXPECT_NEAR(got.y, want.y, 1e-9);
  EXPECT_NEAR(got.z, want.z, 1e-9);
}

// Without a snap the selection's centre (22, 1) goes to the cursor: (12.5, 11.3) gives (-9.5,
// 10.3), the "fraction 0" case. With 0.1 of a reference 10 wide the handle is 1, the corner is
// within reach, and the offset becomes (-10, 10).
TEST_F(BoxSnapTest, OffsetSnapsCornersAndSidesOrCentresOnTheCursor) {
  struct Case {
    const char* what;
    D_POINT ref_b;
    double fraction;
    D_POINT cursor;
    D_POINT offset;
  };
  const Case cases[] = {
      // Moved low corner (10.5, 10.3) lands on the reference corner (10, 10).
      {"corner", {10, 10, 0}, 0.1, {12.5, 11.3, 0}, {-10, 10, 0}},
      {"far away", {10, 10, 0}, 0.1, {40, 40, 0}, {18, 39, 0}},
      {"fraction 0", {10, 10, 0}, 0, {12.5, 11.3, 0}, {-9.5, 10.3, 0}},
      // Moved corner (10.4, 5) near the reference's side x = 10.
      {"moved corner to side", {10, 10, 0}, 0.1, {12.4, 6, 0}, {-10, 5, 0}},
      // The small reference's corner (1, 1) near the moved bottom side.
      {"reference corner to side", {1, 1, 0}, 0.1, {0.5, 2.05, 0}, {-21.5, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare({0, 0, 0}, c.ref_b, c.fraction);
    D_POINT offset;
    box_snap_offset(&c.cursor, &offset);
    ExpectPoint(offset, c.offset);
    // Points 8..11 are the selection's rectangle moved by the offset.
    ExpectPoint(box_snap_state.points[8], {20 + c.offset.x, c.offset.y, 0});
    ExpectPoint(box_snap_state.points[10], {24 + c.offset.x, 2 + c.offset.y, 0});
    // Empties the scene so that the next Prepare selects only its own segment; it also sets a new
    // reference.
    scene_state_clear();
    scene_state_init();
  }
}

// With the fraction 0.1 the handle is 0.1 * 4 = 0.4. A side of length 0 is passed over for the
// larger one, 0.1 * 10 = 1, and a point falls back to the selection's smaller side, 0.1 * 2 = 0.2.
TEST_F(BoxSnapTest, HandleSizeFallsBackToTheLargerSideThenToTheSelection) {
  struct Case {
    const char* what;
    D_POINT ref_b;
    double handle;
  };
  const Case cases[] = {
      {"smaller side", {10, 4, 0}, 0.4},
      {"flat reference: its length", {10, 0, 0}, 1.0},
      {"point reference: the selection's smaller side", {0, 0, 0}, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare({0, 0, 0}, c.ref_b, 0.1);
    EXPECT_NEAR(box_snap_state.handle, c.handle, 1e-12);
    scene_state_clear();
    scene_state_init();
  }
}

TEST_F(BoxSnapTest, SideTestNeedsTheFootOnTheSideAndADistanceBelowTheHandle) {
  // Set by hand, since the side test takes its reach from the state and no build runs here.
  box_snap_state.handle = 1;
  const D_POINT a{0, 0, 0}, b{10, 0, 0};
  struct Case {
    D_POINT p;
    int hit;
    D_POINT offset;
  };
  const Case cases[] = {
      {{5, 0.5, 7}, 1, {0, -0.5, 0}},  // height does not count
      {{0, -0.9, 0}, 1, {0, 0.9, 0}},   // at the side's end
      {{10.5, 0.2, 0}, 0, {}},          // foot beyond the end
      {{5, 1, 0}, 0, {}},               // exactly the handle size away
  };
  for (const Case& c : cases) {
    D_POINT offset{99, 99, 99};
    EXPECT_EQ(box_snap_side_test(&a, &offset, &b, &c.p), c.hit) << c.p.x << "," << c.p.y;
    if (c.hit) ExpectPoint(offset, c.offset);
  }
  EXPECT_EQ(box_snap_side_test(&a, nullptr, &a, &a), 0) << "a side without length";
  box_snap_state.handle = 0;
  const D_POINT on{5, 0, 0};
  D_POINT offset;
  EXPECT_EQ(box_snap_side_test(&a, &offset, &b, &on), 0) << "a handle of 0 never snaps";
}

// The line is both reference and selection and has already been moved by 5. The setup measures it
// at 20..24 for points 0 to 3, while the selection's points from 4 on start at 25, and afterwards
// the line stands at 25 again.
TEST_F(BoxSnapTest, SelectedReferenceIsMeasuredWhereItStoodAndPutBack) {
  ENT_HEADER* line = Segment({20, 0, 0}, {24, 2, 0});
  macro_test::select_object(line);
  MAT4 moved;
  mat4_identity(&moved);
  const D_POINT shift{5, 0, 0};
  mat4_translate(&moved, &shift);
  ASSERT_EQ(obj_transform_tree(line, &moved), 1);
  box_snap_state.reference = line;
  box_snap_state.reference_selected = 1;
  box_snap_state.moved = moved;
  box_snap_state.fraction = 0.1;
  box_snap_setup();
  ExpectPoint(box_snap_state.points[0], {20, 0, 0});
  ExpectPoint(box_snap_state.points[2], {24, 2, 0});
  ExpectPoint(box_snap_state.points[4], {25, 0, 0});
  ExpectPoint(ent_data_as<LINE_DATA>(line)->start, {25, 0, 0});
}

}  // namespace
