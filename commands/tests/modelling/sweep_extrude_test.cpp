// extrusion and revolve typed at the command prompt over curves named by
// macro variables, and the routines the sweep commands share.
#include "commands/modelling/sweep_extrude.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "commands/modelling/curve_body_commands.h"
#include "commands/modelling/sweep_common.h"
#include "commands/tests/modelling/modelling_env.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_builder.h"
#include "geom/curves/spline.h"
#include "geom/kernel/elem_data.h"
#include "geom/model/curve_ends.h"
#include "geom/model/o_extents.h"
#include "geom/tests/geo_test.h"
#include "geom/model/path_joints.h"
#include "input/select/sel_list.h"
#include "scene/objops/objops.h"
#include "ui/prompts/point_prompt.h"

namespace {

using modelling_test::ModellingTest;

class SweepTest : public modelling_test::SweepFixture {
 protected:
  static ENT_HEADER* line_of(D_POINT a, D_POINT b) {
    ENT_HEADER* e = obj_alloc(OT_LINE);
    *ent_data_as<LINE_DATA>(e) = LINE_DATA{a, b};
    return e;
  }
  // A Path through the corners in order (closed when the last meets the first).
  static ENT_HEADER* polygon(const char* name, std::vector<D_POINT> corners) {
    ENT_HEADER* p = obj_alloc(OT_PATH);
    ent_data_as<PATH_DATA>(p)->placement = MAT4{};
    mat4_identity(&ent_data_as<PATH_DATA>(p)->placement);
    for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
      ENT_HEADER* l = line_of(corners[i], corners[i + 1]);
      lst_append_in_slot(0, &ent_data_as<PATH_DATA>(p)->members, l);
      l->owner = p;
    }
    EXPECT_TRUE(cntr_collect_from_tree(p));
    p->flags2 |= CURVE_FLAT | CURVE_SIMPLE;
    return named(p, name);
  }
  // The rectangle x0..x1 by y0..y1 in the XY plane, closed.
  static ENT_HEADER* rect(const char* name, double x0, double x1, double y0, double y1) {
    return polygon(name, {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}});
  }
  // A flat PolyLine through the corners (closed: back to the first).
  static ENT_HEADER* polyline(const char* name, std::vector<D_POINT> c, bool closed) {
    CNT_BUILDER b;
    MAT4 m;
    mat4_identity(&m);
    cntb_init(&b, 0, &m, 0);
    const std::size_t n = closed ? c.size() : c.size() - 1;
    for (std::size_t i = 0; i < n; ++i) {
      CNT_PRIM l{};
      l.kind = CNTP_LINE;
      l.g.line = {c[i], c[(i + 1) % c.size()]};
      EXPECT_EQ(cntb_add_primitive(&b, &l, 1e-7, 0), 1);
    }
    EXPECT_EQ(cntb_close(&b, 0, 1e-7, 0), 1);
    ENT_HEADER* e = obj_alloc(OT_POLYLINE);
    EXPECT_NE(cntb_take(&b, ent_data_as<CONTOUR>(e), 1), nullptr);
    auto* cn = ent_data_as<CONTOUR>(e);
    cn->flags = static_cast<std::uint16_t>((cn->flags & ~0x21) | 0x01 | (closed ? 0x20 : 0));
    e->flags2 |= CURVE_SIMPLE;
    return named(e, name);
  }
  static int bodies() { return static_cast<int>(scene_of(OT_BREP).size() + scene_of(OT_GROUP).size()); }
  static void box_of(ENT_HEADER* e, D_POINT* lo, D_POINT* hi) { ASSERT_TRUE(obj_extents(e, lo, hi)); }
};

