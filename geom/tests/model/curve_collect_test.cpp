/*
 * Checks how curve objects are broken into marked points, how contour elements are swept into a
 * stream of records, and how the scene's extents follow its objects. The collecting tests build an
 * object, run the collector through one helper and compare the copied points with counts worked
 * out by hand. The extents tests work on global state instead: points go into the scene's list, a
 * recompute or an add runs, and the extents, the display extents and geo_tolerance are read back.
 * Since those globals outlive a test, the fixtures put back what their tests change.
 */
#include "geom/model/curve_collect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "geom/curves/curve_eval.h"
#include "geom/curves/seg2d.h"
#include "geom/model/o_extents.h"
#include "geom/model/o_seams.h"
#include "geom/tests/curves/contour_fixtures.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using geo_test::near;
using model_test::ModelTest;

class CurveCollectTest : public ModelTest {
 protected:
  // Copies the records out and frees the array before it returns, so callers hold plain values.
  // The array gets no barr_init here: setting it up is left to the collector. A return code other
  // than expect marks the test as failed, but the points are still handed back.
  std::vector<CURVE_PT> collect(ENT_HEADER* e, int expect = 1) {
    BARR a;
    EXPECT_EQ(obj_collect_curves(&a, e, 0.1), expect);
    std::vector<CURVE_PT> v;
    for (std::int32_t i = 0; i < a.count; ++i) {
      CURVE_PT r;
      std::memcpy(&r, barr_at(&a, i), sizeof r);
      v.push_back(r);
    }
    barr_free(&a);
    return v;
  }
  static D_POINT at(const CURVE_PT& r) {
    D_POINT p;
    // Copied as bytes, so r.p need not have the type or the alignment of D_POINT; it must hold at
    // least as many bytes.
    std::memcpy(&p, &r.p, sizeof p);
    return p;
  }
  void TearDown() override {
    // The step limit is a global setting. It is put back here and not at the end of a test,
    // because a failing ASSERT leaves the test early and the limit would then divide the curves of
    // later tests.
    curve_set_max_step(0);
    ModelTest::TearDown();
  }
};

// The end of one line and the equal start of the next come out as one point, so two lines give 3
// points and not 4.
TEST_F(CurveCollectTest, LinesShareTheirJointsAndSplitAtTheMaximumStep) {
  ENT_HEADER* g = composite(OT_GROUP);
  add(g, line({0, 0, 0}, {10, 0, 0}));
  add(g, line({10, 0, 0}, {10, 10, 0}));
  auto v = collect(g);
  ASSERT_EQ(v.size(), 3u);
  // The unary plus hands the macro a promoted copy of the field rather than a reference to it.
  for (const CURVE_PT& r : v) EXPECT_EQ(+r.flags, CURVE_PT_END);
  EXPECT_TRUE(near(at(v[1]), {10, 0, 0}));

  curve_set_max_step(4);  // 10 / 4: three parts a line
  v = collect(g);
  // Three parts for each of two lines are 6 parts, hence 7 points. Index 1 is a cut inside the
  // first line, at 10/3; index 3 is the joint, which keeps its end mark.
  ASSERT_EQ(v.size(), 7u);
  EXPECT_EQ(+v[1].flags, CURVE_PT_INNER);
  EXPECT_NEAR(at(v[1]).x, 10.0 / 3, 1e-12);
  EXPECT_EQ(+v[3].flags, CURVE_PT_END);
  obj_destroy(g, nullptr);
}

