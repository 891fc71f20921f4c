// Arcs from three steps: the engine step by step (the plane, the rules of
// the last step, its refusals), the touch check of the result against the
// objects it must meet, the option lists, and the dialogue typed at the
// command prompt over real scene objects, with what it gives back on every
// way out.
#include "ui/prompts/arc_dialogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "input/point_state.h"
#include "macro/cmdloop.h"
#include "macro/input_aids.h"
#include "macro/line_reader.h"
#include "macro/obj_refs.h"
#include "macro/tests/macro_scene_env.h"
#include "render/views/view_coords.h"
#include "render/views/view_rec.h"
#include "ui/prompts/point_prompt.h"
#include "ui/prompts/point_value.h"

namespace {

using macro_test::Feed;
using macro_test::said;

constexpr double kArcPi = 3.141592653589793;

void expect_arc_point(const D_POINT& p, const D_POINT& q, const std::string& what) {
  EXPECT_NEAR(p.x, q.x, 1e-9) << what;
  EXPECT_NEAR(p.y, q.y, 1e-9) << what;
  EXPECT_NEAR(p.z, q.z, 1e-9) << what;
}

// One step as the engine takes it: its kind, its point, the object it
// touches (kind 0 none).
struct ArcStep {
  std::uint16_t kind;
  D_POINT point;
  std::int32_t object_kind = 0;
  LINE_DATA line{};
};

// The steps built one after another into a fresh record; the last build's
// result (0 at the first refusal) and its arc.
struct ArcBuilt {
  int ok = 0;
  int failed_step = -1;
  int kind = 0;
  int error = 0;
  ARC_DATA arc{};
};

ArcBuilt build_steps(const std::vector<ArcStep>& steps, double value, int clockwise, ARC_CONS* c) {
  arc_cons_reset(c);
  arc_state.arc_cons = c;
  arc_state.arc_clockwise = clockwise;
  c->value = value;
  const D_POINT work{0, 0, 1};
  ArcBuilt out;
  for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
    const ArcStep& s = steps[i];
    const bool object = s.object_kind != 0;
    cstep_set_kind(i, static_cast<std::uint16_t>(s.kind | (object ? ARC_IN_OBJECT : 0)));
    c->steps[i].kind = object ? s.object_kind : 1;
    if (object) std::memcpy(c->steps[i].constraint, &s.line, sizeof s.line);
    out.ok = arc_build_final(&s.point, &work, &out.kind, &out.arc);
    if (!out.ok) {
      out.failed_step = i;
      out.error = geo_error;
      break;
    }
  }
  arc_state.arc_cons = nullptr;
  arc_state.arc_clockwise = 0;
  return out;
}

