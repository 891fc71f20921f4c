/*
 * Checks where arcs and straight segments meet the faces of small solid pieces, including faces
 * with holes and notches. Arcs are built from a centre, normal, frame angle and signed sweep, then
 * passed with a piece to the intersection call, which fills the fixture's record buffer. Tests
 * read that buffer back as copies and compare points, kinds and parameters with values worked out
 * by hand. The point-in-face classification, the arc parameter and the sort order of the records
 * are also checked on their own.
 */
#include "geom/solid/arc_body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/kernel/arc_frame.h"
#include "geom/kernel/mat4.h"
#include "geom/solid/cntr.h"
#include "geom/tests/geo_test.h"
#include "geom/tests/model/curve_bodies.h"

namespace {

using geo_test::near;

// An arc about c in the plane of normal n, from the frame angle a0 through sweep.
ARC_DATA crossing_arc(D_POINT c, D_POINT n, double radius, double a0, double sweep) {
  ARC_DATA a{};
  a.radius = radius;
  a.normal = n;
  a.centre = c;
  MAT4 to_local, to_world;
  // The frame is built from the record itself, so radius, normal and centre must be set before
  // this call; start and end can only follow, since they are placed through it.
  mat4_from_frame_record(&a, &to_local, &to_world);
  const D_POINT s{radius * std::cos(a0), radius * std::sin(a0), 0}, e{radius * std::cos(a0 + sweep),
                                                                     radius * std::sin(a0 + sweep), 0};
  mat4_xform_point(&to_world, &s, &a.start);
  mat4_xform_point(&to_world, &e, &a.end);
  a.start_angle = a0;
  // For a full turn the end falls back on the start, so only the sweep tells a whole circle from
  // an empty arc.
  a.sweep = sweep;
  return a;
}

// The frame angle of a point on the arc's circle.
double crossing_frame_angle(const ARC_DATA& a, D_POINT p) {
  MAT4 to_local, to_world;
  mat4_from_frame_record(&a, &to_local, &to_world);
  mat4_xform_point(&to_local, &p, &p);
  // The result lies within -pi to pi, whatever angle the arc was built with.
  return std::atan2(p.y, p.x);
}

class ArcBodyTest : public geo_test::GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    barr_init(&out_, sizeof(ISECT_REC));
  }
  void TearDown() override {
    barr_free(&out_);
    // The fixture owns each piece handed out by piece(), so tests must not free them.
    for (CNTR* r : pieces_) cntr_free(&r);
    GeoTest::TearDown();
  }
  CNTR* piece(const curve_bodies::Shape& s) {
    pieces_.push_back(curve_bodies::piece(s));
    return pieces_.back();
  }
  std::vector<ISECT_REC> records() const {
    std::vector<ISECT_REC> v;
    for (std::int32_t i = 0; i < out_.count; ++i) v.push_back(*static_cast<const ISECT_REC*>(barr_at(&out_, i)));
    return v;
  }
  // Shows only that some record lies at p; extra or repeated records go unnoticed unless the test
  // also checks the count.
  bool has_point(D_POINT p, double tol = 1e-9) const {
    for (const ISECT_REC& r : records())
      if (near(r.point, p, tol)) return true;
    return false;
  }
  BARR out_{};
  std::vector<CNTR*> pieces_;
};