// The number of parts depends on the radius but stays a multiple of four, with a quarter mark on
// each (n / 4)th point. With 8 parts the marks would sit at 0, 2, 4, 6 and 8: five marks, because
// the closing point repeats the first one and is marked too.
TEST_F(CurveCollectTest, CirclesComeInQuartersAndArcsWithoutSweepAsLines) {
  for (double r : {0.5, 3.0, 40.0}) {
    ENT_HEADER* c = obj_alloc(OT_CIRCLE);
    *ent_data_as<CIRCLE_DATA>(c) = CIRCLE_DATA{r, {0, 0, 1}, {1, 2, 0}};
    const auto v = collect(c);
    const int n = static_cast<int>(v.size()) - 1;
    EXPECT_EQ(n % 4, 0) << r;
    int quarters = 0;
    for (int i = 0; i <= n; ++i) {
      const bool quarter = (v[static_cast<std::size_t>(i)].flags & CURVE_PT_QUARTER) != 0;
      quarters += quarter;
      EXPECT_EQ(quarter, i % (n / 4) == 0) << r << " " << i;
    }
    EXPECT_EQ(quarters, 5) << r;
    EXPECT_EQ(std::memcmp(&v.front().p, &v.back().p, sizeof(D_POINT)), 0) << r;  // closed exactly
    obj_destroy(c, nullptr);
  }
  ENT_HEADER* a = obj_alloc(OT_ARC);
  ARC_DATA d{};
  d.radius = 5;
  d.normal = {0, 0, 1};
  d.start = d.end = {5, 0, 0};
  // Start and end coincide and the sweep is next to nothing, so there is no curve to divide: two
  // points, as for a line.
  d.sweep = 1e-9;
  *ent_data_as<ARC_DATA>(a) = d;
  EXPECT_EQ(collect(a).size(), 2u);
  obj_destroy(a, nullptr);
}

TEST_F(CurveCollectTest, ASweptLineWritesFourItemsUpToTheLimit) {
  CNT_PRIM l;
  seg2d_set_line(&l, 0, 0, 10, 0);
  const MAT4 a = model_test::shifted(0, 0, 5), b = model_test::identity();
  BSTREAM s{};
  bstream_init(&s);
  std::int32_t counter = 0;
  ASSERT_EQ(frame_add_swept_element(l.kind, &l, &s, &counter, &a, &b, 0), 1);
  EXPECT_EQ(counter, 4);
  // Of the four items one still fits: the counter moves to 32000 and the call answers 0. A refused
  // sweep can therefore have been counted in part, and a caller cannot take 0 to mean that nothing
  // happened.
  counter = 31999;  // room for one more
  EXPECT_EQ(frame_add_swept_element(l.kind, &l, &s, &counter, &a, &b, 0), 0);
  EXPECT_EQ(counter, 32000);
  CNT_PRIM p;
  seg2d_set_point(&p, 1, 1);
  // The counter alone goes back to 0; the stream keeps what the earlier calls put there, which
  // does no harm as the checks read the counter.
  counter = 0;
  EXPECT_EQ(frame_add_swept_element(p.kind, &p, &s, &counter, &a, &b, 0), 1);  // a point writes nothing
  EXPECT_EQ(counter, 0);
  bstream_free(&s);
}

TEST_F(CurveCollectTest, PolylinesArePlacedAndClosedRunsEndOnTheirStart) {
  ENT_HEADER* e = obj_alloc(OT_POLYLINE);
  const MAT4 m = model_test::shifted(0, 0, 4);
  CNT_BUILDER b;
  cntb_init(&b, 0, &m, 0);
  // The triangle is drawn at z = 0 and its last line returns to the first point. The height of 4
  // comes from the placement given to the builder, so finding it in the collected points shows
  // that the placement was applied.
  for (const auto& [p, q] : {std::pair<D_POINT, D_POINT>{{0, 0, 0}, {5, 0, 0}}, {{5, 0, 0}, {5, 5, 0}},
                             {{5, 5, 0}, {0, 0, 0}}}) {
    const CNT_PRIM l = contour_test::line(p, q);
    ASSERT_EQ(cntb_add_primitive(&b, &l, 1e-7, 0), 1);
  }
  ASSERT_EQ(cntb_close(&b, 0, 1e-7, 0), 1);
  ASSERT_NE(cntb_take(&b, ent_data_as<CONTOUR>(e), 1), nullptr);
  const auto v = collect(e);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_TRUE(near(at(v[1]), {5, 0, 4}));
  EXPECT_EQ(std::memcmp(&v.front().p, &v.back().p, sizeof(D_POINT)), 0);
  for (const CURVE_PT& r : v) EXPECT_EQ(+r.flags, CURVE_PT_END);
  obj_destroy(e, nullptr);
}