TEST_F(SweepTest, RevolveAngleByDefaultTypedOrZero) {
  struct Case {
    std::string line;
    double remembered_before;
    double angle;  // remembered after
    int caps;      // remembered after
  };
  const std::vector<Case> cases = {
      // 0 (and anything below a minute of arc) is a whole turn, remembered so.
      {"revolve p 0,0,0 0,10,0 0", GEO_PI / 2, GEO_TWO_PI, 0},
      {"revolve p 0,0,0 0,10,0 0.01", GEO_PI / 2, GEO_TWO_PI, 0},
      // The remembered angle is the default.
      {"revolve p 0,0,0 0,10,0 ,, no", GEO_PI / 2, GEO_PI / 2, 0},
      {"revolve p 0,0,0 0,10,0 90 yes", GEO_TWO_PI, GEO_PI / 2, 1},
      {"revolve p 0,0,0 0,10,0 -45 no", GEO_TWO_PI, -GEO_PI / 4, 0},
      // A point: the angle about the last point (the second axis point).
      {"revolve p 0,0,0 0,10,0 ^10,20,0 no", GEO_TWO_PI, GEO_PI / 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    scene_state_clear();
    scene_state_init();
    undo_clear_history();
    ENT_HEADER* p = rect("p", 20, 40, 0, 10);
    modelling_state.sweep_angle = c.remembered_before;
    const D_POINT last{7, 8, 9};
    inp_point_state.last_point = last;
    shown();
    type({c.line});
    ASSERT_EQ(bodies(), 1);
    EXPECT_EQ(undo_count(), 1);
    EXPECT_NEAR(modelling_state.sweep_angle, c.angle, 1e-12);
    EXPECT_EQ(modelling_state.sweep_revolve_caps, c.caps);
    // The profile stays, not highlighted; the last point is given back.
    EXPECT_EQ(p->flags2 & (ENT2_SELECTED | ENT2_MARKER), 0);
    EXPECT_TRUE(vec3_equal_tol(&inp_point_state.last_point, &last, 0));
    // About the y axis: radius 40, height 10.
    D_POINT lo, hi;
    box_of(scene_state.scene_objects.last, &lo, &hi);
    EXPECT_NEAR(hi.y, 10, 1e-9);
    EXPECT_NEAR(lo.y, 0, 1e-9);
    EXPECT_NEAR(std::max(std::fabs(lo.x), std::fabs(hi.x)), 40, 1e-6);
  }
}

TEST_F(SweepTest, RevolveRefusesProfilesOnTheAxisOrOnBothSides) {
  struct Case {
    std::vector<D_POINT> profile;
    int message;        // 0: built
    double top = 10;    // the body's highest y when built
  };
  const std::vector<Case> cases = {
      // A closed profile with a point on the axis.
      {{{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}, {0, 0, 0}}, 12634},
      // Both sides, whichever side comes first.
      {{{-10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {-10, 10, 0}, {-10, 0, 0}}, 12635},
      {{{20, 0, 0}, {-10, 0, 0}, {-10, 10, 0}, {20, 10, 0}, {20, 0, 0}}, 12635},
      // An open profile may end on the axis; in between it may not.
      {{{0, 0, 0}, {20, 5, 0}, {0, 10, 0}}, 0},
      {{{10, 0, 0}, {0, 5, 0}, {10, 10, 0}}, 12634},
      // Wholly on the negative side: turned over and accepted.
      {{{-40, 0, 0}, {-20, 0, 0}, {-20, 10, 0}, {-40, 10, 0}, {-40, 0, 0}}, 0},
      // Straight: the plane through it and an axis point, unless it lies on the axis.
      {{{20, 0, 0}, {40, 0, 0}}, 0, 0},
      {{{0, 2, 0}, {0, 8, 0}}, 12632},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile.size() * 100000 + c.message);
    scene_state_clear();
    scene_state_init();
    undo_clear_history();
    polygon("p", c.profile);
    shown();
    // A refusal goes back to the axis; cancel then ends the command.
    type({"revolve p 0,0,0 0,10,0 360", "cancel"});
    const auto lines = shown();
    if (c.message) {
      EXPECT_TRUE(has(lines, c.message));
      EXPECT_EQ(bodies(), 0);
      EXPECT_EQ(undo_count(), 0);
    } else {
      ASSERT_EQ(bodies(), 1);
      D_POINT lo, hi;
      box_of(scene_state.scene_objects.last, &lo, &hi);
      EXPECT_NEAR(hi.y, c.top, 1e-9);
    }
  }
}

TEST_F(SweepTest, RevolveAsksForCapsOnlyWhenTheyCanClose) {
  // Both ends of an open profile on the axis: caps asked below a whole turn.
  polygon("p", {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}, {0, 10, 0}});
  modelling_state.sweep_revolve_caps = 1;
  type({"revolve p 0,0,0 0,10,0 180 no"});
  EXPECT_EQ(bodies(), 1);
  EXPECT_EQ(modelling_state.sweep_revolve_caps, 0);
  // A whole turn asks nothing: the next word is a command again.
  modelling_state.sweep_revolve_caps = 1;
  type({"revolve p 0,0,0 0,10,0 360 revolve p 0,0,0 0,10,0 90 yes"});
  EXPECT_EQ(bodies(), 3);
  EXPECT_EQ(modelling_state.sweep_revolve_caps, 1);
  // One end on the axis: no caps question either.
  polygon("q", {{0, 0, 0}, {20, 0, 0}, {20, 10, 0}});
  type({"revolve q 0,0,0 0,10,0 90 revolve q 0,0,0 0,10,0 90"});
  EXPECT_EQ(bodies(), 5);
  EXPECT_EQ(modelling_state.sweep_revolve_caps, 0);
}

