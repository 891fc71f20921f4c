// Placing panel-type long elements: the automatic runs merged, the end a
// run by points takes, the length between cabinets, the record turned into
// a description, the cabinet filters by their tops and runs shortened by the
// elements already standing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "furniture/elements/elem_desc.h"
#include "furniture/elements/long_placement.h"
#include "furniture/state/long_state.h"
#include "furniture/tests/placement_fixture.h"

namespace long_placement_test {

// Checks how runs of long elements are merged, ended, measured, described and cut short. The first
// tests work on plain LONG_PLACE_REC values that run builds from two points and ends flattens to
// six numbers, so a whole run compares as one vector. The scene tests stand real objects instead
// and share long_boxes() and CurElemDesc with the code under test. There the objects must stand
// before CollectLongBoxes gathers them, and that must come before TrimRunByLongs, which cuts the
// run in place.
LONG_PLACE_REC run(D_POINT a, D_POINT b) {
  LONG_PLACE_REC r;
  r.a = a, r.b = b;
  return r;
}

std::vector<double> ends(const LONG_PLACE_REC& r) { return {r.a.x, r.a.y, r.a.z, r.b.x, r.b.y, r.b.z}; }

TEST(LongPlacement, AutomaticRunsMergeWhenCollinearTouchingAndShortEnough) {
  struct Case {
    const char* name;
    std::vector<LONG_PLACE_REC> runs;
    int sub_kind;
    // Empty when nothing should merge; the check then compares just the number of records left.
    std::vector<std::vector<double>> kept;
  } cases[] = {
      {"2 apart, 2900 in all",
       {run({1402, 0, 0}, {2900, 0, 0}), run({0, 0, 0}, {1400, 0, 0})},
       0,
       {{0, 0, 0, 2900, 0, 0}}},
      {"2 apart, 3050 in all", {run({0, 0, 0}, {1400, 0, 0}), run({1402, 0, 0}, {3050, 0, 0})}, 0, {}},
      {"650 across", {run({0, 0, 0}, {1400, 0, 0}), run({1402, 650, 0}, {2000, 650, 0})}, 0, {}},
      {"different heights, worktops", {run({0, 0, 0}, {1400, 0, 0}), run({1402, 0, 5}, {2000, 0, 5})}, 0, {}},
      {"different heights, cornices at one level",
       {run({0, 0, 2100}, {1400, 0, 2100}), run({1402, 0, 2200}, {2000, 0, 2200})},
       1,
       {{0, 0, 2084, 2000, 0, 2084}}},
      {"opposite ways", {run({0, 0, 0}, {1400, 0, 0}), run({2000, 0, 0}, {1402, 0, 0})}, 0, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t given = c.runs.size();
    // A merged record stays in the vector with its flag set, so the loop below skips it. The
    // longest result allowed is 3000: 0 to 2900 merges, 0 to 3050 does not. Cornices (sub_kind 1)
    // move to the level 2084, so 2100 and 2200 still join, while worktops at 0 and 5 stay apart.
    LongMergeRecords(&c.runs, c.sub_kind, 2084, 3000);
    std::vector<std::vector<double>> kept;
    for (const auto& r : c.runs)
      if (!r.merged) kept.push_back(ends(r));
    if (c.kept.empty()) EXPECT_EQ(kept.size(), given);
    else EXPECT_EQ(kept, c.kept);
  }
  // The merged run takes the far end's blocks and corners.
  std::vector<LONG_PLACE_REC> two{run({0, 0, 0}, {1000, 0, 0}), run({1001, 0, 0}, {2000, 0, 0})};
  two[1].end_b.value = -20;
  // The 9 on corner 0 shows that this corner is not carried over, while corners 1 and 2 are.
  two[1].corners[1].kind = 2, two[1].corners[2].kind = 3, two[1].corners[0].kind = 9;
  LongMergeRecords(&two, 0, 0, 3000);
  ASSERT_EQ(two[1].merged, 1);
  EXPECT_EQ(two[0].end_b.value, -20);
  EXPECT_EQ(std::vector<int>({two[0].corners[0].kind, two[0].corners[1].kind, two[0].corners[2].kind}),
            std::vector<int>({0, 2, 3}));
}

TEST(LongPlacement, EndByPointsAndLengthBetweenCabinets) {
  int vertical = -1;
  // The 0.4 of rise counts as level, so the end takes A's height. The second case rises 4000 and
  // comes back vertical, cut to 3000.
  D_POINT e = LongPointsEnd({100, 200, 850}, {1100, 200, 850.4}, 3000, &vertical);
  EXPECT_EQ(vertical, 0);
  EXPECT_EQ(std::vector<double>({e.x, e.y, e.z}), std::vector<double>({1100, 200, 850}));
  e = LongPointsEnd({0, 0, 0}, {0, 0, 4000}, 3000, &vertical);
  EXPECT_EQ(vertical, 1);
  EXPECT_NEAR(e.z, 3000, 1e-9);

  const struct {
    double f, length;
  } lengths[] = {{4200, 3000}, {-4200, -3000}, {1200, 1200}, {-800, -800}, {1e-7, 0}};
  // The limit cuts the size and keeps the sign, so -4200 gives -3000; 1e-7 must come out as an
  // exact 0.
  for (const auto& c : lengths) EXPECT_EQ(LongBetweenLength(c.f, 3000), c.length) << c.f;
}

TEST(LongPlacement, RecordGivesLengthCornersAndPlacement) {
  LONG_PLACE_REC r = run({100, 0, 850}, {1100, 0, 850});
  r.end_a.value = -30;   // lengthens at A
  r.end_b.value = 15;    // a positive value leaves the length
  r.corners[3] = CUT_ITEM{2, {40, 25, 7}, 0};
  ElemDesc d;
  d.kind = ELEM_PANEL;
  // A leftover value, there to show that LongRecordToDesc resets the side to 0.
  d.panel.sides[1].value = 5;
  LongRecordToDesc(r, &d);
  EXPECT_DOUBLE_EQ(d.panel.sizes[0], 1030);
  EXPECT_EQ(d.panel.corners[3].cut.type, 2);
  EXPECT_EQ(std::vector<double>(d.panel.corners[3].cut.v, d.panel.corners[3].cut.v + 3),
            std::vector<double>({40, 25, 7}));
  EXPECT_EQ(d.panel.sides[1].value, 0);
  // Elements 3 and 11 are the x and z of the origin, so x is 100 - 30 = 70.
  const MAT4 m = LongRecordPlacement(r);
  EXPECT_NEAR(m[3], 70, 1e-9);   // moved back by the overhang
  EXPECT_NEAR(m[0], 1, 1e-9);    // along +x
  EXPECT_NEAR(m[11], 850, 1e-9);
}

class LongPlacementScene : public place_test::PlacementTest {
 protected:
  // These outlive a test; left filled, the next case would start with this one's boxes and
  // description.
  void TearDown() override {
    long_boxes().clear();
    furn_long_state_reset();
    ElemDescFree(&CurElemDesc);
    PlacementTest::TearDown();
  }
};

TEST_F(LongPlacementScene, CabinetFiltersLookAtTheTop) {
  ENT_HEADER* low = in_scene(cabinet({0, 0, 0}, {600, 560, 850}, 0));
  ENT_HEADER* wall = in_scene(cabinet({0, 0, 1400}, {600, 300, 700}, 0));  // top 2100
  ENT_HEADER* tall = in_scene(cabinet({0, 0, 0}, {600, 560, 3200}, 0));
  ENT_HEADER* cornice = in_scene(cabinet({0, 0, 2100}, {600, 50, 60}, 1));
  number(cornice, FA_LongsType, 1);
  ENT_HEADER* worktop = in_scene(cabinet({0, 0, 850}, {600, 600, 16}, 1));
  number(worktop, FA_LongsType, 0);
  // The tops are 850 for low, 2100 for wall, 3200 for tall, 2160 for the cornice and 866 for the
  // worktop; the tall one passes neither filter.
  const struct {
    ENT_HEADER* object;
    bool upper, lower;
  } cases[] = {{low, false, true}, {wall, true, false}, {tall, false, false}, {cornice, true, false},
               {worktop, false, true}};
  for (const auto& c : cases) {
    // The filters are handed a member and answer with the object that holds it.
    ENT_HEADER* part = ent_data_as<COMPOSITE_DATA>(c.object)->members.first;
    EXPECT_EQ(PickUpperCabinet(part) == c.object, c.upper);
    EXPECT_EQ(PickLowerCabinet(part) == c.object, c.lower);
  }
}

TEST_F(LongPlacementScene, RunsAreShortenedByElementsStandingWithinTheHeightWindow) {
  // A worktop x 1000..2000, y 0..600 at 850; CurElemDesc has no catalogue
  // sizes: width 1000, thickness 16, so a window of 32.
  ENT_HEADER* standing = in_scene(cabinet({1000, 0, 850}, {1000, 600, 16}, 1));
  number(standing, FA_LongsType, 0);
  // It stands in the way of the runs below, but its type 1 keeps it out of CollectLongBoxes(0),
  // hence the single box.
  ENT_HEADER* other_kind = in_scene(cabinet({2500, 0, 850}, {300, 600, 16}, 1));
  number(other_kind, FA_LongsType, 1);
  CurElemDesc.kind = ELEM_PANEL;
  CollectLongBoxes(0);
  ASSERT_EQ(long_boxes().size(), 1u);
  // Result 0 means nothing of the run is left, so after is not compared. At 881 the run is 31
  // above the worktop, inside the window of 32; at 883 it is 33 above and stays whole. At y 1700 a
  // strip 1000 wide misses the box's edge at 600, whichever side it lies on.
  const struct {
    const char* name;
    D_POINT a, b;
    int result;
    std::vector<double> after;
  } cases[] = {
      {"crossing: A's side kept", {0, 600, 881}, {3000, 600, 881}, 1, {0, 600, 881, 1000, 600, 881}},
      {"start inside", {1500, 600, 850}, {3000, 600, 850}, 1, {2000, 600, 850, 3000, 600, 850}},
      {"end inside", {0, 600, 850}, {1500, 600, 850}, 1, {0, 600, 850, 1000, 600, 850}},
      {"wholly inside", {1100, 600, 850}, {1900, 600, 850}, 0, {}},
      {"above the window", {0, 600, 883}, {3000, 600, 883}, 1, {0, 600, 883, 3000, 600, 883}},
      {"strip beside the box", {0, 1700, 850}, {3000, 1700, 850}, 1, {0, 1700, 850, 3000, 1700, 850}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LONG_PLACE_REC r = run(c.a, c.b);
    ASSERT_EQ(TrimRunByLongs(&r), c.result);
    if (c.result) {
      const std::vector<double> got = ends(r);
      for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.after[i], 1e-6) << i;
    }
  }
}

}  // namespace long_placement_test
