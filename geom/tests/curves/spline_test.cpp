/*
 * Checks the spline record from set-up to storage: sizing and growth, its error lines, weighted
 * points, and the building of records from a Bézier piece and from object data. The round trips
 * turn a record into a SPLINE_DATA, build a second record from it and compare knots and curve, in
 * control form with weights and in fit form with tangents. Refusals are checked by return value
 * and, in most tests, by the lines that the fixture records. A SPLINE_DATA filled by
 * spline_to_object_data is handed back to spline_data_free, so a test that alters its fields
 * restores them first.
 */
#include "geom/curves/spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/msg/txt.h"
#include "geom/curves/nurbs_knots.h"
#include "geom/tests/curves/spline_fixtures.h"
#include "geom/tests/geo_test.h"
#include "platform/libraries/boundary.h"

namespace {

using geo_test::near;
using spline_test::Owned;

// Clears armed allocation faults before the base tear-down, so that a fault left over from a
// failed test cannot hit a later one. error_text joins the common prefix and one item's text, the
// form in which most of the expected lines appear.
class SplineRecordTest : public geo_test::GeoMessagesTest {
 protected:
  void TearDown() override {
    plat::fault_clear();
    GeoMessagesTest::TearDown();
  }
  static std::string error_text(int item) { return std::string(txt_load(SPL_TXT_PREFIX)) + txt_load2(item); }
};

// The knot array is the longest, with points + degree + 1 entries: 5 + 3 + 1 = 9 at first, and 15
// + 3 + 1 = 19 after growing by 10. It therefore reaches the 16-bit limit before the point arrays
// do.
TEST_F(SplineRecordTest, InitGrowAndRoom) {
  Owned s;
  ASSERT_EQ(spline_init(3, SPL_RATIONAL, s.get(), 5), 1);
  EXPECT_EQ(s->fit_cap, 5);
  EXPECT_EQ(s->ctrl_cap, 5);
  EXPECT_EQ(s->tangent_cap, 5);
  EXPECT_EQ(s->knot_cap, 9);
  // The last slot of each array is written, so a growth that copied too little would show up.
  s->ctrl[4] = {1, 2, 3, 4};
  s->knots[8] = 7;
  s->fit_points[4] = {5, 6, 7};
  ASSERT_EQ(spline_grow(s.get(), 10), 1);
  EXPECT_EQ(s->ctrl_cap, 15);
  EXPECT_EQ(s->knot_cap, 19);
  EXPECT_EQ(s->ctrl[4].w, 4);
  EXPECT_EQ(s->knots[8], 7);
  EXPECT_TRUE(near(s->fit_points[4], {5, 6, 7}));
  // With 19 knots in place, 32767 - 19 more just reach 32767, while one more would make 32768 and
  // is refused.
  EXPECT_EQ(spline_check_room(32767 - 19, s.get()), 1);
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(spline_check_room(32767 - 18, s.get()), 0);
  EXPECT_EQ(spline_grow(s.get(), 32767), 0);
  EXPECT_EQ(s->ctrl_cap, 15);
  // The refused room check and the refused growth report one line each; the successful calls
  // before them reported none.
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[0], error_text(SPL_TXT_CAPACITY));

  Owned big;
  // 32765 points would fit by themselves, but they need 32765 + 4 = 32769 knots, so nothing is
  // allocated.
  EXPECT_EQ(spline_init(3, 0, big.get(), 32765), 0);
  EXPECT_EQ(big->knots, nullptr);
}

// A failed allocation frees what was made and reports error 1; a failed
// growth keeps the record as it was and reports error 2.
TEST_F(SplineRecordTest, AllocationFailures) {
  Owned s;
  plat::fault_arm("spline.alloc", E_OUTOFMEMORY, 3);
  EXPECT_EQ(spline_init(2, 0, s.get(), 4), 0);
  EXPECT_EQ(s->fit_points, nullptr);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], error_text(SPL_TXT_MEMORY));

  // The same record is initialised again, so the failed attempt must have left it fit for reuse.
  ASSERT_EQ(spline_init(2, 0, s.get(), 4), 1);
  s->fit_points[3] = {1, 1, 1};
  plat::fault_arm("spline.alloc", E_OUTOFMEMORY, 2);
  EXPECT_EQ(spline_grow(s.get(), 3), 0);
  EXPECT_EQ(s->fit_cap, 4);
  EXPECT_TRUE(near(s->fit_points[3], {1, 1, 1}));
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[1], error_text(SPL_TXT_GROW));
}

