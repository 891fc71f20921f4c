// screw and pipe typed at the command prompt over curves named by macro
// variables: where the body lies, the questions answered in their ways, the
// refusals that ask again; the pipe's helpers on their own.
#include "commands/modelling/sweep_pipe.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "commands/modelling/curve_body_commands.h"
#include "commands/modelling/sweep_common.h"
#include "commands/tests/modelling/modelling_env.h"
#include "geom/curves/contour_builder.h"
#include "geom/curves/curve_eval.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/curve_collect.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_extents.h"
#include "geom/model/path_joints.h"
#include "geom/surface/surf_collect.h"
#include "macro/line_reader.h"
#include "scene/objops/objops.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/axis_measure.h"
#include "ui/prompts/point_value.h"
#include "ui/prompts/xform_preview.h"

namespace {

using macro_test::Feed;
using modelling_test::ModellingTest;
using macro_test::Feed;

class SweepPipeTest : public modelling_test::SweepFixture {
 protected:
  static ENT_HEADER* circle(const char* name, D_POINT centre, double r, D_POINT normal) {
    ENT_HEADER* e = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{r, normal, centre};
    return named(e, name);
  }
  // A Path of lines through the points (not in the scene).
  static ENT_HEADER* path_of(const std::vector<D_POINT>& at, bool closed) {
    ENT_HEADER* path = obj_alloc(OT_PATH);
    auto* pd = ent_data_as<PATH_DATA>(path);
    mat4_identity(&pd->placement);
    for (std::size_t i = 0; i + 1 < at.size(); ++i) {
      ENT_HEADER* l = obj_alloc(OT_LINE);
      *ent_data_as<LINE_DATA>(l) = LINE_DATA{at[i], at[i + 1]};
      lst_append_in_slot(0, &pd->members, l);
      l->owner = path;
    }
    path->flags2 |= CURVE_FLAT | CURVE_SIMPLE | (closed ? ENT2_PATH_CLOSED : 0);
    return path;
  }
  // A closed square polyline of side s in the xy plane from (x0, y0), then
  // carried by m.
  static ENT_HEADER* square(const char* name, double x0, double y0, double s, const MAT4* m) {
    ENT_HEADER* e = square_polyline(x0, y0, s);
    if (m) {
      EXPECT_EQ(obj_transform_tree(e, m), 1);
    }
    return named(e, name);
  }
  static std::vector<ENT_HEADER*> bodies() {
    std::vector<ENT_HEADER*> out = scene_of(OT_GROUP);
    for (ENT_HEADER* e : scene_of(OT_BREP)) out.push_back(e);
    return out;
  }
  static void expect_box(ENT_HEADER* body, D_POINT lo, D_POINT hi, double tol, const std::string& what) {
    D_POINT a, b;
    world_box(body, &a, &b);
    EXPECT_NEAR(a.x, lo.x, tol) << what;
    EXPECT_NEAR(a.y, lo.y, tol) << what;
    EXPECT_NEAR(a.z, lo.z, tol) << what;
    EXPECT_NEAR(b.x, hi.x, tol) << what;
    EXPECT_NEAR(b.y, hi.y, tol) << what;
    EXPECT_NEAR(b.z, hi.z, tol) << what;
  }
  void fresh() {
    sel_unhighlight_all();
    lst_init(&scene_state.scene_selection);
    undo_clear_history();
    scene_state_clear();
    scene_state_init();
    sweep_remembered_reset();
    shown();
  }
};

// ---- screw ----

TEST_F(SweepPipeTest, ScrewPitchTypedByDefaultOrByAPointAndAPointBehindTheAxisTurnsItRound) {
  // A ring at y 5 about the x axis from the origin: 2 turns of pitch 10.
  struct Case {
    std::string pitch, rest;
    double lo_x, hi_x;
    int message;
  };
  const Case cases[] = {
      {"10", "20 yes", -1, 21, 0},
      // The default pitch (none yet) is refused; the question comes again.
      {"", "10 20 yes", -1, 21, 12528},
      {"^10,3,0", "20 yes", -1, 21, 0},
      // Measured behind the first axis point: the axis runs the other way.
      {"^-10,3,0", "20 yes", -21, 1, 0},
  };
  for (const Case& c : cases) {
    fresh();
    ENT_HEADER* ring = circle("k1", {0, 5, 0}, 1, {0, 0, 1});
    const D_POINT last{7, 7, 7};
    inp_set_last_point(&last);
    type({"screw k1", "", "0,0,0 10,0,0", c.pitch, c.rest});
    const auto made = bodies();
    ASSERT_EQ(made.size(), 1u) << c.pitch;
    expect_box(made[0], {c.lo_x, -6, -6}, {c.hi_x, 6, 6}, 1e-6, c.pitch);
    if (c.message) {
      EXPECT_TRUE(has(shown(), c.message)) << c.pitch;
    }
    EXPECT_EQ(undo_count(), 1);
    // The section stays untouched and unmarked; the last point is back.
    EXPECT_EQ(ent_data_as<CIRCLE_DATA>(ring)->centre.y, 5);
    EXPECT_EQ(ring->flags2 & (ENT2_SELECTED | ENT2_MARKER), 0);
    EXPECT_TRUE(vec3_equal_tol(&inp_point_state.last_point, &last, 0));
  }
  EXPECT_EQ(undo_steps_back(1), 1);
  EXPECT_TRUE(bodies().empty());
}

TEST_F(SweepPipeTest, ScrewInTurnsModeBuildsTurnsTimesPitch) {
  // A ring in the xz plane at x 5 about the z axis.
  circle("k1", {5, 0, 0}, 1, {0, 1, 0});
  type({"screw k1", "", "0,0,0", "0,0,1", "10", "loop", "2.5", "yes"});
  const auto made = bodies();
  ASSERT_EQ(made.size(), 1u);
  expect_box(made[0], {-6, -6, -1}, {6, 6, 26}, 1e-6, "turns");
}

TEST_F(SweepPipeTest, ScrewOfARingWithAHoleIsTheOuterBodyLessTheInner) {
  // Rings about the z axis at x 5, 2 turns of pitch 10: the outer one alone,
  // the inner one alone, then the outer with the inner as its hole.
  double v[3] = {};
  const char* picks[3] = {"screw k1", "screw k2", "screw k1 k2"};
  for (int k = 0; k < 3; ++k) {
    fresh();
    circle("k1", {5, 0, 0}, 2, {0, 1, 0});
    circle("k2", {5, 0, 0}, 1, {0, 1, 0});
    type({picks[k], "", "0,0,0 0,0,1 10 20 yes"});
    const auto made = bodies();
    ASSERT_EQ(made.size(), 1u) << picks[k];
    v[k] = volume(made[0]);
  }
  EXPECT_GT(v[1], 0);
  // Within the facets: the hole runs the other way round.
  EXPECT_NEAR(v[2], v[0] - v[1], 0.01 * v[0]);
}

TEST_F(SweepPipeTest, ScrewRefusesWhatCannotBeMeasuredOrHasNoLength) {
  circle("k1", {5, 0, 0}, 1, {0, 1, 0});
  // The z axis is seen end-on in the plan view: no point measures along it.
  // Equal axis points and an unmeasured height are asked again.
  type({"screw k1", "", "0,0,0", "0,0,0", "0,0,1", "^3,3,3", "10", "^9,9,0", "20", "no"});
  const auto lines = shown();
  EXPECT_TRUE(has(lines, 12582));
  EXPECT_TRUE(has(lines, 5130));
  EXPECT_TRUE(has(lines, 5132));
  const auto made = bodies();
  ASSERT_EQ(made.size(), 1u);
  expect_box(made[0], {-6, -6, -1}, {6, 6, 21}, 1e-6, "height 20");
  // Caps answered no is remembered.
  EXPECT_EQ(modelling_state.sweep_screw_caps, 0);
}

TEST_F(SweepPipeTest, ScrewLengthMeasuredAsZeroIsAskedAgain) {
  // A ring at y 5 about the x axis; a point level with the axis start
  // measures 0 for the pitch, the height or the turns.
  struct Case {
    std::vector<std::string> answers;
    int question;
  };
  const Case cases[] = {
      {{"^0,3,0", "10", "20"}, 15729},
      {{"10", "^0,3,0", "20"}, 15533},
      {{"10", "loop", "^0,3,0", "2"}, 15696},
  };
  for (const Case& c : cases) {
    fresh();
    circle("k1", {0, 5, 0}, 1, {0, 0, 1});
    Feed feed({"screw k1", "", "0,0,0", "10,0,0"});
    macro_test::g_feed.insert(macro_test::g_feed.end(), c.answers.begin(), c.answers.end());
    macro_test::g_feed.push_back("yes");
    mac_cmd_loop();
    EXPECT_TRUE(has(shown(), 12537)) << c.question;
    const std::string text = txt_load(c.question);
    int asked = 0;
    for (const std::string& p : macro_test::g_prompts)
      if (p.find(text) != std::string::npos) ++asked;
    EXPECT_EQ(asked, 2) << c.question;
    const auto made = bodies();
    ASSERT_EQ(made.size(), 1u) << c.question;
    expect_box(made[0], {-1, -6, -6}, {21, 6, 6}, 1e-6, text);
  }
}

TEST_F(SweepPipeTest, AxisMeasureGivesTheFootsDistanceOrTurns) {
  axis_measure = AXIS_MEASURE{};
  axis_measure.a = {1, 0, 0};
  axis_measure.b = {3, 0, 0};
  ASSERT_EQ(axis_measure_setup(0), 1);
  struct Case {
    D_POINT p;
    int turns;
    double pitch, value;
  };
  const Case cases[] = {
      {{6, 4, 0}, 0, 0, 5},
      {{-1, -2, 0}, 0, 0, -2},
      {{6, 4, 0}, 1, 4, 1.25},
      // Turns are rounded to the length decimals.
      {{2, 1, 0}, 1, 3, 0.333},
  };
  for (const Case& c : cases) {
    axis_measure.turns = c.turns;
    axis_measure.pitch = c.pitch;
    double v = 0;
    D_POINT foot;
    ASSERT_EQ(axis_measure_point(&c.p, &v, &foot), 1);
    EXPECT_NEAR(v, c.value, 1e-12);
    EXPECT_NEAR(foot.y, 0, 1e-12);
  }
  // The preview sets the measure up itself and keeps what it measured.
  axis_measure.turns = 0;
  cons_state.cons_first_draw = 1;
  req_set_preview_callbacks(nullptr, [](int, int, double* p) {
    p[0] = 4, p[1] = -3, p[2] = 0;
    return 1;
  });
  drag_preview_axis(10, 10);
  req_set_preview_callbacks(nullptr, nullptr);
  EXPECT_EQ(axis_measure.ready, 1);
  EXPECT_NEAR(axis_measure.last_value, 3, 1e-12);
  EXPECT_NEAR(axis_measure.last_foot.x, 4, 1e-12);
  // An axis of no length measures nothing.
  axis_measure.b = axis_measure.a;
  EXPECT_EQ(axis_measure_setup(0), 0);
  double v = 0;
  EXPECT_EQ(axis_measure_point(&cases[0].p, &v, nullptr), 0);
}

// ---- pipe ----

TEST_F(SweepPipeTest, PipeSectionSquareToThePathOnlyMovesAndAnyOtherTurnsAcross) {
  // A square of side 4 at x -3 (already across the x axis) with its corner
  // as base point; and the same square lying in the xy plane.
  MAT4 across;
  mat4_identity(&across);
  mat4_rotate_axis(&across, 2, 90);  // xy plane onto the yz plane
  const D_POINT at{-3, 0, 0};
  mat4_translate(&across, &at);
  for (const bool across_path : {true, false}) {
    fresh();
    line("p1", {0, 0, 0}, {100, 0, 0});
    ENT_HEADER* section = square("q1", 0, 0, 4, across_path ? &across : nullptr);
    D_POINT slo, shi;
    ASSERT_EQ(obj_extents(section, &slo, &shi), 1);
    type({"pipe p1 q1", "", across_path ? "-3,0,0" : "2,2,0", "0", "yes"});
    const auto made = bodies();
    ASSERT_EQ(made.size(), 1u) << across_path;
    D_POINT lo, hi;
    world_box(made[0], &lo, &hi);
    EXPECT_NEAR(lo.x, 0, 1e-6) << across_path;
    EXPECT_NEAR(hi.x, 100, 1e-6) << across_path;
    EXPECT_NEAR(hi.y - lo.y, 4, 1e-6) << across_path;
    EXPECT_NEAR(hi.z - lo.z, 4, 1e-6) << across_path;
    // Square to the path: moved by the path start minus the base point, not
    // turned; else turned across the path with its centre on it.
    EXPECT_NEAR(lo.y, across_path ? slo.y : -2, 1e-6);
    EXPECT_NEAR(lo.z, across_path ? slo.z : -2, 1e-6);
    EXPECT_EQ(undo_count(), 1);
    // The section is where it was.
    D_POINT a, b;
    ASSERT_EQ(obj_extents(section, &a, &b), 1);
    EXPECT_TRUE(vec3_equal_tol(&a, &slo, 1e-12) && vec3_equal_tol(&b, &shi, 1e-12));
  }
}

TEST_F(SweepPipeTest, TurnedOverTheSectionStandsOnTheOtherSide) {
  // The square's corner as base point: placed at the path's start, then
  // turned over (the copies moved back first), then turned a quarter turn.
  D_POINT box[3][2];
  const char* answers[3] = {"0", "reorient 0", "90"};
  for (int k = 0; k < 3; ++k) {
    fresh();
    line("p1", {0, 0, 0}, {100, 0, 0});
    square("q1", 0, 0, 4, nullptr);
    type({"pipe p1 q1", "", std::string("0,0,0 ") + answers[k] + " yes"});
    const auto made = bodies();
    ASSERT_EQ(made.size(), 1u) << answers[k];
    world_box(made[0], &box[k][0], &box[k][1]);
    EXPECT_NEAR(box[k][0].x, 0, 1e-6) << answers[k];
    EXPECT_NEAR(box[k][1].x, 100, 1e-6) << answers[k];
    EXPECT_NEAR(box[k][1].y - box[k][0].y, 4, 1e-6) << answers[k];
    EXPECT_NEAR(box[k][1].z - box[k][0].z, 4, 1e-6) << answers[k];
  }
  // Each stands in another quadrant about the path.
  EXPECT_FALSE(vec3_equal_tol(&box[0][0], &box[1][0], 1e-6));
  EXPECT_FALSE(vec3_equal_tol(&box[0][0], &box[2][0], 1e-6));
}

TEST_F(SweepPipeTest, AStraightSectionTakesThePlaneThroughItsBasePointOrBesideIt) {
  // A segment along x, 4 long: the base point off its line gives the plane
  // with it; one on its line a plane beside it (the point moved along y).
  // A flat diagonal with the base point on its line gets one too.
  struct Case {
    D_POINT end;
    std::string base;
    double length;
  };
  const Case cases[] = {
      {{14, 20, 0}, "12,20,3", 4},
      {{14, 20, 0}, "12,20,0", 4},
      {{14, 24, 0}, "12,22,0", 4 * std::sqrt(2.0)},
  };
  for (const Case& c : cases) {
    fresh();
    line("p1", {0, 0, 0}, {100, 0, 0});
    line("l1", {10, 20, 0}, c.end);
    type({"pipe p1 l1 " + c.base + " 0"});
    EXPECT_FALSE(has(shown(), 13004)) << c.base;
    const auto made = bodies();
    ASSERT_EQ(made.size(), 1u) << c.base;
    D_POINT lo, hi;
    world_box(made[0], &lo, &hi);
    EXPECT_NEAR(lo.x, 0, 1e-6) << c.base;
    EXPECT_NEAR(hi.x, 100, 1e-6) << c.base;
    // A strip across the path as long as the segment.
    EXPECT_NEAR(std::hypot(hi.y - lo.y, hi.z - lo.z), c.length, 1e-6) << c.base;
  }
}

// What the rotate preview is set up with when the angle is asked.
struct SpAtTurn {
  bool asked = false;
  D_POINT ref[2]{};
  D_POINT copies[2]{};
  int copy_count = 0;
} g_sp_at_turn;
int sp_line_noting_turn(const char* prompt, const std::int32_t* options, const std::int32_t* ints,
                        const char* default_text, ReqLineFn callback, int mode) {
  if (std::string(prompt).find(txt_load(15695)) != std::string::npos && !g_sp_at_turn.asked) {
    g_sp_at_turn.asked = true;
    g_sp_at_turn.ref[0] = xform_state.xform_ref_points[0];
    g_sp_at_turn.ref[1] = xform_state.xform_ref_points[1];
    g_sp_at_turn.copies[0] = {1e300, 1e300, 1e300};
    g_sp_at_turn.copies[1] = {-1e300, -1e300, -1e300};
    for (ENT_HEADER* e = xform_state.xform_preview_list ? xform_state.xform_preview_list->first : nullptr; e;
         e = e->links[1].next) {
      D_POINT a, b;
      if (!obj_extents(e, &a, &b)) continue;
      vec3_bbox_extend(&a, &g_sp_at_turn.copies[0], &g_sp_at_turn.copies[1]);
      vec3_bbox_extend(&b, &g_sp_at_turn.copies[0], &g_sp_at_turn.copies[1]);
      ++g_sp_at_turn.copy_count;
    }
  }
  return macro_test::fed_line(prompt, options, ints, default_text, callback, mode);
}

TEST_F(SweepPipeTest, TheAngleQuestionPreviewsThePlacedCopiesAndTheirBox) {
  // The square of side 4 from (0,5) placed by its corner across the x axis
  // at the origin; a box left over from another command must not show.
  line("p1", {0, 0, 0}, {100, 0, 0});
  square("q1", 0, 5, 4, nullptr);
  const D_POINT stale[2] = {{-50, -50, -50}, {-40, -40, -40}};
  inp_set_ref_points(&stale[0], &stale[1]);
  g_sp_at_turn = SpAtTurn{};
  {
    Feed feed({"pipe p1 q1", "", "0,5,0", "0", "yes"});
    macro_seams.read_line = &sp_line_noting_turn;
    mac_cmd_loop();
  }
  ASSERT_TRUE(g_sp_at_turn.asked);
  EXPECT_EQ(g_sp_at_turn.copy_count, 1);
  for (int k = 0; k < 2; ++k) {
    EXPECT_TRUE(vec3_equal_tol(&g_sp_at_turn.ref[k], &g_sp_at_turn.copies[k], 1e-9)) << k;
    EXPECT_NEAR(g_sp_at_turn.ref[k].x, 0, 1e-9) << k;
  }
  EXPECT_NEAR(g_sp_at_turn.ref[1].y - g_sp_at_turn.ref[0].y, 4, 1e-9);
  EXPECT_NEAR(g_sp_at_turn.ref[1].z - g_sp_at_turn.ref[0].z, 4, 1e-9);
  // The list is the preview's only while the question lasts.
  EXPECT_EQ(xform_state.xform_preview_list, nullptr);
  EXPECT_EQ(bodies().size(), 1u);
}

TEST_F(SweepPipeTest, PipeBasePointOffTheSectionPlaneIsAskedAgain) {
  line("p1", {0, 0, 0}, {100, 0, 0});
  square("q1", 0, 0, 4, nullptr);
  type({"pipe p1 q1", "", "0,0,5", "0,0,0", "0", "no"});
  EXPECT_TRUE(has(shown(), 12639));
  EXPECT_EQ(bodies().size(), 1u);
  EXPECT_EQ(modelling_state.sweep_pipe_caps, 0);
}

TEST_F(SweepPipeTest, AnOpenSectionOnARingAsksWhetherToCloseItAndItsFaceBytes) {
  circle("p1", {0, 0, 0}, 50, {0, 0, 1});
  line("l1", {60, 0, 0}, {70, 0, 0});
  // The face bytes are checked (300 refused, asked again); not closed.
  type({"pipe p1 l1 60,0,5 0 mapsection 300", "7 9 no"});
  EXPECT_TRUE(has(shown(), 12729));
  ASSERT_EQ(bodies().size(), 1u);
  EXPECT_EQ(modelling_state.sweep_pipe_closing, 0);
  // The answer is offered the next time.
  fresh();
  circle("p1", {0, 0, 0}, 50, {0, 0, 1});
  line("l1", {60, 0, 0}, {70, 0, 0});
  type({"pipe p1 l1 60,0,5 0 yes"});
  ASSERT_EQ(bodies().size(), 1u);
  EXPECT_EQ(modelling_state.sweep_pipe_closing, 1);
}

TEST_F(SweepPipeTest, PipeDeletesItsSourcesButOnesThatMustStay) {
  ENT_HEADER* path = line("p1", {0, 0, 0}, {100, 0, 0});
  ENT_HEADER* section = square("q1", 0, 0, 4, nullptr);
  path->flags2 |= ENT2_KEEP;
  modelling_state.modcmd_delete_sources = 1;
  type({"pipe p1 q1", "", "0,0,0", "0", "yes"});
  ASSERT_EQ(bodies().size(), 1u);
  EXPECT_EQ(scene_of(OT_LINE), std::vector<ENT_HEADER*>{path});
  EXPECT_TRUE(scene_of(OT_POLYLINE).empty());
  // One step takes it all back.
  EXPECT_EQ(undo_steps_back(1), 1);
  EXPECT_TRUE(bodies().empty());
  EXPECT_EQ(scene_of(OT_POLYLINE), std::vector<ENT_HEADER*>{section});
}

TEST_F(SweepPipeTest, PipeRestoresTheToleranceAndStepLimitWhenTheBuildFails) {
  // The path folds back on itself at its end: no corner can be mitred. Its
  // first step is short, so that the step limit is set on the way.
  named(path_of({{0, 0, 0}, {0.1, 0, 0}, {100, 0, 0}, {50, 0, 0}}, false), "p1");
  square("q1", 0, 0, 4, nullptr);
  geo_tolerance = 2e-7;
  curves_state.curve_max_step = 0;
  const std::int32_t live = scene_state.obj_live_count;
  type({"pipe p1 q1", "", "0,0,0", "0", "yes"});
  // The builder itself refused: the limits had been changed on the way.
  EXPECT_TRUE(has(shown(), 5184));
  EXPECT_EQ(scene_state.obj_live_count, live);
  EXPECT_EQ(geo_tolerance, 2e-7);
  EXPECT_EQ(curves_state.curve_max_step, 0);
  geo_tolerance = GEO_LENGTH_TOLERANCE_START;
  EXPECT_TRUE(bodies().empty());
  EXPECT_EQ(undo_count(), 0);
  // The working copies are gone; the section is unmarked.
  EXPECT_EQ(scene_of(OT_POLYLINE).size(), 1u);
  EXPECT_EQ(scene_of(OT_POLYLINE)[0]->flags2 & (ENT2_SELECTED | ENT2_MARKER), 0);
}

// Answers the fed lines, then throws where the next answer is read.
std::vector<std::string> g_sp_lines;
int sp_line_or_throw(const char*, const std::int32_t*, const std::int32_t*, const char*, ReqLineFn, int) {
  if (g_sp_lines.empty()) throw std::runtime_error("no answer");
  std::snprintf(cmd_line.line, sizeof cmd_line.line, "%s", g_sp_lines.front().c_str());
  g_sp_lines.erase(g_sp_lines.begin());
  cmd_line.pc = 0;
  return cmd_line.line[0] ? 3 : REQ_DONE;
}

TEST_F(SweepPipeTest, AnErrorThrownMidwayLeavesNothingBehind) {
  // Thrown at the pipe's angle question (its copies placed, the last point
  // moved to the path's start) and at the screw's height question.
  struct Case {
    std::vector<std::string> lines;
    int (*command)();
  };
  const Case cases[] = {
      {{"p1 q1", "", "2,2,0"}, &cmd_pipe},
      {{"q1", "", "0,0,0 10,0,0", "10"}, &cmd_screw},
      // Inside the section's pick, the square picked and highlighted.
      {{"p1 q1"}, &cmd_pipe},
  };
  for (const Case& c : cases) {
    fresh();
    line("p1", {0, 0, 0}, {100, 0, 0});
    ENT_HEADER* section = square("q1", 0, 5, 4, nullptr);
    const D_POINT last{7, 7, 7};
    inp_set_last_point(&last);
    const std::int32_t live = scene_state.obj_live_count;
    const auto saved = macro_seams.read_line;
    g_sp_lines = c.lines;
    macro_seams.read_line = &sp_line_or_throw;
    EXPECT_THROW(c.command(), std::runtime_error);
    macro_seams.read_line = saved;
    EXPECT_EQ(scene_state.obj_live_count, live);
    EXPECT_TRUE(vec3_equal_tol(&inp_point_state.last_point, &last, 0));
    for (ENT_HEADER* e : {scene_of(OT_LINE)[0], section}) EXPECT_EQ(e->flags2 & (ENT2_SELECTED | ENT2_MARKER), 0) << e->type;
    EXPECT_EQ(undo_count(), 0);
    EXPECT_TRUE(bodies().empty());
  }
}

TEST_F(SweepPipeTest, APathOfVeryUnevenStepsIsCollectedFiner) {
  ENT_HEADER* path = path_of({{0, 0, 0}, {1, 0, 0}, {1000, 0, 0}}, false);
  const double saved = curves_state.curve_max_step;
  BARR points;
  ASSERT_EQ(pipe_path_points(path, nullptr, &points), 1);
  double lo = 1e35, hi = -1e35;
  points_min_max_dist(&points, &lo, &hi);
  EXPECT_LE(hi, 300 + 1e-9);
  EXPECT_NEAR(curve_pt_at(&points, points.count - 1).p.x, 1000, 1e-9);
  EXPECT_EQ(curves_state.curve_max_step, 300);
  barr_free(&points);
  curves_state.curve_max_step = saved;
  // Even steps are left as they are.
  ENT_HEADER* even = path_of({{0, 0, 0}, {10, 0, 0}, {1000, 0, 0}}, false);
  ASSERT_EQ(pipe_path_points(even, nullptr, &points), 1);
  EXPECT_EQ(points.count, 3);
  EXPECT_EQ(curves_state.curve_max_step, saved);
  barr_free(&points);
  obj_destroy(path, nullptr);
  obj_destroy(even, nullptr);
}

TEST_F(SweepPipeTest, RayCrossings) {
  struct Case {
    D_POINT a, b;
    int crossing;
  };
  const D_POINT origin{0, 0, 0};
  const Case cases[] = {
      {{1, -1, 0}, {1, 1, 0}, 1},   // across, ahead
      {{-1, -1, 0}, {-1, 1, 0}, 0}, // across, behind
      {{1, 1, 0}, {3, 2, 0}, 0},    // above
      {{2, 0, 0}, {3, 2, 0}, 1},    // touching the ray
      {{-3, 0, 0}, {5, 0, 0}, 1},   // along it
      {{-1, -1, 0}, {2, 2, 0}, 1},  // through the origin
  };
  for (const Case& c : cases) EXPECT_EQ(pipe_ray_crossing(&origin, &c.a, &c.b), c.crossing) << c.a.x << "," << c.a.y;
}

TEST_F(SweepPipeTest, AnOpenSectionOnARingGetsItsEndCodesOrIsRefusedWhenItCrossesItsRay) {
  // A ring of radius 50 about the origin.
  ENT_HEADER* ring = obj_alloc(OT_CIRCLE);
  *ent_data_as<CIRCLE_DATA>(ring) = CIRCLE_DATA{50, {0, 0, 1}, {0, 0, 0}};
  D_POINT p0;
  ASSERT_EQ(geo_curve_point_at(ring, &p0, 0), 1);
  BARR pts;
  ASSERT_EQ(obj_collect_curves(&pts, ring, 0), 1);
  const D_POINT first = curve_pt_at(&pts, 0).p;
  D_POINT d = curve_pt_at(&pts, 1).p;
  vec3_sub(&d, &first, &d);
  barr_free(&pts);
  // Square to the start direction in the ring's plane, towards its centre.
  const D_POINT up{0, 0, 1};
  D_POINT in;
  vec3_cross(&up, &d, &in);
  vec3_normalize(&in);
  if (vec3_dot(&in, &p0) > 0) vec3_negate(&in, &in);
  auto at = [&](double inward, double up) { return D_POINT{p0.x + in.x * inward, p0.y + in.y * inward, up}; };
  struct Case {
    std::vector<D_POINT> section;
    int answer;
    std::int16_t start, end;
  };
  const std::vector<Case> cases = {
      // Running in towards the centre: its end goes along the side vector.
      {{at(0, 0), at(5, 0)}, 1, 2, 5},
      {{at(5, 0), at(0, 0)}, 1, 5, 2},
      // Up, then back down across the ray from the first point.
      {{at(0, 0), at(0, 5), at(3, -5)}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    ENT_HEADER* section = path_of(c.section, false);
    std::int16_t ends[2] = {-1, -1};
    EXPECT_EQ(pipe_check_open_section(&p0, ring, &d, section, ends), c.answer);
    EXPECT_EQ(ends[0], c.start);
    EXPECT_EQ(ends[1], c.end);
    obj_destroy(section, nullptr);
  }
  obj_destroy(ring, nullptr);
}

}  // namespace
