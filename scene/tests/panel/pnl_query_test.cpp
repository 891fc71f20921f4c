// Panel queries: placements by item, assignments by side, the first phase
// over the kinds in use, placed operation outlines, used treatments.
#include "scene/panel/pnl_query.h"

#include <string>
#include <vector>

#include "geom/model/o_extents.h"
#include "scene/panel/pnl_build.h"
#include "scene/tests/panel/pnl_test_env.h"

namespace {

// Fixture with one record for the tests to query: a 100 x 50 base as item 1 and a 20 x 10 cut as
// item 2, turned a quarter and moved to (30, 5).
class PnlQueryTest : public pnl_test::PnlTest {
 protected:
  void SetUp() override {
    PnlTest::SetUp();
    if (HasFatalFailure()) return;
    pnl_work_init(&w_);
    const double base[2] = {100, 50}, notch[2] = {20, 10};
    ASSERT_EQ(pnl_base_set_from_params(&w_, 1000, sizeof base, base), 1);
    w_.thickness = 16;
    PNL_PLACE p{};
    p.mode = 9;
    p.a[0] = 30;
    p.a[1] = 5;
    p.a[4] = 3.141592653589793 / 2;
    p.normal = {0, 0, 1};
    p.flags = PNL_CUT;
    ASSERT_EQ(pnl_op_add_from_params(&w_, 1000, sizeof notch, notch, &p), 2);
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp. If that stopped before pnl_work_init, per_block is
    // still zero from the value-initialised record and the build is skipped.
    if (w_.ops.per_block) pnl_body_build(&w_, 0);
    PnlTest::TearDown();
  }
  PNL_WORK w_{};
};

TEST_F(PnlQueryTest, ItemsPlacementsAndParameters) {
  EXPECT_EQ(pnl_work_base_item(&w_), 1);
  EXPECT_EQ(pnl_op_count(&w_), 1);
  // Positions count from 0 and items from 1, and the base is no operation: position 0 holds item
  // 2, and position 1 is past the end.
  EXPECT_EQ(pnl_op_item_at(&w_, 0), 2);
  EXPECT_EQ(pnl_op_item_at(&w_, 1), -1);
  PNL_PLACE p{};
  EXPECT_EQ(pnl_op_place_get(&w_, 1, &p), 0);  // the base has no placement
  EXPECT_EQ(pnl_op_place_get(&w_, 7, &p), 0);
  ASSERT_TRUE(pnl_op_place_get(&w_, 2, &p));
  EXPECT_EQ(p.a[0], 30);
  std::int32_t kind = 0, length = 0;
  const std::uint8_t* params = nullptr;
  EXPECT_EQ(pnl_work_base_params(&w_, &kind, &length, &params), 1);
  EXPECT_EQ(kind, 1000);
  ASSERT_TRUE(pnl_op_params(&w_, 2, &kind, &length, &params));
  double wh[2];
  // The parameters come back as plain bytes, so they are copied out rather than read through a
  // cast pointer.
  std::memcpy(wh, params, sizeof wh);
  EXPECT_EQ(wh[0], 20);
}

TEST_F(PnlQueryTest, OutlinesArePlacedInThePanelsFrame) {
  CONTOUR placed{};
  D_POINT normal{};
  // Starts at -1 so that the expected 0 shows the call wrote it.
  double depth = -1;
  ASSERT_TRUE(pnl_op_outline_placed(&w_, 2, &placed, &normal, &depth));
  EXPECT_EQ(depth, 0);
  EXPECT_TRUE(geo_test::near(normal, {0, 0, 1}));
  // The 20 x 10 rectangle turned a quarter and moved to (30, 5).
  const D_POINT corner{placed.points[0].x, placed.points[0].y, 0};
  D_POINT world{};
  // The generator centres the width on x = 0 with the bottom at y = 0, so corner 0 is (-10, 0).
  // The quarter turn takes (x, y) to (-y, x), giving (0, -10), and the move by (30, 5) gives (30,
  // -5).
  mat4_xform_point(&placed.placement, &corner, &world);
  EXPECT_TRUE(geo_test::near(world, {30, -5, 0}, 1e-9)) << world;
  EXPECT_EQ(std::uint32_t{placed.points[0].tag}, 1u);  // side numbers in place of codes
  cnt_free_points(&placed);
  ENT_HEADER* line = pnl_op_outline_object(&w_, 2);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->type, OT_POLYLINE);
  D_POINT lo{}, hi{};
  ASSERT_TRUE(obj_extents(line, &lo, &hi));
  // The corner opposite, (10, 10), turns to (-10, 10) and moves to (20, 15). Together with (30,
  // -5) this spans x 20 to 30 and y -5 to 15.
  EXPECT_TRUE(geo_test::near(lo, {20, -5, 0}, 1e-9)) << lo;
  EXPECT_TRUE(geo_test::near(hi, {30, 15, 0}, 1e-9)) << hi;
  obj_destroy(line, nullptr);
  EXPECT_EQ(pnl_op_outline_object(&w_, 9), nullptr);
}