// A known code gets its own text, while a code without one, here 9, gets the general text with its
// number appended.
TEST_F(SplineRecordTest, ErrorMessages) {
  spline_error_message(SPL_ERR_EDIT);
  spline_error_message(9);
  ASSERT_EQ(lines().size(), 2u);
  EXPECT_EQ(lines()[0], error_text(SPL_TXT_EDIT));
  EXPECT_EQ(lines()[1], std::string(txt_load(SPL_TXT_PREFIX)) + txt_load2(SPL_TXT_OTHER) + "9");
  // BadObjectDataIsRefused compares against this text; if it were empty, the bare prefix would
  // match there.
  EXPECT_FALSE(std::string(txt_load(SPL_TXT_DEGREE)).empty());
}

// An HPOINT holds its coordinates multiplied by the weight, so x = 1 with weight 0.5 is stored as
// 0.5 and divided again on the way back. With weight 0 the coordinates come back undivided, and
// the weight output may be null.
TEST(SplineHpoint, Conversions) {
  HPOINT h;
  const D_POINT p = {1, -2, 3};
  hpoint_from_point(&h, &p, 0.5);
  EXPECT_EQ(h.x, 0.5);
  EXPECT_EQ(h.w, 0.5);
  D_POINT back;
  double w = 0;
  hpoint_to_point(&h, &back, &w);
  EXPECT_TRUE(near(back, p));
  EXPECT_EQ(w, 0.5);
  const HPOINT zero_w = {2, 4, 6, 0};
  hpoint_to_point(&zero_w, &back, nullptr);
  EXPECT_TRUE(near(back, {2, 4, 6}));
  const HPOINT a = {0, 0, 0, 1}, b = {2, 0, 0, 2};
  // The first distance counts the weight as a fourth coordinate, sqrt(2² + 1²). The second divides
  // first, so b lies at 2 / 2 = 1.
  EXPECT_DOUBLE_EQ(hpoint_distance(&a, &b), std::sqrt(5.0));
  EXPECT_DOUBLE_EQ(hpoint_distance_cart(&a, &b), 1.0);
}

// The piece is a quarter of the unit circle, given with plain coordinates and weights; the record
// stores the middle point multiplied by its weight.
TEST_F(SplineRecordTest, FromBezier) {
  BEZIER_PIECE piece = {};
  piece.degree = 2;
  piece.points[0] = {1, 0, 0, 1};
  piece.points[1] = {1, 1, 0, std::sqrt(0.5)};
  piece.points[2] = {0, 1, 0, 1};
  Owned s;
  ASSERT_EQ(spline_from_bezier(&piece, s.get(), 1), 1);
  EXPECT_EQ(s->flags, SPL_RATIONAL | SPL_FROM_BEZIER);
  EXPECT_EQ(s->ctrl_count, 3);
  EXPECT_EQ(spline_test::knots_of(s.get()), (std::vector<double>{0, 0, 0, 1, 1, 1}));
  EXPECT_DOUBLE_EQ(s->ctrl[1].x, std::sqrt(0.5));
  // The middle fit point must lie on the arc, at distance 1 from the origin; the control point (1,
  // 1) itself is at about 1.414.
  const D_POINT mid = s->fit_points[1];
  EXPECT_NEAR(std::hypot(mid.x, mid.y), 1.0, 1e-14);
  piece.degree = 11;
  Owned bad;
  EXPECT_EQ(spline_from_bezier(&piece, bad.get(), 1), 0);
}

