/*
 * Meshes face records and whole objects and inspects the facets that reach the sink. The sink, the
 * after-write hook and the progress calls are plain function pointers in global tables, so the
 * tests swap in their own functions and collect results through file-level globals. One fixture
 * meshes single records and checks geometry, failure and user break; the other meshes bodies and
 * groups and checks progress levels, hook order and a sink given in the options. Both save the
 * global tables on entry and put them back on exit, which later tests depend on.
 */
#include "geom/model/stl_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/msg/txt.h"
#include "geom/kernel/geo_progress.h"
#include "geom/tests/geo_test.h"
#include "geom/tests/model/model_fixture.h"
#include "geom/tests/solid/cntr_build.h"

namespace {

struct Facet {
  D_POINT v[3];
};
std::vector<Facet>* g_facets = nullptr;
// Negative means no limit, zero refuses the next facet, and a positive value is the number of
// facets still accepted.
int g_fail_after = -1;

// Returns 1 to accept a facet and 0 to make the mesher fail. With g_fail_after = 3 three facets
// are stored and the fourth is refused.
int collect_facet(const D_POINT*, const D_POINT* a, const D_POINT* b, const D_POINT* c) {
  if (g_fail_after == 0) return 0;
  if (g_fail_after > 0) --g_fail_after;
  g_facets->push_back({{*a, *b, *c}});
  return 1;
}

class StlMeshTest : public geo_test::GeoMessagesTest {
 protected:
  void SetUp() override {
    GeoMessagesTest::SetUp();
    saved_ = stl_mesh_seams;
    stl_mesh_seams.facet = collect_facet;
    g_facets = &facets_;
    g_fail_after = -1;
    // Remembered so that TearDown can check, after every test of this fixture, that meshing left
    // the global tolerance as it found it.
    tolerance_ = geo_tolerance;
  }
  void TearDown() override {
    EXPECT_EQ(geo_tolerance, tolerance_);
    cntr_free(&r_);
    stl_mesh_seams = saved_;
    g_facets = nullptr;
    geo_progress.user_break = nullptr;
    GeoMessagesTest::TearDown();
  }
  // Sums signed areas in the xy plane, so it suits only faces parallel to that plane. The check
  // inside also requires each facet to run counterclockwise seen from +z and to be non-degenerate.
  double area() const {
    double a = 0;
    for (const Facet& f : facets_) {
      const double s =
          ((f.v[1].x - f.v[0].x) * (f.v[2].y - f.v[0].y) - (f.v[1].y - f.v[0].y) * (f.v[2].x - f.v[0].x)) / 2;
      EXPECT_GT(s, 0);
      a += s;
    }
    return a;
  }
  CNTR* r_ = nullptr;
  std::vector<Facet> facets_;
  STL_MESH_SEAMS saved_{};
  double tolerance_ = 0;
};

TEST_F(StlMeshTest, ARectangleIsTwoFacetsOfItsOwnCorners) {
  const std::vector<D_POINT> rect{{0, 0, 5}, {4, 0, 5}, {4, 2, 5}, {0, 2, 5}};
  r_ = cntr_build::face_with_holes({rect});
  STL_MESH_OPTIONS o;
  // The step is far shorter than the sides, yet the rectangle is expected to use nothing but its
  // four corners.
  o.step = 0.5;
  ASSERT_EQ(stl_mesh_record(r_, &o), 1);
  ASSERT_EQ(facets_.size(), 2u);
  // The loop's points start at the start of its first edge.
  const int order[2][3] = {{0, 1, 2}, {0, 2, 3}};
  // Compared position by position, so the other diagonal or a different starting corner fails even
  // though the area would be right.
  for (int t = 0; t < 2; ++t)
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(geo_test::near(facets_[t].v[k], rect[order[t][k]], 1e-12));
}

TEST_F(StlMeshTest, AFaceWithAHoleIsCoveredAroundIt) {
  // The outer loop runs counterclockwise and the hole clockwise.
  r_ = cntr_build::face_with_holes(
      {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, {{3, 3, 0}, {3, 7, 0}, {7, 7, 0}, {7, 3, 0}}});
  STL_MESH_OPTIONS o;
  o.step = 1;
  ASSERT_EQ(stl_mesh_record(r_, &o), 1);
  // 10 * 10 less the 4 * 4 hole is 84. Since overlapping facets could reach the same sum, the
  // centroids are also checked to lie outside the hole.
  EXPECT_NEAR(area(), 84, 1e-9);
  for (const Facet& f : facets_) {
    const double cx = (f.v[0].x + f.v[1].x + f.v[2].x) / 3, cy = (f.v[0].y + f.v[1].y + f.v[2].y) / 3;
    EXPECT_FALSE(cx > 3 && cx < 7 && cy > 3 && cy < 7);
  }
}

TEST_F(StlMeshTest, AnEdgeOf2Point6StepsGetsTwoPoints) {
  // The base of 2.6 is split into three parts of about 0.867, while the two slanted sides of about
  // 1.39 stay whole. That makes three corners and two added points, five in all.
  r_ = cntr_build::face_with_holes({{{0, 0, 0}, {2.6, 0, 0}, {1.3, 0.5, 0}}});
  STL_MESH_OPTIONS o;
  o.step = 1;
  o.force = 1;
  ASSERT_EQ(stl_mesh_record(r_, &o), 1);
  std::set<std::tuple<double, double>> points;
  // Rounding to 1e-9 lets a corner shared by several facets count once in the set.
  for (const Facet& f : facets_)
    for (const D_POINT& p : f.v) points.insert({std::round(p.x * 1e9) / 1e9, std::round(p.y * 1e9) / 1e9});
  EXPECT_EQ(points.size(), 5u);
  for (double x : {2.6 / 3, 5.2 / 3}) EXPECT_EQ(points.count({std::round(x * 1e9) / 1e9, 0.0}), 1u) << x;
  EXPECT_NEAR(area(), 2.6 * 0.5 / 2, 1e-12);
}

TEST_F(StlMeshTest, FailureAndBreakPutTheToleranceBack) {
  r_ = cntr_build::face_with_holes({{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 12, 0}, {0, 10, 0}}});
  STL_MESH_OPTIONS o;
  o.step = 1;
  // The face must yield at least four facets for this refusal to happen.
  g_fail_after = 3;
  EXPECT_EQ(stl_mesh_record(r_, &o), 0);
  EXPECT_EQ(geo_tolerance, tolerance_);
  g_fail_after = -1;
  facets_.clear();
  // A user break is not a failure: the call returns 1 but delivers no facets. The list was cleared
  // first because the failed run left facets in it.
  geo_progress.user_break = [] { return 1; };
  EXPECT_EQ(stl_mesh_record(r_, &o), 1);
  EXPECT_TRUE(facets_.empty());
  EXPECT_EQ(geo_tolerance, tolerance_);
  geo_progress.user_break = nullptr;
  // Without any sink, in the table or in the options, the call is refused.
  stl_mesh_seams.facet = nullptr;
  EXPECT_EQ(stl_mesh_record(r_, &o), 0);
}

