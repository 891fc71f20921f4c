// Boolean operations on plane contours: the containment shortcuts, crossings
// with their marks and edge data, the refusals, the ray rule, and areas
// against GEOS's overlay on seeded star polygons.
#include "geom/curves/contour_bool.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geom/tests/curves/contour_fixtures.h"

namespace contour_bool_test {

using contour_test::rect;
using contour_test::region_of;
using contour_test::signed_area2;

class ContourBool : public geo_test::GeoTest {
 protected:
  // The contours' own arrays go first, while the list that holds them still exists. Resetting the
  // three records to empty matters because the loops below call TearDown and SetUp between cases,
  // and gtest calls TearDown once more at the end of the test.
  void TearDown() override {
    cnt_free_points(&a);
    cnt_free_points(&b);
    cnt_list_free_points(&out);
    barr_free(&out);
    a = {};
    b = {};
    out = {};
    geo_test::GeoTest::TearDown();
  }
  // The area of every result: each contour's loops summed with their signs.
  double area() const {
    // signed_area2 gives twice the area, hence the halving. Holes run clockwise and count as
    // negative, so a 10 by 10 square with a 2 by 2 hole adds up to 100 - 4 = 96 without the loops
    // being told apart.
    double s = 0;
    for (std::int32_t i = 0; i < out.count; ++i) {
      const auto* c = static_cast<const CONTOUR*>(barr_at(&out, i));
      for (std::int32_t k = 0; k < c->contour_count; ++k) s += signed_area2(c, k) / 2;
    }
    return s;
  }
  const CONTOUR* result(std::int32_t i) const { return static_cast<const CONTOUR*>(barr_at(&out, i)); }

