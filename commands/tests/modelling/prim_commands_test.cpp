// box, cone, torus, prism and pyramid typed at the command prompt: the body
// each leaves (its volume, where it lies), its one undo step, the refusals
// that ask again and the ones that end the command with nothing made.
#include "commands/modelling/prim_commands.h"

#include <limits>

#include "commands/tests/modelling/modelling_env.h"
#include "geom/surface/surf_state.h"
#include "platform/ui/ui_headless.h"
#include "render/views/view_coords.h"
#include "commands/modelling/circle_input.h"

namespace {

using modelling_test::ModellingTest;

// The volume of a regular n-gon prism of circumradius r, height h.
double ngon_prism(int n, double r, double h) { return 0.5 * n * r * r * std::sin(2 * M_PI / n) * h; }
double frustum(int n, double r1, double r2, double h) {
  const double a1 = 0.5 * n * r1 * r1 * std::sin(2 * M_PI / n), a2 = 0.5 * n * r2 * r2 * std::sin(2 * M_PI / n);
  return h / 3 * (a1 + a2 + std::sqrt(a1 * a2));
}

TEST_F(ModellingTest, BoxFromTwoCornersAndAMissingSize) {
  struct Case {
    std::string line;
    double volume;
    D_POINT lo, hi;
  };
  const std::vector<Case> cases = {
      {"box 0,0,0 10,20,5", 1000, {0, 0, 0}, {10, 20, 5}},
      // A corner at negative x: positive sizes, the box moved by the offset.
      {"box 0,0,0 -10,20,5", 1000, {-10, 0, 0}, {0, 20, 5}},
      // A zero y size is asked for: a typed value, also a negative one.
      {"box 0,0,0 10,0,5 3", 150, {0, 0, 0}, {10, 3, 5}},
      {"box 1,1,1 11,1,6 -4", 200, {1, -3, 1}, {11, 1, 6}},
      // The height keyword.
      {"box 0,0,0 4,4,0 height 2", 32, {0, 0, 0}, {4, 4, 2}},
  };
  for (const Case& c : cases) {
    undo_clear_history();
    scene_state_clear();
    scene_state_init();
    type({c.line});
    const auto bodies = scene_of(OT_BREP);
    ASSERT_EQ(bodies.size(), 1u) << c.line;
    EXPECT_NEAR(volume(bodies[0]), c.volume, 1e-9) << c.line;
    D_POINT lo, hi;
    world_box(bodies[0], &lo, &hi);
    EXPECT_NEAR(lo.x, c.lo.x, 1e-9) << c.line;
    EXPECT_NEAR(lo.y, c.lo.y, 1e-9) << c.line;
    EXPECT_NEAR(lo.z, c.lo.z, 1e-9) << c.line;
    EXPECT_NEAR(hi.x, c.hi.x, 1e-9) << c.line;
    EXPECT_NEAR(hi.y, c.hi.y, 1e-9) << c.line;
    EXPECT_NEAR(hi.z, c.hi.z, 1e-9) << c.line;
    EXPECT_EQ(undo_count(), 1) << c.line;
  }
  // Undone, the scene is empty again.
  EXPECT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_count(), 0);
}

TEST_F(ModellingTest, BoxRefusesTwoZeroSizesAndAZeroOffsetThenAsksAgain) {
  shown();
  type({"box 0,0,0 10,0,0", "10,10,0 0", "4"});
  const auto lines = shown();
  EXPECT_TRUE(has(lines, 12547));
  EXPECT_TRUE(has(lines, 12548));
  const auto bodies = scene_of(OT_BREP);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_NEAR(volume(bodies[0]), 10 * 10 * 4, 1e-9);
}

TEST_F(ModellingTest, BoxByThreePointsStandsOnTheirPlane) {
  type({"box 4points 0,0,0 10,0,0 0,5,0 2"});
  const auto bodies = scene_of(OT_BREP);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_NEAR(volume(bodies[0]), 100, 1e-9);
}

TEST_F(ModellingTest, BoxThroughTheSizeDialog) {
  // The dialog confirmed with what it shows: the sizes typed into it.
  plat::headless_ui().load_answer_script("dialog\nset 10000 2\nset 10001 3\nset 10002 4\npress 10004\n");
  type({"box 0,0,0 5,5,0 table"});
  const auto bodies = scene_of(OT_BREP);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_NEAR(volume(bodies[0]), 24, 1e-9);
}

