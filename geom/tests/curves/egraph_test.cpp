// Edge graphs: nodes and splitting, loop tracing and the turn rule, offsets
// in both join modes, and Booleans and offsets against GEOS on seeded stars.
#include "geom/curves/egraph.h"

#include <geos_c.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/objects/contour_ops.h"
#include "geom/curves/contour_bool.h"
#include "geom/curves/seg2d.h"
#include "geom/tests/curves/contour_fixtures.h"

namespace egraph_test {

using contour_test::rect;
using contour_test::region_of;

CNT_PRIM line(double x1, double y1, double x2, double y2) { return contour_test::line({x1, y1, 0}, {x2, y2, 0}); }

class Egraph : public geo_test::GeoTest {
 protected:
  // Several tests call TearDown and then SetUp in mid-test to go on with an empty graph, so the
  // two must stay an exact pair.
  void SetUp() override {
    geo_test::GeoTest::SetUp();
    egraph_init(&g);
    barr_init(&out, sizeof(CONTOUR));
  }
  // The contours in out own their points, so these are freed while the array still lists them, and
  // the array itself after that. The join mode and the orientation are set without naming a graph
  // and outlast it, so they go back to 0 here; otherwise one test's choice would leak into the
  // next.
  void TearDown() override {
    egraph_free(&g);
    cnt_list_free_points(&out);
    barr_free(&out);
    out = {};
    egraph_set_equidistant_mode(0);
    egraph_set_orientation(0);
    geo_test::GeoTest::TearDown();
  }
  // Adds the ring's sides in the order given. The modulo joins the last point to the first, so p
  // must not repeat its first point at the end.
  void polygon(const std::vector<D_POINT>& p) {
    for (std::size_t i = 0; i < p.size(); ++i) {
      const D_POINT& a = p[i];
      const D_POINT& b = p[(i + 1) % p.size()];
      const CNT_PRIM l = line(a.x, a.y, b.x, b.y);
      egraph_add_element(&g, &l, 1, 0);
    }
  }
  // Loops still standing, and how many of them are closed.
  int live_loops(int* closed) const {
    // A removed loop keeps its slot in g.loops, so g.loops.count alone may be too high.
    int n = 0;
    *closed = 0;
    for (std::int32_t i = 0; i < g.loops.count; ++i)
      if (!egraph_loop(&g, i)->removed) {
        ++n;
        *closed += egraph_loop(&g, i)->closed == 1;
      }
    return n;
  }
  // Sums the areas as cnt_area gives them, with no absolute value taken. Whatever an earlier call
  // left in out is counted too, so a test that fills out repeatedly has to empty it in between.
  double area() const {
    double s = 0;
    for (std::int32_t i = 0; i < out.count; ++i) {
      const double a = cnt_area(static_cast<const CONTOUR*>(barr_at(&out, i)));
      s += a;
    }
    return s;
  }