TEST_F(CurveCollectTest, SweptArcsAndSplineRuns) {
  const MAT4 a = model_test::shifted(0, 0, 5), b = model_test::identity();
  BSTREAM s{};
  bstream_init(&s);
  CNT_PRIM arc;
  seg2d_set_arc(&arc, 10, 0, -10, 0, 0, 10);
  std::int32_t counter = 0;
  ASSERT_EQ(frame_add_swept_element(arc.kind, &arc, &s, &counter, &a, &b, 1), 1);
  EXPECT_EQ(counter, 4);  // two arcs and the two lines joining their ends
  CNT_PRIM run = contour_test::spline_run();
  counter = 0;
  ASSERT_EQ(frame_add_swept_element(run.kind, &run, &s, &counter, &a, &b, 0), 1);
  // A line at each end, two along the run between walk points.
  EXPECT_GT(counter, 4);
  // The two end lines plus two items for each part of the run give an even total: three parts
  // would make 8. A total above 4 means that the run was divided at least once.
  EXPECT_EQ(counter % 2, 0);
  cntprim_free(&run);
  bstream_free(&s);
}

// Saves the default extents, which one test overwrites, and clears the extents before and after
// each test, so that no box left by another test takes part.
class SceneExtentsTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    saved_defaults_[0] = scene_state.scene_default_extents[0];
    saved_defaults_[1] = scene_state.scene_default_extents[1];
    scene_extents_clear();
  }
  void TearDown() override {
    scene_state.scene_default_extents[0] = saved_defaults_[0];
    scene_state.scene_default_extents[1] = saved_defaults_[1];
    scene_extents_clear();
    ModelTest::TearDown();
  }
  // Puts a point object into the scene's own list, so the tests do not destroy it themselves. It
  // is returned so that a test can still set its layer.
  static ENT_HEADER* point(D_POINT p) {
    ENT_HEADER* e = obj_alloc(OT_POINT);
    std::memcpy(ent_data(e), &p, sizeof p);
    lst_append(&scene_state.scene_objects, e);
    return e;
  }

 private:
  D_POINT saved_defaults_[2];
};

TEST_F(SceneExtentsTest, EmptyScenesTakeTheDefaultsAndOnePointGetsAThinBox) {
  int defaults = 0;
  ASSERT_EQ(scene_extents_recompute(&defaults), 1);
  EXPECT_EQ(defaults, 1);
  EXPECT_TRUE(near(scene_state.scene_extents[0], {100, 100, 100}));
  EXPECT_TRUE(near(scene_state.scene_extents[1], {-100, -100, -100}));

  point({3, 4, 5});
  // Read before the recompute, which can rescale geo_tolerance: the margin around a single point
  // is 100 times the value in force when the call starts.
  const double tol = geo_tolerance;
  ASSERT_EQ(scene_extents_recompute(&defaults), 1);
  EXPECT_EQ(defaults, 0);
  EXPECT_TRUE(near(scene_state.scene_extents[0], {3 - 100 * tol, 4 - 100 * tol, 5 - 100 * tol}, 1e-15));
  EXPECT_TRUE(near(scene_state.scene_extents[1], {3 + 100 * tol, 4 + 100 * tol, 5 + 100 * tol}, 1e-15));
  // The display box is 5 per cent larger each side.
  EXPECT_NEAR(scene_state.scene_display_extents[1].x - scene_state.scene_extents[1].x, 0.05 * 200 * tol, 1e-15);
}