// Each body of an object has a progress level over its pieces, closed when
// the body is left.
std::vector<std::pair<std::string, std::int32_t>> g_levels;
int g_open = 0;

// Replaces the progress table with a recorder: begin notes title and total and raises g_open, end
// lowers it. A g_open of zero after a call means that every level opened was closed.
class StlMeshObjectTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    saved_ = stl_mesh_seams;
    saved_progress_ = geo_progress;
    stl_mesh_seams.facet = [](const D_POINT*, const D_POINT*, const D_POINT*, const D_POINT*) { return 1; };
    geo_progress.begin = [](const char* title, std::int32_t total, const char*) {
      g_levels.emplace_back(title, total);
      return ++g_open;
    };
    geo_progress.step = [](int, std::int32_t) {};
    geo_progress.end = [](int, std::int32_t) { --g_open; };
    g_levels.clear();
    g_open = 0;
  }
  void TearDown() override {
    stl_mesh_seams = saved_;
    geo_progress = saved_progress_;
    ModelTest::TearDown();
  }
  STL_MESH_SEAMS saved_{};
  GEO_PROGRESS saved_progress_{};
};

TEST_F(StlMeshObjectTest, EachBodyHasALevelOverItsPieces) {
  CNTR* p[3] = {box_piece(1), box_piece(2, 3), box_piece(1, 6)};
  ENT_HEADER* group = composite(OT_GROUP);
  add(group, body({p[0], p[1]}));
  add(group, body({p[2]}));
  // The test gives up its own records before meshing, so the bodies must not depend on them.
  for (CNTR*& r : p) cntr_free(&r);
  STL_MESH_OPTIONS o;
  o.step = 1;
  EXPECT_EQ(stl_mesh_object(group, &o), 1);
  EXPECT_EQ(g_open, 0);
  const std::string body_title = txt_load(5045);
  std::vector<std::int32_t> bodies;
  // The filter would also drop a body of six pieces, so keep the number of pieces per body
  // different from six.
  for (const auto& [title, total] : g_levels)
    if (title == body_title && total != 6) bodies.push_back(total);  // a record's level counts its six faces
  EXPECT_EQ(bodies, (std::vector<std::int32_t>{2, 1}));
  obj_destroy(group, nullptr);
}