TEST(ArcBuildTest, TheLastStepBuildsTheArcItsRuleGives) {
  constexpr std::uint16_t S = ARC_IN_START, E = ARC_IN_END, C = ARC_IN_CENTRE, P = ARC_IN_PASS, T = ARC_IN_TANGENT;
  struct Case {
    std::string what;
    std::vector<ArcStep> steps;
    double value;
    int clockwise;
    D_POINT centre, end;
    double radius, sweep;
  };
  const std::vector<Case> cases = {
      {"start, centre, 90 degrees: counter-clockwise",
       {{S, {0, 0, 0}}, {C, {10, 0, 0}}, {ARC_IN_ANGLE, {}}}, kArcPi / 2, 0, {10, 0, 0}, {10, -10, 0}, 10, kArcPi / 2},
      {"-90 degrees: clockwise whatever the direction flag",
       {{S, {0, 0, 0}}, {C, {10, 0, 0}}, {ARC_IN_ANGLE, {}}}, -kArcPi / 2, 0, {10, 0, 0}, {10, 10, 0}, 10, -kArcPi / 2},
      {"-90 degrees with the flag set", {{S, {0, 0, 0}}, {C, {10, 0, 0}}, {ARC_IN_ANGLE, {}}}, -kArcPi / 2, 1,
       {10, 0, 0}, {10, 10, 0}, 10, -kArcPi / 2},
      {"an angle beyond a turn is one turn", {{S, {1, 0, 0}}, {C, {0, 0, 0}}, {ARC_IN_ANGLE, {}}}, 7, 0,
       {0, 0, 0}, {1, 0, 0}, 1, 2 * kArcPi},
      {"-2 pi: a full clockwise circle", {{S, {1, 0, 0}}, {C, {0, 0, 0}}, {ARC_IN_ANGLE, {}}}, -2 * kArcPi, 0,
       {0, 0, 0}, {1, 0, 0}, 1, -2 * kArcPi},
      {"an end point with the flag: clockwise", {{S, {0, 0, 0}}, {C, {10, 0, 0}}, {E, {10, 5, 0}}}, 0, 1,
       {10, 0, 0}, {10, 10, 0}, 10, -kArcPi / 2},
      {"an end direction pulled onto the circle", {{S, {1, 0, 0}}, {C, {0, 0, 0}}, {E, {0, 5, 0}}}, 0, 0,
       {0, 0, 0}, {0, 1, 0}, 1, kArcPi / 2},
      {"the same clockwise", {{S, {1, 0, 0}}, {C, {0, 0, 0}}, {E, {0, 5, 0}}}, 0, 1, {0, 0, 0}, {0, 1, 0}, 1,
       -1.5 * kArcPi},
      {"the end on the start: a full circle even clockwise", {{S, {1, 0, 0}}, {C, {0, 0, 0}}, {E, {1, 0, 0}}}, 0, 1,
       {0, 0, 0}, {1, 0, 0}, 1, 2 * kArcPi},
      {"the centre first", {{C, {10, 0, 0}}, {S, {0, 0, 0}}, {E, {10, -3, 0}}}, 0, 0, {10, 0, 0}, {10, -10, 0},
       10, kArcPi / 2},
      {"the centre last", {{S, {0, 0, 0}}, {E, {0, -10, 0}}, {C, {10, 0, 0}}}, 0, 0, {10, 0, 0},
       {10 - std::sqrt(50.0), -std::sqrt(50.0), 0}, 10, kArcPi / 4},
      {"chord 0: the full circle through the start", {{S, {0, 0, 0}}, {C, {10, 0, 0}}, {ARC_IN_CHORD, {}}}, 0, 0,
       {10, 0, 0}, {0, 0, 0}, 10, 2 * kArcPi},
      {"a chord across a quarter", {{S, {0, 0, 0}}, {C, {10, 0, 0}}, {ARC_IN_CHORD, {}}}, std::sqrt(200.0), 0,
       {10, 0, 0}, {10, -10, 0}, 10, kArcPi / 2},
      {"a negative chord takes the long way", {{S, {0, 0, 0}}, {C, {10, 0, 0}}, {ARC_IN_CHORD, {}}},
       -std::sqrt(200.0), 0, {10, 0, 0}, {10, 10, 0}, 10, 1.5 * kArcPi},
      {"three points", {{S, {0, 0, 0}}, {P, {5, 5, 0}}, {E, {10, 0, 0}}}, 0, 0, {5, 0, 0}, {10, 0, 0}, 5, -kArcPi},
      {"three points in a plane across the work plane", {{S, {0, 10, 0}}, {P, {0, 0, 10}}, {E, {0, -10, 0}}}, 0, 0,
       {0, 0, 0}, {0, -10, 0}, 10, kArcPi},
      {"a start direction", {{S, {0, 0, 0}}, {T, {10, 0, 0}}, {E, {10, 10, 0}}}, 0, 0, {0, 10, 0}, {10, 10, 0},
       10, kArcPi / 2},
      {"a radius below half the chord: the half circle",
       {{S, {0, 0, 0}}, {E, {2, 0, 0}}, {ARC_IN_RADIUS, {}}}, 0.5, 0, {1, 0, 0}, {2, 0, 0}, 1, kArcPi},
      {"an angle between the ends", {{S, {0, 0, 0}}, {E, {10, 0, 0}}, {ARC_IN_ANGLE, {}}}, kArcPi / 2, 0,
       {5, 5, 0}, {10, 0, 0}, std::sqrt(50.0), kArcPi / 2},
      {"a start direction ending on a line: the touching arc",
       {{S, {0, 0, 0}}, {T, {10, 0, 0}}, {E, {0, 2, 0}, 2, {{-10, 2, 0}, {10, 2, 0}}}}, 0, 0, {0, 1, 0},
       {0, 2, 0}, 1, kArcPi},
  };
  for (const Case& c : cases) {
    ARC_CONS record;
    const ArcBuilt b = build_steps(c.steps, c.value, c.clockwise, &record);
    ASSERT_EQ(b.ok, 1) << c.what << " failed at step " << b.failed_step << " with " << b.error;
    EXPECT_EQ(b.kind, ARC_RESULT_ARC) << c.what;
    expect_arc_point(b.arc.centre, c.centre, c.what);
    expect_arc_point(b.arc.end, c.end, c.what);
    expect_arc_point(b.arc.start, c.steps[c.steps[0].kind == C ? 1 : 0].point, c.what);
    EXPECT_NEAR(b.arc.radius, c.radius, 1e-9) << c.what;
    EXPECT_NEAR(std::fabs(b.arc.sweep), std::fabs(c.sweep), 1e-9) << c.what;
    // In a plane turned against the work plane the sweep runs about its own normal.
    if (b.arc.normal.z > 0.5) {
      EXPECT_NEAR(b.arc.sweep, c.sweep, 1e-9) << c.what;
    }
    // The arc passes through a passing point and touches what it must.
    for (const ArcStep& s : c.steps) {
      if (s.kind != P) continue;
      EXPECT_LT(line_element_distance(4, &b.arc, &s.point), 1e-9) << c.what;
    }
  }
}

TEST(ArcBuildTest, AStartOnALineIsItsPointNearestTheCentre) {
  // Picked at (3, 0) on the line y = 0; the centre (0, 5) pulls the start to (0, 0).
  ARC_CONS record;
  const ArcBuilt b = build_steps({{ARC_IN_START, {3, 0, 0}, 2, {{-10, 0, 0}, {10, 0, 0}}},
                                  {ARC_IN_CENTRE, {0, 5, 0}},
                                  {ARC_IN_END, {5, 5, 0}}},
                                 0, 0, &record);
  ASSERT_EQ(b.ok, 1);
  expect_arc_point(b.arc.start, {0, 0, 0}, "start");
  expect_arc_point(b.arc.end, {5, 5, 0}, "end");
  EXPECT_NEAR(b.arc.radius, 5, 1e-9);
  EXPECT_NEAR(b.arc.sweep, kArcPi / 2, 1e-9);
  EXPECT_EQ(line_check_intersections(4, &b.arc, record.steps, 3), 1);
}