  EGRAPH g{};
  BARR out{};
};

TEST_F(Egraph, NearEndsShareANodeAndTinyElementsAddNothing) {
  // The start of b is about 1.4e-9 away from the end of a, so both use one node and the graph has
  // 3 nodes, not 4. The tiny element is 1e-9 long and answers -1 instead of an edge index.
  const CNT_PRIM a = line(0, 0, 5, 0), b = line(5 + 1e-9, 1e-9, 5, 4), tiny = line(1, 1, 1 + 1e-9, 1);
  EXPECT_EQ(egraph_add_element(&g, &a, 1, 0), 0);
  EXPECT_EQ(egraph_add_element(&g, &b, 1, 0), 1);
  EXPECT_EQ(g.nodes.count, 3);
  EXPECT_EQ(egraph_edge(&g, 1)->start, egraph_edge(&g, 0)->end);
  EXPECT_EQ(egraph_add_element(&g, &tiny, 1, 0), -1);
  EXPECT_EQ(g.edges.count, 2);
  // Without keep_direction the element is reversed.
  const CNT_PRIM c = line(5, 4, 0, 4);
  ASSERT_EQ(egraph_add_element(&g, &c, 0, 2.5), 2);
  EXPECT_EQ(egraph_node(&g, egraph_edge(&g, 2)->start)->x, 0);
  EXPECT_EQ(egraph_edge(&g, 2)->value, 2.5);
}

TEST_F(Egraph, CrossingLinesSplitIntoFourEdgesAtOneNewNode) {
  const CNT_PRIM a = line(0, 0, 4, 4), b = line(0, 4, 4, 0);
  egraph_add_element(&g, &a, 1, 0);
  egraph_add_element(&g, &b, 1, 0);
  egraph_intersect(&g);
  ASSERT_EQ(g.edges.count, 4);
  EXPECT_EQ(g.nodes.count, 5);
  // The four line ends take nodes 0 to 3, so the crossing point is node 4.
  const EGRAPH_NODE* x = egraph_node(&g, 4);
  EXPECT_NEAR(x->x, 2, 1e-9);
  EXPECT_NEAR(x->y, 2, 1e-9);
  int at_x = 0;
  // Each of the four edges must touch the new node with one end. A line left whole beside its
  // halves would break the count.
  for (std::int32_t i = 0; i < 4; ++i) at_x += (egraph_edge(&g, i)->start == 4) + (egraph_edge(&g, i)->end == 4);
  EXPECT_EQ(at_x, 4);
}

TEST_F(Egraph, SquareTracesOneLoopAndAFigureEightTwo) {
  polygon(rect(0, 0, 2, 2));
  egraph_find_loops(&g);
  int closed = 0;
  EXPECT_EQ(live_loops(&closed), 1);
  EXPECT_EQ(closed, 1);
  CONTOUR c{};
  ASSERT_EQ(egraph_loop_contour(&g, 0, &c), 1);
  EXPECT_NEAR(cnt_area(&c), 4, 1e-9);
  cnt_free_points(&c);
  const D_POINT inside = {1, 1, 0}, outside = {5, 5, 0};
  EXPECT_EQ(egraph_loop_by_point(&g, &inside), 0);
  EXPECT_EQ(egraph_loop_by_point(&g, &outside), -1);

  TearDown();
  SetUp();
  // The sides from (0, 0) to (2, 2) and from (2, 0) to (0, 2) cross at (1, 1). egraph_intersect
  // has to run before the loops are sought, since only then is there a node at which the outline
  // falls into two triangles.
  polygon({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}});
  egraph_intersect(&g);
  egraph_find_loops(&g);
  EXPECT_EQ(live_loops(&closed), 2);
  EXPECT_EQ(closed, 2);
}

TEST_F(Egraph, TheWalkTurnsLeftAndGoesBackOnlyWhenItMust) {
  const CNT_PRIM e = line(0, 0, 1, 0), straight = line(1, 0, 2, 0), left = line(1, 0, 1, 1), right = line(1, 0, 1, -1),
                 back = line(1, 0, 0, 0);
  // The edges get the indices 0 to 4 in this order, and edge 0 is the one the walk arrives on. An
  // answer of 1 means that the last index passed wins over the one before it. The pairs are also
  // asked in swapped order, to show that the turn decides and not the position.
  for (const CNT_PRIM* p : {&e, &straight, &left, &right, &back}) egraph_add_element(&g, p, 1, 0);
  EXPECT_EQ(egraph_choose_next(&g, 0, 1, 2), 1);  // left beats straight
  EXPECT_EQ(egraph_choose_next(&g, 0, 2, 1), 0);
  EXPECT_EQ(egraph_choose_next(&g, 0, 1, 3), 0);  // straight beats right
  EXPECT_EQ(egraph_choose_next(&g, 0, 3, 4), 0);  // back loses
  EXPECT_EQ(egraph_choose_next(&g, 0, 4, 3), 1);
  // With the orientation set to 1, the same pair gives the opposite answer: going back now wins
  // over the right turn.
  egraph_set_orientation(1);
  EXPECT_EQ(egraph_choose_next(&g, 0, 3, 4), 1);
}