// The writer's after-write hook is in place while each piece is written,
// and taken away after it, also when the piece fails.
std::vector<int> g_hook;

TEST_F(StlMeshObjectTest, TheAfterWriteHookFramesEachPiece) {
  CNTR* p[2] = {box_piece(1), box_piece(2, 3)};
  ENT_HEADER* b = body({p[0], p[1]});
  for (CNTR*& r : p) cntr_free(&r);
  g_hook.clear();
  stl_mesh_seams.after_write_hook = [](int install) { g_hook.push_back(install); };
  STL_MESH_OPTIONS o;
  o.step = 1;
  EXPECT_EQ(stl_mesh_object(b, &o), 1);
  // Two pieces give install and remove twice, never nested.
  EXPECT_EQ(g_hook, (std::vector<int>{1, 0, 1, 0}));
  g_hook.clear();
  stl_mesh_seams.facet = [](const D_POINT*, const D_POINT*, const D_POINT*, const D_POINT*) { return 0; };
  EXPECT_EQ(stl_mesh_object(b, &o), 0);
  // The first piece fails, its hook is still removed, and the second piece is not started.
  EXPECT_EQ(g_hook, (std::vector<int>{1, 0}));
  obj_destroy(b, nullptr);
}

// A call's own facet sink takes every facet in place of the writer's slot,
// and the writer's hook stays out of it; the slot is as it was after.
int g_own_facets = 0;

TEST_F(StlMeshObjectTest, ACallsOwnSinkTakesTheFacetsWithoutTheWritersHook) {
  CNTR* p = box_piece(1);
  ENT_HEADER* b = body({p});
  cntr_free(&p);
  g_hook.clear();
  g_own_facets = 0;
  // The writer's slot refuses every facet, so a result of 1 below shows that it was not used.
  stl_mesh_seams.facet = [](const D_POINT*, const D_POINT*, const D_POINT*, const D_POINT*) { return 0; };
  stl_mesh_seams.after_write_hook = [](int install) { g_hook.push_back(install); };
  const auto writer = stl_mesh_seams.facet;
  STL_MESH_OPTIONS o;
  // The comma expression counts the facet and then returns 1 to accept it.
  o.facet = [](const D_POINT*, const D_POINT*, const D_POINT*, const D_POINT*) { return ++g_own_facets, 1; };
  EXPECT_EQ(stl_mesh_object(b, &o), 1);
  EXPECT_EQ(g_own_facets, 12);  // a box: six faces of two triangles
  EXPECT_TRUE(g_hook.empty());
  EXPECT_EQ(stl_mesh_seams.facet, writer);
  obj_destroy(b, nullptr);
}

}  // namespace