TEST_F(SweepTest, RevolveAnswersTheBackKeywordAndSameAxisPoints) {
  rect("p", 20, 40, 0, 10);
  rect("q", 20, 40, 20, 30);
  shown();
  // Back from the second axis point to the first, from the first to the pick;
  // a second point on the first is refused and asked again.
  type({"revolve p 5,5,0 undo undo q 0,0,0 0,0,0", "0,10,0 90 no"});
  EXPECT_TRUE(has(shown(), 12582));
  ASSERT_EQ(bodies(), 1);
  D_POINT lo, hi;
  box_of(scene_state.scene_objects.last, &lo, &hi);
  EXPECT_NEAR(lo.y, 20, 1e-9);
}

TEST_F(SweepTest, ExtrusionHeightTypedByDefaultByAPointOrAVector) {
  struct Case {
    std::vector<std::string> lines;
    double remembered_before;
    D_POINT lo, hi;
    int message;  // the text shown on the way (13001's with its argument), 0 none
  };
  const std::vector<Case> cases = {
      {{"extrusion s", "", "100"}, 0, {0, 0, 0}, {30, 20, 100}, 0},
      {{"extrusion s", "", "-10"}, 0, {0, 0, -10}, {30, 20, 0}, 0},
      // The remembered height is the default.
      {{"extrusion s", "", ","}, 25, {0, 0, 0}, {30, 20, 25}, 0},
      // Zero is refused and asked again.
      {{"extrusion s", "", "0", "7"}, 0, {0, 0, 0}, {30, 20, 7}, 12537},
      // By a vector: an offset from the box centre, or from a base point to an end.
      {{"extrusion s", "", "vector 5,0,40"}, 0, {0, 0, 0}, {35, 20, 40}, 0},
      {{"extrusion s", "", "vector 2points 1,1,1 1,1,1", "1,1,21"}, 0, {0, 0, 0}, {30, 20, 20}, 5079},
      {{"extrusion s", "", "vector 10,0,0", "0,0,5"}, 0, {0, 0, 0}, {30, 20, 5}, 5080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0] + " / " + c.lines.back());
    scene_state_clear();
    scene_state_init();
    undo_clear_history();
    ENT_HEADER* s = rect("s", 0, 30, 0, 20);
    modelling_state.sweep_height = c.remembered_before;
    const D_POINT last{7, 8, 9};
    inp_point_state.last_point = last;
    shown();
    macro_test::Feed feed({});
    macro_test::g_feed = c.lines;
    mac_cmd_loop();
    const auto lines = shown();
    ASSERT_EQ(bodies(), 1);
    EXPECT_EQ(undo_count(), 1);
    if (c.message) {
      EXPECT_TRUE(has(lines, c.message));
    } else {
      EXPECT_TRUE(lines.empty());
    }
    EXPECT_EQ(s->flags2 & (ENT2_SELECTED | ENT2_MARKER), 0);
    EXPECT_TRUE(vec3_equal_tol(&inp_point_state.last_point, &last, 0));
    D_POINT lo, hi;
    box_of(scene_state.scene_objects.last, &lo, &hi);
    EXPECT_TRUE(vec3_equal_tol(&lo, &c.lo, 1e-6)) << lo.x << " " << lo.y << " " << lo.z;
    EXPECT_TRUE(vec3_equal_tol(&hi, &c.hi, 1e-6)) << hi.x << " " << hi.y << " " << hi.z;
  }
}