  // The operands and the result list live in the fixture, so a failed ASSERT that leaves a test
  // early still gets them freed. Tests hand out to cnt_boolean zeroed, without barr_init.
  CONTOUR a{}, b{};
  BARR out{};
};

// Each case gives the return code, the number of contours in the list, the loops of the first
// contour and the total area. Code 4 goes with an empty list, code 1 with a result.
TEST_F(ContourBool, ShapesThatDoNotCrossTakeTheShortcuts) {
  struct Case {
    const char* name;
    std::vector<D_POINT> a, b;
    int op, code, count, loops;
    double area;
  };
  // Areas are easy to check by hand: apart, the union keeps both squares as separate contours, 4 +
  // 1 = 5. The L shape measures 10 * 2 + 2 * 8 = 36 and must come back whole, since overlapping
  // boxes alone do not mean that B lies inside A.
  const std::vector<Case> cases = {
      {"apart, difference", rect(0, 0, 2, 2), rect(5, 5, 6, 6), CNT_BOOL_DIFFERENCE, 1, 1, 1, 4},
      {"apart, union", rect(0, 0, 2, 2), rect(5, 5, 6, 6), CNT_BOOL_UNION, 1, 2, 1, 5},
      {"apart, intersection", rect(0, 0, 2, 2), rect(5, 5, 6, 6), CNT_BOOL_INTERSECTION, 4, 0, 0, 0},
      {"B inside, difference", rect(0, 0, 10, 10), rect(2, 2, 4, 4), CNT_BOOL_DIFFERENCE, 1, 1, 2, 96},
      {"B inside, union", rect(0, 0, 10, 10), rect(2, 2, 4, 4), CNT_BOOL_UNION, 1, 1, 1, 100},
      {"B inside, intersection", rect(0, 0, 10, 10), rect(2, 2, 4, 4), CNT_BOOL_INTERSECTION, 1, 1, 1, 4},
      {"A inside, difference", rect(2, 2, 4, 4), rect(0, 0, 10, 10), CNT_BOOL_DIFFERENCE, 4, 0, 0, 0},
      {"A inside, union", rect(2, 2, 4, 4), rect(0, 0, 10, 10), CNT_BOOL_UNION, 1, 1, 1, 100},
      // In A's box but outside A: an L shape with B in its notch.
      {"in the notch, difference",
       {{0, 0, 0}, {10, 0, 0}, {10, 2, 0}, {2, 2, 0}, {2, 10, 0}, {0, 10, 0}},
       rect(5, 5, 7, 7),
       CNT_BOOL_DIFFERENCE,
       1,
       1,
       1,
       36},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    region_of({c.a}, &a);
    region_of({c.b}, &b);
    EXPECT_EQ(cnt_boolean(&a, &b, &out, c.op, 0, 0), c.code);
    ASSERT_EQ(out.count, c.count);
    // An empty list has no element 0 to look at.
    if (c.count) {
      EXPECT_EQ(result(0)->contour_count, c.loops);
    }
    EXPECT_NEAR(area(), c.area, 1e-9);
    // region_of fills a and b afresh for each case, so the previous points and results are
    // released first.
    TearDown();
    SetUp();
  }
}

// The squares touch along x = 1 without overlapping. The shared edge has to vanish: one loop of
// area 1 + 1 = 2, not two contours side by side.
TEST_F(ContourBool, SquaresSharingAnEdgeUniteIntoOneRectangle) {
  region_of({rect(0, 0, 1, 1)}, &a);
  region_of({rect(1, 0, 2, 1)}, &b);
  ASSERT_EQ(cnt_boolean(&a, &b, &out, CNT_BOOL_UNION, 0, 0), 1);
  ASSERT_EQ(out.count, 1);
  EXPECT_EQ(result(0)->contour_count, 1);
  EXPECT_NEAR(area(), 2, 1e-9);
  EXPECT_TRUE(result(0)->flags & CNT_LINES_ONLY);
}

TEST_F(ContourBool, CutAcrossOneSideMarksTheCutAndClearsItsEdgeByte) {
  region_of({rect(0, 0, 10, 10)}, &a);
  // An edge keeps its data at its start point. A's edges carry 7 and tags from 100 up, B's carry
  // 9, so the origin of every edge in the result can be told from its bytes.
  for (std::int32_t i = 0; i < a.point_count; ++i) {
    a.points[i].attribute = 7;
    a.points[i].tag = 100 + static_cast<std::uint32_t>(i);
  }
  region_of({rect(5, 2, 15, 8)}, &b);
  for (std::int32_t i = 0; i < b.point_count; ++i) b.points[i].attribute = 9;
  // B covers x from 5 to 10 and y from 2 to 8 of A, so 5 * 6 = 30 of the 100 goes and 70 stays.
  ASSERT_EQ(cnt_boolean(&a, &b, &out, CNT_BOOL_DIFFERENCE, 0, 0), 1);
  ASSERT_EQ(out.count, 1);
  const CONTOUR* r = result(0);
  ASSERT_EQ(r->contour_count, 1);
  EXPECT_NEAR(area(), 70, 1e-9);
  int cut_edges = 0;
  // Stops one short of the end because each pass looks at the edge from point i to point i + 1;
  // the last point only repeats the first.
  for (std::int32_t i = 0; i + 1 < r->point_count; ++i) {
    const CNT_PT& p = r->points[i];
    // The part of B's box within A, widened by 1e-9 so that computed crossing points on its border
    // count as on it.
    const bool on_cut = p.x >= 5 - 1e-9 && p.y >= 2 - 1e-9 && p.y <= 8 + 1e-9 && p.x <= 10 + 1e-9;
    const CNT_PT& n = r->points[i + 1];
    const bool edge_of_b = on_cut && n.x >= 5 - 1e-9 && n.y >= 2 - 1e-9 && n.y <= 8 + 1e-9 && n.x <= 10 + 1e-9;
    // Both ends in the box means the edge came from B's outline. Its attribute must be 0, neither
    // A's 7 nor B's 9. Of the two points where the outlines cross, one starts such an edge and the
    // other starts a remainder of A's right side; that second one falls in neither branch, and
    // only its mark is tested, below.
    if (edge_of_b) {
      ++cut_edges;
      EXPECT_EQ(p.attribute, 0) << p.x << ", " << p.y;
      EXPECT_TRUE(p.flags & CNT_PT_MEET);
    } else if (!on_cut) {
      EXPECT_EQ(p.attribute, 7) << p.x << ", " << p.y;
      EXPECT_GE(+p.tag, 100u);
    }
    if (p.x == 10 && (p.y == 2 || p.y == 8)) {
      EXPECT_TRUE(p.flags & CNT_PT_MEET);
    }
  }
  // The notch has three sides: along y = 2, along x = 5 and along y = 8.
  EXPECT_EQ(cut_edges, 3);
}

TEST_F(ContourBool, RefusalsComeBeforeAnyWork) {
  // An open A for a difference: 5, A untouched (it runs clockwise).
  CNT_BUILDER bl;
  cntb_init(&bl, 0, nullptr, 0);
  const std::vector<D_POINT> open = {{0, 0, 0}, {0, 5, 0}, {5, 5, 0}};
  for (std::size_t i = 0; i + 1 < open.size(); ++i) {
    const CNT_PRIM l = contour_test::line(open[i], open[i + 1]);
    ASSERT_EQ(cntb_add_primitive(&bl, &l, 1e-7, 0), 1);
  }
  // The contour is taken without cntb_close and its last point (5, 5) is not its start (0, 0), so
  // the take leaves it open.
  ASSERT_NE(cntb_take(&bl, &a, 1), nullptr);
  region_of({rect(1, 1, 2, 2)}, &b);
  const double x1 = a.points[1].x;
  EXPECT_EQ(cnt_boolean(&a, &b, &out, CNT_BOOL_DIFFERENCE, 0, 0), CNT_BOOL_OPEN_A);
  EXPECT_EQ(+a.points[1].x, x1);
  EXPECT_EQ(out.count, 0);
  // No points at all: 7.
  CONTOUR empty{};
  // A is replaced by a proper closed square, so that the empty B is the only ground left for a
  // refusal.
  cnt_free_points(&a);
  region_of({rect(0, 0, 1, 1)}, &a);
  EXPECT_EQ(cnt_boolean(&a, &empty, &out, CNT_BOOL_UNION, 0, 0), CNT_BOOL_NO_LOOPS);
}

// The queries are level with vertices on purpose. At y = 0 a ray meets the diamond exactly at (1,
// 0) or (-1, 0), where two edges join; counting both would turn inside into outside. For the vee,
// y = 0 only grazes the lower tip and y = 2 runs along its flat top, and neither may make a point
// at x = -5 count as inside.
TEST(ContourBoolTools, RayCountsAVertexItPassesThroughOnce) {
  const std::vector<D_POINT> diamond = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}};
  const std::vector<D_POINT> vee = {{0, 0, 0}, {2, 2, 0}, {-2, 2, 0}, {0, 0, 0}};
  struct Case {
    const std::vector<D_POINT>* ring;
    D_POINT q;
    int inside;
  } cases[] = {{&diamond, {0, 0, 0}, 1},     {&diamond, {-2, 0, 0}, 0}, {&diamond, {0.5, 0, 0}, 1},
               {&vee, {-5, 0, 0}, 0},        {&vee, {0, 1, 0}, 1},      {&vee, {-5, 2, 0}, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ring_point_inside(&c.q, c.ring->data(), static_cast<std::int32_t>(c.ring->size()), 1e-9), c.inside)
        << c.q;
  EXPECT_EQ(ring_orientation_sign(diamond.data(), 5), 1);
  D_POINT x{};
  const D_POINT p1{0, 0, 0}, p2{2, 2, 0}, p3{0, 2, 0}, p4{2, 0, 0}, p5{1, 1, 0}, p6{3, 3, 0};
  // The lines y = x and x + y = 2 meet at (1, 1). The second call takes two pieces of the same
  // line y = x, which have no single meeting point, so it returns 0.
  ASSERT_EQ(seg2_line_intersection(&p1, &p2, &p3, &p4, &x), 1);
  EXPECT_TRUE(geo_test::near_xy(x, {1, 1, 0}));
  EXPECT_EQ(seg2_line_intersection(&p1, &p2, &p5, &p6, &x), 0);
  EXPECT_EQ(seg2_point_on(&p5, &p1, &p2, 1e-9), 1);
  // (3, 3) is on the line through p1 and p2 but past the end (2, 2), so being collinear is not
  // enough.
  EXPECT_EQ(seg2_point_on(&p6, &p1, &p2, 1e-9), 0);
}

