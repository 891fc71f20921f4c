// Element runs over the demo catalogue: pieces of the worktop on the demo
// sheet (greatest length 2070, thickness 16) merged, aligned and joined at
// corners, their neighbours found, panel starts shifted at corners, and the
// rubber-band previews.
#include "furniture/elements/runs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "furniture/state/long_state.h"
#include "furniture/tests/demo_catalogue_fixture.h"
#include "furniture/tests/rubber_record.h"
#include "input/drawq.h"

namespace runs_test {

using furn_test::demo_oid;
const OID kSheet = demo_oid("{A0000000-0000-0000-0000-000000000001}");
const OID kWorktop = demo_oid("{E0000000-0000-0000-0000-000000000001}");
const OID kUnknown = demo_oid("{E0000000-0000-0000-0000-000000000077}");

struct Piece {
  D_POINT a, b;
};
struct XY {
  double x = 0, y = 0;
};

class RunsTest : public furn_test::DemoCatalogueOver<::testing::Test> {
 protected:
  void TearDown() override {
    elem_run_builder().Reset();
    furn_long_state_reset();
    DemoCatalogueOver::TearDown();
  }
  // The pieces appended through the current item, each a worktop of the
  // demo sheet (or of an element the catalogue does not know).
  static void lay(const std::vector<Piece>& pieces, const OID& element = kWorktop) {
    ElemRunBuilder& run = elem_run_builder();
    run.Reset();
    run.current.desc.kind = ELEM_PANEL;
    run.current.desc.element = obj_id_of(element);
    run.current.desc.panel.material = obj_id_of(kSheet);
    for (const Piece& p : pieces) {
      run.current.pt_a = p.a, run.current.pt_b = p.b;
      run.current.desc.panel.sizes[0] = vec3_distance(&p.a, &p.b);
      run.AppendCurrent();
    }
  }
  static ELEM_RUN_ITEM& item(std::size_t k) { return elem_run_builder().items.at(k); }
  static void expect_at(const D_POINT& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
  }
};

TEST_F(RunsTest, CollinearPiecesMergeBelowTheSheetLengthAndAlignAboveIt) {
  const struct {
    const char* what;
    Piece first, second;
    bool merged;
    XY a0, b0, a1, b1;
  } cases[] = {
      // The second runs on 40 after the first's end (and 3 off its line).
      {"on, 2000 in all", {{0, 0, 0}, {1000, 0, 0}}, {{1040, 3, 0}, {2000, 3, 0}}, true, {0, 0}, {2000, 0}, {}, {}},
      {"on, 2100 in all", {{0, 0, 0}, {1000, 0, 0}}, {{1040, 3, 0}, {2100, 3, 0}}, false, {0, 0}, {1000, 0},
       {1000, 0}, {2100, 0}},
      // The second runs into the first's start.
      {"into, 1900 in all", {{1000, 0, 0}, {1900, 0, 0}}, {{0, 3, 0}, {960, 3, 0}}, true, {0, 0}, {1900, 0}, {}, {}},
      {"into, 2100 in all", {{1100, 0, 0}, {2100, 0, 0}}, {{0, 3, 0}, {1060, 3, 0}}, false, {1100, 0}, {2100, 0},
       {0, 0}, {1100, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    lay({c.first, c.second});
    RunJoinItems();
    EXPECT_EQ(item(1).deleted, c.merged ? 1 : 0);
    expect_at(item(0).pt_a, c.a0.x, c.a0.y);
    expect_at(item(0).pt_b, c.b0.x, c.b0.y);
    if (c.merged) continue;
    expect_at(item(1).pt_a, c.a1.x, c.a1.y);
    expect_at(item(1).pt_b, c.b1.x, c.b1.y);
    EXPECT_NEAR(item(1).desc.panel.sizes[0], 1100, 1e-9);  // the aligned piece's length
  }
  // Without the sheet's length the limit is 3000.
  lay({{{0, 0, 0}, {1000, 0, 0}}, {{1040, 0, 0}, {2900, 0, 0}}}, kUnknown);
  RunJoinItems();
  EXPECT_EQ(item(1).deleted, 1);
}

TEST_F(RunsTest, RightAngleCornerJoinsOnlyWithTheCornerOption) {
  const std::vector<Piece> corner = {{{0, 0, 5}, {1000, 0, 5}}, {{1030, 20, 5}, {1030, 800, 5}}};
  lay(corner);
  RunJoinItems();
  expect_at(item(0).pt_b, 1030, 0);
  expect_at(item(1).pt_a, 1030, 0);
  EXPECT_EQ(item(1).pt_a.z, 5);
  EXPECT_EQ(item(1).deleted, 0);

  furn_long_state.join_corners = 0;
  lay(corner);
  RunJoinItems();
  expect_at(item(0).pt_b, 1000, 0);
  expect_at(item(1).pt_a, 1030, 20);
  // A piece running back onto the start of another is no corner and no
  // continuation: both stay.
  furn_long_state.join_corners = 1;
  lay({{{0, 0, 0}, {1000, 0, 0}}, {{2000, 3, 0}, {30, 3, 0}}});
  RunJoinItems();
  EXPECT_EQ(item(1).deleted, 0);
  expect_at(item(0).pt_a, 0, 0);
  expect_at(item(1).pt_b, 30, 3);
}

TEST_F(RunsTest, NeighboursAndOppositePiecesAbsorbedOnlyWithinTheLimit) {
  // Starting together, running apart: 2000 in all is absorbed.
  lay({{{1000, 0, 0}, {2000, 0, 0}}, {{1000, 0, 0}, {0, 0, 0}}});
  RunLinkNeighbours();
  EXPECT_EQ(item(1).deleted, 1);
  expect_at(item(0).pt_a, 0, 0);
  EXPECT_EQ(item(0).has_prev, 0);

  // 2200 in all: each keeps its ends and knows the other's far end.
  lay({{{1000, 0, 0}, {2000, 0, 0}}, {{1000, 0, 0}, {-200, 0, 0}}});
  RunLinkNeighbours();
  EXPECT_EQ(item(1).deleted, 0);
  ASSERT_EQ(item(0).has_prev, 1);
  expect_at(item(0).prev_far, -200, 0);
  ASSERT_EQ(item(1).has_prev, 1);
  expect_at(item(1).prev_far, 2000, 0);

  // A corner drawn by points: the first piece's end neighbour and the
  // second's start neighbour; the bent piece touching them takes no part.
  lay({{{0, 0, 0}, {1000, 0, 0}}, {{1000, 0, 0}, {1000, 800, 0}}, {{1000, 800, 0}, {400, 800, 0}}});
  item(2).bend = 1;
  item(2).has_prev = 1;
  RunLinkNeighbours();
  EXPECT_EQ(item(0).has_prev, 0);
  ASSERT_EQ(item(0).has_next, 1);
  expect_at(item(0).next_far, 1000, 800);
  ASSERT_EQ(item(1).has_prev, 1);
  expect_at(item(1).prev_far, 0, 0);
  EXPECT_EQ(item(1).has_next, 0);
  EXPECT_EQ(item(2).has_prev, 0);
  EXPECT_EQ(item(2).deleted, 0);
}

TEST_F(RunsTest, TurnRelation) {
  const struct {
    D_POINT p, q, r;
    int relation;
  } cases[] = {
      {{0, 0, 0}, {100, 0, 0}, {100.05, 0, 0}, 2}, {{0, 0, 0}, {100, 0, 0}, {300, 0, 0}, 1},
      {{0, 0, 0}, {100, 0, 0}, {-50, 0, 0}, -1},   {{0, 0, 0}, {100, 0, 0}, {0, 50, 0}, 0},
      {{0, 0, 0}, {100, 0, 0}, {0, 0, 0}, -99},    {{0, 0, 0}, {0, 0, 0}, {10, 0, 0}, -99},
  };
  for (const auto& c : cases) EXPECT_EQ(RunTurnRelation(&c.p, &c.q, &c.r), c.relation) << c.r.x << "," << c.r.y;
}

TEST_F(RunsTest, PanelStartsShiftAtCornersByTheThickness) {
  const double t = 16, kDeg = GEO_PI / 180;
  const struct {
    double turn_degrees, shift;
  } cases[] = {{90, t}, {-90, -t}, {30, t / 2}, {-30, 0}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.turn_degrees);
    const double a = c.turn_degrees * kDeg;
    const D_POINT corner{1000, 0, 0}, end{1000 + 800 * std::cos(a), 800 * std::sin(a), 0};
    lay({{{0, 0, 0}, corner}, {corner, end}});
    RunShiftStartsAtCorners();
    EXPECT_NEAR(vec3_distance(&item(1).pt_a, &corner), std::fabs(c.shift), 1e-9);
    EXPECT_NEAR(item(1).desc.panel.sizes[0], 800 - c.shift, 1e-9);
    expect_at(item(0).pt_a, 0, 0);  // the first piece has no corner
  }
  // Without catalogue sizes T is 10.
  lay({{{0, 0, 0}, {1000, 0, 0}}, {{1000, 0, 0}, {1000, 800, 0}}}, kUnknown);
  RunShiftStartsAtCorners();
  expect_at(item(1).pt_a, 1000, 10);
}

TEST_F(RunsTest, PreviewsDrawEachPieceAsABox) {
  drawq_init();
  const D_POINT s{0, 0, 100}, e{1000, 0, 100};
  PreviewElementBox(&s, &e, 30, 50, 2, 5, 0);
  auto drawn = furn_test::recorded_segments(1);
  ASSERT_EQ(drawn.size(), 13u);
  // The band on the right of the direction at the offset, raised by the height.
  double lo_y = 1e9, hi_y = -1e9, hi_z = -1e9;
  for (const auto& [a, b] : drawn)
    for (const D_POINT& p : {a, b}) lo_y = std::min(lo_y, p.y), hi_y = std::max(hi_y, p.y), hi_z = std::max(hi_z, p.z);
  EXPECT_NEAR(lo_y, -35, 1e-9);
  EXPECT_NEAR(hi_y, 0, 1e-9);
  EXPECT_NEAR(hi_z, 150, 1e-9);
  drawq_shutdown();

  // A panel piece through its placement: 600 high, 16 deep; a bent profile
  // piece as its legs and the fillet.
  drawq_init();
  lay({{{0, 0, 0}, {1000, 0, 0}}});
  const D_POINT up{0, 0, 900};
  mat4_translate(&item(0).place, &up);
  RunPreviewPanels();
  drawn = furn_test::recorded_segments(1);
  ASSERT_EQ(drawn.size(), 13u);
  hi_z = -1e9;
  for (const auto& [a, b] : drawn) hi_z = std::max({hi_z, a.z, b.z});
  EXPECT_NEAR(hi_z, 1500, 1e-9);
  drawq_shutdown();

  drawq_init();
  lay({{{0, 0, 0}, {1000, 0, 0}}}, kUnknown);
  item(0).bend = 1, item(0).pt_c = {1000, 800, 0}, item(0).bend_radius = 100;
  RunPreviewProfiles();
  drawn = furn_test::recorded_segments(1);
  ASSERT_EQ(drawn.size(), 2u + 16u);
  expect_at(drawn[0].second, 900, 0);
  expect_at(drawn[1].first, 1000, 100);
  // Every fillet point is 100 from the centre (900, 100).
  for (std::size_t k = 2; k < drawn.size(); ++k)
    EXPECT_NEAR(std::hypot(drawn[k].second.x - 900, drawn[k].second.y - 100), 100, 1e-9);
  drawq_shutdown();
}

}  // namespace runs_test