TEST_F(ModellingTest, ConeMainPathPointedConeAndRefusals) {
  surf_state.segment_count_setting = 24;
  type({"cone 0,0,0 0,0,10 5 2"});
  auto bodies = scene_of(OT_BREP);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_NEAR(volume(bodies[0]), frustum(24, 5, 2, 10), 1e-9);
  D_POINT lo, hi;
  world_box(bodies[0], &lo, &hi);
  EXPECT_NEAR(hi.z, 10, 1e-9);
  EXPECT_NEAR(lo.z, 0, 1e-9);
  // A pointed cone: base radius 0.
  scene_state_clear();
  scene_state_init();
  type({"cone 0,0,0 0,0,6 0 5"});
  bodies = scene_of(OT_BREP);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_NEAR(volume(bodies[0]), frustum(24, 0, 5, 6), 1e-9);
  // Both radii zero: 12612 and the top radius again; a negative radius 13202.
  scene_state_clear();
  scene_state_init();
  shown();
  type({"cone 0,0,0 0,0,6 -1", "0 0", "3"});
  auto lines = shown();
  EXPECT_TRUE(has(lines, 13202));
  EXPECT_TRUE(has(lines, 12612));
  bodies = scene_of(OT_BREP);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_NEAR(volume(bodies[0]), frustum(24, 0, 3, 6), 1e-9);
  // The axis points coincide: 12608 and the top point again; the height keyword.
  scene_state_clear();
  scene_state_init();
  shown();
  type({"cone 0,0,0 0,0,0", "0,0,1 height 4 1 1"});
  EXPECT_TRUE(has(shown(), 12608));
  bodies = scene_of(OT_BREP);
  ASSERT_EQ(bodies.size(), 1u);
  world_box(bodies[0], &lo, &hi);
  EXPECT_NEAR(hi.z, 4, 1e-9);
}

TEST_F(ModellingTest, ACancelledOrRefusedBodyLeavesNothingBehind) {
  const std::vector<std::string> lines = {
      "cone 0,0,0 0,0,10 5 cancel",
      "prism 0,0,0 0,0,10 cancel",
      "torus 0,0,0 10 cancel",
      "pyramid 0,0,0 0,0,5 3 cancel",
      "box 0,0,0 cancel",
  };
  const int live = scene_state.obj_live_count;
  for (const std::string& l : lines) {
    type({l});
    EXPECT_EQ(scene_count(), 0) << l;
    EXPECT_EQ(undo_count(), 0) << l;
    EXPECT_EQ(scene_state.obj_live_count, live) << l;
  }
}

TEST_F(ModellingTest, ASolidWithAnAxisTooLongForNumbersIsRefusedWithoutAStep) {
  const int live = scene_state.obj_live_count;
  type({"cone 0,0,0 0,0,1e308 height 1e308 5 2"});
  type({"cone -1e308,0,0 1e308,0,0 5 2"});
  EXPECT_EQ(scene_count(), 0);
  EXPECT_EQ(undo_count(), 0);
  EXPECT_EQ(scene_state.obj_live_count, live);
}

TEST_F(ModellingTest, PrismInscribedAndCircumscribedAndItsSides) {
  struct Case {
    std::string line;
    double volume;
  };
  const double r6 = 10 / std::cos(M_PI / 6);
  const std::vector<Case> cases = {
      {"prism side 6 0,0,0 0,0,2 outside 10", ngon_prism(6, 10, 2)},
      {"prism side 6 0,0,0 0,0,2 inside 10", ngon_prism(6, r6, 2)},
      {"prism side 24 0,0,0 0,0,3 outside 5", ngon_prism(24, 5, 3)},
  };
  for (const Case& c : cases) {
    scene_state_clear();
    scene_state_init();
    type({c.line});
    const auto bodies = scene_of(OT_BREP);
    ASSERT_EQ(bodies.size(), 1u) << c.line;
    EXPECT_NEAR(volume(bodies[0]), c.volume, 1e-9) << c.line;
  }
  EXPECT_EQ(modelling_state.prim_defaults.prism_sides, 24);
  // A zero radius is refused with 12528 and asked again.
  scene_state_clear();
  scene_state_init();
  shown();
  type({"prism 0,0,0 0,0,1 0", "2"});
  EXPECT_TRUE(has(shown(), 12528));
  ASSERT_EQ(scene_of(OT_BREP).size(), 1u);
}