// In control form there is one extra record for each control point, with the weight in v.y.
TEST_F(SplineRecordTest, ControlFormRoundTrip) {
  Owned s;
  spline_test::cubic7(s.get(), {1, 2, 0.5, 1, 3, 1, 1});
  SPLINE_DATA d;
  ASSERT_EQ(spline_to_object_data(s.get(), &d), 1);
  EXPECT_EQ(d.kind, SPL_DATA_KIND | SPL_DATA_CTRL);
  EXPECT_EQ(d.point_count, 7);
  EXPECT_EQ(d.extra_count, 7);
  EXPECT_EQ(d.extra[1].v.y, 2);
  EXPECT_TRUE(near(d.points[2], {2, 3, 1}));
  Owned back;
  ASSERT_EQ(spline_from_object_data(&d, back.get()), 1);
  EXPECT_EQ(spline_test::knots_of(back.get()), spline_test::knots_of(s.get()));
  EXPECT_TRUE(spline_test::same_curve(s.get(), back.get()));
  for (int i = 0; i < 7; ++i) EXPECT_DOUBLE_EQ(back->ctrl[i].w, s->ctrl[i].w);

  // Without knots they are computed.
  const int saved = d.knot_count;
  d.knot_count = 0;
  Owned computed;
  ASSERT_EQ(spline_from_object_data(&d, computed.get()), 1);
  // The inner knots equal the averages of three neighbouring parameters i/6: (1 + 2 + 3) / 18 =
  // 1/3, then 9/18 and 12/18.
  const double averaged[] = {0, 0, 0, 0, 1.0 / 3, 0.5, 2.0 / 3, 1, 1, 1, 1};
  ASSERT_EQ(computed->knot_count, 11);
  for (int i = 0; i < 11; ++i) EXPECT_NEAR(computed->knots[i], averaged[i], 1e-15);
  d.knot_count = static_cast<std::int16_t>(saved);
  spline_data_free(&d);
  EXPECT_EQ(d.points, nullptr);
}

// The record keeps a tangent in the slot of its point, but object data packs the tangents and
// names the point in index. Slot 3 thus becomes extra[1] and must return to slot 3.
TEST_F(SplineRecordTest, FitFormRoundTripWithTangents) {
  Owned s;
  spline_test::make_fit(s.get(), 3, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 1}});
  s->tangents[1] = {{1, 0, 0}, 1};
  s->tangents[3] = {{0, 2, 0}, 1};
  s->tangent_count = 2;
  ASSERT_EQ(spline_rebuild(s.get(), 1), 1);
  SPLINE_DATA d;
  ASSERT_EQ(spline_to_object_data(s.get(), &d), 1);
  EXPECT_EQ(d.kind, SPL_DATA_KIND);
  EXPECT_EQ(d.extra_count, 2);
  EXPECT_EQ(d.extra[1].index, 3);
  EXPECT_EQ(d.knot_count, s->knot_count);
  Owned back;
  ASSERT_EQ(spline_from_object_data(&d, back.get()), 1);
  EXPECT_EQ(back->tangent_count, 2);
  EXPECT_TRUE(near(back->tangents[3].v, {0, 2, 0}));
  EXPECT_EQ(spline_test::knots_of(back.get()), spline_test::knots_of(s.get()));
  EXPECT_TRUE(spline_test::same_curve(s.get(), back.get()));

  // tangent_count counts the records applied: a repeated index and one
  // outside the points are not.
  SPLINE_EXTRA extra[4] = {d.extra[0], d.extra[1], {{9, 9, 9}, 3}, {{1, 1, 1}, 40}};
  // The test's array is on the stack, so the original pointer has to be back in place before
  // spline_data_free runs.
  SPLINE_EXTRA* saved = d.extra;
  d.extra = extra;
  d.extra_count = 4;
  d.knot_count = 0;
  Owned counted;
  ASSERT_EQ(spline_from_object_data(&d, counted.get()), 1);
  EXPECT_EQ(counted->tangent_count, 2);
  // The first record for index 3 wins; the later {9, 9, 9} does not overwrite it.
  EXPECT_TRUE(near(counted->tangents[3].v, {0, 2, 0}));
  d.extra = saved;
  spline_data_free(&d);
}

TEST_F(SplineRecordTest, TooFewControlPointsForObjectData) {
  Owned s;
  spline_test::make_ctrl(s.get(), 2, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {0, 0, 0, 1, 1, 1});
  // Degree 3 needs at least four control points, and the record has three. This message comes
  // without the common prefix.
  s->degree = 3;
  SPLINE_DATA d;
  EXPECT_EQ(spline_to_object_data(s.get(), &d), 0);
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0], txt_load(SPL_TXT_TOO_FEW_CTRL));
  EXPECT_EQ(d.points, nullptr);
}