TEST_F(Egraph, DisjointSquaresUniteAsTheyAreAndDoNotIntersect) {
  CONTOUR a{}, b{};
  region_of({rect(0, 0, 1, 1)}, &a);
  region_of({rect(3, 0, 4, 1)}, &b);
  EXPECT_EQ(egraph_contour_boolean(&a, &b, &out, 2, 0, 0), EGRAPH_DONE);
  EXPECT_EQ(out.count, 2);
  // Kind 3 is the intersection and kind 2 the union. An empty result leaves the two contours of
  // the union in out, so callers have to look at the code and not at the count.
  EXPECT_EQ(egraph_contour_boolean(&a, &b, &out, 3, 0, 0), EGRAPH_NOTHING);
  EXPECT_EQ(out.count, 2);
  cnt_free_points(&a);
  cnt_free_points(&b);
}

TEST_F(Egraph, SquareOffsetOutwardsExtendsItsSidesOrRoundsItsCorners) {
  CONTOUR sq{};
  region_of({rect(0, 0, 4, 4)}, &sq);
  egraph_offset_contour(&g, &sq, 1);
  EXPECT_EQ(g.edges.count, 4);
  ASSERT_EQ(egraph_result_contours(&g, &out), 1);
  ASSERT_EQ(out.count, 1);
  // Each side moves out by 1 and is extended to meet its neighbours, so the square grows from 4 to
  // 6 wide and 6 * 6 = 36.
  EXPECT_NEAR(area(), 36, 1e-9);

  TearDown();
  SetUp();
  // The mode has to be set after TearDown, which puts it back to 0. sq is a local of the test, so
  // it survives the restart.
  egraph_set_equidistant_mode(1);
  egraph_offset_contour(&g, &sq, 1);
  ASSERT_EQ(g.edges.count, 8);
  int arcs = 0;
  for (std::int32_t i = 0; i < 8; ++i)
    if (egraph_edge(&g, i)->element.kind == CNTP_ARC) {
      ++arcs;
      SEG2D_CIRCLE c{};
      ASSERT_EQ(seg2d_arc_circle(&egraph_edge(&g, i)->element, &c), 1);
      EXPECT_NEAR(c.radius, 1, 1e-9);
      EXPECT_NEAR(std::fabs(c.sweep), GEO_PI / 2, 1e-9);
    }
  EXPECT_EQ(arcs, 4);
  ASSERT_EQ(egraph_result_contours(&g, &out), 1);
  // The area is taken over the arcs flattened into chords.
  EXPECT_GT(area(), 16 + 16 + 2.8);
  // Rounded, the area is 16 for the square, 4 * 4 * 1 for the strips along the sides and π for the
  // four quarter circles, about 35.14. Chords lie inside their arcs, so the measured area may fall
  // short of that but not exceed it.
  EXPECT_LE(area(), 16 + 16 + GEO_PI + 1e-9);
  cnt_free_points(&sq);
}

TEST_F(Egraph, AnArcOffsetInwardsByItsRadiusBecomesItsCentre) {
  CNT_PRIM arc{}, o{};
  seg2d_set_arc(&arc, 3, 0, 1, 2, 1 + std::sqrt(2.0), std::sqrt(2.0));  // radius 2 round (1, 0), counter-clockwise
  SEG2D_CIRCLE c{};
  ASSERT_EQ(seg2d_arc_circle(&arc, &c), 1);
  // The sign of an offset is relative to the direction of travel, so the value that shrinks an arc
  // depends on which way it turns.
  const double inwards = c.dir ? -2 : 2;
  ASSERT_EQ(egraph_offset_element(&arc, inwards, nullptr, 1, &o), 1);
  EXPECT_EQ(o.kind, CNTP_POINT);
  EXPECT_TRUE(geo_test::near_xy(o.g.point, {1, 0, 0}));
  // The fourth argument decides whether an arc shrunk to radius 0 is handed back as a point or
  // refused. In the opposite direction the radius grows from 2 to 4, which moves the start from
  // (3, 0) to (5, 0).
  EXPECT_EQ(egraph_offset_element(&arc, inwards, nullptr, 0, &o), 0);
  ASSERT_EQ(egraph_offset_element(&arc, -inwards, nullptr, 1, &o), 1);
  EXPECT_TRUE(geo_test::near_xy(o.g.arc[0], {5, 0, 0}));
}