TEST_F(SweepTest, ExtrusionHeightByAPointIsItsLengthAlongTheNormal) {
  // Upright in the XZ plane: its normal lies in the plan view.
  polygon("s", {{0, 0, 0}, {30, 0, 0}, {30, 0, 20}, {0, 0, 20}, {0, 0, 0}});
  type({"extrusion s", "", "^0,50,0"});
  ASSERT_EQ(bodies(), 1);
  D_POINT lo, hi;
  box_of(scene_state.scene_objects.last, &lo, &hi);
  EXPECT_NEAR(hi.y - lo.y, 50, 1e-6);
  EXPECT_NEAR(std::fabs(modelling_state.sweep_height), 50, 1e-6);
}

TEST_F(SweepTest, TheSolidSwitchAndAnOpenSection) {
  // Closed: solid by default, the switch takes the caps away.
  rect("s", 0, 30, 0, 20);
  type({"extrusion s", "", "10"});
  ASSERT_EQ(bodies(), 1);
  EXPECT_NEAR(volume(scene_state.scene_objects.last), 6000, 1e-6);
  type({"extrusion s", "", "nosolid 10"});
  ASSERT_EQ(bodies(), 2);
  EXPECT_GT(std::fabs(volume(scene_state.scene_objects.last) - 6000), 1);
  // A straight section has no normal: only a direction.
  named(line_of({0, 100, 0}, {30, 100, 0}), "k");
  type({"extrusion k 0,0,10"});
  ASSERT_EQ(bodies(), 3);
  D_POINT klo, khi;
  box_of(scene_state.scene_objects.last, &klo, &khi);
  EXPECT_NEAR(khi.z - klo.z, 10, 1e-9);
  EXPECT_NEAR(khi.x - klo.x, 30, 1e-9);
  // Open: the switch is off and shown disabled, so its word is no answer.
  polygon("l", {{0, 0, 0}, {30, 0, 0}, {30, 20, 0}});
  shown();
  type({"extrusion l", "nosolid", "10"});
  EXPECT_FALSE(shown().empty());
  ASSERT_EQ(bodies(), 4);
  D_POINT lo, hi;
  box_of(scene_state.scene_objects.last, &lo, &hi);
  EXPECT_NEAR(hi.z, 10, 1e-9);
}