TEST(ArcBuildTest, StepTwoRadiusLiesOnTheSideItsSignAndTheFlagChoose) {
  // From (0, 0) to (2, 0) with radius 1.25: centre (1, ±0.75).
  const struct {
    double radius;
    int clockwise;
  } cases[] = {{1.25, 0}, {-1.25, 1}, {-1.25, 0}, {1.25, 1}};
  double first = 0;
  for (const auto& c : cases) {
    ARC_CONS record;
    const ArcBuilt b =
        build_steps({{ARC_IN_START, {0, 0, 0}}, {ARC_IN_END, {2, 0, 0}}, {ARC_IN_RADIUS, {}}}, c.radius, c.clockwise, &record);
    ASSERT_EQ(b.ok, 1);
    EXPECT_NEAR(std::fabs(b.arc.centre.y), 0.75, 1e-9);
    if (&c == &cases[0]) first = b.arc.centre.y;
    const bool same_side = (c.radius > 0) == (c.clockwise == 0);
    EXPECT_EQ(b.arc.centre.y == first, same_side) << c.radius << " " << c.clockwise;
  }
}

TEST(ArcBuildTest, StepOneShowsTheCircleOrTheSegmentAndRefusalsNameTheirReason) {
  // Start, then centre: the full circle through the start.
  ARC_CONS record;
  ArcBuilt b = build_steps({{ARC_IN_START, {0, 0, 0}}, {ARC_IN_CENTRE, {10, 0, 0}}}, 0, 0, &record);
  ASSERT_EQ(b.ok, 1);
  EXPECT_EQ(b.kind, ARC_RESULT_CIRCLE);
  EXPECT_NEAR(b.arc.radius, 10, 1e-9);
  EXPECT_NEAR(b.arc.sweep, 2 * kArcPi, 1e-9);
  // Start, then end: nothing yet but the segment between them.
  arc_cons_reset(&record);
  arc_state.arc_cons = &record;
  const D_POINT work{0, 0, 1}, a{0, 0, 0}, e{4, 3, 0};
  int kind = 0, count = 0, changed = 0;
  D_POINT preview[4];
  ARC_DATA arc{};
  cstep_set_kind(0, ARC_IN_START);
  ASSERT_EQ(arc_build(&a, &work, 0, &kind, &arc, &count, preview, &changed), 1);
  EXPECT_EQ(changed, 1);
  cstep_set_kind(1, ARC_IN_END);
  ASSERT_EQ(arc_build(&e, &work, 0, &kind, &arc, &count, preview, &changed), 1);
  EXPECT_EQ(kind, ARC_RESULT_NONE);
  ASSERT_EQ(count, 2);
  expect_arc_point(preview[0], a, "segment start");
  expect_arc_point(preview[1], e, "segment end");
  arc_state.arc_cons = nullptr;

  struct Case {
    std::string what;
    std::vector<ArcStep> steps;
    double value;
    int step, error;
  };
  const std::vector<Case> cases = {
      {"a radius first", {{ARC_IN_RADIUS, {}}}, 5, 0, ARC_ERR_NO_PLANE},
      {"a chord longer than the diameter", {{ARC_IN_START, {0, 0, 0}}, {ARC_IN_CENTRE, {10, 0, 0}}, {ARC_IN_CHORD, {}}},
       25, 2, 13187},
      {"three points on a line across the work plane",
       {{ARC_IN_START, {0, 0, 0}}, {ARC_IN_PASS, {0, 0, 5}}, {ARC_IN_END, {0, 0, 10}}}, 0, 2, 12618},
      {"three points on a line in the work plane",
       {{ARC_IN_START, {0, 0, 0}}, {ARC_IN_PASS, {5, 0, 0}}, {ARC_IN_END, {10, 0, 0}}}, 0, 2, 13180},
      {"a sweep of a whole turn between the ends",
       {{ARC_IN_START, {0, 0, 0}}, {ARC_IN_END, {10, 0, 0}}, {ARC_IN_ANGLE, {}}}, 2 * kArcPi, 2, 13188},
      {"no sweep between the ends", {{ARC_IN_START, {0, 0, 0}}, {ARC_IN_END, {10, 0, 0}}, {ARC_IN_ANGLE, {}}}, 0, 2,
       13188},
      {"a sweep too small to leave the start",
       {{ARC_IN_START, {1, 0, 0}}, {ARC_IN_CENTRE, {0, 0, 0}}, {ARC_IN_ANGLE, {}}}, 1e-9, 2, 12538},
      {"a centre on the start", {{ARC_IN_START, {1, 0, 0}}, {ARC_IN_CENTRE, {1, 0, 0}}}, 0, 1, 13179},
      // No solver for arcs touching objects through three inputs.
      {"three inputs with an object",
       {{ARC_IN_START, {0, 0, 0}}, {ARC_IN_PASS, {5, 5, 0}}, {ARC_IN_END, {10, 0, 0}, 2, {{10, -5, 0}, {10, 5, 0}}}},
       0, 2, ARC_ERR_UNAVAILABLE},
  };
  for (const Case& c : cases) {
    const ArcBuilt f = build_steps(c.steps, c.value, 0, &record);
    EXPECT_EQ(f.ok, 0) << c.what;
    EXPECT_EQ(f.failed_step, c.step) << c.what;
    EXPECT_EQ(f.error, c.error) << c.what;
  }
}

