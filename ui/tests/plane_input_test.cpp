// The plane from picked and typed answers: a circle at once, three points in
// a line refused, a line with a point, two lines whose first three points lie
// in a line, a typed point repeating the first, and a caller's curve.
#include "ui/prompts/plane_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geom/kernel/elem_data.h"
#include "geom/model/o_types.h"
#include "input/point_state.h"
#include "macro/obj_refs.h"
#include "macro/tests/macro_scene_env.h"
#include "macro/value.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "ui/prompts/point_prompt.h"

namespace {

using macro_test::said;

// Runs the plane prompt against real scene objects, so an answer can be the name of a point, line
// or circle as well as typed coordinates. Each test builds its objects first, then feeds the
// answers through ask.
class PlaneInputTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function, so it has to be tested
    // here before the views are built.
    if (HasFatalFailure()) return;
    views_init();
    view_coords_reset();
    inp_point_state_reset();
    // World coordinates, set after the reset, so that typed numbers compare directly with the
    // stored points.
    inp_point_state.coord_mode_default = 3;
    point_prompts_install();
  }
  void TearDown() override {
    macro_seams.req_coordinate_entry = nullptr;
    inp_point_state_reset();
    views_free();
    MacroSceneTest::TearDown();
  }
  // Puts the object in the scene and then binds it to a macro variable. The output target must be
  // chosen before the store, which writes to it. The checks are EXPECT because ASSERT can't be
  // used in a function that returns a value.
  static ENT_HEADER* named(ENT_HEADER* e, const char* name) {
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    EXPECT_TRUE(mac_set_output_target(mac_lookup_var(name, 0, 0)));
    EXPECT_EQ(obj_store_output(e), 1);
    return e;
  }
  static ENT_HEADER* point(const char* name, D_POINT at) {
    ENT_HEADER* e = obj_alloc(OT_POINT);
    *ent_data_as<D_POINT>(e) = at;
    return named(e, name);
  }
  static ENT_HEADER* line(const char* name, D_POINT a, D_POINT b) {
    ENT_HEADER* e = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(e) = LINE_DATA{a, b};
    return named(e, name);
  }
  int ask(const std::vector<std::string>& lines, PLANE_RECORD* plane, D_POINT* at, ENT_HEADER* curve = nullptr) {
    // Starts empty and gets its lines by assignment, as a vector can't be passed as an initializer
    // list. It must stay alive until plane_input returns.
    macro_test::Feed feed(std::initializer_list<std::string>{});
    macro_test::g_feed = lines;
    return plane_input(plane, at, curve);
  }
};

// The plane's normal up to its sign, and the point's distance from it.
void expect_plane(const PLANE_RECORD& p, D_POINT normal, D_POINT on, const char* what) {
  // With unit normals the dot product is 1 or -1 when they are parallel, so either orientation
  // passes.
  const double dot = p.normal.x * normal.x + p.normal.y * normal.y + p.normal.z * normal.z;
  EXPECT_NEAR(std::fabs(dot), 1.0, 1e-9) << what;
  EXPECT_NEAR(p.normal.x * on.x + p.normal.y * on.y + p.normal.z * on.z + p.d, 0.0, 1e-9) << what;
}

TEST_F(PlaneInputTest, ACircleGivesItsPlaneAtOnce) {
  ENT_HEADER* e = obj_alloc(OT_CIRCLE);
  *ent_data_as<CIRCLE_DATA>(e) = CIRCLE_DATA{5, {0, 0, 2}, {1, 2, 3}};
  named(e, "c1");
  PLANE_RECORD plane{};
  D_POINT at{};
  ASSERT_EQ(ask({"c1"}, &plane, &at), 3);
  EXPECT_NEAR(plane.normal.z, 1.0, 1e-12);
  EXPECT_NEAR(plane.d, -3.0, 1e-12);
  EXPECT_NEAR(at.x, 1, 1e-12);
  EXPECT_NEAR(at.y, 2, 1e-12);
}

TEST_F(PlaneInputTest, PointsAndLinesMakeThePlaneOrAreAskedAgain) {
  point("p1", {0, 0, 0});
  point("p2", {10, 0, 0});
  point("p3", {20, 0, 0});
  point("p4", {0, 10, 0});
  point("q", {5, 0, 7});
  line("l1", {0, 0, 0}, {10, 0, 0});
  line("l2", {20, 0, 0}, {20, 0, 9});
  struct Case {
    const char* what;
    std::vector<std::string> answers;
    D_POINT normal;
    int refused;  // messages 12636
    int repeated; // messages 12637
  };
  // In the third case l1 gives (0,0,0) and (10,0,0). The start of l2, (20,0,0), is in line with
  // them, so its end (20,0,9) settles the plane y = 0 without a message.
  const Case cases[] = {
      {"three points in a line, the third asked again", {"p1", "p2", "p3", "p4"}, {0, 0, 1}, 1, 0},
      {"a line and a point off it", {"l1", "q"}, {0, 1, 0}, 0, 0},
      {"two lines: the second's end is tried", {"l1", "l2"}, {0, 1, 0}, 0, 0},
      {"a typed point equal to the first", {"p1", "point", "^0,0,0", "p2", "p4"}, {0, 0, 1}, 0, 1},
  };
  for (const Case& c : cases) {
    // Discards earlier messages so that the counts below belong to this case alone.
    shown();
    PLANE_RECORD plane{};
    // Starts away from the origin, so the distance check fails if the prompt never writes the
    // point.
    D_POINT at{1, 1, 1};
    ASSERT_EQ(ask(c.answers, &plane, &at), 3) << c.what;
    expect_plane(plane, c.normal, {0, 0, 0}, c.what);
    const D_POINT origin{0, 0, 0};
    EXPECT_NEAR(vec3_distance(&at, &origin), 0, 1e-12) << c.what;
    const std::vector<std::string> lines = shown();
    int refused = 0, repeated = 0;
    for (const std::string& s : lines) {
      refused += s.find(said(PLANE_INPUT_NO_PLANE)) != std::string::npos;
      repeated += s.find(said(PLANE_INPUT_SAME_POINT)) != std::string::npos;
    }
    EXPECT_EQ(refused, c.refused) << c.what;
    EXPECT_EQ(repeated, c.repeated) << c.what;
  }
}

TEST_F(PlaneInputTest, ACallersCurveGivesTheFirstTwoPoints) {
  // Neither named nor added to the scene, so the test keeps ownership and destroys it at the end.
  ENT_HEADER* l = obj_alloc(OT_LINE);
  *ent_data_as<LINE_DATA>(l) = LINE_DATA{{0, 0, 5}, {10, 0, 5}};
  point("p4", {0, 10, 5});
  PLANE_RECORD plane{};
  D_POINT at{};
  // One answer is enough: the curve supplies (0,0,5) and (10,0,5), and p4 completes the plane z =
  // 5.
  ASSERT_EQ(ask({"p4"}, &plane, &at, l), 3);
  expect_plane(plane, {0, 0, 1}, {0, 0, 5}, "curve");
  obj_destroy(l, nullptr);
}

}  // namespace