TEST_F(ContourBool, ListReplaceKeepsTheOrderOfTheOthers) {
  barr_init(&out, sizeof(CONTOUR));
  for (double x : {0.0, 10.0, 20.0}) {
    CONTOUR c{};
    region_of({rect(x, 0, x + 1, 1)}, &c);
    // The list copies the record, and with it the pointer to the points, so c is not freed here;
    // the fixture frees the points through the list.
    barr_append(&out, &c);
  }
  BARR repl{};
  barr_init(&repl, sizeof(CONTOUR));
  for (double x : {100.0, 200.0}) {
    CONTOUR c{};
    region_of({rect(x, 0, x + 1, 1)}, &c);
    barr_append(&repl, &c);
  }
  // Element 1, the square at x = 10, gives way to the two new ones: 3 - 1 + 2 = 4 contours, with 0
  // still before them and 20 after. Index 9, tried at the end, is beyond the list and is refused.
  ASSERT_EQ(cnt_list_replace_at(&out, &repl, 1), 1);
  ASSERT_EQ(out.count, 4);
  const double xs[] = {0, 100, 200, 20};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(+result(i)->points[0].x, xs[i]);
  EXPECT_EQ(cnt_list_replace_at(&out, &repl, 9), 0);
}

// A star-shaped ring round (cx, cy), counter-clockwise.
std::vector<D_POINT> star(std::mt19937& rng, double cx, double cy, int n) {
  // Angles grow in equal steps and only the radius is random, so the ring cannot cross itself. The
  // first point is not repeated at the end.
  std::uniform_real_distribution<double> r(6, 10);
  std::vector<D_POINT> v;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * GEO_PI * (i + 0.5) / n, d = r(rng);
    v.push_back({cx + d * std::cos(t), cy + d * std::sin(t), 0});
  }
  return v;
}

