// circle, arc and sphere typed at the command prompt over a real scene: the
// object each leaves, its one undo step, the last point, the refusals that
// ask again, and what the radius prompt gives back however it ends.
#include "commands/construct/circle_commands.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "commands/tests/modelling/modelling_env.h"
#include "frame/commands/cmdreg.h"
#include "geom/surface/prim_make.h"
#include "input/anchors.h"
#include "input/shape_settings.h"
#include "render/screen/screen_maps.h"
#include "render/redraw/redraw.h"
#include "render/views/view_coords.h"
#include "macro/cmdloop.h"
#include "platform/ui/ui_headless.h"
#include "ui/prompts/arc_dialogue.h"
#include "ui/prompts/circle_radius_prompt.h"
#include "ui/prompts/line_build.h"
#include "ui/prompts/point_value.h"

namespace {

using macro_test::Feed;
using macro_test::said;
using modelling_test::ModellingTest;

void expect_point(const D_POINT& p, const D_POINT& q, const std::string& what) {
  EXPECT_NEAR(p.x, q.x, 1e-9) << what;
  EXPECT_NEAR(p.y, q.y, 1e-9) << what;
  EXPECT_NEAR(p.z, q.z, 1e-9) << what;
}

class CircleCommandsTest : public ModellingTest {
 protected:
  void SetUp() override {
    ModellingTest::SetUp();
    saved_segments_ = sphere_segment_count;
    sphere_last_radius = kSphereFirstRadius;
  }
  void TearDown() override {
    sphere_segment_count = saved_segments_;
    sphere_last_radius = kSphereFirstRadius;
    ModellingTest::TearDown();
  }
  void fresh_scene() {
    undo_clear_history();
    scene_state_clear();
    scene_state_init();
    inp_point_state.last_point = D_POINT{0, 0, 0};
    line_build_state.last_segment_kind = 0;
    shown();
  }
  // The sphere body's radius and two segment counts as it keeps them.
  static void sphere_params(ENT_HEADER* body, double out[3]) {
    const std::uint8_t* blob = prim_body_blob(body);
    ASSERT_NE(blob, nullptr);
    std::memcpy(out, blob + 2, 3 * sizeof(double));
  }