// Data read from a file is checked before a record is built from it.
TEST_F(SplineRecordTest, BadObjectDataIsRefused) {
  D_POINT points[4] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
  double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
  SPLINE_EXTRA weights[4] = {{{0, 1, 0}, 0}, {{0, 1, 0}, 0}, {{0, 1, 0}, 0}, {{0, 1, 0}, 0}};
  const SPLINE_DATA good = {SPL_DATA_KIND | SPL_DATA_CTRL, points, weights, knots, 4, 4, 8, 3};
  {
    // The unspoiled data must be accepted first, so that each refusal below can be put down to its
    // one change.
    Owned s;
    ASSERT_EQ(spline_from_object_data(&good, s.get()), 1);
  }
  // Each case damages one aspect of a fresh copy. The NaN knot needs its own case because
  // comparisons with NaN are false, so a test for decreasing values alone would let it through.
  struct Case {
    const char* what;
    void (*spoil)(SPLINE_DATA*, D_POINT*, double*, SPLINE_EXTRA*);
  } cases[] = {
      {"negative count", [](SPLINE_DATA* d, D_POINT*, double*, SPLINE_EXTRA*) { d->point_count = -2; }},
      {"degree 0", [](SPLINE_DATA* d, D_POINT*, double*, SPLINE_EXTRA*) { d->degree = 0; }},
      {"unknown kind", [](SPLINE_DATA* d, D_POINT*, double*, SPLINE_EXTRA*) { d->kind = 7; }},
      {"knot count off", [](SPLINE_DATA* d, D_POINT*, double*, SPLINE_EXTRA*) { d->knot_count = 7; }},
      {"decreasing knots", [](SPLINE_DATA*, D_POINT*, double* k, SPLINE_EXTRA*) { k[4] = -1; }},
      {"NaN knot", [](SPLINE_DATA*, D_POINT*, double* k, SPLINE_EXTRA*) { k[5] = std::nan(""); }},
      {"infinite point", [](SPLINE_DATA*, D_POINT* p, double*, SPLINE_EXTRA*) { p[1].y = HUGE_VAL; }},
      {"zero weight", [](SPLINE_DATA*, D_POINT*, double*, SPLINE_EXTRA* e) { e[2].v.y = 0; }},
      {"more weights than points", [](SPLINE_DATA* d, D_POINT*, double*, SPLINE_EXTRA*) { d->point_count = 3; }},
      {"no point array", [](SPLINE_DATA* d, D_POINT*, double*, SPLINE_EXTRA*) { d->points = nullptr; }},
      {"fit form, knots not of its form",
       [](SPLINE_DATA* d, D_POINT*, double*, SPLINE_EXTRA*) {
         // Without the control bit the extra records would be read as tangents; the count of 0
         // leaves the knots as the reason for refusal.
         d->kind = SPL_DATA_KIND | SPL_DATA_CLOSED;
         d->extra_count = 0;
       }},
  };
  for (const Case& c : cases) {
    D_POINT p[4];
    double k[8];
    SPLINE_EXTRA e[4];
    // The arrays are copied for each case because spoil writes into them, and the damage would
    // otherwise carry over to the next case.
    std::copy(points, points + 4, p);
    std::copy(knots, knots + 8, k);
    std::copy(weights, weights + 4, e);
    SPLINE_DATA d = good;
    d.points = p;
    d.knots = k;
    d.extra = e;
    c.spoil(&d, p, k, e);
    lines().clear();
    Owned s;
    EXPECT_EQ(spline_from_object_data(&d, s.get()), 0) << c.what;
    ASSERT_EQ(lines().size(), 1u) << c.what;
    EXPECT_EQ(lines()[0], error_text(SPL_TXT_DEGREE)) << c.what;
  }
  // A record built from Bézier pieces is not filled from object data.
  Owned from_bezier;
  // The same good data was accepted above, so the refusal here comes from the record's Bézier
  // flag.
  ASSERT_EQ(spline_init(3, SPL_RATIONAL | SPL_FROM_BEZIER, from_bezier.get(), 4), 1);
  EXPECT_EQ(spline_fill_from_object_data(&good, from_bezier.get()), 0);
}

}  // namespace