// GEOS wants a linear ring to end on its first point, so one more coordinate is written and the
// index wraps: with 5 points, i = 5 takes point 0 again. The ring takes over the coordinate
// sequence.
GEOSGeometry* geos_ring(GEOSContextHandle_t h, const std::vector<D_POINT>& ring) {
  GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(ring.size() + 1), 2);
  for (std::size_t i = 0; i <= ring.size(); ++i)
    GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(i), ring[i % ring.size()].x, ring[i % ring.size()].y);
  return GEOSGeom_createLinearRing_r(h, s);
}

GEOSGeometry* geos_polygon(GEOSContextHandle_t h, const std::vector<D_POINT>& ring,
                           const std::vector<D_POINT>* hole = nullptr) {
  // The polygon takes over the shell and the hole, so destroying it frees them too. Only the
  // pointer array stays with the caller, which is why it can be a local.
  GEOSGeometry* holes[1] = {hole ? geos_ring(h, *hole) : nullptr};
  return GEOSGeom_createPolygon_r(h, geos_ring(h, ring), hole ? holes : nullptr, hole ? 1 : 0);
}

TEST_F(ContourBool, AreasAgreeWithGeosOnSeededStars) {
  GEOSContextHandle_t h = GEOS_init_r();
  // A fixed seed repeats the same shapes from run to run, so a trial number in a failure message
  // can be looked up again.
  std::mt19937 rng(98);
  std::uniform_real_distribution<double> shift(-6, 6);
  for (int trial = 0; trial < 40; ++trial) {
    const auto ra = star(rng, 0, 0, 7 + trial % 5), rb = star(rng, shift(rng), shift(rng), 5 + trial % 7);
    GEOSGeometry* ga = geos_polygon(h, ra);
    GEOSGeometry* gb = geos_polygon(h, rb);
    // a and b are built anew for each operation, while ga and gb serve all three, since GEOS
    // overlays leave their operands alone.
    for (int op : {CNT_BOOL_DIFFERENCE, CNT_BOOL_UNION, CNT_BOOL_INTERSECTION}) {
      SCOPED_TRACE(testing::Message() << "trial " << trial << " op " << op);
      region_of({ra}, &a);
      region_of({rb}, &b);
      const int code = cnt_boolean(&a, &b, &out, op, 0, 0);
      GEOSGeometry* g = op == CNT_BOOL_DIFFERENCE ? GEOSDifference_r(h, ga, gb)
                        : op == CNT_BOOL_UNION    ? GEOSUnion_r(h, ga, gb)
                                                  : GEOSIntersection_r(h, ga, gb);
      double expected = 0;
      GEOSArea_r(h, g, &expected);
      GEOSGeom_destroy_r(h, g);
      // A relative tolerance means nothing at zero area, so an empty overlay is checked by the
      // return code instead. Otherwise the areas may differ by a millionth: 0.0002 for an area of
      // 200.
      if (expected < 1e-9) {
        EXPECT_EQ(code, CNT_BOOL_EMPTY);
      } else {
        EXPECT_EQ(code, CNT_BOOL_DONE);
        EXPECT_NEAR(area(), expected, 1e-6 * expected);
      }
      TearDown();
      SetUp();
    }
    GEOSGeom_destroy_r(h, ga);
    GEOSGeom_destroy_r(h, gb);
  }
  GEOS_finish_r(h);
}