TEST_F(ArcBodyTest, PointInFaceSeesHolesAndNotches) {
  CNTR* plate = piece(curve_bodies::holed_plate());
  CNTR* l = piece(curve_bodies::l_prism(0, 1));
  struct Case {
    const char* what;
    CNTR* r;
    int face;
    D_POINT p;
    int expected;
  };
  // Expected codes: 0 on the material, 1 outside it or in a hole, 2 on a border. Face numbers
  // depend on the body: z = 1 is face 1 of the plate but face 2 of the L.
  const Case cases[] = {
      {"plate, on the material", plate, 1, {0.5, 0.5, 1}, 0},
      {"plate, in the hole", plate, 1, {1.5, 1.5, 1}, 1},
      {"plate, on the hole's border", plate, 1, {1, 1.5, 1}, 2},
      {"plate, on the outer border", plate, 1, {0, 1, 1}, 2},
      {"plate, beyond it", plate, 1, {4, 1, 1}, 1},
      {"plate bottom, in the hole", plate, 2, {1.5, 1.5, 0}, 1},
      {"L, in the notch", l, 2, {1.5, 1.5, 1}, 1},
      {"L, upper arm", l, 2, {0.5, 1.5, 1}, 0},
      {"L, lower arm", l, 2, {1.5, 0.5, 1}, 0},
      {"L, at the reflex corner", l, 2, {1, 1, 1}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(cntr_point_in_face(c.r, c.face, &c.p), c.expected) << c.what;
}

// The trace of the plate's top face on the plane y = 1.5 is two segments,
// x in [0, 1] and [2, 3]: a circle inside the hole meets none of them.
TEST_F(ArcBodyTest, CircleInsideAHoleMeetsNoFace) {
  CNTR* plate = piece(curve_bodies::holed_plate());
  const ARC_DATA c = crossing_arc({1.5, 1.5, 1}, {0, 1, 0}, 0.3, 0, GEO_TWO_PI);
  ASSERT_EQ(geo_arc_face_intersections(plate, &c, 1, &out_), 1);
  EXPECT_EQ(out_.count, 0);
}

TEST_F(ArcBodyTest, CircleAcrossAHoledFaceMeetsEverySegmentOfItsTrace) {
  CNTR* plate = piece(curve_bodies::holed_plate());
  const ARC_DATA c = crossing_arc({1.5, 1.5, 1}, {0, 1, 0}, 1.2, 0, GEO_TWO_PI);
  ASSERT_EQ(geo_arc_face_intersections(plate, &c, 1, &out_), 1);
  // The circle's centre is 1 above the bottom face, so it crosses z = 0 at 1.5 ± sqrt(1.44 - 1),
  // about 0.837 and 2.163, both just clear of the hole between 1 and 2.
  const double dx = std::sqrt(1.2 * 1.2 - 1);
  EXPECT_EQ(out_.count, 4);
  EXPECT_TRUE(has_point({0.3, 1.5, 1}));
  EXPECT_TRUE(has_point({2.7, 1.5, 1}));
  EXPECT_TRUE(has_point({1.5 - dx, 1.5, 0}));
  EXPECT_TRUE(has_point({1.5 + dx, 1.5, 0}));
  for (const ISECT_REC& r : records()) EXPECT_EQ(r.kind, ISECT_IN_FACE);
}

// The plane x + y = 2.5 cuts the L's top face in two segments on either side
// of the notch; the circle meets the top face once in each.
TEST_F(ArcBodyTest, CircleAcrossANonConvexFaceMeetsBothArms) {
  CNTR* l = piece(curve_bodies::l_prism(0, 1));
  const double h = std::sqrt(0.5);
  const ARC_DATA c = crossing_arc({1.25, 1.25, 1}, {h, h, 0}, h, 0.3, GEO_TWO_PI);
  ASSERT_EQ(geo_arc_face_intersections(l, &c, 1, &out_), 1);
  EXPECT_TRUE(has_point({1.75, 0.75, 1}));
  EXPECT_TRUE(has_point({0.75, 1.75, 1}));
  // The total is left open here, but each record must lie in or on the border of the face it
  // names.
  for (const ISECT_REC& r : records()) EXPECT_EQ(cntr_point_in_face(l, r.face, &r.point) != 1, true);
}

TEST_F(ArcBodyTest, ArcInAFacePlaneMeetsNothing) {
  CNTR* cube = piece(curve_bodies::box({0, 0, 0}, {1, 1, 1}));
  // With radius 0.3 about the middle of the unit square, the arc stays clear of the face's edges
  // too.
  const ARC_DATA a = crossing_arc({0.5, 0.5, 1}, {0, 0, 1}, 0.3, 0, 2.0);
  ASSERT_EQ(geo_arc_face_intersections(cube, &a, 1, &out_), 1);
  EXPECT_EQ(out_.count, 0);
}

TEST_F(ArcBodyTest, ArcEndingOnAFaceGivesAnEndRecordAtItsSweep) {
  CNTR* cube = piece(curve_bodies::box({0, 0, 0}, {1, 1, 1}));
  // The probe serves only to learn which frame angle belongs to (2, 0.5, 0.5); half a turn from
  // there, either way, ends on the face x = 1.
  ARC_DATA probe = crossing_arc({1.5, 0.5, 0.5}, {0, 1, 0}, 0.5, 0, GEO_PI);
  const double a0 = crossing_frame_angle(probe, {2, 0.5, 0.5});
  for (double sweep : {GEO_PI, -GEO_PI}) {
    // Drops the previous sweep's record, so that the count of 1 below belongs to this sweep alone.
    barr_truncate(&out_, 0);
    const ARC_DATA a = crossing_arc({1.5, 0.5, 0.5}, {0, 1, 0}, 0.5, a0, sweep);
    ASSERT_TRUE(near(a.end, {1, 0.5, 0.5}));
    ASSERT_EQ(geo_arc_face_intersections(cube, &a, 1, &out_), 1);
    ASSERT_EQ(out_.count, 1) << sweep;
    const ISECT_REC r = records()[0];
    EXPECT_EQ(r.kind, ISECT_END_IN);
    // The record's parameter is +pi for both directions, whereas arc_param_of_point gives a
    // negative value for a negative sweep.
    EXPECT_NEAR(r.param, GEO_PI, 1e-9);
    EXPECT_TRUE(near(r.normal, {1, 0, 0}));
  }
}

TEST_F(ArcBodyTest, ParameterRunsAlongTheSweepEitherWay) {
  // Three quarters of a turn from 0.25 ends near 4.96, beyond the pi where atan2 wraps, so the
  // parameter has to be carried past that jump.
  for (double sweep : {GEO_HALF_PI * 3, -GEO_HALF_PI * 3}) {
    const ARC_DATA a = crossing_arc({0, 0, 0}, {0, 0, 1}, 1, 0.25, sweep);
    const double s = sweep > 0 ? 1 : -1;
    const D_POINT q{std::cos(0.25 + s * 1.0), std::sin(0.25 + s * 1.0), 0};
    EXPECT_NEAR(arc_param_of_point(&a, &q), s * 1.0, 1e-12);
    EXPECT_EQ(arc_param_of_point(&a, &a.start), 0.0);
    EXPECT_EQ(arc_param_of_point(&a, &a.end), sweep);
  }
}

TEST_F(ArcBodyTest, SegmentsPassHolesAndCrossMaterial) {
  CNTR* plate = piece(curve_bodies::holed_plate());
  const D_POINT a{1.5, 1.5, -1}, b{1.5, 1.5, 2};
  ASSERT_EQ(geo_segment_face_intersections(plate, &a, &b, 1, &out_), 1);
  EXPECT_EQ(out_.count, 0);
  const D_POINT c{0.5, 0.5, -1}, d{0.5, 0.5, 2};
  ASSERT_EQ(geo_segment_face_intersections(plate, &c, &d, 1, &out_), 1);
  ASSERT_EQ(out_.count, 2);
  // Sorted first so the checks don't depend on the order in which faces are visited. The segment
  // runs from z = -1 to 2, so z = 0 lies at 1/3 and z = 1 at 2/3.
  barr_sort(&out_, &isect_by_param_cmp);
  EXPECT_NEAR(records()[0].param, 1.0 / 3, 1e-12);
  EXPECT_NEAR(records()[1].param, 2.0 / 3, 1e-12);
}

TEST(IsectOrder, NeverEqual) {
  ISECT_REC a{}, b{};
  a.param = b.param = 0.5;
  // A tie gives -1 rather than 0.
  EXPECT_EQ(isect_by_param_cmp(&a, &b), -1);
  b.param = 0.25;
  EXPECT_EQ(isect_by_param_cmp(&a, &b), 1);
  EXPECT_EQ(isect_by_param_cmp(&b, &a), -1);
}

}  // namespace