// The body is built in the section's frame and carried back: the Group's
// placement is that frame (a Path's stored matrix, a Line's frame along it),
// and the body stands where the section is.
TEST_F(SweepTest, ExtrusionGroupKeepsTheSectionsFrame) {
  ENT_HEADER* s = rect("s", 0, 30, 0, 20);
  MAT4 stored;
  mat4_identity(&stored);
  mat4_rotate_axis(&stored, 3, 20);
  const D_POINT shift{5, 6, 0};
  mat4_translate(&stored, &shift);
  ent_data_as<PATH_DATA>(s)->placement = stored;
  type({"extrusion s", "", "10"});
  ASSERT_EQ(scene_of(OT_GROUP).size(), 1u);
  ENT_HEADER* group = scene_state.scene_objects.last;
  ASSERT_EQ(group->type, OT_GROUP);
  const MAT4 kept = ent_data_as<GROUP_DATA>(group)->placement;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(kept.m[i], stored.m[i], 1e-12) << i;
  D_POINT lo, hi;
  box_of(group, &lo, &hi);
  EXPECT_TRUE(geo_test::near(lo, {0, 0, 0}, 1e-9));
  EXPECT_TRUE(geo_test::near(hi, {30, 20, 10}, 1e-9));
  const D_POINT stored_lo = ent_data_as<GROUP_DATA>(group)->box[0], stored_hi = ent_data_as<GROUP_DATA>(group)->box[1];
  EXPECT_TRUE(geo_test::near(stored_lo, lo, 1e-9));
  EXPECT_TRUE(geo_test::near(stored_hi, hi, 1e-9));

  ENT_HEADER* k = named(line_of({0, 100, 0}, {30, 100, 0}), "k");
  MAT4 along;
  ASSERT_EQ(omod_object_frame(k, &along, nullptr), 1);
  type({"extrusion k 0,0,10"});
  ENT_HEADER* second = scene_state.scene_objects.last;
  ASSERT_EQ(second->type, OT_GROUP);
  const MAT4 line_kept = ent_data_as<GROUP_DATA>(second)->placement;
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(line_kept.m[i], along.m[i], 1e-12) << i;
  box_of(second, &lo, &hi);
  EXPECT_TRUE(geo_test::near(lo, {0, 100, 0}, 1e-9));
  EXPECT_TRUE(geo_test::near(hi, {30, 100, 10}, 1e-9));
}

TEST_F(SweepTest, ExtrusionKeepsTheHolesOfTheSection) {
  rect("s", 0, 30, 0, 20);
  rect("h", 10, 20, 5, 15);
  type({"extrusion s h", "", "10"});
  ASSERT_EQ(bodies(), 1);
  EXPECT_NEAR(volume(scene_state.scene_objects.last), (600 - 100) * 10, 1e-6);
}

TEST_F(SweepTest, ExtrusionAttributesAndDeletedSources) {
  ENT_HEADER* keep = rect("s", 0, 30, 0, 20);
  keep->flags2 |= ENT2_KEEP;
  rect("t", 40, 70, 0, 20);
  modelling_state.modcmd_delete_sources = 1;
  shown();
  // A byte above 254 is refused and asked again.
  type({"extrusion s", "", "mapsection 300", "5 7 10"});
  EXPECT_TRUE(has(shown(), 12729));
  type({"extrusion t", "", "10"});
  EXPECT_EQ(bodies(), 2);
  EXPECT_EQ(scene_of(OT_PATH), std::vector<ENT_HEADER*>{keep});
  EXPECT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_of(OT_PATH).size(), 2u);
  EXPECT_EQ(bodies(), 1);
}