TEST(ArcBuildTest, PlaneStateFollowsTheInputs) {
  // A value step keeps the plane for itself; a step off a plane that must
  // hold it is refused; the plane test by itself.
  ARC_CONS record;
  arc_cons_reset(&record);
  record.steps[0].point = {0, 0, 0};
  record.steps[1].point = {5, 0, 0};
  record.steps[1].mode = ARC_IN_END;
  ARC_PLANE plane{{0, 0, 1}, 0};
  const D_POINT work{0, 0, 1}, tilted{0, 1, 1};
  int out = -1;
  struct Case {
    std::int16_t state;
    const D_POINT* normal;
    double z;  // of step 1
    int result, out;
  };
  const Case cases[] = {
      {ARC_PLANE_NONE, &work, 0, 1, 2},     {ARC_PLANE_NONE, &work, 3, 1, 1},
      {ARC_PLANE_WORK, &work, 0, 1, 0},     {ARC_PLANE_WORK, &work, 3, 1, 1},
      {ARC_PLANE_WORK, &tilted, 0, 1, 2},   {ARC_PLANE_NEXT, &work, 0, 1, 0},
      {ARC_PLANE_NEXT, &work, 3, 0, 0},     {ARC_PLANE_FIXED, &work, 3, 1, 1},
  };
  for (const Case& c : cases) {
    plane = {{0, 0, 1}, 0};
    record.steps[1].point.z = c.z;
    EXPECT_EQ(cstep_plane_check(1, c.state, c.normal, &plane, record.steps, &out), c.result) << c.state << " " << c.z;
    EXPECT_EQ(out, c.out) << c.state << " " << c.z;
  }
  // The kinds' sum, and a kind that keeps it at 0.
  arc_state.arc_cons = &record;
  cstep_set_kind(0, ARC_IN_START);
  cstep_set_kind(1, ARC_IN_CENTRE | ARC_IN_OBJECT);
  EXPECT_EQ(record.state[0], 1);
  EXPECT_EQ(record.state[5], ARC_IN_START | ARC_IN_CENTRE | ARC_IN_OBJECT);
  cstep_set_kind(1, ARC_IN_END | ARC_IN_NO_SUM);
  EXPECT_EQ(record.state[5], 0);
  arc_state.arc_cons = nullptr;
}

TEST(ArcBuildTest, ValuesFromThePointerFollowTheArcTheyWouldMake) {
  ARC_CONS record;
  // Start (0, 0), centre (10, 0): a chord and an angle step.
  const ArcBuilt b = build_steps({{ARC_IN_START, {0, 0, 0}}, {ARC_IN_CENTRE, {10, 0, 0}}}, 0, 0, &record);
  ASSERT_EQ(b.ok, 1);
  arc_state.arc_cons = &record;
  cstep_set_kind(2, ARC_IN_CHORD);
  double v = 0;
  const D_POINT below{10, -30, 0}, above{10, 30, 0};
  ASSERT_EQ(arc_value_chord(&below, &v), 1);
  EXPECT_NEAR(v, std::sqrt(200.0), 1e-9);
  ASSERT_EQ(arc_value_chord(&above, &v), 1);
  EXPECT_NEAR(v, -std::sqrt(200.0), 1e-9);  // the long way round
  record.value_kind = 4;
  cstep_set_kind(2, ARC_IN_ANGLE);
  ASSERT_EQ(arc_value_angle(&below, &v), 1);
  EXPECT_NEAR(v, kArcPi / 2, 1e-9);
  // Measuring leaves the record as it was.
  EXPECT_EQ(record.steps[2].mode, ARC_IN_ANGLE);
  EXPECT_EQ(record.state[3], -1);
  // Start (0, 0), end (10, 0): the radius through the pointer, signed by its side.
  const ArcBuilt e = build_steps({{ARC_IN_START, {0, 0, 0}}, {ARC_IN_END, {10, 0, 0}}}, 0, 0, &record);
  ASSERT_EQ(e.ok, 1);
  arc_state.arc_cons = &record;
  cstep_set_kind(2, ARC_IN_RADIUS);
  const D_POINT top{5, 5, 0}, bottom{5, -5, 0}, on_chord{5, 0, 0};
  ASSERT_EQ(arc_value_radius(&top, &v), 1);
  EXPECT_NEAR(v, 5, 1e-9);
  ASSERT_EQ(arc_value_radius(&bottom, &v), 1);
  EXPECT_NEAR(v, -5, 1e-9);
  arc_state.arc_clockwise = 1;
  ASSERT_EQ(arc_value_radius(&bottom, &v), 1);
  EXPECT_NEAR(v, 5, 1e-9);
  arc_state.arc_clockwise = 0;
  EXPECT_EQ(arc_value_radius(&on_chord, &v), 0);
  EXPECT_EQ(geo_error, ARC_ERR_RADIUS);
  // An angle between the ends through a third point.
  record.value_kind = 5;
  cstep_set_kind(2, ARC_IN_ANGLE);
  ASSERT_EQ(arc_value_angle(&bottom, &v), 1);
  EXPECT_NEAR(std::fabs(v), kArcPi, 1e-9);
  arc_state.arc_cons = nullptr;
}

