// coons, rpipe and the profile selection of the sweeps, through the command
// loop over curves in the scene named by macro variables.
#include "commands/modelling/curve_body_commands.h"
#include "commands/modelling/profile_select.h"

#include <utility>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_builder.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/curve_ends.h"
#include "platform/ui/ui_headless.h"

namespace {

using macro_test::Feed;

using modelling_test::ModellingTest;

// Types commands into the command loop, with curves that were put into the scene under macro
// names, and then reads the scene, the undo history and the messages. CurveCommandsTest adds
// circles and a count of bodies and is used for coons and rpipe. ProfileTest builds on it but
// calls profile_select directly, with the answers fed as lines, and keeps the picked list, the
// planar code and the plane that the call fills in. That list is chained through the curves
// themselves, so it has to be taken apart before the scene goes.
class CurveCommandsTest : public ModellingTest {
 protected:
  void TearDown() override {
    // The switch is global and one test turns it on; left at 1 it would make the commands of later
    // tests delete their source curves.
    modelling_state.modcmd_delete_sources = 0;
    ModellingTest::TearDown();
  }
  static ENT_HEADER* circle(const char* name, D_POINT centre, double r, D_POINT normal = {0, 0, 1}) {
    ENT_HEADER* e = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{r, normal, centre};
    return named(e, name);
  }
  // Groups are counted along with single bodies, so the tests hold whichever of the two a command
  // makes.
  static int bodies() { return static_cast<int>(scene_of(OT_BREP).size() + scene_of(OT_GROUP).size()); }
};

TEST_F(CurveCommandsTest, ThreeCurvesThatCloseMakeAThreeSidedPatch) {
  line("c1", {0, 0, 0}, {10, 0, 0});
  line("c2", {10, 0, 0}, {0, 10, 0});
  line("c3", {0, 10, 0}, {0, 0, 0});
  // c3 ends at (0,0,0), where c1 starts, so the loop is closed after three curves and the next
  // words, 5 5 1 1, are read as the four numbers and not as a fourth curve.
  type({"coons c1 c2 c3 5 5 1 1"});
  EXPECT_EQ(bodies(), 1);
  EXPECT_EQ(undo_count(), 1);
  // The patch spans the triangle.
  ENT_HEADER* body = scene_state.scene_objects.last;
  D_POINT lo, hi;
  world_box(body, &lo, &hi);
  EXPECT_NEAR(lo.x, 0, 1e-9);
  EXPECT_NEAR(lo.y, 0, 1e-9);
  EXPECT_NEAR(hi.x, 10, 1e-9);
  EXPECT_NEAR(hi.y, 10, 1e-9);
  EXPECT_NEAR(hi.z, 0, 1e-9);
  // The sources stay (the switch is off) and lose their highlight.
  EXPECT_EQ(scene_of(OT_LINE).size(), 3u);
  // Bit tests on each line: a source left highlighted after the command would stay marked on the
  // screen.
  for (ENT_HEADER* e : scene_of(OT_LINE)) EXPECT_EQ(e->flags2 & ENT2_SELECTED, 0);
}

TEST_F(CurveCommandsTest, TheSecondCurveMayMeetEitherEndOfTheFirst) {
  // c2 ends where c1 starts: c1 runs backwards.
  line("c1", {0, 0, 0}, {10, 0, 0});
  line("c2", {0, 10, 0}, {0, 0, 0});
  line("c3", {10, 10, 0}, {0, 10, 0});
  line("c4", {10, 0, 0}, {10, 10, 0});
  // Followed from the free end of c1, the chain is (10,0,0), (0,0,0), (0,10,0), (10,10,0) and back
  // to (10,0,0): all four curves are passed against the direction they were drawn in.
  type({"coons c1 c2 c3 c4 4 4 1 1"});
  EXPECT_EQ(bodies(), 1);
}

TEST_F(CurveCommandsTest, ACurveTakenAlreadyIsRefusedAndAStrayOneSaysSo) {
  line("c1", {0, 0, 0}, {10, 0, 0});
  line("c2", {10, 0, 0}, {10, 10, 0});
  line("c3", {10, 10, 0}, {0, 10, 0});
  line("c4", {0, 10, 0}, {0, 0, 0});
  line("cx", {50, 50, 0}, {60, 50, 0});
  // Drops the messages gathered so far, so that the check below sees only those of the coons
  // command.
  shown();
  // c1 again, then a curve far off: each refused, the slot asked again.
  type({"coons c1 c1", "cx", "c2 c3 c4 3 3 1 1"});
  const auto lines = shown();
  EXPECT_TRUE(has(lines, 12640));
  // One body shows that c2, c3 and c4 still filled their slots after the two refusals; the refused
  // names used up no slot.
  EXPECT_EQ(bodies(), 1);
  for (ENT_HEADER* e : scene_of(OT_LINE)) EXPECT_EQ(e->flags2 & ENT2_SELECTED, 0);
}

TEST_F(CurveCommandsTest, AnEmptyFirstNumberOpensTheDialogOfAllFour) {
  line("c1", {0, 0, 0}, {10, 0, 0});
  line("c2", {10, 0, 0}, {10, 10, 0});
  line("c3", {10, 10, 0}, {0, 10, 0});
  line("c4", {0, 10, 0}, {0, 0, 0});
  // The script has to be loaded before the command is typed, because the dialog opens and is
  // answered inside type. Fields 101 to 104 land in coons_numbers[0] to [3] in that order.
  plat::headless_ui().load_answer_script("dialog\nset 101 7\nset 102 6\nset 103 2\nset 104 3\npress 1\n");
  // The empty second line is the answer to the first number, the one that opens the dialog.
  type({"coons c1 c2 c3 c4", ""});
  EXPECT_EQ(bodies(), 1);
  EXPECT_EQ(modelling_state.coons_numbers[0], 7);
  EXPECT_EQ(modelling_state.coons_numbers[1], 6);
  EXPECT_EQ(modelling_state.coons_numbers[2], 2);
  EXPECT_EQ(modelling_state.coons_numbers[3], 3);
}

TEST_F(CurveCommandsTest, DeletedSourcesSpareTheOnesThatMustStay) {
  ENT_HEADER* keep = line("c1", {0, 0, 0}, {10, 0, 0});
  // The mark must be on the curve before the command runs, since the deletion happens within it.
  keep->flags2 |= ENT2_KEEP;
  line("c2", {10, 0, 0}, {0, 10, 0});
  line("c3", {0, 10, 0}, {0, 0, 0});
  modelling_state.modcmd_delete_sources = 1;
  type({"coons c1 c2 c3 4 4 1 1"});
  EXPECT_EQ(bodies(), 1);
  // Pointers are compared, so the line that is left must be the very object marked above and not a
  // copy of it.
  EXPECT_EQ(scene_of(OT_LINE), std::vector<ENT_HEADER*>{keep});
  // One step takes it all back.
  EXPECT_EQ(undo_steps_back(1), 1);
  // c2 and c3 come back in the same step that removes the patch, so deletion and creation form one
  // undo record group.
  EXPECT_EQ(scene_of(OT_LINE).size(), 3u);
  EXPECT_EQ(bodies(), 0);
}

TEST_F(CurveCommandsTest, PipeWithAndWithoutAnInnerWall) {
  line("p1", {0, 0, 0}, {100, 0, 0});
  // An empty inner radius: one wall.
  type({"rpipe p1 10", ""});
  ASSERT_EQ(bodies(), 1);
  EXPECT_EQ(undo_count(), 1);
  D_POINT lo, hi;
  // The pipe follows x from 0 to 100 with radius 10, hence y up to 10 and z down to -10. The round
  // directions get the wider margin of 1e-6.
  world_box(scene_state.scene_objects.last, &lo, &hi);
  EXPECT_NEAR(lo.x, 0, 1e-9);
  EXPECT_NEAR(hi.x, 100, 1e-9);
  EXPECT_NEAR(hi.y, 10, 1e-6);
  EXPECT_NEAR(lo.z, -10, 1e-6);
  // Clearing takes p1 away with the rest of the scene, so it is drawn and named again below; the
  // history is emptied too, so that later counts start from zero.
  scene_state_clear();
  scene_state_init();
  undo_clear_history();
  line("p1", {0, 0, 0}, {100, 0, 0});
  shown();
  // An inner radius not below the outer is refused and asked again.
  type({"rpipe p1 10 12", "4"});
  // 12 is not below the outer radius 10, so 12528 is shown and the 4 on the next line answers the
  // repeated question.
  EXPECT_TRUE(has(shown(), 12528));
  EXPECT_EQ(bodies(), 1);
  // A cancelled pipe leaves nothing.
  scene_state_clear();
  scene_state_init();
  undo_clear_history();
  line("p1", {0, 0, 0}, {100, 0, 0});
  type({"rpipe p1 10 cancel"});
  EXPECT_EQ(bodies(), 0);
  EXPECT_EQ(undo_count(), 0);
}

// ---- profile selection ----

class ProfileTest : public CurveCommandsTest {
 protected:
  // Feeds the given lines for the length of one call and returns its result; in these tests 3
  // means a finished profile. list_ is not emptied here, so a test that calls this again after a
  // finished profile must use release first.
  int select(std::initializer_list<std::string> lines, int holes = 1, int open_ok = 0) {
    Feed feed(lines);
    return profile_select(holes, open_ok, &list_, &planar_, plane_);
  }
  // Follows link slot 1, which serves the picked list, so the order returned is the order of
  // picking.
  std::vector<ENT_HEADER*> picked() const {
    std::vector<ENT_HEADER*> out;
    for (ENT_HEADER* e = list_.first; e; e = e->links[1].next) out.push_back(e);
    return out;
  }
  // Reads the head anew on each turn, because the links of a removed curve are wiped. Only the
  // highlight is cleared: ENT2_REVERSED_PATH stays as the selection left it.
  void release() {
    while (ENT_HEADER* e = list_.first) {
      lst_remove_in_slot(1, &list_, e);
      e->links[1] = ENT_LINKS{};
      e->flags2 &= static_cast<std::uint16_t>(~ENT2_SELECTED);
    }
  }
  void TearDown() override {
    // Must come before the base teardown, as the list runs through links inside the scene's
    // curves.
    release();
    CurveCommandsTest::TearDown();
  }
  ENT_LIST list_{};
  // Set by profile_select: the tests expect 1 for circles and closed polylines and 2 for a single
  // straight line.
  int planar_ = 0;
  // Plane of the profile; element 2 is the z part of its normal, so it is 1 or -1 for contours in
  // z = 0.
  double plane_[4] = {};
};

TEST_F(ProfileTest, WithoutHolesOneClosedCircleEndsAtOnce) {
  ENT_HEADER* c = circle("k1", {0, 0, 0}, 10);
  // No empty line is fed after k1: with holes off the call has to return by itself once the closed
  // contour is picked.
  EXPECT_EQ(select({"k1"}, 0), 3);
  EXPECT_EQ(picked(), std::vector<ENT_HEADER*>{c});
  EXPECT_EQ(planar_, 1);
  EXPECT_NEAR(std::fabs(plane_[2]), 1, 1e-12);
}

TEST_F(ProfileTest, HolesRunAgainstTheOuterContourAndUndoDropsOnlyTheLast) {
  ENT_HEADER* outer = circle("k1", {0, 0, 0}, 10);
  ENT_HEADER* same = circle("k2", {4, 0, 0}, 2);
  ENT_HEADER* opposite = circle("k3", {-4, 0, 0}, 2, {0, 0, -1});
  ENT_HEADER* third = circle("k4", {0, 5, 0}, 1);
  EXPECT_EQ(select({"k1 k2 k3 k4 undo", ""}), 3);
  EXPECT_EQ(picked(), (std::vector<ENT_HEADER*>{outer, same, opposite}));
  // The hole drawn like the outer contour is turned, the other one not.
  EXPECT_NE(same->flags2 & ENT2_REVERSED_PATH, 0);
  // k3 was drawn with normal -z and already runs against k1, so its flag stays clear.
  EXPECT_EQ(opposite->flags2 & ENT2_REVERSED_PATH, 0);
  EXPECT_EQ(third->flags2 & ENT2_SELECTED, 0);
}

TEST_F(ProfileTest, ATurnedHoleGetsItsDirectionBackWhenDroppedOrLeft) {
  circle("k1", {0, 0, 0}, 10);
  ENT_HEADER* hole = circle("k2", {4, 0, 0}, 2);
  // Only the direction bit is kept, so changes to the highlight in the same word don't disturb the
  // comparisons.
  const std::uint16_t was = hole->flags2 & ENT2_REVERSED_PATH;
  // Taken back with 17007: the profile ends without it.
  EXPECT_EQ(select({"k1 k2 undo", ""}), 3);
  EXPECT_EQ(picked().size(), 1u);
  EXPECT_EQ(hole->flags2 & ENT2_REVERSED_PATH, was);
  release();
  // Cancelled: nothing handed over, nothing left turned.
  EXPECT_NE(select({"k1 k2 cancel"}), 3);
  EXPECT_EQ(hole->flags2 & ENT2_REVERSED_PATH, was);
  // Ended: the hole stays turned for the sweep.
  EXPECT_EQ(select({"k1 k2", ""}), 3);
  EXPECT_NE(hole->flags2 & ENT2_REVERSED_PATH, was);
}

TEST_F(ProfileTest, HolesThatCrossLieOutsideOrNestAreRefused) {
  circle("k1", {0, 0, 0}, 10);
  circle("k2", {9, 0, 0}, 3);   // crosses the outer contour
  circle("k3", {30, 0, 0}, 2);  // outside
  circle("k4", {0, 0, 0}, 4);
  circle("k5", {0, 0, 0}, 2);   // inside k4
  circle("k6", {0, 0, 5}, 1);   // another plane
  shown();
  // k2 spans x from 6 to 12 and so cuts the outer circle at radius 10; k3 starts at 28. k4 is
  // accepted, and k5 with radius 2 then falls inside its radius 4. That leaves k1 and k4 as the
  // two picks.
  EXPECT_EQ(select({"k1 k2", "k3", "k4 k5", "k6", ""}), 3);
  const auto lines = shown();
  EXPECT_TRUE(has(lines, 12555));
  EXPECT_TRUE(has(lines, 12556));
  EXPECT_TRUE(has(lines, 12557));
  EXPECT_TRUE(has(lines, 12554));
  EXPECT_EQ(picked().size(), 2u);
}

TEST_F(ProfileTest, AnOpenCurveOnlyAsTheWholeProfileWhereAllowed) {
  ENT_HEADER* l = line("l1", {0, 0, 0}, {10, 0, 0});
  shown();
  // Not allowed: lines cannot be picked at all.
  EXPECT_NE(select({"l1", "cancel"}, 0, 0), 3);
  EXPECT_TRUE(picked().empty());
  // Holes are allowed here, yet no closing line is fed: an open curve is the whole profile and
  // ends the selection at once.
  EXPECT_EQ(select({"l1"}, 1, 1), 3);
  EXPECT_EQ(picked(), std::vector<ENT_HEADER*>{l});
  EXPECT_EQ(planar_, 2);
}

TEST_F(ProfileTest, AClockwisePolylineKeepsItsPlacementsNormalAndTurnsHolesLikeItself) {
  // Squares in z = 0 placed by the identity: the outer one and the first hole
  // clockwise, the second hole counter-clockwise.
  const auto square = [](const char* name, double x0, double y0, double s, bool clockwise) {
    return named(square_polyline(x0, y0, s, clockwise), name);
  };
  ENT_HEADER* outer = square("q1", 0, 0, 20, true);
  ENT_HEADER* same = square("q2", 2, 2, 4, true);
  ENT_HEADER* opposite = square("q3", 10, 10, 4, false);
  const std::uint16_t same_was = same->flags2 & ENT2_REVERSED_PATH;
  const std::uint16_t opposite_was = opposite->flags2 & ENT2_REVERSED_PATH;
  EXPECT_EQ(select({"q1 q2 q3", ""}), 3);
  EXPECT_EQ(picked(), (std::vector<ENT_HEADER*>{outer, same, opposite}));
  EXPECT_EQ(planar_, 1);
  // A clockwise square would give -z by its winding; the expected +z is that of the identity
  // placement.
  EXPECT_NEAR(plane_[2], 1, 1e-12);
  // The turn shows as a change from the earlier flag, so the check holds whatever direction bit
  // the polyline started with.
  EXPECT_NE(same->flags2 & ENT2_REVERSED_PATH, same_was);
  EXPECT_EQ(opposite->flags2 & ENT2_REVERSED_PATH, opposite_was);
}

TEST_F(ProfileTest, ARegionPolylineIsNoHole) {
  circle("k1", {0, 0, 0}, 10);
  ENT_HEADER* region = obj_alloc(OT_POLYLINE);
  mat4_identity(&ent_data_as<CONTOUR>(region)->placement);
  ent_data_as<CONTOUR>(region)->flags = 1;
  named(region, "r1");
  shown();
  // The refused region leaves the hole question open; the empty line then ends the profile with k1
  // alone.
  EXPECT_EQ(select({"k1 r1", ""}), 3);
  EXPECT_TRUE(has(shown(), 13111));
  EXPECT_EQ(picked().size(), 1u);
  EXPECT_EQ(region->flags2 & ENT2_SELECTED, 0);
}

TEST_F(ProfileTest, LeavingUnpicksEverything) {
  ENT_HEADER* outer = circle("k1", {0, 0, 0}, 10);
  ENT_HEADER* hole = circle("k2", {4, 0, 0}, 2);
  EXPECT_NE(select({"k1 k2 cancel"}), 3);
  EXPECT_TRUE(picked().empty());
  EXPECT_EQ(outer->flags2 & ENT2_SELECTED, 0);
  EXPECT_EQ(hole->flags2 & ENT2_SELECTED, 0);
}

}  // namespace
