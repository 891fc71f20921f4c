// path typed at the command prompt: a triangle of mixed directions closed
// into one Path of the curves themselves or of copies, a single curve, a
// choice among continuations with a step back, and a PolyLine exploded into
// a Path with and without keeping it.
#include "commands/construct/path_command.h"

#include "commands/tests/modelling/modelling_env.h"
#include "geom/curves/spline.h"
#include "geom/model/curve_ends.h"
#include "geom/tests/curves/spline_fixtures.h"
#include "geom/model/path_joints.h"
#include "render/views/view_coords.h"
#include "scene/undo/undo.h"

namespace {

using modelling_test::ModellingTest;

class PathCommandTest : public ModellingTest {
 protected:
  void triangle() {
    line("l1", {0, 0, 0}, {40, 0, 0});
    line("l2", {0, 30, 0}, {40, 0, 0});  // against the chain's direction
    line("l3", {0, 0, 0}, {0, 30, 0});
  }
  static int members(ENT_HEADER* path) { return ent_data_as<PATH_DATA>(path)->members.count; }
};

TEST_F(PathCommandTest, TriangleClosesIntoAPathOfItsOwnCurvesOrOfCopies) {
  struct Case {
    const char* answer;
    std::size_t lines_left;
  } cases[] = {{"create", 0}, {";", 0}, {"duplicate", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    triangle();
    type({std::string("path l1 ") + c.answer});
    const auto paths = scene_of(OT_PATH);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(members(paths[0]), 3);
    EXPECT_TRUE(paths[0]->flags2 & ENT2_PATH_CLOSED);
    EXPECT_EQ(scene_of(OT_LINE).size(), c.lines_left);
    ASSERT_GE(undo_count(), 1);
    EXPECT_EQ(undo_history_record(undo_count() - 1)->code, 1002);
    EXPECT_EQ(lst_count(&scene_state.scene_selection), 0);
    obj_destroy_list(&scene_state.scene_objects);
  }
}

TEST_F(PathCommandTest, UndoingThePathGivesTheCurvesBack) {
  triangle();
  type({"path l1 create"});
  ASSERT_EQ(scene_of(OT_PATH).size(), 1u);
  ASSERT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_of(OT_PATH).size(), 0u);
  EXPECT_EQ(scene_of(OT_LINE).size(), 3u);
}

TEST_F(PathCommandTest, ASingleCurveIsTurnedOnceThenFinished) {
  line("l1", {0, 0, 0}, {10, 0, 0});
  line("far", {50, 50, 0}, {60, 50, 0});
  type({"path l1 create"});
  const auto paths = scene_of(OT_PATH);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(members(paths[0]), 1);
  EXPECT_EQ(scene_of(OT_LINE).size(), 1u);
}

TEST_F(PathCommandTest, ThreeContinuationsAskAndUndoStepsBack) {
  line("a", {0, 0, 0}, {10, 0, 0});
  line("b", {10, 0, 0}, {20, 0, 0});
  line("c", {10, 0, 0}, {10, 10, 0});
  line("d", {10, 0, 0}, {10, -10, 0});
  // The choice: c; then the finish prompt steps back to it, and d is chosen.
  type({"path a c undo d create"});
  const auto paths = scene_of(OT_PATH);
  ASSERT_EQ(paths.size(), 1u);
  ASSERT_EQ(members(paths[0]), 2);
  const ENT_LIST& m = ent_data_as<PATH_DATA>(paths[0])->members;
  EXPECT_EQ(ent_data_as<LINE_DATA>(m.last)->end.y, -10);
  EXPECT_EQ(scene_of(OT_LINE).size(), 2u);  // b and c back in the scene
}

TEST_F(PathCommandTest, APolylineExplodesIntoAPathKeptOrReplacing) {
  struct Case {
    const char* line;
    std::size_t polylines;
  } cases[] = {{"path polyline sq", 0}, {"path polyline duplicate sq", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ENT_HEADER* sq = square_polyline(0, 0, 10);
    for (int i = 0; i < ent_data_as<CONTOUR>(sq)->point_count; ++i) ent_data_as<CONTOUR>(sq)->points[i].tag = 7u + i;
    named(sq, "sq");
    type({c.line});
    const auto paths = scene_of(OT_PATH);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(members(paths[0]), 4);
    EXPECT_TRUE(paths[0]->flags2 & ENT2_PATH_CLOSED);
    EXPECT_EQ(scene_of(OT_POLYLINE).size(), c.polylines);
    obj_destroy_list(&scene_state.scene_objects);
  }
}

TEST_F(PathCommandTest, ASelectedSetLimitsTheCandidates) {
  line("a", {0, 0, 0}, {10, 0, 0});
  line("b", {10, 0, 0}, {20, 0, 0});
  line("c", {10, 0, 0}, {10, 10, 0});  // continues as well, but is not in the set
  type({"path select a b", "", "a create"});
  const auto paths = scene_of(OT_PATH);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(members(paths[0]), 2);
  EXPECT_EQ(scene_of(OT_LINE).size(), 1u);
  EXPECT_EQ(lst_count(&scene_state.scene_selection), 0);
}

TEST_F(PathCommandTest, TheChainGrowsAwayFromTheEndNearerThePick) {
  ENT_HEADER* l = line("l1", {0, 0, 0}, {10, 0, 0});
  const D_POINT near_start{1, 1, 0}, near_end{9, 1, 0};
  EXPECT_EQ(path_orient_by_pick(l, nullptr), 0);
  EXPECT_EQ(path_orient_by_pick(l, &near_start), 0);
  ASSERT_EQ(path_orient_by_pick(l, &near_end), 1);
  D_POINT start{};
  geo_curve_end_point(l, &start, 0);
  EXPECT_NEAR(start.x, 10, 1e-9);  // the end nearer the pick starts the path
}

TEST_F(PathCommandTest, AChainBackAtItsStartStopsAndSplinesAreNoChoice) {
  triangle();
  line("e", {0, 0, 0}, {-10, 0, 0});  // touches the start, where the chain closes
  type({"path l1 create"});
  auto paths = scene_of(OT_PATH);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(members(paths[0]), 3);
  EXPECT_EQ(scene_of(OT_LINE).size(), 1u);
  obj_destroy_list(&scene_state.scene_objects);

  // Two continuations at (10, 0): a spline, which cannot be chosen, and a line.
  line("a", {20, 0, 0}, {10, 0, 0});
  line("b", {10, 0, 0}, {10, -10, 0});
  SPLINE sp;
  spline_test::make_ctrl(&sp, 2, {{10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {0, 0, 0, 1, 1, 1}, {1, 1, 1});
  ENT_HEADER* e = obj_alloc(OT_SPLINE);
  ASSERT_EQ(spline_to_object_data(&sp, ent_data_as<SPLINE_DATA>(e)), 1);
  spline_free(&sp);
  named(e, "s");
  // Picking the spline is refused (a macro's refused answer ends the command,
  // every curve back as it was); the line can be chosen.
  type({"path a s"});
  EXPECT_EQ(scene_of(OT_PATH).size(), 0u);
  EXPECT_EQ(scene_of(OT_LINE).size(), 2u);
  type({"path a b create"});
  paths = scene_of(OT_PATH);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(members(paths[0]), 2);
  EXPECT_EQ(scene_of(OT_SPLINE).size(), 1u);
}

}  // namespace

namespace {

TEST_F(PathCommandTest, APathBuiltInAUserFrameKeepsTheFrameAndItsCurvesStay) {
  // The user frame goes back for the tests after this one.
  struct Kept {
    MAT4 pair[2] = {view_coords_state.ucs_pair[0], view_coords_state.ucs_pair[1]};
    ~Kept() { view_coords_state.ucs_pair[0] = pair[0], view_coords_state.ucs_pair[1] = pair[1]; }
  } kept;
  MAT4 frame;
  mat4_identity(&frame);
  frame[3] = 100;  // the user's origin at x = 100
  view_coords_state.ucs_pair[1] = frame;
  ASSERT_EQ(mat4_invert(&frame, &view_coords_state.ucs_pair[0]), 1);
  view_coords_state.coord_override = 2;
  triangle();
  type({"path l1 create"});
  view_coords_state.coord_override = 0;
  const auto paths = scene_of(OT_PATH);
  ASSERT_EQ(paths.size(), 1u);
  const PATH_DATA* d = ent_data_as<PATH_DATA>(paths[0]);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(d->placement[i], frame[i]) << i;
  D_POINT a{}, b{};
  geo_curve_end_point(d->members.first, &a, 0);
  geo_curve_end_point(d->members.first, &b, 1);
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(b.x, 40);
}

}  // namespace