TEST(ArcBuildTest, TheArcMustMeetEveryObjectAStepTouched) {
  // The arc of radius 10 about the origin from (10, 0) counter-clockwise to (0, 10).
  const ARC_DATA arc{{10, {0, 0, 1}, {0, 0, 0}}, {10, 0, 0}, {0, 10, 0}, 0, kArcPi / 2};
  struct Case {
    std::string what;
    std::int32_t kind;
    std::vector<double> data;
    int met;
  };
  const std::vector<Case> cases = {
      {"a line touching it", 2, {-20, 10, 0, 20, 10, 0}, 1},
      {"a line touching it off the sweep", 2, {-20, -10, 0, 20, -10, 0}, 0},
      {"a line crossing it", 2, {0, 0, 0, 20, 20, 0}, 1},
      {"a line short of it", 2, {0, 0, 0, 5, 5, 0}, 0},
      {"a circle touching it outside", 3, {5, 0, 0, 1, 15 / std::sqrt(2.0), 15 / std::sqrt(2.0), 0}, 1},
      {"a circle touching it inside", 3, {4, 0, 0, 1, 6 / std::sqrt(2.0), 6 / std::sqrt(2.0), 0}, 1},
      {"a circle apart", 3, {1, 0, 0, 1, 20, 20, 0}, 0},
      {"a point on it", 1, {0, 10, 0}, 1},
      {"a point off it", 1, {0, -10, 0}, 0},
      // A step asked for an object but answered without one holds no element.
      {"no element", 0, {}, 1},
      {"an element of no known kind", 5, {0, -10, 0}, 1},
  };
  for (const Case& c : cases) {
    LINE_STAGE steps[3]{};
    steps[1].mode = ARC_IN_END | ARC_IN_OBJECT;
    steps[1].kind = c.kind;
    if (!c.data.empty()) std::memcpy(steps[1].constraint, c.data.data(), c.data.size() * sizeof(double));
    geo_error = 0;
    EXPECT_EQ(line_check_intersections(4, &arc, steps, 3), c.met) << c.what;
    EXPECT_EQ(geo_error, c.met ? 0 : ARC_ERR_MISSES) << c.what;
  }
}

TEST(ArcBuildTest, DirectionKeywordFollowsTheFlag) {
  struct Case {
    int clockwise;
    std::vector<std::int32_t> options, keys;
  };
  const Case cases[] = {
      {0, {17501, 17510, 32767}, {17501, 17510, 32767}},
      {1, {17501, 17511, 17798, 32767}, {17501, 17798, 32767}},
  };
  for (const Case& c : cases) {
    for (std::int32_t start : {17510, 17511}) {
      std::vector<std::int32_t> options = {17501, start, 32767, 32767}, keys = options;
      if (start == 17511) options = {17501, 17511, 17798, 32767, 32767};
      arc_state.arc_clockwise = c.clockwise;
      option_list_direction(options.data());
      option_list_direction2(keys.data());
      options.resize(c.options.size());
      keys.resize(c.keys.size());
      EXPECT_EQ(options, c.options) << c.clockwise << " from " << start;
      EXPECT_EQ(keys, c.keys) << c.clockwise << " from " << start;
    }
  }
  // A disabled entry stays disabled.
  arc_state.arc_clockwise = 1;
  std::vector<std::int32_t> list = {-17510, 32767, 32767};
  option_list_direction(list.data());
  EXPECT_EQ(list, (std::vector<std::int32_t>{-17511, -17798, 32767}));
  arc_state.arc_clockwise = 0;
}

// ---- the dialogue typed at the command prompt ----

struct ArcDialogueSeen {
  int result = -1;
  int circle = -1, mode = -1;
  ARC_DATA arc{};
  bool threw = false;
  int blocks_before = -1, blocks_after = -1;
  ARC_CONS* record_after = nullptr;
};
ArcDialogueSeen g_arc_seen;

int probe_arc_command() {
  g_arc_seen.blocks_before = cmd_state.depth ? cmd_state.blocks[cmd_state.depth - 1].count : 0;
  try {
    g_arc_seen.result = arc_dialogue(&g_arc_seen.circle, &g_arc_seen.arc, &g_arc_seen.mode);
  } catch (const std::runtime_error&) {
    g_arc_seen.threw = true;
  }
  g_arc_seen.blocks_after = cmd_state.depth ? cmd_state.blocks[cmd_state.depth - 1].count : 0;
  g_arc_seen.record_after = arc_state.arc_cons;
  return g_arc_seen.result == 3 ? 3 : 2;
}

int throwing_solver(const std::int32_t*, const double*, const D_POINT*, double, int, ARC_DATA*) {
  throw std::runtime_error("solver");
}

