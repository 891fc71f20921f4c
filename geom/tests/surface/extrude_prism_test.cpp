/*
 * Sweeps contours through cntr_extrude_prism and measures what comes out: faces, free edges,
 * volume, extents and face bytes. The contours come from region or open_chain, which keep them in
 * contours_ and hand out pointers. Objects recorded in made_ and the contours are released by
 * TearDown, so the tests do not free them. One test leaves contours aside, feeds a point chain
 * straight to extrude_strip_from_chain and frees its own chain and grid.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "geom/model/o_extents.h"
#include "geom/surface/extrude_prism.h"
#include "geom/tests/curves/contour_fixtures.h"
#include "geom/tests/surface/surf_fixture.h"

namespace {

class ExtrudePrismTest : public surf_test::SurfTest {
 protected:
  void TearDown() override {
    for (CONTOUR& c : contours_) cnt_free_points(&c);
    for (ENT_HEADER* e : made_) obj_destroy(e, nullptr);
    SurfTest::TearDown();
  }
  // Closed polygons as one region (the first the border, the others holes).
  CONTOUR* region(std::initializer_list<std::vector<D_POINT>> loops) {
    contours_.emplace_back();
    contour_test::region_of(loops, &contours_.back());
    return &contours_.back();
  }
  // A 10 x 10 square with a 4 x 4 square hole in its middle.
  CONTOUR* holed() { return region({contour_test::rect(0, 0, 10, 10), contour_test::rect(3, 3, 7, 7, false)}); }
  // An open polyline through the points.
  CONTOUR* open_chain(std::initializer_list<D_POINT> points) {
    const std::vector<D_POINT> p(points);
    CNT_BUILDER b;
    cntb_init(&b, 0, nullptr, 0);
    // n points give n - 1 lines; no line runs back to the first point, which keeps the chain open.
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
      const CNT_PRIM l = contour_test::line(p[i], p[i + 1]);
      EXPECT_EQ(cntb_add_primitive(&b, &l, 1e-7, 0), 1);
    }
    contours_.emplace_back();
    EXPECT_NE(cntb_take(&b, &contours_.back(), 1), nullptr);
    return &contours_.back();
  }
  ENT_HEADER* extrude(const CONTOUR* c, const MAT4* placement, D_POINT v, int caps,
                      const std::uint8_t* options = nullptr) {
    // Starts as a non-null value that is no object, so a failing call has to write null itself for
    // the check below to hold.
    ENT_HEADER* out = reinterpret_cast<ENT_HEADER*>(1);
    const int ok = cntr_extrude_prism(c, placement, &v, 1.0, caps, &out, options);
    EXPECT_EQ(ok != 0, out != nullptr);
    if (out) made_.push_back(out);
    return out;
  }
  // A failed ASSERT leaves only this helper; the calling test goes on.
  static void extents(ENT_HEADER* e, D_POINT* lo, D_POINT* hi) { ASSERT_TRUE(obj_extents(e, lo, hi)); }
  static int count_byte(const surf_test::Measure& m, std::uint8_t b) {
    return static_cast<int>(std::count(m.materials.begin(), m.materials.end(), b));
  }
  // The first point is not repeated at the end. With n = 4 and r = 1 the corners run (1,0), (0,1),
  // (-1,0), (0,-1); ccw = false runs them the other way, as a hole needs.
  static std::vector<D_POINT> ngon(int n, double r, bool ccw = true) {
    std::vector<D_POINT> p;
    for (int i = 0; i < n; ++i) {
      const double a = (ccw ? 1 : -1) * GEO_TWO_PI * i / n;
      p.push_back({r * std::cos(a), r * std::sin(a), 0});
    }
    return p;
  }
  // A deque, since a test may hold several of these pointers at once and adding at the end of a
  // deque does not move the elements already there.
  std::deque<CONTOUR> contours_{};
  std::vector<ENT_HEADER*> made_;
};

TEST_F(ExtrudePrismTest, ClosedOpenAndHoledContours) {
  struct Case {
    const char* name;
    CONTOUR* contour;
    int caps;
    int faces;
    int free_edges;  // 0: a closed body
    double volume;
  };
  // Without caps the box keeps 4 bottom and 4 top edges free. The open chain gets no caps although
  // they are asked for: its 2 faces share the middle upright, leaving 2 bottom, 2 top and 2 outer
  // edges, 6 in all. The holed outline has area 100 - 16 = 84.
  const Case cases[] = {
      {"box with caps", region({contour_test::rect(0, 0, 4, 2)}), 1, 6, 0, 24},
      {"box without caps", region({contour_test::rect(0, 0, 4, 2)}), 0, 4, 8, 0},
      {"open chain with caps", open_chain({{0, 0, 0}, {4, 0, 0}, {4, 2, 0}}), 1, 2, 6, 0},
      // Two bands of four faces and two caps that keep the hole.
      {"outline with a hole", holed(), 1, 10, 0, 84 * 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ENT_HEADER* e = extrude(c.contour, nullptr, {0, 0, 3}, c.caps);
    ASSERT_NE(e, nullptr);
    const surf_test::Measure m = surf_test::measure_object(e);
    EXPECT_EQ(m.faces, c.faces);
    EXPECT_EQ(m.free_edges, c.free_edges);
    if (c.free_edges == 0) {
      EXPECT_NEAR(m.volume, c.volume, 1e-9);
    }
    D_POINT lo, hi;
    extents(e, &lo, &hi);
    EXPECT_NEAR(lo.z, 0, 1e-12);
    EXPECT_NEAR(hi.z, 3, 1e-12);
  }
}

TEST_F(ExtrudePrismTest, CapBytesAndSideAttributes) {
  const std::uint8_t options[2] = {7, 9};
  // Sweeping down must still give a positive volume, 84 x 2 = 168. The two option bytes go to one
  // cap each, and the 4 + 4 side faces keep 0.
  ENT_HEADER* e = extrude(holed(), nullptr, {0, 0, -2}, 1, options);
  ASSERT_NE(e, nullptr);
  const surf_test::Measure m = surf_test::measure_object(e);
  EXPECT_EQ(count_byte(m, 7), 1);
  EXPECT_EQ(count_byte(m, 9), 1);
  EXPECT_EQ(count_byte(m, 0), 8);
  EXPECT_NEAR(m.volume, 84 * 2, 1e-9);
}

TEST_F(ExtrudePrismTest, PlacementTurnsTheSweepVector) {
  // The contour's plane stood up: local z becomes world -y, moved to x = 5.
  MAT4 placement;
  mat4_identity(&placement);
  mat4_rotate_axis(&placement, -1, GEO_PI / 2);
  const D_POINT shift{5, 0, 0};
  mat4_translate(&placement, &shift);
  D_POINT v{0, 0, 2};
  ENT_HEADER* out = nullptr;
  // Called directly because the vector is also an output: the placement turns v from (0, 0, 2) to
  // (0, -2, 0) in the caller's variable, which extrude would hide by taking it by value.
  ASSERT_EQ(cntr_extrude_prism(region({contour_test::rect(0, 0, 4, 1)}), &placement, &v, 1.0, 1, &out, nullptr), 1);
  made_.push_back(out);
  EXPECT_TRUE(geo_test::near(v, {0, -2, 0}, 1e-12));
  D_POINT lo, hi;
  extents(out, &lo, &hi);
  EXPECT_TRUE(geo_test::near(lo, {5, -2, 0}, 1e-9));
  EXPECT_TRUE(geo_test::near(hi, {9, 0, 1}, 1e-9));
  EXPECT_NEAR(surf_test::measure_object(out).volume, 8, 1e-9);
}

TEST_F(ExtrudePrismTest, LargeCapGivesTheSameBody) {
  // 300 corners pass the piece limits: the cap is divided, the body is not.
  const std::uint8_t options[2] = {5, 6};
  for (int n : {200, 300, 1000}) {
    SCOPED_TRACE(n);
    ENT_HEADER* e = extrude(region({ngon(n, 10), ngon(n / 10, 2, false)}), nullptr, {0, 0, 4}, 1, options);
    ASSERT_NE(e, nullptr);
    const surf_test::Measure m = surf_test::measure_object(e);
    EXPECT_EQ(m.free_edges, 0);
    // The hole has a tenth of the corners at radius 2, so for n = 300 this is a 300-gon of radius
    // 10 less a 30-gon of radius 2.
    const double area = surf_test::ngon_factor(n) * 100 - surf_test::ngon_factor(n / 10) * 4;
    EXPECT_NEAR(m.volume, 4 * area, 1e-6);
    EXPECT_EQ(count_byte(m, 5), count_byte(m, 6));
    if (n > 250) {
      EXPECT_GT(count_byte(m, 5), 1);
    }
  }
}

TEST_F(ExtrudePrismTest, StripMarksFollowTheChainPoints) {
  struct Case {
    std::uint16_t chain_mark;
    std::uint16_t edge_mark;
  };
  // Corner, point inside a curve, smooth joint; the piece number (bits 4+) plays no part.
  const Case cases[] = {{2, 0xC000}, {1, 0x4000}, {3, 0x6000}, {2 | 5 << 4, 0xC000}, {1 | 7 << 4, 0x4000}};
  BARR chain;
  barr_init(&chain, sizeof(CHAIN_PT));
  // The shift binds before the or: 2 | 5 << 4 is 82, whose low four bits are still 2. Tags run
  // from 1, so each row can be traced to its chain point.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const CHAIN_PT q{{static_cast<double>(i), 0, 0}, cases[i].chain_mark, static_cast<std::uint8_t>(i + 1)};
    barr_append(&chain, &q);
  }
  // A repeated point is passed over.
  const CHAIN_PT again{{4, 0, 0}, 2, 0};
  barr_append(&chain, &again);
  MAT4 sweep = model_test::shifted(0, 1, 2);
  SURF_GRID strip{};
  ASSERT_TRUE(surf_grid_init(&strip, 2));
  ASSERT_EQ(extrude_strip_from_chain(&strip, &chain, &sweep), 1);
  ASSERT_EQ(strip.rows, static_cast<std::int16_t>(std::size(cases)));
  for (int i = 0; i < strip.rows; ++i) {
    for (int c = 0; c < 2; ++c) {
      const GRID_PT* g = surf_grid_at(&strip, i, c);
      EXPECT_EQ(g->flags, cases[i].edge_mark) << i;
      EXPECT_EQ(g->tag, i + 1);
      EXPECT_TRUE(geo_test::near(g->p, {static_cast<double>(i), c ? 1.0 : 0.0, c ? 2.0 : 0.0}, 0));
    }
  }
  surf_grid_free(&strip);
  barr_free(&chain);
}

TEST_F(ExtrudePrismTest, FailuresLeaveNoObject) {
  CONTOUR empty{};
  mat4_identity(&empty.placement);
  EXPECT_EQ(extrude(&empty, nullptr, {0, 0, 1}, 1), nullptr);
  EXPECT_EQ(extrude(region({contour_test::rect(0, 0, 1, 1)}), nullptr, {0, 0, 0}, 1), nullptr);
  D_POINT v{0, 0, 1};
  ENT_HEADER* out = reinterpret_cast<ENT_HEADER*>(1);
  // The contour and vector are good here; the factor of 0.0 alone must make the call fail.
  EXPECT_EQ(cntr_extrude_prism(region({contour_test::rect(0, 0, 1, 1)}), nullptr, &v, 0.0, 1, &out, nullptr), 0);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
