// Pieces and records for the contour tests.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "geom/curves/contour.h"
#include "geom/curves/contour_builder.h"
#include "geom/curves/contour_prim.h"
#include "geom/tests/geo_test.h"

namespace contour_test {

inline CNT_PRIM line(D_POINT a, D_POINT b, std::uint32_t tag = 0) {
  CNT_PRIM p{};
  p.kind = CNTP_LINE;
  p.g.line = {a, b};
  p.link = tag;
  return p;
}

inline CNT_PRIM arc(D_POINT a, D_POINT m, D_POINT b) {
  CNT_PRIM p{};
  p.kind = CNTP_ARC;
  p.g.arc[0] = a;
  p.g.arc[1] = m;
  p.g.arc[2] = b;
  return p;
}

// A run of two quadratic pieces (0,0)-(1,1)-(2,0) and (2,0)-(3,-1)-(4,0),
// the middle weights given; release with cntprim_free.
inline CNT_PRIM spline_run(double w1 = 1, double w2 = 1) {
  CNT_PRIM p{};
  p.kind = CNTP_SPLINE;
  p.g.spline.degree = 2;
  barr_init(&p.g.spline.pieces, sizeof(BEZIER_PIECE));
  BEZIER_PIECE b{};
  b.degree = 2;
  b.points[0] = {0, 0, 0, 1};
  b.points[1] = {1, 1, 0, w1};
  b.points[2] = {2, 0, 0, 1};
  barr_append(&p.g.spline.pieces, &b);
  b.points[0] = {2, 0, 0, 1};
  b.points[1] = {3, -1, 0, w2};
  b.points[2] = {4, 0, 0, 1};
  barr_append(&p.g.spline.pieces, &b);
  return p;
}

// A closed polygon through the corners (the first is not repeated) added and
// closed in the builder.
inline void add_polygon(CNT_BUILDER* b, std::initializer_list<D_POINT> corners) {
  const std::vector<D_POINT> c(corners);
  for (std::size_t i = 0; i < c.size(); ++i) {
    const CNT_PRIM l = line(c[i], c[(i + 1) % c.size()]);
    ASSERT_EQ(cntb_add_primitive(b, &l, 1e-7, 0), 1);
  }
}

// A record taken from a builder, released with the fixture.
struct Taken {
  CONTOUR c{};
  ~Taken() { cnt_free_points(&c); }
};


// A region of closed polygons built without the region checks (so their
// directions stay as given).
inline void region_of(std::initializer_list<std::vector<D_POINT>> contours, CONTOUR* out, int region = 1) {
  CNT_BUILDER b;
  cntb_init(&b, region, nullptr, 0);
  for (const auto& c : contours) {
    for (std::size_t i = 0; i < c.size(); ++i) {
      const CNT_PRIM l = line(c[i], c[(i + 1) % c.size()]);
      ASSERT_EQ(cntb_add_primitive(&b, &l, 1e-7, 0), 1);
    }
    ASSERT_EQ(cntb_close(&b, 0, 1e-7, 0), 1);
  }
  ASSERT_NE(cntb_take(&b, out, 1), nullptr);
}

inline std::vector<D_POINT> rect(double x0, double y0, double x1, double y1, bool ccw = true) {
  if (ccw) return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
  return {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}};
}

// Twice the signed area of contour i of a lines-only record.
inline double signed_area2(const CONTOUR* c, int i) {
  const int first = cnt_index_at(c, i), last = cnt_contour_last(c, i);
  double s = 0;
  for (int k = first; k < last; ++k)
    s += c->points[k].x * c->points[k + 1].y - c->points[k + 1].x * c->points[k].y;
  return s;
}

}  // namespace contour_test
