// spline and mesh through the command loop: the remembered degree and point
// mode, a spline through entered points, and grids of points asked row by
// row, finished early and backed out of.
#include "commands/modelling/spline_mesh_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/tests/modelling/modelling_env.h"
#include "core/text/resfield.h"
#include "geom/model/o_extents.h"

namespace {

using macro_test::Feed;
using modelling_test::ModellingTest;

class SplineMeshTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    if (HasFatalFailure()) return;
    spline_mesh_settings = SPLINE_MESH_SETTINGS{};
    saved_ends_ = path_end_pair;
  }
  void TearDown() override {
    spline_mesh_settings = SPLINE_MESH_SETTINGS{};
    path_end_pair = saved_ends_;
    ModellingTest::TearDown();
  }
  PATH_END_PAIR saved_ends_{};
  static int count_said(const std::vector<std::string>& lines, const std::string& text) {
    int n = 0;
    for (const std::string& l : lines) n += l.find(text) != std::string::npos;
    return n;
  }
};

TEST_F(SplineMeshTest, TheDegreeAndPointModeAreCheckedAndKept) {
  struct Case {
    std::vector<std::string> lines;
    int degree;     // kept after
    int refusals;   // of the degree range
  };
  const Case cases[] = {{{"spline degree 1", "9", "cancel"}, 9, 1},
                        {{"spline degree 10", "2", "cancel"}, 2, 1},
                        {{"spline degree 9 cancel"}, 9, 0}};
  const std::string range = txt_res_field(5986, 0);
  for (const Case& c : cases) {
    shown();
    Feed feed(std::initializer_list<std::string>{});
    macro_test::g_feed = c.lines;
    mac_cmd_loop();
    EXPECT_EQ(spline_mesh_settings.degree, c.degree) << c.lines.front();
    EXPECT_EQ(count_said(shown(), range), c.refusals) << c.lines.front();
  }
  type({"spline Control OnSpline cancel"});
  EXPECT_EQ(spline_mesh_settings.point_mode, 0);
  EXPECT_TRUE(scene_of(OT_SPLINE).empty());
  EXPECT_EQ(undo_count(), 0);
}

TEST_F(SplineMeshTest, ASplineThroughFourPoints) {
  type({"spline OnSpline 0,0,0 10,0,0 10,10,0 0,10,5 done"});
  const std::vector<ENT_HEADER*> made = scene_of(OT_SPLINE);
  ASSERT_EQ(made.size(), 1u);
  D_POINT lo, hi;
  ASSERT_EQ(obj_extents(made.front(), &lo, &hi), 1);
  // Through the points: the box holds them all.
  EXPECT_LE(lo.x, 1e-9);
  EXPECT_GE(hi.x, 10 - 1e-9);
  EXPECT_GE(hi.y, 10 - 1e-9);
  EXPECT_GE(hi.z, 5 - 1e-6);
  EXPECT_EQ(undo_count(), 1);
}

TEST_F(SplineMeshTest, ASplineStartsFromAClearPreviewState) {
  const SPL_EDIT_STATE kept = spl_edit_state;
  // As an earlier edit of a coloured spline that went on from an object leaves it.
  SPLINE stale{};
  spl_edit_state.rec = &stale;
  spl_edit_state.sel[4] = 1;
  spl_edit_state.sel[5] = 7;
  spl_edit_state.sel[6] = 1;
  SPLINE s{};
  s.degree = 3;
  spline_preview_reset(&spl_edit_state, &s);
  EXPECT_EQ(spl_edit_state.rec, &s);
  EXPECT_EQ(s.degree, 0);
  EXPECT_EQ(spl_edit_state.sel[4], 0);
  EXPECT_EQ(spl_edit_state.sel[5], -1);
  EXPECT_EQ(spl_edit_state.sel[6], 0);
  spl_edit_state.rec = &stale;
  spl_edit_state.sel[5] = 7;
  type({"spline OnSpline 0,0,0 10,0,0 10,10,0 done"});
  EXPECT_EQ(scene_of(OT_SPLINE).size(), 1u);
  // The command's own record is not left behind as the one the preview draws.
  EXPECT_EQ(spl_edit_state.rec, nullptr);
  EXPECT_EQ(spl_edit_state.sel[5], -1);
  spl_edit_state = kept;
}

