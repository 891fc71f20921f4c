// poly_offset_group at a constant distance against GEOS as the oracle: the
// mitre offset curve of seeded open polylines vertex by vertex, and the
// single-sided buffer of seeded closed ones offset far enough inwards that
// edges collapse, by the area between the polyline and its offset.
#include <geos_c.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "geom/curves/poly_offset.h"
#include "geom/tests/geo_test.h"

namespace {

class PolyOffsetGeosTest : public geo_test::GeoTest {
 protected:
  void SetUp() override {
    GeoTest::SetUp();
    h_ = GEOS_init_r();
  }
  void TearDown() override {
    GEOS_finish_r(h_);
    GeoTest::TearDown();
  }
  GEOSGeometry* line(const std::vector<D_POINT>& pts) {
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h_, static_cast<unsigned>(pts.size()), 2);
    for (unsigned i = 0; i < pts.size(); ++i) GEOSCoordSeq_setXY_r(h_, seq, i, pts[i].x, pts[i].y);
    return GEOSGeom_createLineString_r(h_, seq);
  }
  std::vector<D_POINT> coords(const GEOSGeometry* g) {
    std::vector<D_POINT> out;
    const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(h_, g);
    unsigned n = 0;
    GEOSCoordSeq_getSize_r(h_, seq, &n);
    for (unsigned i = 0; i < n; ++i) {
      double x, y;
      GEOSCoordSeq_getXY_r(h_, seq, i, &x, &y);
      out.push_back({x, y, 0});
    }
    return out;
  }
  // Our offset's one polyline (none: empty).
  static std::vector<D_POINT> ours(const std::vector<D_POINT>& pts, bool closed, double d) {
    POLY_STORE src, dst;
    poly_store_init(&src, 0);
    poly_store_init(&dst, 0);
    const std::int32_t g = poly_group_add(&src, 0);
    const std::int32_t pl = poly_add(&src, g, 0);
    for (const D_POINT& p : pts) poly_add_vertex(&src, pl, &p, 0);
    if (closed) poly_close(&src, pl);
    const std::int32_t made = poly_offset_group(&src, &dst, g, d, d, 0);
    std::vector<D_POINT> out;
    if (const std::int32_t r = made ? poly_first(&dst, made) : 0) {
      D_POINT p;
      std::int32_t v = poly_vertex_first(&dst, r, &p, nullptr);
      for (std::int32_t k = 0; k < poly_count(&dst, r); ++k) {
        out.push_back(p);
        v = poly_vertex_next(&dst, v, &p, nullptr);
      }
    }
    poly_store_free(&src);
    poly_store_free(&dst);
    return out;
  }
  static double area(const std::vector<D_POINT>& p) {
    double a = 0;
    for (std::size_t i = 0; i < p.size(); ++i) {
      const D_POINT& u = p[i];
      const D_POINT& v = p[(i + 1) % p.size()];
      a += u.x * v.y - v.x * u.y;
    }
    return a / 2;
  }
  GEOSContextHandle_t h_ = nullptr;
};

TEST_F(PolyOffsetGeosTest, OpenPolylinesMatchTheMitreOffsetCurve) {
  std::mt19937 rng(1065);
  std::uniform_real_distribution<double> len(20, 50), turn(0.2, 1.2), dist(0.5, 3), coin(0, 1);
  for (int n = 0; n < 100; ++n) {
    SCOPED_TRACE(n);
    // x-monotone, so that neither the polyline nor its offset crosses itself.
    std::vector<D_POINT> pts{{0, 0, 0}};
    double heading = 0;
    const int count = 4 + n % 8;
    for (int k = 1; k < count; ++k) {
      double t = coin(rng) < 0.5 ? -turn(rng) : turn(rng);
      if (std::fabs(heading + t) > 1.3) t = -t;
      heading += t;
      const double l = len(rng);
      pts.push_back({pts.back().x + l * std::cos(heading), pts.back().y + l * std::sin(heading), 0});
    }
    const double d = coin(rng) < 0.5 ? -dist(rng) : dist(rng);
    const auto got = ours(pts, false, d);
    GEOSGeometry* in = line(pts);
    GEOSGeometry* off = GEOSOffsetCurve_r(h_, in, d, 8, GEOSBUF_JOIN_MITRE, 1000);
    ASSERT_NE(off, nullptr);
    auto want = coords(off);
    GEOSGeom_destroy_r(h_, off);
    GEOSGeom_destroy_r(h_, in);
    // The oracle drops vertices whose turn is too slight to matter; every one
    // of its vertices is one of ours, in order.
    if (!want.empty() && vec3_distance(&want.front(), &got.front()) > vec3_distance(&want.back(), &got.front()))
      want.assign(want.rbegin(), want.rend());
    ASSERT_EQ(got.size(), pts.size());
    std::size_t at = 0;
    for (const D_POINT& w : want) {
      while (at < got.size() && vec3_distance(&got[at], &w) > 1e-9) ++at;
      ASSERT_LT(at, got.size()) << w << " is none of ours";
    }
    EXPECT_GE(want.size(), 2u);
  }
}

