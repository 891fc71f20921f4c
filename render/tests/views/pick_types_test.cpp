// The pick geometry of splines, frames and polylines: the element a hit
// names, in world coordinates under the enclosing Inserts.
#include "render/views/pick_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/containers/bstream.h"
#include "geom/curves/contour.h"
#include "geom/curves/spline.h"
#include "geom/tests/curves/spline_fixtures.h"
#include "geom/tests/model/model_fixture.h"

namespace {

// Installs the pick geometry functions for each test. The tests then mostly call those functions
// directly with a hand-made hit, so the element number, the Insert matrix and the mirroring
// argument can be chosen freely.
class PickTypesTest : public model_test::ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    pick_types_install();
  }
  void TearDown() override {
    // Registering null functions leaves these types without pick geometry, so the installation
    // does not carry over into later tests.
    for (int t : {OT_BREP, OT_SPLINE, OT_FRAME, OT_POLYLINE}) pick_geometry_register(t, nullptr, nullptr);
    ModelTest::TearDown();
  }
  // The top and the drawn object are the same, as for an object picked outside any Insert. Fields
  // not set here stay zero.
  static PICK_HIT hit_on(ENT_HEADER* e, std::int16_t element) {
    PICK_HIT hit{};
    hit.top = hit.drawn = e;
    hit.element = element;
    return hit;
  }
};

void expect_point(const D_POINT& p, double x, double y, double z) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
  EXPECT_NEAR(p.z, z, 1e-9);
}

TEST_F(PickTypesTest, ASplineSharesItsArraysUnlessInsertsMoveACopy) {
  SPLINE s;
  spline_test::make_ctrl(&s, 2, {{0, 0, 0}, {5, 10, 0}, {10, 0, 0}}, {0, 0, 0, 1, 1, 1});
  ENT_HEADER* e = obj_alloc(OT_SPLINE);
  ASSERT_EQ(spline_to_object_data(&s, ent_data_as<SPLINE_DATA>(e)), 1);
  // The source spline goes before the object is examined, so the object's data must not depend on
  // the arrays of s.
  spline_free(&s);
  const auto* own = ent_data_as<SPLINE_DATA>(e);

  PICK_HIT hit{};
  ASSERT_EQ(pick_hit_from_object(e, &hit), 0);
  EXPECT_EQ(hit.geometry.kind, OT_SPLINE);
  // The same pointer means the hit only borrows the object's points. With owns_list 0 the release
  // must leave them alone, and they are read again below.
  EXPECT_EQ(reinterpret_cast<const SPLINE_DATA*>(hit.geometry.data)->points, own->points);
  EXPECT_EQ(hit.owns_list, 0);
  pick_hit_release(&hit);

  hit = hit_on(e, -1);
  const MAT4 up = model_test::shifted(0, 0, 5);
  ASSERT_EQ(pick_geometry_spline(&hit, e, &up, 0), 1);
  // Set by the test itself because it called pick_geometry_spline directly, before the hit goes to
  // pick_hit_release.
  hit.geometry_valid = 1;
  const auto* moved = reinterpret_cast<const SPLINE_DATA*>(hit.geometry.data);
  ASSERT_NE(moved->points, own->points);
  EXPECT_EQ(hit.owns_list, 1);
  ASSERT_EQ(moved->point_count, own->point_count);
  // The matrix raises the copy from z 0 to 5, while the object's own point must still be at z 0.
  expect_point(moved->points[0], own->points[0].x, own->points[0].y, own->points[0].z + 5);
  expect_point(own->points[0], 0, 0, 0);
  pick_hit_release(&hit);  // frees the copy
  EXPECT_EQ(hit.owns_list, 0);
  obj_destroy(e, nullptr);
}