// Each outline with a square hole (clockwise) somewhere inside it.
TEST_F(ContourBool, AreasAgreeWithGeosOnStarsWithHoles) {
  GEOSContextHandle_t h = GEOS_init_r();
  std::mt19937 rng(980);
  std::uniform_real_distribution<double> shift(-8, 8), centre(-2.5, 2.5);
  for (int trial = 0; trial < 60; ++trial) {
    const double ax = centre(rng), ay = centre(rng), bx = shift(rng), by = shift(rng);
    // The hole of B is placed relative to B's own centre, so it moves along with the outline.
    const double hx = bx + centre(rng), hy = by + centre(rng);
    const auto ra = star(rng, 0, 0, 9), rb = star(rng, bx, by, 8);
    // The last argument makes the squares clockwise, the direction in which area() subtracts them.
    const auto ha = rect(ax - 2, ay - 2, ax + 2, ay + 2, false), hb = rect(hx - 2, hy - 2, hx + 2, hy + 2, false);
    GEOSGeometry* ga = geos_polygon(h, ra, &ha);
    GEOSGeometry* gb = geos_polygon(h, rb, &hb);
    for (int op : {CNT_BOOL_DIFFERENCE, CNT_BOOL_UNION, CNT_BOOL_INTERSECTION}) {
      SCOPED_TRACE(testing::Message() << "trial " << trial << " op " << op);
      region_of({ra, ha}, &a);
      region_of({rb, hb}, &b);
      const int code = cnt_boolean(&a, &b, &out, op, 0, 0);
      GEOSGeometry* g = op == CNT_BOOL_DIFFERENCE ? GEOSDifference_r(h, ga, gb)
                        : op == CNT_BOOL_UNION    ? GEOSUnion_r(h, ga, gb)
                                                  : GEOSIntersection_r(h, ga, gb);
      double expected = 0;
      GEOSArea_r(h, g, &expected);
      GEOSGeom_destroy_r(h, g);
      if (expected < 1e-9) {
        EXPECT_EQ(code, CNT_BOOL_EMPTY);
      } else {
        EXPECT_EQ(code, CNT_BOOL_DONE);
        EXPECT_NEAR(area(), expected, 1e-6 * expected);
      }
      TearDown();
      SetUp();
    }
    // The geometries belong to the context h, so they go before GEOS_finish_r.
    GEOSGeom_destroy_r(h, ga);
    GEOSGeom_destroy_r(h, gb);
  }
  GEOS_finish_r(h);
}

}  // namespace contour_bool_test
