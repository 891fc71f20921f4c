#include "geom/curves/seg2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geom/curves/corner_ops.h"
#include "geom/tests/curves/contour_fixtures.h"
#include "geom/tests/geo_test.h"

namespace {

using geo_test::near_xy;

class Seg2dTest : public geo_test::GeoTest {};

CNT_PRIM quarter_arc() {  // centre (0, 0), radius 10, from (10, 0) to (0, 10) counter-clockwise
  CNT_PRIM a;
  const double h = 10 / std::sqrt(2.0);
  return *seg2d_set_arc(&a, 10, 0, 0, 10, h, h);
}

TEST_F(Seg2dTest, ConstructorsAndPolarPoints) {
  CNT_PRIM p, q;
  seg2d_point_polar_origin(&p, 1, 0);
  EXPECT_TRUE(near_xy(p.g.point, {0, 1, 0}));
  seg2d_set_point(&q, 0, 0);
  seg2d_point_polar(&p, 1, 0, &q);
  EXPECT_TRUE(near_xy(p.g.point, {1, 0, 0}));

  // Radius 5 over a chord of 8: the counter-clockwise arc bulges to the right.
  CNT_PRIM a, b, arc;
  seg2d_set_point(&a, 0, 0);
  seg2d_set_point(&b, 8, 0);
  ASSERT_NE(seg2d_arc_by_radius(&arc, &a, &b, 5), nullptr);
  EXPECT_TRUE(near_xy(arc.g.arc[1], {4, -2, 0}));
  EXPECT_EQ(seg2d_arc_by_radius(&arc, &a, &b, 3), nullptr);  // chord longer than the diameter

  const D_POINT up = {0, 1, 0};
  seg2d_set_point(&b, 2, 2);
  ASSERT_NE(seg2d_arc_by_tangent(&arc, &a, &b, &up), nullptr);
  D_POINT t;
  ASSERT_EQ(seg2d_direction(&arc, 0, &t), 1);
  EXPECT_TRUE(near_xy(t, up, 1e-9));
  seg2d_set_point(&b, 0, 5);
  EXPECT_EQ(seg2d_arc_by_tangent(&arc, &a, &b, &up), nullptr);  // b straight ahead
}

TEST_F(Seg2dTest, ReverseBoxLengthAndEnds) {
  CNT_PRIM c;
  seg2d_set_circle(&c, 1, 2, 3, 1);
  seg2d_reverse(&c);
  EXPECT_EQ(c.g.circle.dir, 0);
  seg2d_reverse(&c);
  EXPECT_EQ(c.g.circle.dir, 1);

  const CNT_PRIM q = quarter_arc();
  D_POINT lo, hi;
  ASSERT_EQ(seg2d_bbox(&q, &lo, &hi), 1);
  EXPECT_TRUE(near_xy(lo, {-10, -10, 0}, 1e-9));
  EXPECT_TRUE(near_xy(hi, {10, 10, 0}, 1e-9));
  EXPECT_NEAR(seg2d_length(&q), 5 * GEO_PI, 1e-9);

  D_POINT s, e;
  EXPECT_EQ(seg2d_end_points(&c, &s, &e), 0);
  CNT_PRIM p;
  seg2d_set_point(&p, 3, 4);
  ASSERT_EQ(seg2d_end_points(&p, &s, &e), 1);
  EXPECT_TRUE(near_xy(s, e));
}

TEST_F(Seg2dTest, ParameterAndPointAlong) {
  CNT_PRIM l;
  seg2d_set_line(&l, 0, 0, 0, 10);  // vertical: measured along y
  D_POINT p = {0, 4, 0};
  EXPECT_NEAR(seg2d_param_of_point(&l, &p), 0.4, 1e-12);
  seg2d_set_line(&l, 1, 1, 1 + 1e-9, 1 + 1e-9);  // shorter than the tolerance both ways
  EXPECT_EQ(seg2d_param_of_point(&l, &p), 0);

  const CNT_PRIM q = quarter_arc();
  const double h = 10 / std::sqrt(2.0);
  p = {h, h, 0};
  EXPECT_NEAR(seg2d_param_of_point(&q, &p), 0.5, 1e-9);
  p = {3, 3, 0};
  EXPECT_EQ(seg2d_param_of_point(&q, &p), 0);  // off the circle

  CNT_PRIM out;
  ASSERT_NE(seg2d_point_along(&q, 5 * GEO_PI / 2, 0, &out), nullptr);
  EXPECT_TRUE(near_xy(out.g.point, {h, h, 0}, 1e-9));
  ASSERT_NE(seg2d_point_along(&q, 0, 1, &out), nullptr);
  EXPECT_TRUE(near_xy(out.g.point, {0, 10, 0}, 1e-9));
  seg2d_set_line(&l, 0, 0, 10, 0);
  ASSERT_NE(seg2d_point_along(&l, 3, 1, &out), nullptr);
  EXPECT_TRUE(near_xy(out.g.point, {7, 0, 0}));

  // No sweep, no point (the arc's three points coincide on one side).
  CNT_PRIM flat;
  seg2d_set_arc(&flat, 1, 0, 1, 0, 1, 0);
  EXPECT_EQ(seg2d_point_along(&flat, 1, 0, &out), nullptr);
}

TEST_F(Seg2dTest, TrimExtendAndSetEnd) {
  struct Case {
    D_POINT at;
    int result;
    int first_kind, second_kind;
  };
  const Case cases[] = {
      {{4, 0, 0}, 1, CNTP_LINE, CNTP_LINE},
      {{10, 0, 0}, 1, CNTP_LINE, CNTP_POINT},  // at the end: the first stays whole
      {{0, 0, 0}, 1, CNTP_POINT, CNTP_LINE},
      {{12, 0, 0}, 0, CNTP_LINE, CNTP_LINE},
  };
  for (const Case& c : cases) {
    CNT_PRIM l, o;
    seg2d_set_line(&l, 0, 0, 10, 0);
    EXPECT_EQ(seg2d_trim_to_point(&l, &c.at, &o), c.result) << c.at;
    EXPECT_EQ(l.kind, c.first_kind) << c.at;
    EXPECT_EQ(o.kind, c.second_kind) << c.at;
    if (c.result && l.kind == CNTP_LINE) {
      EXPECT_TRUE(near_xy(l.g.line.end, c.at));
    }
  }

  CNT_PRIM l;
  seg2d_set_line(&l, 0, 0, 10, 0);
  ASSERT_EQ(seg2d_extend_end(&l, 1, 2), 1);
  EXPECT_TRUE(near_xy(l.g.line.end, {12, 0, 0}));
  ASSERT_EQ(seg2d_extend_end(&l, 0, -3), 1);  // negative: shortened
  EXPECT_TRUE(near_xy(l.g.line.start, {3, 0, 0}));

  CNT_PRIM q = quarter_arc();
  ASSERT_EQ(seg2d_extend_end(&q, 1, 5 * GEO_PI), 1);  // a further quarter of the circle
  EXPECT_TRUE(near_xy(q.g.arc[2], {-10, 0, 0}, 1e-9));
  EXPECT_TRUE(near_xy(q.g.arc[1], {0, 10, 0}, 1e-9));
  const D_POINT start = {10, 0, 0};
  EXPECT_EQ(seg2d_set_end(&q, 1, &start), 0);  // onto the other end
}

TEST_F(Seg2dTest, Offsets) {
  CNT_PRIM q = quarter_arc(), out;
  // Counter-clockwise: a positive distance moves outwards.
  ASSERT_EQ(seg2d_offset_side(&q, 2, 0, nullptr, &out), 1);
  EXPECT_TRUE(near_xy(out.g.arc[0], {12, 0, 0}, 1e-9));
  // To radius 0: the element becomes the arc's circle and the answer is 0.
  EXPECT_EQ(seg2d_offset_side(&q, -10, 0, nullptr, &out), 0);
  EXPECT_EQ(out.kind, CNTP_CIRCLE);
  EXPECT_NEAR(out.g.circle.radius, 10, 1e-9);
  // Beyond the centre without reverse: the chord moved along its right normal.
  ASSERT_EQ(seg2d_offset_side(&q, -12, 0, nullptr, &out), 1);
  EXPECT_EQ(out.kind, CNTP_LINE);

  CNT_PRIM l;
  seg2d_set_line(&l, 0, 0, 10, 0);
  const D_POINT shifts[2] = {{1, 0, 0}, {0, 0, 0}};
  ASSERT_EQ(seg2d_offset_side(&l, 2, 0, shifts, &out), 1);
  EXPECT_TRUE(near_xy(out.g.line.start, {1, -2, 0}));
  EXPECT_TRUE(near_xy(out.g.line.end, {10, -2, 0}));

  ASSERT_EQ(seg2d_parallel(&l, 2, 1, &out), 1);  // side set: to the left
  EXPECT_TRUE(near_xy(out.g.line.start, {0, 2, 0}));
  EXPECT_EQ(seg2d_parallel(&q, 10, 1, &out), 0);  // radius gone
}

TEST_F(Seg2dTest, TurnsFilletsAndTransform) {
  CNT_PRIM a, b, straight, arc;
  seg2d_set_line(&a, 0, 0, 10, 0);
  seg2d_set_line(&b, 10, 0, 10, 10);
  seg2d_set_line(&straight, 10, 0, 20, 0);
  int side = -1;
  ASSERT_EQ(seg2d_turn_side(&a, &b, &side), 1);
  EXPECT_EQ(side, 1);
  EXPECT_EQ(seg2d_turn_side(&a, &straight, &side), 0);
  EXPECT_EQ(seg2d_fillet_arc(&a, &straight, 2, &arc), 0);  // collinear corner

  ASSERT_EQ(seg2d_fillet_arc(&a, &b, 2, &arc), 1);
  EXPECT_TRUE(near_xy(arc.g.arc[0], {8, 0, 0}, 1e-9));
  EXPECT_TRUE(near_xy(arc.g.arc[2], {10, 2, 0}, 1e-9));
  // The connecting arc is that fillet; a reference point it does not start at finds none.
  const D_POINT at8 = {8, 0, 0}, at0 = {0, 0, 0};
  CNT_PRIM c2;
  ASSERT_NE(seg2d_connect(&c2, &a, &b, 2, &at8), nullptr);
  EXPECT_TRUE(near_xy(c2.g.arc[1], arc.g.arc[1], 1e-9));
  EXPECT_EQ(seg2d_connect(&c2, &a, &b, 2, &at0), nullptr);

  MAT4 m;
  mat4_identity(&m);
  const D_POINT shift = {1, 2, 0};
  mat4_translate(&m, &shift);
  CNT_PRIM c;
  seg2d_set_circle(&c, 0, 0, 4, 1);
  ASSERT_EQ(seg2d_transform(&c, &m), 1);
  EXPECT_TRUE(near_xy(c.g.circle.centre, {1, 2, 0}));
  EXPECT_EQ(c.g.circle.radius, 4);
  EXPECT_EQ(seg2d_flags_copy(0xffff), 4 | 0x1000 | 0x2000 | 0x4000);
}

// The square (0, 0)-(100, 100), counter-clockwise.
struct Square {
  CONTOUR c{};
  explicit Square(bool closed = true) {
    CNT_BUILDER b;
    cntb_init(&b, 0, nullptr, 0);
    const D_POINT p[4] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    for (int i = 0; i < (closed ? 4 : 3); ++i) {
      const CNT_PRIM l = contour_test::line(p[i], p[(i + 1) % 4]);
      cntb_add_primitive(&b, &l, 1e-7, 0);
    }
    if (closed) cntb_close(&b, 0, 1e-7, 0);
    cntb_take(&b, &c, 1);
  }
  ~Square() { cnt_free_points(&c); }
  std::vector<CNT_PRIM> pieces() const {
    BARR a;
    cnt_contour_prims(&c, 0, &a);
    std::vector<CNT_PRIM> v;
    for (std::int32_t i = 0; i < a.count; ++i) v.push_back(*static_cast<CNT_PRIM*>(barr_at(&a, i)));
    cnt_prim_list_free(&a);
    return v;
  }
  bool has_vertex(D_POINT q) const {
    for (std::int32_t i = 0; i < c.point_count; ++i)
      if (std::hypot(c.points[i].x - q.x, c.points[i].y - q.y) < 1e-6) return true;
    return false;
  }
};

TEST_F(Seg2dTest, ContourEndDirections) {
  Square open(false);
  D_POINT p, d;
  ASSERT_EQ(contour_first_dir(&open.c, 0, &p, &d), 1);
  EXPECT_TRUE(near_xy(p, {0, 0, 0}));
  EXPECT_TRUE(near_xy(d, {1, 0, 0}));
  ASSERT_EQ(contour_last_dir(&open.c, 1, &p, &d), 1);
  EXPECT_TRUE(near_xy(p, {0, 100, 0}));
  EXPECT_TRUE(near_xy(d, {1, 0, 0}));  // (-1, 0) negated
}

TEST_F(Seg2dTest, CornerKinds) {
  const D_POINT corner = {100, 0, 0};
  struct Case {
    CORNER_REC rec;
    int pieces;           // after the operation
    D_POINT must_have[2];
    int arcs;
  };
  const Case cases[] = {
      {{1, {10, 20, 0, 0}}, 5, {{90, 0, 0}, {100, 20, 0}}, 0},     // chamfer
      {{3, {10, 10, 10, 0}}, 5, {{90, 0, 0}, {100, 10, 0}}, 1},    // radius corner
      {{4, {10, 0, 0, 0}}, 5, {{90, 0, 0}, {100, 10, 0}}, 1},      // fillet
      {{5, {10, 0, 0, 0}}, 5, {{90, 0, 0}, {100, 10, 0}}, 1},      // round notch
      {{6, {10, 0, 0, 0}}, 5, {{90, 0, 0}, {100, 10, 0}}, 0},      // straight notch
      {{7, {10, 20, 0, 0}}, 6, {{90, 0, 0}, {90, 20, 0}}, 0},      // rectangular notch
      {{2, {10, 20, 0, 0}}, 6, {{90, 20, 0}, {100, 20, 0}}, 0},    // rounded notch, d3 = 0: square
      {{2, {10, 20, 4, 0}}, 7, {{90, 0, 0}, {100, 20, 0}}, 1},     // rounded
      {{2, {10, 20, 50, 0}}, 6, {{90, 20, 0}, {100, 20, 0}}, 0},   // too large: stays square
  };
  for (const Case& k : cases) {
    Square s;
    ASSERT_EQ(corner_apply(&corner, &s.c, &k.rec, 1, 0, 77, 5), 1) << k.rec.kind << " " << k.rec.d[2];
    const auto pieces = s.pieces();
    EXPECT_EQ(static_cast<int>(pieces.size()), k.pieces) << k.rec.kind << " " << k.rec.d[2];
    EXPECT_FALSE(s.has_vertex(corner)) << k.rec.kind;
    for (const D_POINT& v : k.must_have) EXPECT_TRUE(s.has_vertex(v)) << k.rec.kind << " " << v;
    int arcs = 0, tagged = 0;
    for (const CNT_PRIM& p : pieces) {
      arcs += p.kind == CNTP_ARC;
      // Every rounding lies inside the square (a notch cuts into it).
      if (p.kind == CNTP_ARC) {
        EXPECT_TRUE(p.g.arc[1].x < 100 && p.g.arc[1].y > 0) << k.rec.kind << " " << p.g.arc[1];
      }
      tagged += p.link == 77;
    }
    EXPECT_EQ(arcs, k.arcs) << k.rec.kind << " " << k.rec.d[2];
    EXPECT_GE(tagged, 1) << k.rec.kind;
    EXPECT_TRUE(s.c.flags & CNT_CLOSED) << k.rec.kind;
  }
}

// A cut that ends within the search distance of a neighbour's far vertex
// takes that neighbour whole: the square becomes a triangle.
TEST_F(Seg2dTest, ACornerCutNearTheFarVerticesTakesTheNeighbours) {
  Square s;
  const D_POINT corner = {100, 0, 0};
  const CORNER_REC chamfer = {1, {98, 98, 0, 0}};
  ASSERT_EQ(corner_apply(&corner, &s.c, &chamfer, 5, 0, 0, 0), 1);
  EXPECT_EQ(s.pieces().size(), 3u);
  EXPECT_TRUE(s.has_vertex({0, 0, 0}));
  EXPECT_TRUE(s.has_vertex({100, 100, 0}));
}

TEST_F(Seg2dTest, CornerRefusals) {
  const D_POINT corner = {100, 0, 0};
  // Kind 0: nothing to do, the contour unchanged.
  Square s;
  const CORNER_REC none = {0, {10, 10, 0, 0}};
  EXPECT_EQ(corner_apply(&corner, &s.c, &none, 1, 0, 0, 0), 1);
  EXPECT_EQ(s.pieces().size(), 4u);
  // No corner near the point.
  const CORNER_REC chamfer = {1, {10, 10, 0, 0}};
  const D_POINT far = {50, 50, 0};
  EXPECT_EQ(corner_apply(&far, &s.c, &chamfer, 1, 1, 0, 0), 0);
  // The open end of a contour has no element after it.
  Square open(false);
  const D_POINT end = {0, 100, 0};
  EXPECT_EQ(corner_apply(&end, &open.c, &chamfer, 1, 1, 0, 0), 0);
  EXPECT_EQ(open.pieces().size(), 3u);
  // A chamfer wider than the contour fails without widening, and widening
  // stops once it has gone round.
  const CORNER_REC huge = {1, {500, 500, 0, 0}};
  EXPECT_EQ(corner_apply(&corner, &s.c, &huge, 1, 0, 0, 0), 0);
  EXPECT_EQ(corner_apply(&corner, &s.c, &huge, 1, 1, 0, 0), 0);
  EXPECT_EQ(s.pieces().size(), 4u);
}

}  // namespace