class ArcDialogueTest : public macro_test::MacroSceneTest {
 protected:
  void SetUp() override {
    MacroSceneTest::SetUp();
    if (HasFatalFailure()) return;
    views_init();
    view_init_plan(&views_state.view_array[0].proj, 0, 0, 399, 299);
    views_state.view_array[0].flags = VIEW_DRAWN | VIEW_OPEN | VIEW_MEMBER;
    view_set_current(0);
    view_coords_reset();
    inp_point_state_reset();
    point_prompts_install();
    cmd_set_handler(32, &probe_arc_command);
    line_build_state.last_segment_kind = 0;
    arc_seams = {};
  }
  void TearDown() override {
    arc_seams = {};
    views_free();
    MacroSceneTest::TearDown();
  }
  static void type(std::initializer_list<std::string> lines) {
    g_arc_seen = ArcDialogueSeen{};
    Feed feed(lines);
    mac_cmd_loop();
  }
  // A scene object a typed reference names.
  static ENT_HEADER* named(const char* name, int type, const void* data, std::size_t size) {
    ENT_HEADER* e = obj_alloc(type);
    std::memcpy(ent_data(e), data, size);
    lst_append_in_slot(0, &scene_state.scene_objects, e);
    const std::int32_t ref = mac_ref_number(e);
    EXPECT_TRUE(mac_store_value(mac_lookup_var(name, 0, 0), MAC_OBJECT, &ref));
    return e;
  }
};

TEST_F(ArcDialogueTest, TypedStepsGiveTheArcAndCircleModeAFullCircle) {
  const LINE_DATA before{{-10, 0, 0}, {0, 0, 0}};
  named("ln", OT_LINE, &before, sizeof before);
  struct Case {
    std::string line;
    D_POINT centre, end;
    double sweep;
    int circle;
    std::vector<std::string> said;
  };
  const std::vector<Case> cases = {
      {"arc 0,0 center 10,0 angle 90", {10, 0, 0}, {10, -10, 0}, kArcPi / 2, 0, {}},
      {"arc 0,0 center 10,0 negative 10,5", {10, 0, 0}, {10, 10, 0}, -kArcPi / 2, 0, {}},
      {"arc 20,0 internal 30,10 40,0", {30, 0, 0}, {40, 0, 0}, -kArcPi, 0, {}},
      {"arc 0,0 10,0 radius 5", {5, 0, 0}, {10, 0, 0}, kArcPi, 0, {}},
      // A chord of 0: the full circle round the centre through the start.
      {"arc 0,0 center 10,0 length 0", {10, 0, 0}, {0, 0, 0}, 2 * kArcPi, 1, {}},
      {"arc circle 0,0 center 10,0 angle 45", {10, 0, 0}, {10 - 10 * std::cos(kArcPi / 4), -10 * std::sin(kArcPi / 4), 0},
       kArcPi / 4, 1, {}},
      // No last line or arc: continuing asks for the object to go on from.
      {"arc continue ln 10,10", {0, 10, 0}, {10, 10, 0}, kArcPi / 2, 0, {}},
      // A chord the circle cannot hold is said and asked again (the rest of
      // the typed line dropped).
      {"arc 0,0 center 10,0 length 25\nlength 0", {10, 0, 0}, {0, 0, 0}, 2 * kArcPi, 1, {said(13187)}},
      // The direction at the start given by a point in the third step.
      {"arc 0,0 10,10 direction 10,0", {0, 10, 0}, {10, 10, 0}, kArcPi / 2, 0, {}},
      // The centre after the end.
      {"arc 0,0 10,0 center 5,0", {5, 0, 0}, {10, 0, 0}, kArcPi, 0, {}},
  };
  for (const Case& c : cases) {
    inp_point_state.last_point = {1, 0, 0};
    const std::size_t cut = c.line.find('\n');
    if (cut == std::string::npos)
      type({c.line});
    else
      type({c.line.substr(0, cut), c.line.substr(cut + 1)});
    ASSERT_EQ(g_arc_seen.result, 3) << c.line;
    expect_arc_point(g_arc_seen.arc.centre, c.centre, c.line);
    expect_arc_point(g_arc_seen.arc.end, c.end, c.line);
    EXPECT_NEAR(g_arc_seen.arc.sweep, c.sweep, 1e-9) << c.line;
    EXPECT_EQ(g_arc_seen.circle, c.circle) << c.line;
    EXPECT_EQ(shown(), c.said) << c.line;
  }
}

TEST_F(ArcDialogueTest, ObjectStepsPickRealObjectsAndAMissingSolverAsksAgain) {
  // Going on from the end of a line at (0, 0) along +x, ending on a line
  // at y = 2 it must touch.
  const LINE_DATA before{{-10, 0, 0}, {0, 0, 0}}, rail{{-10, 2, 0}, {10, 2, 0}};
  named("ln", OT_LINE, &before, sizeof before);
  named("rail", OT_LINE, &rail, sizeof rail);
  inp_point_state.last_point = {1, 0, 0};
  type({"arc continue ln tangent rail"});
  ASSERT_EQ(g_arc_seen.result, 3) << testing::PrintToString(shown()) << testing::PrintToString(macro_test::g_prompts);
  EXPECT_NEAR(g_arc_seen.arc.radius, 1, 1e-9);
  expect_arc_point(g_arc_seen.arc.end, {0, 2, 0}, "touching end");
  EXPECT_TRUE(shown().empty());

  // Three inputs, one of them an object: nothing solves it here; said, and
  // the step is asked again.
  type({"arc 0,0 internal 5,5 tangent rail", "end 10,0"});
  ASSERT_EQ(g_arc_seen.result, 3);
  EXPECT_EQ(shown(), std::vector<std::string>{said(ARC_ERR_UNAVAILABLE)});
  expect_arc_point(g_arc_seen.arc.centre, {5, 0, 0}, "asked again");
}