// Horizontal sides move by 1, vertical ones by 2.
double side_value(const CNT_PRIM* e, void*) { return std::fabs(e->g.line.start.y - e->g.line.end.y) < 1e-9 ? 1 : 2; }

TEST_F(Egraph, LoopsOffsetEachEdgeByItsOwnValue) {
  CONTOUR sq{};
  region_of({rect(0, 0, 4, 4)}, &sq);
  ASSERT_EQ(egraph_add_contour_values(&g, &sq, nullptr, &side_value), 1);
  ASSERT_EQ(g.loops.count, 1);
  EXPECT_EQ(egraph_loop_flag(&g, 0), 1);
  // The walk begins with the cursor at -2, and each call moves it on until the loop is used up.
  std::int32_t cursor = -2;
  CNT_PRIM e{};
  double value = 0, total = 0;
  int n = 0;
  while (egraph_loop_next_element(&g, 0, &cursor, &e, &value, nullptr)) {
    total += value;
    ++n;
  }
  EXPECT_EQ(n, 4);
  // Two horizontal sides of value 1 and two vertical ones of value 2 add up to 6.
  EXPECT_EQ(total, 6);
  // One loop on its own, and the whole graph offset into another.
  ASSERT_EQ(egraph_offset_loop(&g, 0, &out), 1);
  // The horizontal sides move by 1 each, making the height 4 + 2 = 6, and the vertical ones by 2
  // each, making the width 4 + 4 = 8.
  EXPECT_NEAR(area(), 8 * 6, 1e-9);
  EGRAPH into;
  egraph_init(&into);
  ASSERT_EQ(egraph_offset(&into, &g), 1);
  int closed = 0;
  for (std::int32_t i = 0; i < into.loops.count; ++i) closed += egraph_loop_flag(&into, i) == 1;
  EXPECT_EQ(closed, 1);
  CONTOUR c{};
  ASSERT_EQ(egraph_loop_contour(&into, 0, &c), 1);
  EXPECT_NEAR(cnt_area(&c), 48, 1e-9);
  cnt_free_points(&c);
  egraph_free(&into);
  EXPECT_EQ(into.number, -1);
  cnt_free_points(&sq);
}

TEST_F(Egraph, ContourOffsetThroughTheSeams) {
  // contour_offset reaches the edge graph through function pointers shared by the whole process.
  // The checks up to the removal are EXPECTs, which do not leave the test early, so the pointers
  // are taken out again even when one fails.
  egraph_contour_seams_install();
  CONTOUR sq{};
  region_of({rect(0, 0, 2, 2)}, &sq);
  EXPECT_EQ(contour_offset(&sq, 0.5, &out), 1);
  EXPECT_NEAR(area(), 9, 1e-9);
  egraph_contour_seams_remove();
  EXPECT_EQ(contour_seams.copy, nullptr);
  cnt_free_points(&sq);
}

// The angles rise by 2π / n while the distance from the centre varies from 6 to 10. With n of 5 or
// more, each step is less than half a turn, so the outline runs counter-clockwise round its centre
// and cannot cross itself.
std::vector<D_POINT> star(std::mt19937& rng, double cx, double cy, int n) {
  std::uniform_real_distribution<double> r(6, 10);
  std::vector<D_POINT> v;
  for (int i = 0; i < n; ++i) {
    const double t = 2 * GEO_PI * (i + 0.5) / n, d = r(rng);
    v.push_back({cx + d * std::cos(t), cy + d * std::sin(t), 0});
  }
  return v;
}