TEST_F(PolyOffsetGeosTest, ClosedPolylinesWithCollapsingEdgesMatchTheSingleSidedBuffer) {
  std::mt19937 rng(157);
  std::uniform_real_distribution<double> u(0, 1);
  int collapsed = 0;
  for (int n = 0; n < 60; ++n) {
    SCOPED_TRACE(n);
    // A convex polygon on a circle, counter-clockwise, with some short edges.
    const int k = 6 + n % 5;
    std::vector<double> angles;
    // Gaps below a half turn keep the centre inside.
    for (bool centred = false; !centred;) {
      angles.clear();
      for (int i = 0; i < k; ++i) angles.push_back(u(rng) * 2 * M_PI);
      std::sort(angles.begin(), angles.end());
      centred = angles.front() + 2 * M_PI - angles.back() < 0.9 * M_PI;
      for (int i = 1; i < k; ++i) centred = centred && angles[i] - angles[i - 1] < 0.9 * M_PI;
    }
    std::vector<D_POINT> pts;
    for (double a : angles) pts.push_back({50 * std::cos(a), 50 * std::sin(a), 0});
    double inradius = 1e300, shortest = 1e300;
    for (int i = 0; i < k; ++i) {
      const D_POINT& a = pts[i];
      const D_POINT& b = pts[(i + 1) % k];
      shortest = std::fmin(shortest, vec3_distance(&a, &b));
      inradius = std::fmin(inradius, std::fabs(a.x * b.y - b.x * a.y) / vec3_distance(&a, &b));
    }
    if (shortest < 1e-3) continue;
    const double d = (0.4 + 0.4 * u(rng)) * inradius;
    // Start in the middle of the first edge, so that the oracle's line ends
    // meet on a straight stretch.
    std::vector<D_POINT> ring{{(pts[0].x + pts[1].x) / 2, (pts[0].y + pts[1].y) / 2, 0}};
    for (int i = 1; i < k; ++i) ring.push_back(pts[i]);
    ring.push_back(pts[0]);
    const auto got = ours(ring, true, d);
    ASSERT_GE(got.size(), 3u);
    if (got.size() < static_cast<std::size_t>(k)) ++collapsed;
    std::vector<D_POINT> closed_line = ring;
    closed_line.push_back(ring.front());
    GEOSGeometry* in = line(closed_line);
    GEOSBufferParams* params = GEOSBufferParams_create_r(h_);
    GEOSBufferParams_setJoinStyle_r(h_, params, GEOSBUF_JOIN_MITRE);
    GEOSBufferParams_setMitreLimit_r(h_, params, 1000);
    GEOSBufferParams_setSingleSided_r(h_, params, 1);
    GEOSGeometry* band = GEOSBufferWithParams_r(h_, in, params, d);
    ASSERT_NE(band, nullptr);
    // The band's loops where edges collapse reach past the polygon: only its
    // part inside counts.
    GEOSGeometry* shell = GEOSGeom_createLinearRing_r(h_, GEOSCoordSeq_clone_r(h_, GEOSGeom_getCoordSeq_r(h_, in)));
    GEOSGeometry* polygon = GEOSGeom_createPolygon_r(h_, shell, nullptr, 0);
    GEOSGeometry* inside = GEOSIntersection_r(h_, band, polygon);
    double band_area = 0;
    GEOSArea_r(h_, inside, &band_area);
    GEOSGeom_destroy_r(h_, inside);
    GEOSGeom_destroy_r(h_, polygon);
    GEOSGeom_destroy_r(h_, band);
    GEOSBufferParams_destroy_r(h_, params);
    GEOSGeom_destroy_r(h_, in);
    const double between = area(pts) - area(got);
    EXPECT_NEAR(between, band_area, 1e-6 * band_area) << k << " sides, " << got.size() << " left";
  }
  EXPECT_GT(collapsed, 10);
}

}  // namespace