TEST_F(ModellingTest, AVertexPointTurnsThePrismToIt) {
  // Circumscribed: the vertex point's direction is a corner.
  const D_POINT base{0, 0, 0}, top{0, 0, 1}, vertex{3, 4, 0};
  ENT_HEADER* body = solid_make_prism(5, &base, &top, &vertex, 1, 1, 4);
  ASSERT_NE(body, nullptr);
  EXPECT_NEAR(volume(body), ngon_prism(4, 5, 1), 1e-9);
  D_POINT lo, hi;
  world_box(body, &lo, &hi);
  // A square with a corner at (3, 4): its corners are (3,4), (-4,3), (-3,-4), (4,-3).
  EXPECT_NEAR(hi.x, 4, 1e-9);
  EXPECT_NEAR(hi.y, 4, 1e-9);
  EXPECT_NEAR(lo.x, -4, 1e-9);
  EXPECT_NEAR(hi.z, 1, 1e-9);
  obj_destroy(body, nullptr);
  // Refusals of the builders: no body and nothing left alive.
  const int live = scene_state.obj_live_count;
  EXPECT_EQ(solid_make_prism(0, &base, &top, nullptr, 1, 1, 6), nullptr);
  EXPECT_EQ(solid_make_cone(0, 0, &base, &top, 1, 24), nullptr);
  EXPECT_EQ(solid_make_pyramid(0, 0, &base, &top, nullptr, 1, 1, 4), nullptr);
  const D_POINT z{0, 0, 1};
  EXPECT_EQ(solid_make_torus(10, 10 + 5 * geo_tolerance, &base, &z, 24, 24), nullptr);
  EXPECT_EQ(solid_make_torus(10, 0, &base, &z, 24, 24), nullptr);
  const D_POINT far{0, 0, std::numeric_limits<double>::infinity()};
  EXPECT_EQ(solid_make_cone(1, 1, &base, &far, 1, 24), nullptr);
  EXPECT_EQ(scene_state.obj_live_count, live);
}

TEST_F(ModellingTest, PyramidFrustumAndApexAndRefusals) {
  type({"pyramid side 4 0,0,0 0,0,3 outside 2 1"});
  auto bodies = scene_of(OT_BREP);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_NEAR(volume(bodies[0]), frustum(4, 2, 1, 3), 1e-9);
  scene_state_clear();
  scene_state_init();
  shown();
  type({"pyramid 0,0,0 0,0,3 -2", "0 0", "1"});
  const auto lines = shown();
  EXPECT_TRUE(has(lines, 13202));
  EXPECT_TRUE(has(lines, 12612));
  bodies = scene_of(OT_BREP);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_NEAR(volume(bodies[0]), frustum(4, 0, 1, 3), 1e-9);
}

TEST_F(ModellingTest, TorusMainPathAndTheNearlyEqualRadiiRefused) {
  surf_state.segment_count_setting = 24;
  type({"torus 0,0,0 10 2"});
  auto bodies = scene_of(OT_BREP);
  ASSERT_EQ(bodies.size(), 1u);
  const double v = volume(bodies[0]);
  EXPECT_NEAR(v, 2 * M_PI * M_PI * 10 * 4, 0.05 * v);
  D_POINT lo, hi;
  world_box(bodies[0], &lo, &hi);
  EXPECT_NEAR(hi.z, 2, 1e-9);
  // Ring and tube radius alike: text 5158, asked again.
  scene_state_clear();
  scene_state_init();
  shown();
  type({"torus 0,0,0 10 10", "3"});
  EXPECT_TRUE(has(shown(), 5158));
  bodies = scene_of(OT_BREP);
  ASSERT_EQ(bodies.size(), 1u);
  // An axis along x: the ring stands in the yz plane.
  scene_state_clear();
  scene_state_init();
  type({"torus 0,0,0 normal 1,0,0 10 2"});
  bodies = scene_of(OT_BREP);
  ASSERT_EQ(bodies.size(), 1u);
  world_box(bodies[0], &lo, &hi);
  EXPECT_NEAR(hi.x, 2, 1e-9);
  EXPECT_NEAR(hi.y, 12, 1e-6);
}

TEST_F(ModellingTest, TheBodyGoesIntoTheMacroVariableAndMixReadsItsVolume) {
  type({"#b1 box 0,0,0 100,200,300", "#b2 cone 0,0,0 0,0,1 1 1", "defarrays m[19];", "#m mix nodc b1 done"});
  ASSERT_EQ(scene_of(OT_BREP).size(), 2u);
  // Millimetres to metres: 0.006 m3, 6 kg at 1000 kg/m3.
  EXPECT_EQ(macro_test::value_text("m[2]", "%.9f"), "0.006000000");
  EXPECT_EQ(macro_test::value_text("m[3]", "%.9f"), "6.000000000");
  // The centre stays in model units.
  EXPECT_EQ(macro_test::value_text("m[17]", "%.6f"), "50.000000");
  EXPECT_EQ(macro_test::value_text("m[19]", "%.6f"), "150.000000");
}

}  // namespace