TEST_F(SplineMeshTest, ACircleConvertedAndALineContinued) {
  ENT_HEADER* c = obj_alloc(OT_CIRCLE);
  *ent_data_as<CIRCLE_DATA>(c) = CIRCLE_DATA{10, {0, 0, 1}, {50, 0, 0}};
  named(c, "c");
  type({"spline bypath c"});
  std::vector<ENT_HEADER*> made = scene_of(OT_SPLINE);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_TRUE(made.front()->flags2 & CURVE_CLOSED);
  D_POINT lo, hi;
  ASSERT_EQ(obj_extents(made.front(), &lo, &hi), 1);
  EXPECT_NEAR(hi.x - lo.x, 20, 1e-6);
  // Continued from the line's end nearer the last point, along the line.
  line("ln", {0, 0, 0}, {10, 0, 0});
  inp_point_state.last_point = D_POINT{9, 0, 0};
  type({"spline OnSpline continue ln 20,5,0 30,0,0 done"});
  made = scene_of(OT_SPLINE);
  ASSERT_EQ(made.size(), 2u);
  SPLINE s{};
  ASSERT_EQ(spline_from_object_data(ent_data_as<SPLINE_DATA>(made.back()), &s), 1);
  double start[3];
  curve_point_at(&s, 0, start, 0);
  EXPECT_NEAR(start[0], 10, 1e-9);
  EXPECT_NEAR(start[1], 0, 1e-9);
  spline_free(&s);
  EXPECT_EQ(undo_count(), 2);
  // A new spline's end becomes the last curve's near end; a cancel keeps them.
  type({"spline OnSpline 0,50,0 10,60,0 20,50,0 done"});
  EXPECT_NEAR(path_end_pair.near_end.x, 20, 1e-9);
  EXPECT_NEAR(path_end_pair.near_end.y, 50, 1e-9);
  type({"spline cancel"});
  EXPECT_NEAR(path_end_pair.near_end.x, 20, 1e-9);
}

TEST_F(SplineMeshTest, AGridAskedRowByRowMakesOneSurface) {
  type({"mesh 2 3", "0,0,0", "10,0,0", "20,0,1", "0,10,0", "10,10,2", "20,10,0"});
  ASSERT_EQ(scene_of(OT_BREP).size(), 1u);
  std::vector<std::string> asked;
  for (const std::string& p : macro_test::g_prompts)
    if (p.find(',') != std::string::npos && p.find(')') != std::string::npos) asked.push_back(p);
  ASSERT_EQ(asked.size(), 6u);
  EXPECT_NE(asked.front().find("1,1)"), std::string::npos);
  EXPECT_NE(asked.back().find("2,3)"), std::string::npos);
  D_POINT lo, hi;
  world_box(scene_of(OT_BREP).front(), &lo, &hi);
  EXPECT_NEAR(hi.x, 20, 1e-9);
  EXPECT_NEAR(hi.z, 2, 1e-9);
}

TEST_F(SplineMeshTest, FinishedEarlyOrBackedOut) {
  // Three rows of four, then done: a 3 x 4 surface and the warning.
  shown();
  type({"mesh 5 4 0,0,0 1,0,0 2,0,0 3,0,0 0,1,0 1,1,0 2,1,0 3,1,0 0,2,0 1,2,0 2,2,0 3,2,0 done"});
  ASSERT_EQ(scene_of(OT_BREP).size(), 1u);
  EXPECT_EQ(count_said(shown(), "3x4"), 1);
  D_POINT lo, hi;
  world_box(scene_of(OT_BREP).front(), &lo, &hi);
  EXPECT_NEAR(hi.y, 2, 1e-9);
  // Back at the second row's first point asks the first row's last again.
  type({"mesh 2 2 0,0,0 10,0,0 undo 12,0,0 0,10,0 12,10,0"});
  ASSERT_EQ(scene_of(OT_BREP).size(), 2u);
  world_box(scene_of(OT_BREP).back(), &lo, &hi);
  EXPECT_NEAR(hi.x, 12, 1e-9);
  // One row only: refused, nothing made.
  shown();
  type({"mesh 3 2 0,0,0 1,0,0 done"});
  EXPECT_TRUE(has(shown(), 5086));
  EXPECT_EQ(scene_of(OT_BREP).size(), 2u);
  EXPECT_EQ(spline_mesh_settings.mesh_rows, 3);
}

}  // namespace