// The option list of every request the fed lines answer.
std::vector<std::vector<std::int32_t>> g_arc_option_lists;
int option_recording_reader(const char* prompt, const std::int32_t* options, const std::int32_t* ints, const char* d,
                            ReqLineFn f, int m) {
  std::vector<std::int32_t> list;
  for (int i = 0; options && options[i] != 32767 && i < 64; ++i) list.push_back(options[i]);
  g_arc_option_lists.push_back(list);
  return macro_test::fed_line(prompt, options, ints, d, f, m);
}

TEST_F(ArcDialogueTest, OptionListsFollowTheModesAndTheObjectsGiven) {
  const LINE_DATA rail{{-10, 2, 0}, {10, 2, 0}}, rail2{{-10, -2, 0}, {10, -2, 0}};
  named("rail", OT_LINE, &rail, sizeof rail);
  named("rail2", OT_LINE, &rail2, sizeof rail2);
  struct Case {
    std::string line;
    std::vector<std::int32_t> shown, not_shown;
  };
  const std::vector<Case> cases = {
      {"arc circle", {ARC_KEY_CIRCLE_OFF}, {ARC_KEY_CIRCLE_ON}},
      {"arc 0,0 10,0 negative", {ARC_KEY_COUNTER, ARC_KEY_COUNTER2}, {ARC_KEY_CLOCKWISE}},
      {"arc circle 0,0 center 10,0", {-ARC_KEY_CLOCKWISE}, {ARC_KEY_CLOCKWISE}},
      {"arc 0,0 tangent", {-ARC_KEY_OBJECT}, {ARC_KEY_OBJECT}},
      // Objects at the start and the end rule out a centre, an angle and a direction.
      {"arc tangent rail tangent rail2",
       {ARC_KEY_PASS, ARC_KEY_RADIUS, -ARC_KEY_CENTRE, -ARC_KEY_ANGLE, -ARC_KEY_TANGENT},
       {ARC_KEY_CENTRE, ARC_KEY_ANGLE, ARC_KEY_TANGENT}},
      // An object at the end alone: no centre and no angle; a start direction still.
      {"arc 0,0 tangent rail2", {ARC_KEY_PASS, -ARC_KEY_CENTRE, -ARC_KEY_ANGLE, ARC_KEY_TANGENT},
       {ARC_KEY_CENTRE, ARC_KEY_ANGLE}},
  };
  for (const Case& c : cases) {
    inp_point_state.last_point = {0, 0, 0};
    g_arc_option_lists.clear();
    {
      Feed feed{c.line};
      macro_seams.read_line = &option_recording_reader;
      mac_cmd_loop();
    }
    ASSERT_FALSE(g_arc_option_lists.empty()) << c.line;
    const std::vector<std::int32_t>& last = g_arc_option_lists.back();
    for (std::int32_t id : c.shown)
      EXPECT_NE(std::find(last.begin(), last.end(), id), last.end()) << c.line << " lacks " << id;
    for (std::int32_t id : c.not_shown)
      EXPECT_EQ(std::find(last.begin(), last.end(), id), last.end()) << c.line << " has " << id;
  }
  shown();
}

// A pointer point reaches the arc's plane where the pointer shows it: along
// the view axis in a parallel view, along the ray from the eye in a
// perspective one.
TEST_F(ArcDialogueTest, APointerPointReachesThePlaneAlongTheSight) {
  ARC_CONS c;
  arc_cons_reset(&c);
  c.plane.normal = {0, 0, 1};
  c.plane.d = 50;  // z = -50
  arc_state.arc_cons = &c;
  const D_POINT eye{0, 0, 100}, origin{0, 0, 0}, pointer{10, 4, 0};
  struct Row {
    int parallel;
    D_POINT expected;
  } const rows[] = {{1, {10, 4, -50}}, {0, {15, 6, -50}}};
  for (const Row& r : rows) {
    VIEW_DEF def;
    ASSERT_EQ(viewdef_init(&def, &eye, &origin, r.parallel), 1);
    ASSERT_EQ(view_setup(&views_state.view_array[0].proj, &def, nullptr, nullptr), 1);
    D_POINT on{};
    arc_point_on_plane(&pointer, &on);
    expect_arc_point(on, r.expected, r.parallel ? "parallel" : "perspective");
  }
  arc_state.arc_cons = nullptr;
}