namespace {

using modelling_test::ModellingTest;

TEST_F(ModellingTest, TheParameterDialogBuildsPrismAndTorus) {
  // Height, radius (a circumradius) and sides.
  plat::headless_ui().load_answer_script("dialog\nset 10000 4\nset 10001 5\nset 10003 8\npress 10005\n");
  type({"prism 0,0,0 0,0,1 table"});
  auto bodies = scene_of(OT_BREP);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_NEAR(volume(bodies[0]), ngon_prism(8, 5, 4), 1e-9);
  // Ring and tube radius, the two segment counts; a refused count keeps the dialog open.
  scene_state_clear();
  scene_state_init();
  plat::headless_ui().load_answer_script(
      "dialog\nset 10000 10\nset 10001 2\nset 10002 2\npress 10005\nset 10002 12\nset 10003 8\npress 10005\n");
  type({"torus 0,0,0 table"});
  bodies = scene_of(OT_BREP);
  ASSERT_EQ(bodies.size(), 1u);
  D_POINT lo, hi;
  world_box(bodies[0], &lo, &hi);
  EXPECT_NEAR(hi.z, 2, 1e-9);
  EXPECT_NEAR(hi.x, 12, 1e-6);
}

TEST_F(ModellingTest, ATorusTooFineForOneGridIsRefusedFromTheDialog) {
  shown();
  plat::headless_ui().load_answer_script("dialog\nset 10000 10\nset 10001 2\nset 10002 32766\nset 10003 32766\npress 10005\n");
  type({"torus 0,0,0 table"});
  EXPECT_TRUE(scene_of(OT_BREP).empty());
  EXPECT_EQ(undo_count(), 0);
  EXPECT_TRUE(has(shown(), 13004));
}

}  // namespace

namespace {

using modelling_test::ModellingTest;

TEST_F(ModellingTest, TheRadiusStageTurnsAPointIntoARadiusAndACorner) {
  modelling_state.circle_input = CIRCLE_INPUT{};
  modelling_state.circle_input.p0 = {0, 0, 0};
  modelling_state.circle_input.p1 = {0, 0, 10};
  modelling_state.circle_input.sides = 6;
  modelling_state.circle_input.body_kind = 6;
  ASSERT_TRUE(circle_input_frame());
  // A hexagon: the cursor at r on the local x axis gives a corner at 30
  // degrees and r / cos 30.
  const D_POINT x_axis_world = [] {
    D_POINT p;
    const D_POINT local{10, 0, 0};
    mat4_xform_point(&modelling_state.circle_input.to_world, &local, &p);
    return p;
  }();
  D_POINT cursor = x_axis_world, corner;
  double r = 0;
  ASSERT_TRUE(circle_input_radius(&cursor, &r, &corner));
  EXPECT_NEAR(r, 10, 1e-9);
  EXPECT_NEAR(std::hypot(corner.x, corner.y), 10 / std::cos(M_PI / 6), 1e-9);
  D_POINT local;
  mat4_xform_point(&modelling_state.circle_input.to_local, &corner, &local);
  EXPECT_NEAR(std::atan2(local.y, local.x), M_PI / 6, 1e-9);
  // The preview builds the body, draws it and leaves nothing behind.
  const int live = scene_state.obj_live_count;
  for (const std::int16_t kind : {2, 4, 6, 7}) {
    modelling_state.circle_input.body_kind = kind;
    EXPECT_TRUE(circle_preview_body(r, &corner)) << kind;
    EXPECT_EQ(scene_state.obj_live_count, live) << kind;
  }
  // Base and axis point equal: the axis is the work plane's normal.
  modelling_state.circle_input.p1 = modelling_state.circle_input.p0;
  ASSERT_TRUE(circle_input_frame());
  D_POINT normal;
  inp_work_plane_normal(&normal);
  vec3_normalize(&normal);
  D_POINT axis = modelling_state.circle_input.axis;
  vec3_normalize(&axis);
  EXPECT_NEAR(vec3_dot(&axis, &normal), 1, 1e-12);
}

}  // namespace
