#include "geom/model/o_extents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "core/alloc/alloc.h"
#include "core/app/seams.h"
#include "geom/curves/contour_builder.h"
#include "geom/curves/curve_sample.h"
#include "geom/tests/curves/contour_fixtures.h"
#include "geom/tests/model/model_fixture.h"

namespace {

using geo_test::near;
using model_test::ModelTest;


constexpr D_POINT kEmptyMin{GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN, GEO_BOX_EMPTY_MIN};
constexpr D_POINT kEmptyMax{GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX, GEO_BOX_EMPTY_MAX};

ENT_HEADER* with_data(int type, const void* data, std::size_t size) {
  ENT_HEADER* e = obj_alloc(type);
  std::memcpy(ent_data(e), data, size);
  return e;
}

// A half circle of radius 10 about the origin, from (10, 0, 0) to (-10, 0, 0) through (0, 10, 0).
ARC_DATA half_circle(double radius = 10) {
  ARC_DATA a{};
  a.radius = radius;
  a.normal = {0, 0, 1};
  a.centre = {0, 0, 0};
  a.start = {radius, 0, 0};
  a.end = {-radius, 0, 0};
  a.start_angle = 0;
  a.sweep = GEO_PI;
  return a;
}

class ExtentsTest : public ModelTest {
 protected:
  static void expect_box(ENT_HEADER* e, D_POINT lo, D_POINT hi, double tol, const std::string& what) {
    D_POINT min, max;
    ASSERT_EQ(obj_extents(e, &min, &max), 1) << what;
    EXPECT_TRUE(near(min, lo, tol)) << what;
    EXPECT_TRUE(near(max, hi, tol)) << what;
  }
};

TEST_F(ExtentsTest, AnEmptySceneAndHiddenObjectsLeaveTheBoxEmpty) {
  D_POINT min{1, 1, 1}, max{1, 1, 1};
  ASSERT_EQ(obj_extents(nullptr, &min, &max), 1);
  EXPECT_TRUE(near(min, kEmptyMin, 0));
  EXPECT_TRUE(near(max, kEmptyMax, 0));

  ENT_HEADER* shown = line({0, 0, 0}, {1, 2, 3});
  ENT_HEADER* hidden = line({-5, -5, -5}, {9, 9, 9});
  hidden->flags |= ENT_HIDDEN;
  lst_append_in_slot(0, &scene_objects, hidden);
  lst_append_in_slot(0, &scene_objects, shown);
  ASSERT_EQ(obj_extents(nullptr, &min, &max), 1);  // the visible objects only
  EXPECT_TRUE(near(min, {0, 0, 0}, 0));
  EXPECT_TRUE(near(max, {1, 2, 3}, 0));
  ASSERT_EQ(obj_extents_ex(nullptr, &min, &max, nullptr, 0), 1);  // every object
  EXPECT_TRUE(near(min, {-5, -5, -5}, 0));
  ASSERT_EQ(obj_extents(hidden, &min, &max), 1);
  EXPECT_TRUE(near(min, kEmptyMin, 0));

  const MAT4 m = model_test::shifted(10, 0, 0);
  ASSERT_EQ(obj_extents_tr(shown, &min, &max, &m), 1);
  EXPECT_TRUE(near(min, {10, 0, 0}, 0));
  EXPECT_TRUE(near(max, {11, 2, 3}, 0));
}

// A Line given an instance cell is shown as its box (2 x 3 x 4 at x 10)
// when box display is on.
int line_instance(ENT_HEADER*, MAT4* placement, D_POINT box[2]) {
  *placement = model_test::shifted(10, 0, 0);
  box[0] = {0, 0, 0};
  box[1] = {2, 3, 4};
  return 1;
}

// A walk handler of the Line's own that shifts it 100 along x.
int shifted_line_walk(ENT_HEADER* object, OMOD_WALK* walk) {
  const MAT4 m = model_test::shifted(100, 0, 0);
  const MAT4* outer = walk->transform;
  walk->transform = &m;
  const int r = omod_walk_default(object, walk);
  walk->transform = outer;
  return r;
}

TEST_F(ExtentsTest, ALineOnAHiddenLayerShownAsItsBoxOrWithAWalkOfItsOwnIsSeenAsTheWalkSeesIt) {
  model_seams.layer_get_state = [](int layer) { return layer == 3 ? 1 : 0; };
  ENT_HEADER* on_hidden = line({1, 1, 1}, {2, 2, 2});
  on_hidden->layer = 3;
  D_POINT min, max;
  ASSERT_EQ(obj_extents(on_hidden, &min, &max), 1);
  EXPECT_TRUE(near(min, kEmptyMin, 0));
  EXPECT_TRUE(near(max, kEmptyMax, 0));
  ASSERT_EQ(obj_extents_ex(on_hidden, &min, &max, nullptr, 0), 1);  // every object
  EXPECT_TRUE(near(max, {2, 2, 2}, 0));
  obj_destroy(on_hidden, nullptr);

  omod_free_tables();
  ASSERT_TRUE(
      omod_add_cell_provider([] { return omod_set_cell(omod_op_instance, OT_LINE, omod_cell(&line_instance)); }));
  const int built = omod_build_tables();
  omod_clear_cell_providers();
  ASSERT_TRUE(built);
  ENT_HEADER* boxed = line({0, 0, 0}, {1, 1, 1});
  boxed->flags |= ENT_BOX_DISPLAY;
  expect_box(boxed, {10, 0, 0}, {12, 3, 4}, 1e-12, "shown as its box");
  walk_box_display_off = 1;
  expect_box(boxed, {0, 0, 0}, {1, 1, 1}, 0, "box display off");
  walk_box_display_off = 0;
  obj_destroy(boxed, nullptr);

  omod_free_tables();
  ASSERT_TRUE(
      omod_add_cell_provider([] { return omod_set_cell(omod_op_walk, OT_LINE, omod_cell(&shifted_line_walk)); }));
  const int rebuilt = omod_build_tables();
  omod_clear_cell_providers();
  ASSERT_TRUE(rebuilt);
  ENT_HEADER* own = line({0, 0, 0}, {1, 1, 1});
  expect_box(own, {100, 0, 0}, {101, 1, 1}, 0, "a walk of its own");
  obj_destroy(own, nullptr);
}

TEST_F(ExtentsTest, EachElementaryTypeGrowsTheBoxByPointsOfItsGeometry) {
  const double step = curve_sample_step;  // division points keep within it of the curve
  struct Case {
    const char* what;
    std::function<ENT_HEADER*()> make;
    D_POINT lo, hi;
    double tol;
  };
  const Case cases[] = {
      {"point",
       [] {
         const D_POINT p{1, 2, 3};
         return with_data(OT_POINT, &p, sizeof p);
       },
       {1, 2, 3},
       {1, 2, 3},
       0},
      // The ends alone would give a box of height 0.
      {"arc",
       [] {
         const ARC_DATA a = half_circle();
         return with_data(OT_ARC, &a, sizeof a);
       },
       {-10, 0, 0},
       {10, 10, 0},
       step},
      {"arc too small to divide",
       [] {
         const ARC_DATA a = half_circle(1e-9);
         return with_data(OT_ARC, &a, sizeof a);
       },
       kEmptyMin,
       kEmptyMax,
       0},
      {"circle",
       [] {
         const CIRCLE_DATA c{2, {0, 0, 1}, {1, 1, 5}};
         return with_data(OT_CIRCLE, &c, sizeof c);
       },
       {-1, -1, 5},
       {3, 3, 5},
       step},
      {"body piece under the body's matrix",
       [] {
         CNTR* piece = box_piece(1, 2);
         ENT_HEADER* e = body({piece}, model_test::shifted(0, 0, 5));
         cntr_free(&piece);
         return e;
       },
       {2, 0, 5},
       {3, 1, 6},
       1e-12},
      // A quadratic whose middle control point lies at y = 10: the curve reaches 5.
      {"spline",
       [] {
         const D_POINT points[] = {{0, 0, 0}, {5, 10, 0}, {10, 0, 0}};
         SPLINE_EXTRA weights[3] = {};
         for (SPLINE_EXTRA& w : weights) w.v.y = 1;
         SPLINE_DATA d{};
         d.kind = SPL_DATA_KIND | SPL_DATA_CTRL;
         d.points = static_cast<D_POINT*>(mem_dup(points, sizeof points));
         d.extra = static_cast<SPLINE_EXTRA*>(mem_dup(weights, sizeof weights));
         d.point_count = d.extra_count = 3;
         d.degree = 2;
         return with_data(OT_SPLINE, &d, sizeof d);
       },
       {0, 0, 0},
       {10, 5, 0},
       step},
      // A line (0,0)-(1,0), then an arc through (2,1) to (3,0), lifted to z = 4.
      {"polyline",
       [] {
         ENT_HEADER* e = obj_alloc(OT_POLYLINE);
         const MAT4 m = model_test::shifted(0, 0, 4);
         CNT_BUILDER b;
         cntb_init(&b, 0, &m, 0);
         const CNT_PRIM l = contour_test::line({0, 0, 0}, {1, 0, 0});
         const CNT_PRIM a = contour_test::arc({1, 0, 0}, {2, 1, 0}, {3, 0, 0});
         EXPECT_EQ(cntb_add_primitive(&b, &l, 1e-7, 0), 1);
         EXPECT_EQ(cntb_add_primitive(&b, &a, 1e-7, 0), 1);
         EXPECT_NE(cntb_take(&b, ent_data_as<CONTOUR>(e), 1), nullptr);
         return e;
       },
       {0, 0, 4},
       {3, 1, 4},
       step},
      // Items in the Frame's own coordinates, placed 100 along x.
      {"frame items",
       [] {
         ENT_HEADER* e = obj_alloc(OT_FRAME);
         auto* f = ent_data_as<FRAME_DATA>(e);
         f->placement = model_test::shifted(100, 0, 0);
         std::int32_t count = 0;
         std::uint8_t payload[BSTREAM_RECORD_PAYLOAD] = {};
         const LINE_DATA l{{0, -3, 0}, {1, -3, 0}};
         std::memcpy(payload, &l, sizeof l);
         EXPECT_EQ(bstream_put_record(&f->items, &count, 2, payload, 7, 0, 1.0f, 0), 1);
         const ARC_DATA a = half_circle();
         std::memcpy(payload, &a, sizeof a);
         EXPECT_EQ(bstream_put_record(&f->items, &count, 4, payload, 7, 0, 1.0f, 0), 1);
         return e;
       },
       {90, -3, 0},
       {110, 10, 0},
       step},
      {"light",
       [] {
         LIGHT_DATA l{};
         const D_POINT p{7, 8, 9};
         std::memcpy(l.record + LIGHT_POSITION_AT, &p, sizeof p);
         return with_data(OT_LIGHT, &l, sizeof l);
       },
       {7, 8, 9},
       {7, 8, 9},
       0},
  };
  for (const Case& c : cases) {
    ENT_HEADER* e = c.make();
    expect_box(e, c.lo, c.hi, c.tol, c.what);
    obj_destroy(e, nullptr);
  }
}

TEST_F(ExtentsTest, AnInsertsBoxFollowsItsPlacement) {
  const std::int32_t b = block();
  lst_append_in_slot(0, &block_at(b)->members, line({0, 0, 0}, {1, 2, 3}));
  ENT_HEADER* moved = insert(b, model_test::shifted(5, 6, 7));
  expect_box(moved, {5, 6, 7}, {6, 8, 10}, 1e-12, "moved");
  MAT4 turned = model_test::identity();
  mat4_rotate_axis(&turned, -3, GEO_HALF_PI);  // about z: (x, y) -> (-y, x)
  ENT_HEADER* rotated = insert(b, turned);
  expect_box(rotated, {-2, 0, 0}, {0, 1, 3}, 1e-12, "turned");
  // A group of both: the union.
  ENT_HEADER* g = composite(OT_GROUP);
  add(g, moved);
  add(g, rotated);
  expect_box(g, {-2, 0, 0}, {6, 8, 10}, 1e-12, "group");
  obj_destroy(g, nullptr);
}

TEST_F(ExtentsTest, AnElementWithoutARoutineOrAnUnreadableItemFailsWithEmptyCorners) {
  // A Frame item of a code no type has.
  ENT_HEADER* f = obj_alloc(OT_FRAME);
  std::int32_t count = 0;
  const std::uint8_t payload[BSTREAM_RECORD_PAYLOAD] = {};
  ASSERT_EQ(bstream_put_record(&ent_data_as<FRAME_DATA>(f)->items, &count, 999, payload, 0, 0, 0.0f, 0), 1);
  D_POINT min, max;
  EXPECT_EQ(obj_extents(f, &min, &max), 0);
  EXPECT_TRUE(near(min, kEmptyMin, 0));
  EXPECT_TRUE(near(max, kEmptyMax, 0));
  obj_destroy(f, nullptr);

  // A table whose Line has no extents routine.
  omod_free_tables();
  ASSERT_TRUE(omod_add_cell_provider([] { return omod_set_cell(omod_op_extents, OT_LINE, 0); }));
  const int built = omod_build_tables();
  omod_clear_cell_providers();
  ASSERT_TRUE(built);
  ENT_HEADER* l = line({0, 0, 0}, {1, 1, 1});
  lines().clear();
  EXPECT_EQ(obj_extents(l, &min, &max), 0);
  EXPECT_TRUE(near(max, kEmptyMax, 0));
  EXPECT_FALSE(lines().empty());  // the read failure is shown
  obj_destroy(l, nullptr);
}

TEST_F(ExtentsTest, TheBuiltTableFillsTheExtentsSeamAndTheItemSizes) {
  D_POINT lo, hi;
  ASSERT_NE(model_seams.obj_extents, nullptr);
  ENT_HEADER* l = line({1, 2, 3}, {4, 5, 6});
  ASSERT_EQ(model_seams.obj_extents(l, &lo, &hi), 1);
  EXPECT_TRUE(near(hi, {4, 5, 6}, 0));
  obj_destroy(l, nullptr);
  ASSERT_NE(obj_type_data_size, nullptr);
  EXPECT_EQ(obj_type_data_size(4), 120);
  EXPECT_EQ(obj_type_data_size(999), 0);
  omod_free_tables();
  EXPECT_EQ(model_seams.obj_extents, nullptr);
  EXPECT_EQ(obj_type_data_size, nullptr);
  ASSERT_TRUE(omod_build_tables());
}

}  // namespace
