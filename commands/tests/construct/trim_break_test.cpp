// trim and break typed at the command prompt: the pieces left by each trim
// mode, the replacement taken back within the command, break at a point and
// break-all over a selection, one undo step per command.
#include "commands/construct/trim_break.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "commands/tests/edit/edit_env.h"
#include "scene/blocks/selection.h"
#include "scene/layers/layers.h"
#include "scene/undo/undo.h"
#include "ui/prompts/point_prompt.h"

namespace {

// Runs trim and break as typed commands and reads the result back from the scene. A test builds
// named lines, sets the pick position, types the command, then compares the remaining pieces, the
// selection and the undo history. The trim mode and the layer table are global, so SetUp and
// TearDown put both into a known state around each test.
class TrimBreakTest : public edit_test::EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    if (HasFatalFailure()) return;
    // The picks refuse objects on protected layers: layer 0 must exist.
    ASSERT_TRUE(layer_table_reset());
    trim_mode = 17115;
  }
  void TearDown() override {
    trim_mode = 17115;
    layer_table_free();
    EditTest::TearDown();
  }
  // A name typed at the pick prompt carries no position, so the last input point stands in for the
  // place where the object was picked. It decides which piece is meant, and so must be set before
  // the command is typed.
  static void pick_at(double x, double y) {
    const D_POINT p = {x, y, 0};
    inp_set_last_point(&p);
  }
  // The lines of the scene as x ranges along y = 0, sorted.
  static std::vector<std::pair<double, double>> spans() {
    std::vector<std::pair<double, double>> out;
    for (ENT_HEADER* e : scene_of(OT_LINE)) {
      const LINE_DATA& l = *ent_data_as<LINE_DATA>(e);
      // Lines with an end off y = 0 are skipped, which leaves out the vertical cutting edges.
      // Taking min and max, then sorting, makes the result independent of line direction and scene
      // order.
      if (std::fabs(l.start.y) > 1e-9 || std::fabs(l.end.y) > 1e-9) continue;
      out.emplace_back(std::min(l.start.x, l.end.x), std::max(l.start.x, l.end.x));
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

using Spans = std::vector<std::pair<double, double>>;

TEST_F(TrimBreakTest, TrimModesLeaveTheRightPiecesOfASegment) {
  struct Case {
    const char* name;
    std::vector<double> edges;  // x of vertical cutting edges
    double pick;
    const char* mode;  // the keyword typed first at the pick prompt, or ""
    Spans left;
    // Undo steps expected: 0 where the trim changes nothing.
    int steps;
  };
  // The line runs from 0 to 10. In the last case the pick at 5 lies between crossings 3 and 7, so
  // 3 to 7 goes, while the edges at 1 and 9 split nothing. The "out" mode keeps the picked piece
  // and drops the rest.
  const Case cases[] = {
      {"no crossing cuts the whole", {20}, 8, "", {}, 1},
      {"no crossing keeps all", {20}, 8, "out", {{0, 10}}, 0},
      {"one side cut", {5}, 8, "", {{0, 5}}, 1},
      {"one side kept", {5}, 8, "out", {{5, 10}}, 1},
      {"both sides cut", {3, 7}, 5, "", {{0, 3}, {7, 10}}, 1},
      {"both sides kept", {3, 7}, 5, "out", {{3, 7}}, 1},
      {"nearest crossings only", {1, 3, 7, 9}, 5, "", {{0, 3}, {7, 10}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The mode is global and outlives a command, so a case must not start with the one an earlier
    // case left.
    trim_mode = 17115;
    line("x", {0, 0, 0}, {10, 0, 0});
    std::string names;
    for (std::size_t i = 0; i < c.edges.size(); ++i) {
      const std::string n = "e" + std::to_string(i);
      line(n.c_str(), {c.edges[i], -1, 0}, {c.edges[i], 1, 0});
      names += n + " ";
    }
    pick_at(c.pick, 0);
    // For two edges and "out" this types "trim e0 e1 done out x done": the first done closes the
    // edge list, the second ends the command.
    type({"trim " + names + "done " + c.mode + " x done"});
    EXPECT_EQ(spans(), c.left);
    EXPECT_EQ(undo_count(), c.steps);
    EXPECT_EQ(scene_state.scene_selection.count, 0);
    if (c.steps) {
      EXPECT_EQ(undo_history_record(0)->code, 42);
      ASSERT_EQ(undo_steps_back(1), 1);
      EXPECT_EQ(spans(), (Spans{{0, 10}}));
    }
    // The next case counts its steps from zero.
    undo_clear_history();
    while (ENT_HEADER* e = scene_state.scene_objects.first) obj_destroy(e, &scene_state.scene_objects);
  }
}

TEST_F(TrimBreakTest, ACircleCrossedTwiceKeepsTheFarOrTheNearArc) {
  for (const char* mode : {"", "out"}) {
    SCOPED_TRACE(mode);
    trim_mode = 17115;
    ENT_HEADER* c = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(c) = CIRCLE_DATA{5, {0, 0, 1}, {0, 0, 0}};
    named(c, "c");
    line("e", {-10, 0, 0}, {10, 0, 0});
    pick_at(0, 5);
    type({std::string("trim e done ") + mode + " c done"});
    const auto arcs = scene_of(OT_ARC);
    ASSERT_EQ(arcs.size(), 1u);
    EXPECT_EQ(scene_of(OT_CIRCLE).size(), 0u);
    const ARC_DATA& a = *ent_data_as<ARC_DATA>(arcs[0]);
    EXPECT_NEAR(std::fabs(a.sweep), M_PI, 1e-9);
    // The arc's middle lies below the edge when cut away, above when kept.
    const double mid = a.start_angle + a.sweep / 2;
    // Half the sweep past the start gives the middle's angle, whichever way the arc runs. A start
    // of pi with a sweep of pi gives 1.5 pi, so y = -5: the lower half is left after the top was
    // picked.
    EXPECT_NEAR(5 * std::sin(mid), *mode ? 5 : -5, 1e-6);
    undo_clear_history();
    while (ENT_HEADER* e = scene_state.scene_objects.first) obj_destroy(e, &scene_state.scene_objects);
  }
}

TEST_F(TrimBreakTest, TakingBackAfterTwoTrimsRestoresTheSecondOnly) {
  line("x1", {0, 0, 0}, {10, 0, 0});
  line("x2", {0, 1, 0}, {10, 1, 0});
  line("e", {5, -1, 0}, {5, 2, 0});
  pick_at(8, 0);
  // The first undo comes before any trim and must not end the command. The second takes back x2
  // alone. Since x2 lies at y = 1, spans shows only x1, and the object count covers the rest.
  type({"trim e done undo x1 x2 undo done"});
  EXPECT_EQ(spans(), (Spans{{0, 5}}));
  EXPECT_EQ(scene_count(), 3);
  ASSERT_EQ(undo_count(), 1);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(spans(), (Spans{{0, 10}}));
  EXPECT_EQ(scene_count(), 3);
}

TEST_F(TrimBreakTest, ASelectedTrimmedObjectIsReplacedInTheSelection) {
  ENT_HEADER* x = line("x", {0, 0, 0}, {10, 0, 0});
  line("e", {5, -1, 0}, {5, 1, 0});
  sel_list_put(x);
  pick_at(8, 0);
  // The edge e is never named, yet with auto it cuts x at 5.
  type({"trim auto x done"});
  EXPECT_EQ(spans(), (Spans{{0, 5}}));
  ASSERT_EQ(scene_state.scene_selection.count, 1);
  // An end at 5 instead of 10 shows that the selected object is the remaining piece.
  EXPECT_EQ(ent_data_as<LINE_DATA>(scene_state.scene_selection.first)->end.x, 5);
}

TEST_F(TrimBreakTest, TwoPointsCutTheSpanBetweenThem) {
  line("x", {0, 0, 0}, {10, 0, 0});
  pick_at(9, 0);
  // The pick at 9 lies outside the two points, yet the span from 2 to 6 is what goes.
  type({"trim 2points x 2,0,0 6,0,0 done"});
  EXPECT_EQ(spans(), (Spans{{0, 2}, {6, 10}}));
  shown();
  type({"trim 2points x 20,0,0 ;"});
  EXPECT_TRUE(has(shown(), 13159));
}

TEST_F(TrimBreakTest, BreakSplitsAtAnInnerPointNeverSelectingThePieces) {
  ENT_HEADER* x = line("x", {0, 0, 0}, {10, 0, 0});
  sel_list_put(x);
  shown();
  // The point is the line's own end, where a break would leave a piece of no length.
  type({"break x 10,0,0 ;"});
  EXPECT_TRUE(has(shown(), 13162));
  EXPECT_EQ(undo_count(), 0);
  type({"break x 4,0,0 done"});
  EXPECT_EQ(spans(), (Spans{{0, 4}, {4, 10}}));
  // The line was selected before the break, but its pieces are not, unlike after a trim.
  EXPECT_EQ(scene_state.scene_selection.count, 0);
  ASSERT_EQ(undo_count(), 1);
  EXPECT_EQ(undo_history_record(0)->code, 41);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(spans(), (Spans{{0, 10}}));
}

TEST_F(TrimBreakTest, BreakAllSplitsCrossingSegmentsAndSelectsEveryPiece) {
  line("a", {0, 0, 0}, {10, 0, 0});
  line("b", {5, -5, 0}, {5, 5, 0});
  ENT_HEADER* p = obj_alloc(OT_POINT);
  *ent_data_as<D_POINT>(p) = D_POINT{5, 0, 0};
  named(p, "p");
  shown();
  type({"break auto a b p done"});
  EXPECT_EQ(scene_of(OT_LINE).size(), 4u);
  // Four half lines and the point, which lies on the crossing and stays whole.
  EXPECT_EQ(scene_state.scene_selection.count, 5);
  EXPECT_TRUE(sel_list_holds(p));
  EXPECT_TRUE(has_text(shown(), txt_load(13163) + std::string(": 5")));
  ASSERT_EQ(undo_count(), 1);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_of(OT_LINE).size(), 2u);
}

TEST_F(TrimBreakTest, EndingBeforeAnyChangeLeavesNoStep) {
  line("x", {0, 0, 0}, {10, 0, 0});
  type({"break done"});
  type({"trim auto done"});
  EXPECT_EQ(undo_count(), 0);
  EXPECT_EQ(scene_count(), 1);
}

}  // namespace