// GEOS wants a closed ring, so the first point is written again at the end. The ring takes over
// the coordinate sequence and the polygon takes over the ring; the caller destroys only the
// polygon.
GEOSGeometry* geos_polygon(GEOSContextHandle_t h, const std::vector<D_POINT>& ring) {
  GEOSCoordSequence* s = GEOSCoordSeq_create_r(h, static_cast<unsigned>(ring.size() + 1), 2);
  for (std::size_t i = 0; i <= ring.size(); ++i)
    GEOSCoordSeq_setXY_r(h, s, static_cast<unsigned>(i), ring[i % ring.size()].x, ring[i % ring.size()].y);
  return GEOSGeom_createPolygon_r(h, GEOSGeom_createLinearRing_r(h, s), nullptr, 0);
}

TEST_F(Egraph, BooleansAndOffsetsAgreeWithGeosOnSeededStars) {
  GEOSContextHandle_t h = GEOS_init_r();
  // The fixed seed makes a failing trial come up again on the next run.
  std::mt19937 rng(158);
  std::uniform_real_distribution<double> shift(-6, 6), grow(0.05, 0.4);
  for (int trial = 0; trial < 30; ++trial) {
    const auto ra = star(rng, 0, 0, 7 + trial % 5), rb = star(rng, shift(rng), shift(rng), 5 + trial % 7);
    GEOSGeometry* ga = geos_polygon(h, ra);
    GEOSGeometry* gb = geos_polygon(h, rb);
    CONTOUR a{}, b{};
    region_of({ra}, &a);
    region_of({rb}, &b);
    for (int kind : {1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << "trial " << trial << " kind " << kind);
      GEOSGeometry* r = kind == 1 ? GEOSDifference_r(h, ga, gb) : kind == 2 ? GEOSUnion_r(h, ga, gb)
                                                                            : GEOSIntersection_r(h, ga, gb);
      double expected = 0;
      GEOSArea_r(h, r, &expected);
      GEOSGeom_destroy_r(h, r);
      const int code = egraph_contour_boolean(&a, &b, &out, kind, 0, 0);
      // Where GEOS finds no area, the answer must be EGRAPH_NOTHING. Otherwise the allowed
      // difference scales with the expected area.
      if (expected < 1e-9) {
        EXPECT_EQ(code, EGRAPH_NOTHING);
      } else {
        EXPECT_EQ(code, EGRAPH_DONE);
        EXPECT_NEAR(area(), expected, 1e-6 * expected);
      }
      // The points are freed before the array is cut to length 0, because afterwards the contours
      // are no longer listed. Without this, area() would add the results of earlier kinds to the
      // next one.
      cnt_list_free_points(&out);
      barr_truncate(&out, 0);
    }
    // The outward offset against a mitred buffer.
    const double d = grow(rng);
    // The mitre limit of 1e6 is far above what these corners reach, so GEOS does not bevel them.
    // That matches the default join mode, which extends the sides until they meet.
    GEOSGeometry* buf = GEOSBufferWithStyle_r(h, ga, d, 8, GEOSBUF_CAP_FLAT, GEOSBUF_JOIN_MITRE, 1e6);
    double expected = 0;
    GEOSArea_r(h, buf, &expected);
    GEOSGeom_destroy_r(h, buf);
    EGRAPH og;
    egraph_init(&og);
    egraph_offset_contour(&og, &a, d);
    EXPECT_EQ(egraph_result_contours(&og, &out), 1);
    EXPECT_NEAR(area(), expected, 1e-6 * expected) << "trial " << trial << " offset " << d;
    egraph_free(&og);
    cnt_list_free_points(&out);
    barr_truncate(&out, 0);
    cnt_free_points(&a);
    cnt_free_points(&b);
    GEOSGeom_destroy_r(h, ga);
    GEOSGeom_destroy_r(h, gb);
  }
  // The context goes last, since every geometry was made and destroyed through it.
  GEOS_finish_r(h);
}

}  // namespace egraph_test