TEST_F(ArcDialogueTest, PreviewMeasuresHeadlessAndLeavesTheStepsAsTheyWere) {
  // Start (0, 0), centre (10, 0), an angle being asked: the cursor's angle
  // becomes the request's shown number, in degrees; the record is untouched.
  ARC_CONS record;
  const ArcBuilt b = build_steps({{ARC_IN_START, {0, 0, 0}}, {ARC_IN_CENTRE, {10, 0, 0}}}, 0, 0, &record);
  ASSERT_EQ(b.ok, 1);
  arc_state.arc_cons = &record;
  cstep_set_kind(2, ARC_IN_ANGLE);
  record.value_kind = 4;
  record.value = 0.25;
  inp_point_state.last_point = {10, 0, 0};
  const ARC_CONS before = record;
  const char* labels = "A";
  req_set_value_labels(1, labels, nullptr, nullptr);
  std::int16_t sx = 0, sy = 0;
  const D_POINT below{10, -10, 0};
  view_project_point(&below, &sx, &sy);
  cons_state.cons_first_draw = 1;
  EXPECT_EQ(arc_preview(sx, sy), 1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(record.state[i], before.state[i]) << i;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(record.steps[i].mode, before.steps[i].mode) << i;
    expect_arc_point(record.steps[i].point, before.steps[i].point, "step point");
  }
  EXPECT_EQ(record.value, before.value);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(record.to_plane.m[i], before.to_plane.m[i]) << i;
  char text[REQ_DEFAULT_TEXT_SIZE];
  req_default_text_build(0, 0, text);
  EXPECT_NE(std::string(text).find("90"), std::string::npos) << text;
  arc_state.arc_cons = nullptr;
}

TEST_F(ArcDialogueTest, TheDialogueGivesBackWhatItBorrowedOnEveryWayOut) {
  const LINE_DATA rail{{-10, 2, 0}, {10, 2, 0}};
  named("rail", OT_LINE, &rail, sizeof rail);
  struct Case {
    std::vector<std::string> lines;
    bool macro;
    bool throws;
    int result;
  };
  const std::vector<Case> cases = {
      {{"arc 0,0 center 10,0 angle 90"}, false, false, 3},
      {{"arc 0,0 center", "<esc>"}, false, false, 0},
      {{"arc 0,0 center 10,0 angle", ""}, false, false, REQ_DONE},
      {{"arc 0,0 center 10,0 length 25\n"}, true, false, 0},
      {{"arc 0,0 internal 5,5 tangent rail"}, false, true, -1},
  };
  ARC_CONS outer;
  arc_cons_reset(&outer);
  for (const Case& c : cases) {
    arc_seams.tangent_arc = c.throws ? &throwing_solver : nullptr;
    const std::string text = c.lines.front();
    arc_state.arc_cons = &c == &cases[0] ? &outer : nullptr;
    ARC_CONS* const given = arc_state.arc_cons;
    cons_state.cons_ctx = CONS_CTX{};
    cons_state.cons_ctx.a.m[3] = 42;
    const D_POINT last{7, 7, 0};
    inp_point_state.last_point = last;
    g_arc_seen = ArcDialogueSeen{};
    if (c.macro) {
      run(text);
    } else {
      Feed feed{};
      macro_test::g_feed = c.lines;
      mac_cmd_loop();
    }
    EXPECT_EQ(g_arc_seen.result, c.result) << text;
    EXPECT_EQ(g_arc_seen.threw, c.throws) << text;
    EXPECT_EQ(g_arc_seen.blocks_after, g_arc_seen.blocks_before) << text;
    EXPECT_EQ(g_arc_seen.record_after, given) << text;
    EXPECT_EQ(cons_state.cons_ctx.a.m[3], 42) << text;
    expect_arc_point(inp_point_state.last_point, last, text);
  }
  arc_state.arc_cons = nullptr;
  cons_state.cons_ctx = CONS_CTX{};
  shown();
}

TEST(ArcTangentSolve, StepsOfObjectsAndPointsGiveTheTouchingArc) {
  // The x and y axes and the point (5, 5): the circles touching both axes
  // through it have radius 10 -+ 5 sqrt 2; picks near the corner choose the
  // small one, and the arc from the first touching point to the second runs
  // through the point.
  const std::int32_t kinds[3] = {2, 2, 0};
  const double objects[9] = {0, 1, 0, 1, 0, 0, 0, 0, 0};
  const D_POINT points[3] = {{3, 0, 0}, {0, 3, 0}, {5, 5, 0}};
  ARC_DATA arc{};
  arc.normal = {0, 0, 1};
  ASSERT_EQ(arc_tangent_solve(kinds, objects, points, 0, 0, &arc), 1);
  const double r = 10 - 5 * std::sqrt(2.0);
  EXPECT_NEAR(arc.radius, r, 1e-9);
  expect_arc_point(arc.centre, {r, r, 0}, "centre");
  expect_arc_point(arc.start, {r, 0, 0}, "start");
  expect_arc_point(arc.end, {0, r, 0}, "end");
  EXPECT_NEAR(arc.sweep, 1.5 * kArcPi, 1e-9);  // the long way round, through (5, 5)

  // The radius given: the fillet of radius 2 in the corner.
  ASSERT_EQ(arc_tangent_solve(kinds, objects, points, 2, 1, &arc), 1);
  expect_arc_point(arc.centre, {2, 2, 0}, "fillet centre");
  EXPECT_NEAR(arc.sweep, -kArcPi / 2, 1e-9);
}

}  // namespace