TEST_F(PickTypesTest, AFramesItemIsTheHitsGeometryMovedAndMirrored) {
  ENT_HEADER* e = obj_alloc(OT_FRAME);
  auto* frame = ent_data_as<FRAME_DATA>(e);
  frame->placement = model_test::identity();
  bstream_init(&frame->items);
  std::int32_t count = 0;
  std::uint8_t payload[BSTREAM_RECORD_PAYLOAD] = {};
  const LINE_DATA line{{0, 0, 0}, {10, 0, 0}};
  std::memcpy(payload, &line, sizeof line);
  // Records carry the code from omod_table, not the OT_ value itself, while the hit's geometry
  // reports the OT_ value. The order of insertion gives the element numbers: this line is 0 and
  // the arc is 1.
  ASSERT_TRUE(bstream_put_record(&frame->items, &count, omod_table.codes[OT_LINE], payload, 7, 0, 0, 0));
  ARC_DATA arc{};
  arc.radius = 2;
  arc.normal = {0, 0, 1};
  arc.centre = {5, 5, 0};
  arc.start = {7, 5, 0};
  arc.end = {5, 7, 0};
  // A quarter turn about (5, 5), from (7, 5) to (5, 7), counter-clockwise about +z and therefore
  // positive.
  arc.sweep = GEO_HALF_PI;
  // Cleared first, so no bytes of the line remain in the arc's payload.
  std::memset(payload, 0, sizeof payload);
  std::memcpy(payload, &arc, sizeof arc);
  ASSERT_TRUE(bstream_put_record(&frame->items, &count, omod_table.codes[OT_ARC], payload, 7, 0, 0, 0));

  PICK_HIT hit = hit_on(e, 0);
  ASSERT_EQ(pick_geometry_frame(&hit, e, nullptr, 0), 1);
  EXPECT_EQ(hit.geometry.kind, OT_LINE);
  expect_point(reinterpret_cast<const LINE_DATA*>(hit.geometry.data)->end, 10, 0, 0);

  hit = hit_on(e, 1);
  const MAT4 shift = model_test::shifted(100, 0, 0);
  // The matrix is a plain shift, so the sign change of the sweep can come only from the last
  // argument, 1.
  ASSERT_EQ(pick_geometry_frame(&hit, e, &shift, 1), 1);
  ASSERT_EQ(hit.geometry.kind, OT_ARC);
  const auto* a = reinterpret_cast<const ARC_DATA*>(hit.geometry.data);
  expect_point(a->centre, 105, 5, 0);
  EXPECT_NEAR(a->radius, 2, 1e-12);
  EXPECT_LT(a->sweep, 0);  // an odd number of mirroring Inserts

  // Elements 0 and 1 exist, so 2 is one past the end and -1 names no item. Both must give 0.
  for (std::int16_t bad : {2, -1}) {
    hit = hit_on(e, bad);
    EXPECT_EQ(pick_geometry_frame(&hit, e, nullptr, 0), 0) << bad;
  }
  obj_destroy(e, nullptr);
}

TEST_F(PickTypesTest, APolylinesPieceIsPlacedByItsContourAndTheInserts) {
  // A line (0,0)-(10,0), then an arc through (15,5) to (10,10).
  CNT_PT points[4] = {{0, 0, 0, CNT_PT_VERTEX | CNT_PT_LINE | CNT_PT_FIRST, 0, 0},
                      {10, 0, 0, CNT_PT_VERTEX | CNT_PT_ARC, 0, 0},
                      {15, 5, 0, CNT_PT_INNER, 0, 0},
                      {10, 10, 0, CNT_PT_VERTEX | CNT_PT_LAST, 0, 0}};
  std::int32_t starts[1] = {0};
  CONTOUR contour{};
  // The contour has a placement of its own, applied to its points before the matrix of the
  // Inserts.
  contour.placement = model_test::shifted(100, 0, 0);
  contour.point_count = 4;
  contour.contour_count = 1;
  contour.points = points;
  contour.starts = starts;
  ENT_HEADER* e = obj_alloc(OT_POLYLINE);
  // The points and starts above are local arrays, whereas the object's data is released with it by
  // obj_destroy; cnt_copy therefore fills the object.
  ASSERT_EQ(cnt_copy(&contour, ent_data_as<CONTOUR>(e)), 1);

  // The element is the index of the point that starts the piece: point 0 starts the line, point 1
  // the arc.
  PICK_HIT hit = hit_on(e, 0);
  ASSERT_EQ(pick_geometry_polyline(&hit, e, nullptr, 0), 1);
  ASSERT_EQ(hit.geometry.kind, OT_LINE);
  const auto* l = reinterpret_cast<const LINE_DATA*>(hit.geometry.data);
  expect_point(l->start, 100, 0, 0);
  expect_point(l->end, 110, 0, 0);

  hit = hit_on(e, 1);
  const MAT4 up = model_test::shifted(0, 0, 3);
  ASSERT_EQ(pick_geometry_polyline(&hit, e, &up, 0), 1);
  ASSERT_EQ(hit.geometry.kind, OT_ARC);
  const auto* a = reinterpret_cast<const ARC_DATA*>(hit.geometry.data);
  // The three arc points are all 5 away from (10, 5, 0). The contour's shift makes that (110, 5,
  // 0), and the Insert matrix then lifts it to z 3.
  expect_point(a->centre, 110, 5, 3);
  EXPECT_NEAR(a->radius, 5, 1e-9);
  expect_point(a->end, 110, 10, 3);

  hit = hit_on(e, 2);  // an arc's middle point starts no piece
  EXPECT_EQ(pick_geometry_polyline(&hit, e, nullptr, 0), 0);
  obj_destroy(e, nullptr);
}

}  // namespace