int g_calls = 0;
// Stands in for the band_offset routine; it only counts its calls, in a global because the slot's
// signature leaves no place for the test's own state.
int counted(void*, void*, void*, int) {
  ++g_calls;
  return pnl_phase_running;
}

TEST_F(PnlQueryTest, TheFirstPhaseRunsOncePerKindInUse) {
  const std::int32_t band = pnl_treatment_define_shape("Band", 2, 0, 0, nullptr);
  ASSERT_GT(pnl_assign_add_by_treatment(&w_, 1, 1, band), 0);
  ASSERT_GT(pnl_assign_add_by_treatment(&w_, 1, 2, band), 0);
  ASSERT_GT(pnl_assign_add_by_treatment(&w_, 2, -1, band), 0);
  const BodyClassFn saved = body_class_slots.band_offset;
  body_class_slots.band_offset = &counted;
  // The list ends with -1. Kind 3 is listed but no assignment has it, so only kind 2 can cause a
  // call.
  const std::int32_t kinds[] = {2, 3, -1};
  g_calls = 0;
  ASSERT_TRUE(pnl_run_phase1(&w_, nullptr, kinds));
  // Three assignments share kind 2, yet the routine runs once.
  EXPECT_EQ(g_calls, 1);
  pnl_kind_flags_mark(2);
  ASSERT_TRUE(pnl_run_phase1(&w_, nullptr, kinds));
  // The counter was not reset: staying at 1 means a marked kind is passed over, and the run still
  // succeeds.
  EXPECT_EQ(g_calls, 1);
  pnl_kind_flags_clear(2);
  body_class_slots.band_offset = saved;
  // Side 2 of item 2 finds its whole-item assignment; item 1 its own sides.
  std::int32_t cursor = 0;
  EXPECT_EQ(pnl_assign_next_treatment(&w_, 2, 2, &cursor), band);
  // The end of the walk gives 0 and puts the cursor back to 0, ready for a new walk.
  EXPECT_EQ(pnl_assign_next_treatment(&w_, 2, 2, &cursor), 0);
  EXPECT_EQ(cursor, 0);
  std::int32_t item = 0, side = 0;
  // The treatment is assigned in three places; the first assignment, side 1 of item 1, is the one
  // reported.
  ASSERT_TRUE(pnl_assign_by_treatment(&w_, band, &item, &side));
  EXPECT_EQ(item, 1);
  EXPECT_EQ(side, 1);
}

TEST_F(PnlQueryTest, UsedTreatmentsAreThoseOfTheScenesPanels) {
  // sizeof counts the closing zero, so three bytes are stored and compared, not two.
  const char extra[] = "xy";
  const std::int32_t first = pnl_treatment_define_shape("One", 2, rect("Profile", 20, 2), sizeof extra, extra);
  std::vector<std::int32_t> ask;
  std::int32_t cursor = 0;
  char name[NAMED_NAME_SIZE];
  std::int32_t kind = 0, shape_length = 0, extra_length = 0, offset = 0;
  const std::uint8_t* bytes = nullptr;
  const std::uint8_t* base = nullptr;
  // One treatment: no scene walk, it is listed.
  EXPECT_EQ(pnl_treatment_next_used(name, &kind, &shape_length, &extra_length, &bytes, &offset, &base, &cursor, &ask),
            first);
  EXPECT_STREQ(name, "One");
  EXPECT_EQ(shape_length, 20);  // the kind and two doubles
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(extra_length)),
            std::string(extra, sizeof extra));
  EXPECT_EQ(pnl_treatment_next_used(name, &kind, nullptr, nullptr, nullptr, nullptr, nullptr, &cursor, &ask), 0);

  const std::int32_t second = pnl_treatment_define_shape("Two", 3, 0, 0, nullptr);
  // Only "Two" is assigned in the record, so the panel built from it uses that one and leaves
  // "One" unused.
  ASSERT_GT(pnl_assign_add_by_treatment(&w_, 1, -1, second), 0);
  ENT_HEADER* panel = pnl_body_build(&w_, 1);
  ASSERT_NE(panel, nullptr);
  obj_add_to_scene(panel);
  cursor = 0;
  // With two treatments and a list to work with, the scene's panels decide: "One" is passed over
  // although it was defined first.
  EXPECT_EQ(pnl_treatment_next_used(name, &kind, nullptr, nullptr, nullptr, nullptr, nullptr, &cursor, &ask), second);
  EXPECT_EQ(pnl_treatment_next_used(name, &kind, nullptr, nullptr, nullptr, nullptr, nullptr, &cursor, &ask), 0);
  // The finished walk leaves nothing in the list.
  EXPECT_TRUE(ask.empty());
  cursor = 0;
  int all = 0;
  while (pnl_treatment_next_used(name, &kind, nullptr, nullptr, nullptr, nullptr, nullptr, &cursor, nullptr)) ++all;
  // Without the list there is no filter by use, so the unused "One" counts too.
  EXPECT_EQ(all, 2);
}

}  // namespace
