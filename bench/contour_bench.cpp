// A region's area and its inside test against GEOS on the same polygon, in the
// same run: an outline of 2,000 vertices with 20 holes; the area against
// GEOSArea_r and 10,000 query points against unprepared GEOSContains_r and
// against prepared geometry (GEOSPrepare_r once, then GEOSPreparedContains_r:
// how a user of GEOS asks many points about one region). A point on no
// boundary answers alike in all three.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/bench_main.h"
#include "geom/curves/contour.h"
#include "geom/curves/contour_builder.h"

namespace {

// Builds one polygon with holes twice, as a CONTOUR in Region and as a GEOS polygon in Geos, both
// from the corners rings() returns, and times area and point tests on each. The first call of
// geos() creates both and runs check, so every benchmark calls it ahead of its loop, even those
// that use just the contour. The query points come from a fixed seed, which lets queries() be
// called again wherever they are needed and give the same points in the same order.
constexpr int kOutline = 2000;
constexpr int kHoles = 20;
constexpr int kHoleCorners = 12;
constexpr int kQueries = 10000;

using Ring = std::vector<D_POINT>;

// A wavy outline about the origin, and small round holes on a ring inside it,
// the holes running clockwise.
std::vector<Ring> rings() {
  std::vector<Ring> r(1);
  for (int i = 0; i < kOutline; ++i) {
    // Nine waves take the radius from 940 to 1060. The holes reach from 560 to 640 from the
    // origin, so they stay clear of the outline, and their centres lie about 188 apart, more than
    // the 80 of a hole's width.
    const double a = GEO_TWO_PI * i / kOutline, radius = 1000 + 60 * std::sin(9 * a);
    r[0].push_back({radius * std::cos(a), radius * std::sin(a), 0});
  }
  for (int h = 0; h < kHoles; ++h) {
    const double a = GEO_TWO_PI * h / kHoles;
    const D_POINT c = {600 * std::cos(a), 600 * std::sin(a), 0};
    Ring hole;
    for (int i = 0; i < kHoleCorners; ++i) {
      // The negative angle makes the hole run clockwise, against the outline's direction.
      const double b = -GEO_TWO_PI * i / kHoleCorners;
      hole.push_back({c.x + 40 * std::cos(b), c.y + 40 * std::sin(b), 0});
    }
    r.push_back(hole);
  }
  return r;
}

std::vector<D_POINT> queries() {
  std::mt19937 rng(7);
  // The square reaches past the largest radius of 1060, so the points can fall outside the outline
  // as well as inside it or in a hole.
  std::uniform_real_distribution<double> u(-1100, 1100);
  std::vector<D_POINT> q(kQueries);
  for (D_POINT& p : q) p = {u(rng), u(rng), 0};
  return q;
}

// The region as the contour builder makes it, its points straight lines.
struct Region {
  CONTOUR c{};
  Region() {
    CNT_BUILDER b;
    cntb_init(&b, 1, nullptr, 1);
    for (const Ring& ring : rings()) {
      for (std::size_t i = 0; i < ring.size(); ++i) {
        CNT_PRIM l{};
        l.kind = CNTP_LINE;
        l.g.line = {ring[i], ring[(i + 1) % ring.size()]};
        cntb_add_primitive(&b, &l, geo_tolerance, 0);
      }
      // Each ring is closed before the next one's lines are added, which keeps the outline and the
      // holes separate.
      if (!cntb_close(&b, 0, geo_tolerance, 0)) std::abort();
    }
    if (!cntb_take(&b, &c, 1)) std::abort();
    // This holds because every primitive added above is a CNTP_LINE; rings with arcs would need
    // the flag left off.
    c.flags |= CNT_LINES_ONLY;
  }
  ~Region() { cnt_free_points(&c); }
};

struct Geos {
  GEOSContextHandle_t ctx = GEOS_init_r();
  GEOSGeometry* polygon = nullptr;
  const GEOSPreparedGeometry* prepared = nullptr;
  std::vector<GEOSGeometry*> points;
  Geos() {
    const std::vector<Ring> r = rings();
    auto ring = [&](const Ring& corners) {
      // GEOS wants a ring's first point repeated at its end, hence one coordinate more than
      // corners: 2,001 for the outline and 13 for a hole. The modulo below supplies the repeat.
      GEOSCoordSequence* s = GEOSCoordSeq_create_r(ctx, static_cast<unsigned>(corners.size() + 1), 2);
      for (std::size_t i = 0; i <= corners.size(); ++i) {
        const D_POINT& p = corners[i % corners.size()];
        GEOSCoordSeq_setXY_r(ctx, s, static_cast<unsigned>(i), p.x, p.y);
      }
      return GEOSGeom_createLinearRing_r(ctx, s);
    };
    std::vector<GEOSGeometry*> holes;
    for (std::size_t h = 1; h < r.size(); ++h) holes.push_back(ring(r[h]));
    // The polygon takes over the outer ring and the holes, so they are not destroyed separately;
    // the vector holding the hole pointers remains ours.
    polygon = GEOSGeom_createPolygon_r(ctx, ring(r[0]), holes.data(), static_cast<unsigned>(holes.size()));
    prepared = GEOSPrepare_r(ctx, polygon);
    // The point geometries are made here so that the loops time the tests and not the allocation.
    for (const D_POINT& q : queries()) points.push_back(GEOSGeom_createPointFromXY_r(ctx, q.x, q.y));
  }
  ~Geos() {
    for (GEOSGeometry* p : points) GEOSGeom_destroy_r(ctx, p);
    // The prepared geometry refers to the polygon and goes before it; the context goes last
    // because the other destroy calls use it.
    GEOSPreparedGeom_destroy_r(ctx, prepared);
    GEOSGeom_destroy_r(ctx, polygon);
    GEOS_finish_r(ctx);
  }
};

// Both sides must give the same answers before their times mean anything.
void check(const Region& r, const Geos& g) {
  double area = 0;
  GEOSArea_r(g.ctx, g.polygon, &area);
  // The tolerance is relative: the area is about 3.05 million, so the two may differ by about 3.
  bench_require(std::fabs(cnt_area(&r.c) - area) <= 1e-6 * area,
                "areas " + std::to_string(cnt_area(&r.c)) + " and " + std::to_string(area));
  const std::vector<D_POINT> q = queries();
  for (std::size_t i = 0; i < q.size(); ++i) {
    // GEOS returns 1 for true, 0 for false and 2 for an error, so the result is compared with 1
    // instead of being used as a truth value.
    const bool ours = cnt_point_in_region(&r.c, &q[i]) == 1, theirs = GEOSContains_r(g.ctx, g.polygon, g.points[i]) == 1,
               prepared = GEOSPreparedContains_r(g.ctx, g.prepared, g.points[i]) == 1;
    bench_require(ours == theirs && ours == prepared, "the answers for point " + std::to_string(i));
  }
}

const Region& region() {
  static const Region r;
  return r;
}
const Geos& geos() {
  static const Geos g;
  // Initialised after g, and once; the comma operator runs check and then yields true.
  static const bool checked = (check(region(), g), true);
  (void)checked;
  return g;
}

void BM_cnt_area(benchmark::State& state) {
  geos();
  const CONTOUR* c = &region().c;
  for (auto _ : state) benchmark::DoNotOptimize(cnt_area(c));
}

void BM_geos_area(benchmark::State& state) {
  const Geos& g = geos();
  double area = 0;
  for (auto _ : state) {
    GEOSArea_r(g.ctx, g.polygon, &area);
    benchmark::DoNotOptimize(area);
  }
}

void BM_cnt_point_in_region(benchmark::State& state) {
  geos();
  const CONTOUR* c = &region().c;
  const std::vector<D_POINT> q = queries();
  for (auto _ : state) {
    int inside = 0;
    for (const D_POINT& p : q) inside += cnt_point_in_region(c, &p) == 1;
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_geos_contains(benchmark::State& state) {
  const Geos& g = geos();
  for (auto _ : state) {
    int inside = 0;
    for (GEOSGeometry* p : g.points) inside += GEOSContains_r(g.ctx, g.polygon, p) == 1;
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
}

// Preparation happened in the Geos constructor and check has already queried the prepared
// geometry, so the loop times the queries alone.
void BM_geos_prepared_contains(benchmark::State& state) {
  const Geos& g = geos();
  for (auto _ : state) {
    int inside = 0;
    for (GEOSGeometry* p : g.points) inside += GEOSPreparedContains_r(g.ctx, g.prepared, p) == 1;
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * kQueries);
}

BENCHMARK(BM_cnt_area);
BENCHMARK(BM_geos_area);
BENCHMARK(BM_cnt_point_in_region)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_geos_contains)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_geos_prepared_contains)->Unit(benchmark::kMillisecond);

// The area and the unprepared test carry limits of 1.5 and 2; the prepared comparison is given
// none.
[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"cnt_area / GEOSArea_r (2,000-vertex outline, 20 holes)", "BM_cnt_area", "BM_geos_area", {}, 1.5}),
    bench_ratio({"cnt_point_in_region / GEOSContains_r (10,000 points)", "BM_cnt_point_in_region", "BM_geos_contains",
                 {}, 2}),
    bench_ratio({"cnt_point_in_region / GEOSPreparedContains_r (10,000 points, one prepared region)",
                 "BM_cnt_point_in_region", "BM_geos_prepared_contains"}),
};

}  // namespace