TEST_F(SceneExtentsTest, AddingIgnoresEmptyBoxesAndRescalesTheTolerance) {
  point({0, 0, 0});
  point({1000, 10, 10});
  ASSERT_EQ(scene_extents_recompute(nullptr), 1);
  EXPECT_NEAR(geo_tolerance, 1000 * 1e-7, 1e-15);
  const D_POINT before[2] = {scene_state.scene_extents[0], scene_state.scene_extents[1]};
  // The x of the low corner alone marks the box as empty; the other coordinates are ordinary
  // zeros, so the mark has to be looked at before anything is merged.
  const D_POINT empty_lo = {GEO_BOX_EMPTY_MIN, 0, 0}, empty_hi = {0, 0, 0};
  scene_extents_add(&empty_lo, &empty_hi);
  EXPECT_TRUE(near(scene_state.scene_extents[0], before[0], 0));
  EXPECT_TRUE(near(scene_state.scene_extents[1], before[1], 0));
  const D_POINT lo = {-5000, 0, 0}, hi = {0, 20000, 0};
  scene_extents_add(&lo, &hi);
  EXPECT_TRUE(near(scene_state.scene_extents[0], {-5000, 0, 0}));
  EXPECT_TRUE(near(scene_state.scene_extents[1], {1000, 20000, 10}));
  // The longest side is now y, from 0 to 20000, which gives a tolerance of 0.002; x spans 6000.
  EXPECT_NEAR(geo_tolerance, 20000 * 1e-7, 1e-12);
}

// The display's layer rule: a layer hides only in state 1; one in another
// state (2 here) counts as shown, as the display draws its objects.
TEST_F(SceneExtentsTest, OnlyAHiddenLayerKeepsItsObjectsOut) {
  const auto saved = model_seams.layer_get_state;
  model_seams.layer_get_state = [](int layer) { return layer == 5 ? 1 : layer == 6 ? 2 : 0; };
  point({0, 0, 0});
  point({10, 10, 10});
  point({-50, 0, 0})->layer = 5;
  point({0, 70, 0})->layer = 6;
  const int hidden = scene_extents_recompute(nullptr);
  // Put back before the first assertion, since a failing ASSERT would return with the test's layer
  // rule still installed.
  model_seams.layer_get_state = saved;
  ASSERT_EQ(hidden, 1);
  EXPECT_NEAR(scene_state.scene_extents[0].x, 0, 1e-9);
  EXPECT_NEAR(scene_state.scene_extents[1].y, 70, 1e-9);
}

TEST_F(SceneExtentsTest, AnObjectWithoutExtentsKeepsTheOldOnesAndAnswersZero) {
  point({0, 0, 0});
  point({10, 10, 10});
  ASSERT_EQ(scene_extents_recompute(nullptr), 1);
  const D_POINT before[2] = {scene_state.scene_extents[0], scene_state.scene_extents[1]};
  // A Frame whose item cannot be read has no extents.
  ENT_HEADER* f = obj_alloc(OT_FRAME);
  auto* d = ent_data_as<FRAME_DATA>(f);
  d->placement = model_test::identity();
  bstream_init(&d->items);
  const std::int32_t bad[3] = {9999, 0, 0};
  ASSERT_TRUE(bstream_write(&d->items, sizeof bad, bad));
  lst_append(&scene_state.scene_objects, f);
  // This point stands after the unreadable Frame. The old extents have to survive as a whole, so
  // neither this point nor a half-built box may show in them.
  point({500, 500, 500});
  EXPECT_EQ(scene_extents_recompute(nullptr), 0);
  EXPECT_TRUE(near(scene_state.scene_extents[0], before[0], 0));
  EXPECT_TRUE(near(scene_state.scene_extents[1], before[1], 0));
}