TEST_F(SweepTest, GuardGivesEverythingBackWhenAnErrorIsThrown) {
  ENT_HEADER* p = rect("p", 0, 10, 0, 10);
  const D_POINT last{1, 2, 3}, moved{4, 5, 6};
  inp_point_state.last_point = last;
  const int steps = undo_count();
  double outer_measure = 4;
  cons_state.cons_ctx.measure = &outer_measure;
  try {
    SweepGuard guard(1005);
    EXPECT_EQ(cons_state.cons_ctx.measure, nullptr);
    obj_highlight(p);
    guard.note_picked(p);
    inp_set_last_point(&moved);
    throw std::runtime_error("builder");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(vec3_equal_tol(&inp_point_state.last_point, &last, 0));
  EXPECT_EQ(p->flags2 & ENT2_MARKER, 0);
  EXPECT_EQ(undo_count(), steps);
  EXPECT_EQ(cons_state.cons_ctx.measure, &outer_measure);
  cons_state.cons_ctx = CONS_CTX{};
}

TEST_F(SweepTest, FinishDeletesSourcesButTheOnesThatStay) {
  ENT_HEADER* keep = rect("a", 0, 10, 0, 10);
  ENT_HEADER* go = rect("b", 20, 30, 0, 10);
  ENT_HEADER* extra = rect("c", 40, 50, 0, 10);
  keep->flags2 |= ENT2_KEEP;
  modelling_state.modcmd_delete_sources = 1;
  ENT_LIST sources;
  lst_init(&sources);
  lst_append_in_slot(1, &sources, keep);
  lst_append_in_slot(1, &sources, go);
  int result = 0;
  {
    SweepGuard guard(1004);
    ENT_HEADER* body = line_of({0, 0, 0}, {1, 1, 1});
    result = sweep_finish(&guard, body, 1, &sources, extra);
  }
  EXPECT_EQ(result, 3);
  EXPECT_EQ(sources.first, nullptr);
  EXPECT_EQ(scene_of(OT_PATH), std::vector<ENT_HEADER*>{keep});
  EXPECT_EQ(scene_of(OT_LINE).size(), 1u);
  // One step takes it all back.
  EXPECT_EQ(undo_steps_back(1), 1);
  EXPECT_EQ(scene_of(OT_PATH).size(), 3u);
  EXPECT_EQ(scene_of(OT_LINE).size(), 0u);
  // A failing builder's body is kept, the answer is 0; no body: nothing.
  {
    SweepGuard guard(1004);
    EXPECT_EQ(sweep_finish(&guard, line_of({0, 0, 0}, {1, 0, 0}), 0, nullptr, nullptr), 0);
  }
  EXPECT_EQ(scene_of(OT_LINE).size(), 1u);
  const int steps = undo_count();
  {
    SweepGuard guard(1004);
    EXPECT_EQ(sweep_finish(&guard, nullptr, 1, nullptr, nullptr), 0);
  }
  EXPECT_EQ(undo_count(), steps);
}

TEST_F(SweepTest, ShapeFlagsAndFirstSegment) {
  ENT_HEADER* square = rect("a", 0, 10, 0, 10);
  ENT_HEADER* l = line_of({1, 2, 3}, {4, 5, 6});
  EXPECT_EQ(sweep_is_closed(square), 1);
  EXPECT_EQ(sweep_is_planar(square), 1);
  EXPECT_EQ(sweep_is_one_chain(square), 1);
  EXPECT_EQ(sweep_is_closed(l), 0);
  EXPECT_EQ(sweep_is_planar(l), 1);
  // Not a curve: 12598 and no flags.
  ENT_HEADER* point = obj_alloc(OT_POINT);
  shown();
  std::uint16_t flags = 0xffff;
  EXPECT_EQ(sweep_shape_flags(point, &flags), 0);
  EXPECT_EQ(flags, 0);
  EXPECT_TRUE(has(shown(), 12598));

  D_POINT seg[2];
  ASSERT_EQ(pipe_first_segment(square, seg), 1);
  EXPECT_TRUE(vec3_equal_tol(&seg[0], &(const D_POINT&)D_POINT{0, 0, 0}, 1e-12));
  EXPECT_TRUE(vec3_equal_tol(&seg[1], &(const D_POINT&)D_POINT{10, 0, 0}, 1e-12));
  ASSERT_EQ(pipe_first_segment(l, seg), 1);
  EXPECT_NEAR(seg[1].z, 6, 1e-12);
  // A circle has no straight segment.
  ENT_HEADER* c = obj_alloc(OT_CIRCLE);
  *ent_data_as<CIRCLE_DATA>(c) = CIRCLE_DATA{5, {0, 0, 1}, {0, 0, 0}};
  EXPECT_EQ(pipe_first_segment(c, seg), 0);
  EXPECT_TRUE(has(shown(), 13004));
  obj_destroy(l, nullptr);
  obj_destroy(point, nullptr);
  obj_destroy(c, nullptr);
}

}  // namespace