 private:
  std::int16_t saved_segments_ = 24;
};

TEST_F(CircleCommandsTest, CircleTakesARadiusADiameterAndANormalFromAPointRelativeToTheCentre) {
  struct Case {
    std::vector<std::string> lines;
    CIRCLE_DATA made;
    D_POINT last{0, 0, 0};  // the last point before the command
  };
  const std::vector<Case> cases = {
      {{"circle 0,0,0 50"}, {50, {0, 0, 1}, {0, 0, 0}}},
      // A diameter is halved; the keyword switches back to a radius.
      {{"circle 5,5,0 diameter 40"}, {20, {0, 0, 1}, {5, 5, 0}}},
      {{"circle 5,5,0 diameter radius 40"}, {40, {0, 0, 1}, {5, 5, 0}}},
      // The normal's point is typed relative to the centre, and normalised.
      {{"circle 10,0,0 normal 0,3,0 7"}, {7, {0, 1, 0}, {10, 0, 0}}},
      // An empty answer is the last point (the point's end ends the line).
      {{"circle ,,", "2"}, {2, {0, 0, 1}, {3, 4, 0}}, {3, 4, 0}},
  };
  for (const Case& c : cases) {
    fresh_scene();
    inp_point_state.last_point = c.last;
    Feed feed({});
    macro_test::g_feed = c.lines;
    mac_cmd_loop();
    const std::string& line = c.lines[0];
    const auto circles = scene_of(OT_CIRCLE);
    ASSERT_EQ(circles.size(), 1u) << line;
    const CIRCLE_DATA& got = *ent_data_as<CIRCLE_DATA>(circles[0]);
    EXPECT_NEAR(got.radius, c.made.radius, 1e-9) << line;
    expect_point(got.normal, c.made.normal, line);
    expect_point(got.centre, c.made.centre, line);
    EXPECT_EQ(circles[0]->flags2 & 0x10, 0x10) << line;
    EXPECT_EQ(undo_count(), 1) << line;
    EXPECT_EQ(shown(), std::vector<std::string>{}) << line;
    // The last point is the one the command found.
    expect_point(inp_point_state.last_point, c.last, line);
  }
}

TEST_F(CircleCommandsTest, CircleRefusesAZeroRadiusAndANullNormalAndAsksAgain) {
  struct Case {
    std::vector<std::string> lines;
    int message;
    double radius;
  };
  const std::vector<Case> cases = {
      {{"circle 0,0,0 0", "50"}, 12528, 50},
      {{"circle 0,0,0 diameter 0", "8"}, 12528, 4},
      // The diameter passes the tolerance, its half does not.
      {{"circle 0,0,0 diameter 1.5e-7", "8"}, 12528, 4},
      // The centre itself given for the normal is no direction.
      {{"circle 0,0,0 normal 0,0,0", "0,0,1 3"}, 12662, 3},
  };
  for (const Case& c : cases) {
    fresh_scene();
    Feed feed({});
    macro_test::g_feed = c.lines;
    mac_cmd_loop();
    const auto circles = scene_of(OT_CIRCLE);
    ASSERT_EQ(circles.size(), 1u) << c.lines[0];
    EXPECT_NEAR(ent_data_as<CIRCLE_DATA>(circles[0])->radius, c.radius, 1e-9) << c.lines[0];
    EXPECT_EQ(shown(), std::vector<std::string>{said(c.message)}) << c.lines[0];
  }
  // Cancelled: nothing made, no step kept.
  fresh_scene();
  type({"circle 0,0,0 cancel"});
  EXPECT_TRUE(scene_of(OT_CIRCLE).empty());
  EXPECT_EQ(undo_count(), 0);
}

// What the probe command saw of the radius prompt's way out.
struct ProbeSeen {
  int result = -1;
  bool threw = false;
  int blocks_before = -1, blocks_after = -1;
};
ProbeSeen g_seen;
bool g_probe_throws = false;

int throwing_check() { throw std::runtime_error("check"); }

int probe_radius_command() {
  const CMD_BLOCK& b = cmd_state.blocks[cmd_state.depth - 1];
  g_seen.blocks_before = b.count;
  const D_POINT centre{0, 0, 0};
  D_POINT normal{};
  double radius = 0;
  try {
    g_seen.result =
        circle_radius_prompt(&radius, g_probe_throws ? &throwing_check : &check_value_positive, &centre, "", &normal);
  } catch (const std::runtime_error&) {
    g_seen.threw = true;
  }
  g_seen.blocks_after = cmd_state.blocks[cmd_state.depth - 1].count;
  return 2;
}

TEST_F(CircleCommandsTest, RadiusPromptGivesBackWhatItBorrowedOnEveryWayOut) {
  struct Case {
    std::string text;
    bool macro;  // run as a macro: a refusal there stops with 0
    bool throws;
    int result;
  };
  const std::vector<Case> cases = {
      {"circle 5", false, false, 3},
      {"circle normal 0,1,0 5", false, false, 3},
      {"circle cancel", false, false, 0},
      {"circle 0\n", true, false, 0},
      {"circle 5", false, true, -1},
  };
  cmd_set_handler(31, &probe_radius_command);
  std::uint16_t outer_mode[2] = {7, 7};
  D_POINT outer_direction{1, 2, 3};
  for (const Case& c : cases) {
    g_seen = ProbeSeen{};
    g_probe_throws = c.throws;
    cons_state.cons_ctx = CONS_CTX{};
    cons_state.cons_ctx.mode = outer_mode;
    cons_state.cons_ctx.direction = &outer_direction;
    cons_state.cons_ctx.a.m[3] = 42;
    const D_POINT anchor{9, 9, 9}, last{7, 7, 7};
    view_slot_set(0, &anchor);
    inp_point_state.last_point = last;
    if (c.macro)
      run(c.text);
    else
      type({c.text});
    EXPECT_EQ(g_seen.result, c.result) << c.text;
    EXPECT_EQ(g_seen.threw, c.throws) << c.text;
    EXPECT_EQ(g_seen.blocks_after, g_seen.blocks_before) << c.text;
    EXPECT_EQ(cons_state.cons_ctx.mode, outer_mode) << c.text;
    EXPECT_EQ(cons_state.cons_ctx.direction, &outer_direction) << c.text;
    EXPECT_EQ(cons_state.cons_ctx.a.m[3], 42) << c.text;
    expect_point(*view_slot(0), anchor, c.text);
    expect_point(inp_point_state.last_point, last, c.text);
  }
  cons_state.cons_ctx = CONS_CTX{};
  shown();
}

TEST_F(CircleCommandsTest, SphereCountsItsSegmentsFromTheSettingAndRefusesTooFew) {
  struct Case {
    std::int16_t n;
    double m;  // 0: refused
  };
  const std::vector<Case> cases = {{24, 11}, {13, 6}, {12, 5}, {3, 1}, {4, 1}, {2, 0}};
  for (const Case& c : cases) {
    fresh_scene();
    sphere_segment_count = c.n;
    type({"sphere 0,0,100 25"});
    const auto bodies = scene_of(OT_BREP);
    if (c.m == 0) {
      EXPECT_TRUE(bodies.empty()) << c.n;
      EXPECT_EQ(shown(), std::vector<std::string>{said(12561)}) << c.n;
      EXPECT_EQ(undo_count(), 0) << c.n;
      continue;
    }
    ASSERT_EQ(bodies.size(), 1u) << c.n;
    double params[3];
    sphere_params(bodies[0], params);
    EXPECT_EQ(params[0], 25) << c.n;
    EXPECT_EQ(params[1], c.n) << c.n;
    EXPECT_EQ(params[2], c.m) << c.n;
    // The poles lie on the axis through the centre.
    D_POINT lo, hi;
    world_box(bodies[0], &lo, &hi);
    EXPECT_NEAR(lo.z, 75, 1e-9) << c.n;
    EXPECT_NEAR(hi.z, 125, 1e-9) << c.n;
    EXPECT_EQ(undo_count(), 1) << c.n;
    expect_point(inp_point_state.last_point, {0, 0, 100}, "sphere");
  }
}

TEST_F(CircleCommandsTest, SphereRadiusRefusalsTheTableAndACancelThatKeepsTheLastPoint) {
  // Zero and below the tolerance are refused; the radius is asked again.
  for (const std::string bad : {"0", "1e-9"}) {
    fresh_scene();
    Feed feed({"sphere 1,2,3 " + bad, "4"});
    mac_cmd_loop();
    const auto bodies = scene_of(OT_BREP);
    ASSERT_EQ(bodies.size(), 1u) << bad;
    double params[3];
    sphere_params(bodies[0], params);
    EXPECT_EQ(params[0], 4) << bad;
    const std::vector<std::string> lines = shown();
    ASSERT_EQ(lines.size(), 1u) << bad;
    EXPECT_EQ(lines[0].rfind(said(12528), 0), 0u) << bad;
  }
  // The table: radius and both counts; a count between the poles below 1 is
  // refused in the dialog, and one beyond 16 bits is not taken.
  fresh_scene();
  plat::headless_ui().load_answer_script(
      "dialog\nset 10000 10\nset 10001 8\nset 10002 0\npress 10004\nset 10002 40000\npress 10004\n"
      "set 10002 3\npress 10004\n");
  const std::size_t boxes_before = plat::headless_ui().boxes().size();
  type({"sphere 0,0,0 table"});
  const auto& boxes = plat::headless_ui().boxes();
  ASSERT_EQ(boxes.size(), boxes_before + 3);
  const int refusals[] = {12614, 13105, 12614};
  for (std::size_t i = boxes_before; i < boxes.size(); ++i)
    EXPECT_EQ(boxes[i].text, said(refusals[i - boxes_before])) << i;
  auto bodies = scene_of(OT_BREP);
  ASSERT_EQ(bodies.size(), 1u);
  double params[3];
  sphere_params(bodies[0], params);
  EXPECT_EQ(params[0], 10);
  EXPECT_EQ(params[1], 8);
  EXPECT_EQ(params[2], 3);
  // The table offers the radius of the last sphere (typed ones too), and the
  // first radius before any: accepted as shown, it is the new sphere's.
  for (const auto& [typed, offered] : {std::pair<std::string, double>{"", kSphereFirstRadius}, {"sphere 0,0,0 25", 25}}) {
    fresh_scene();
    sphere_last_radius = kSphereFirstRadius;
    if (!typed.empty()) type({typed});
    plat::headless_ui().load_answer_script("dialog\npress 10004\n");
    type({"sphere 0,0,0 table"});
    bodies = scene_of(OT_BREP);
    ASSERT_FALSE(bodies.empty()) << typed;
    sphere_params(bodies.back(), params);
    EXPECT_EQ(params[0], offered) << typed;
  }
  // Every way out after the centre became the last point: nothing made,
  // the last point as it was.
  struct WayOut {
    std::string text;
    bool macro;  // a refusal in a macro stops the command
    std::string script;
  };
  const std::vector<WayOut> ways = {
      {"sphere 1,1,1 cancel", false, ""},
      {"sphere 1,1,1 0\n", true, ""},
      {"sphere 1,1,1 table", false, "dialog\npress 10005\n"},
  };
  for (const WayOut& w : ways) {
    fresh_scene();
    if (!w.script.empty()) plat::headless_ui().load_answer_script(w.script);
    inp_point_state.last_point = D_POINT{5, 5, 5};
    if (w.macro)
      run(w.text);
    else
      type({w.text});
    EXPECT_TRUE(scene_of(OT_BREP).empty()) << w.text;
    EXPECT_EQ(undo_count(), 0) << w.text;
    expect_point(inp_point_state.last_point, {5, 5, 5}, w.text);
  }
  shown();
}

TEST_F(CircleCommandsTest, SpherePreviewDrawsAndLeavesNoBodyBehind) {
  // The preview body is built, drawn in the preview colour and destroyed at
  // every cursor position (TearDown counts the objects left alive).
  // Colour 240 is the pass's background, here a colour of its own to count.
  const bool own_maps = screen_maps.maps_missing != 0;
  if (own_maps) {
    ASSERT_EQ(pic_alloc(400, 300), 1);
  }
  const std::uint8_t saved_background = redraw_state.pass_background;
  redraw_state.pass_background = 9;
  const auto preview_pixels = [] {
    int n = 0;
    for (int y = 0; y < screen_maps.height; ++y)
      for (int x = 0; x < screen_maps.width; ++x) n += screen_maps.screen_map[y * screen_maps.stride + x] == 9;
    return n;
  };
  std::uint16_t counts[2] = {12, 5};
  D_POINT centre{50, 50, 0};  // the middle of the plan view
  cons_state.cons_ctx = CONS_CTX{};
  cons_state.cons_ctx.mode = counts;
  cons_state.cons_ctx.direction = &centre;
  inp_point_state.last_point = centre;
  cons_state.cons_first_draw = 1;
  for (int x : {250, 300, 200}) {
    pic_clear(0);
    EXPECT_NE(rband_sphere(x, 150), 0) << x;
    EXPECT_GT(preview_pixels(), 0) << x;
  }
  EXPECT_EQ(cons_state.cons_first_draw, 0);
  cons_state.cons_ctx = CONS_CTX{};
  redraw_state.pass_background = saved_background;
  if (own_maps) pic_free();
}

TEST_F(CircleCommandsTest, ArcLeavesTheLastPointAtItsEndOrACirclesCentre) {
  struct Case {
    std::string line;
    int type;
    double radius;
    D_POINT centre, last;
  };
  const std::vector<Case> cases = {
      // From (0, 0) round (10, 0) a quarter turn counter-clockwise.
      {"arc 0,0 center 10,0 angle 90", OT_ARC, 10, {10, 0, 0}, {10, -10, 0}},
      {"arc 20,0 internal 30,10 40,0", OT_ARC, 10, {30, 0, 0}, {40, 0, 0}},
      // In circle mode the three points give the full circle.
      {"arc circle 20,0 internal 30,10 40,0", OT_CIRCLE, 10, {30, 0, 0}, {30, 0, 0}},
  };
  for (const Case& c : cases) {
    fresh_scene();
    type({c.line});
    const auto made = scene_of(c.type);
    ASSERT_EQ(made.size(), 1u) << c.line;
    EXPECT_EQ(scene_count(), 1) << c.line;
    const CIRCLE_DATA& got = *ent_data_as<CIRCLE_DATA>(made[0]);
    EXPECT_NEAR(got.radius, c.radius, 1e-9) << c.line;
    expect_point(got.centre, c.centre, c.line);
    expect_point(inp_point_state.last_point, c.last, c.line);
    EXPECT_EQ(undo_count(), 1) << c.line;
    if (c.type == OT_ARC) {
      // line goes on from the arc's end.
      EXPECT_EQ(line_build_state.last_segment_kind, GEO_KIND_ARC) << c.line;
      expect_point(line_build_state.last_segment.end, c.last, c.line);
    }
    EXPECT_EQ(arc_state.arc_cons, nullptr) << c.line;
  }
  // Cancelled: nothing made, the last point and the last segment as they were.
  fresh_scene();
  inp_point_state.last_point = D_POINT{3, 4, 0};
  type({"arc 0,0 cancel"});
  EXPECT_EQ(scene_count(), 0);
  EXPECT_EQ(undo_count(), 0);
  EXPECT_EQ(line_build_state.last_segment_kind, 0);
  expect_point(inp_point_state.last_point, {3, 4, 0}, "cancelled arc");
  shown();
}

TEST_F(CircleCommandsTest, SphereMadeInAUserFrameKeepsItsWorldCentreAndTurnsItsPoles) {
  // The user frame: turned a third about (1, 1, 1) (user x, y, z are world
  // y, z, x), moved by (5, 0, 0). Its two matrices swapped would turn the
  // poles onto world y.
  const MAT4 saved[2] = {view_coords_state.ucs_pair[0], view_coords_state.ucs_pair[1]};
  MAT4 to_world{};
  const double rows[4][4] = {{0, 0, 1, 5}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) to_world.m[i * 4 + j] = rows[i][j];
  view_coords_state.ucs_pair[1] = to_world;
  ASSERT_TRUE(mat4_invert(&to_world, &view_coords_state.ucs_pair[0]));
  view_coords_state.coord_override = 2;
  const D_POINT centre{1, 2, 3};
  // Six meridians and two parallels (at 30 degrees either side of the
  // equator): 17.32 across along user x, 15 along user y, 20 pole to pole.
  ENT_HEADER* body = sphere_make(-10, &centre, 6, 2);
  view_coords_state.coord_override = 0;
  view_coords_state.ucs_pair[0] = saved[0];
  view_coords_state.ucs_pair[1] = saved[1];
  ASSERT_NE(body, nullptr);
  D_POINT lo, hi;
  world_box(body, &lo, &hi);
  // The vertex nearest the user's (0, 0, 10) from the centre: the upper pole.
  static D_POINT nearest;
  static double best;
  static D_POINT pole;
  pole = {centre.x + 10, centre.y, centre.z};
  best = 1e300;
  OMOD_WALK w;
  omod_walk_init(&w);
  w.element = [](ENT_HEADER*, OMOD_WALK* walk) {
    for (int i = 1; i <= solid_state.cntr_work->nv; ++i) {
      D_POINT p = solid_state.cntr_work->verts[i];
      if (walk->transform) mat4_xform_point(walk->transform, &solid_state.cntr_work->verts[i], &p);
      const double d = std::hypot(p.x - pole.x, p.y - pole.y, p.z - pole.z);
      if (d < best) {
        best = d;
        nearest = p;
      }
    }
    return 1;
  };
  omod_walk_object(body, &w);
  obj_destroy(body, nullptr);
  expect_point(nearest, pole, "pole");
  expect_point({(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2}, centre, "middle");
  EXPECT_NEAR(hi.x - lo.x, 20, 1e-9);  // the poles
  EXPECT_NEAR(hi.y - lo.y, 20 * std::sqrt(0.75), 1e-9);
  EXPECT_NEAR(hi.z - lo.z, 15, 1e-9);
  // Below the length tolerance there is no sphere.
  EXPECT_EQ(sphere_make(geo_tolerance / 2, &centre, 6, 2), nullptr);
}

}  // namespace