// The defaults of an empty scene are no object: the first box added takes
// their place, none of their corners survives (the furniture defaults lie
// across a first line at x 6000..7000).
TEST_F(SceneExtentsTest, TheFirstBoxAfterTheDefaultsReplacesThem) {
  // The low corner lies above the high one, so the default box is inside out. Merging the first
  // box into it would give a low x of min(5000, 6000) = 5000, where the test wants 6000.
  scene_state.scene_default_extents[0] = {5000, 5000, 4000};
  scene_state.scene_default_extents[1] = {-500, -500, -500};
  ASSERT_EQ(scene_extents_recompute(nullptr), 1);
  const D_POINT lo = {6000, 10, 20}, hi = {7000, 10, 20};
  scene_extents_add(&lo, &hi);
  EXPECT_TRUE(near(scene_state.scene_extents[0], lo, 0));
  EXPECT_TRUE(near(scene_state.scene_extents[1], hi, 0));
  // The next one widens as usual.
  const D_POINT lo2 = {-1, 10, 20}, hi2 = {0, 30, 20};
  scene_extents_add(&lo2, &hi2);
  EXPECT_TRUE(near(scene_state.scene_extents[0], {-1, 10, 20}, 0));
  EXPECT_TRUE(near(scene_state.scene_extents[1], {7000, 30, 20}, 0));
}

// A box inside the extents takes a shortcut: the tolerance and the display
// extents must still be what the extents give, whatever was written to them
// between two adds, and the clip box keeps its display extents.
TEST_F(SceneExtentsTest, ABoxInsideSetsWhatTheExtentsGive) {
  const D_POINT lo = {-50, 0, 0}, hi = {300, 20, 5};
  scene_extents_add(&lo, &hi);
  // Keeps what the add left behind, derives the same values again from the extents by the full
  // functions and compares them exactly. The derived values stay in place, so the next case starts
  // from a consistent state.
  const auto expect_derived = [](const char* when) {
    SCOPED_TRACE(when);
    const double tolerance = geo_tolerance;
    const D_POINT display[2] = {scene_state.scene_display_extents[0], scene_state.scene_display_extents[1]};
    geo_set_tolerance_by_extents(&scene_state.scene_extents[0], &scene_state.scene_extents[1]);
    scene_display_extents_update();
    EXPECT_EQ(tolerance, geo_tolerance);
    EXPECT_TRUE(near(display[0], scene_state.scene_display_extents[0], 0));
    EXPECT_TRUE(near(display[1], scene_state.scene_display_extents[1], 0));
  };
  const D_POINT in_lo = {0, 1, 1}, in_hi = {10, 2, 2};
  struct Case {
    const char* name;
    void (*between)();
  };
  const Case cases[] = {
      {"nothing between", [] {}},
      {"the tolerance set by another operation", [] { geo_tolerance = 0.5; }},
      {"the display extents written", [] { scene_state.scene_display_extents[1].x = 1e6; }},
      {"the extents widened directly", [] { scene_state.scene_extents[1].y = 4000; }},
  };
  for (const Case& c : cases) {
    // Each step spoils or changes one global. The box added next lies inside the extents and moves
    // no corner, so a value that comes out right was set again by the add itself.
    c.between();
    scene_extents_add(&in_lo, &in_hi);
    expect_derived(c.name);
  }
  // The clip box holds the display extents: neither path touches them.
  scene_state.scene_clip_box_on = 1;
  scene_state.scene_display_extents[1].x = 123;
  geo_tolerance = 0.5;
  scene_extents_add(&in_lo, &in_hi);
  EXPECT_EQ(scene_state.scene_display_extents[1].x, 123);
  // The tolerance is still renewed while the clip box is on. The 4000 is the y written directly by
  // the last case, which stays in the extents and is their longest side.
  EXPECT_EQ(geo_tolerance, 4000 * 1e-7);
  scene_state.scene_clip_box_on = 0;
  scene_extents_add(&in_lo, &in_hi);
  expect_derived("the clip box off again");
}

}  // namespace
