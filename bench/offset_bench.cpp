// The constant-distance offset of a closed 20,000-vertex polyline through
// poly_offset_group against GEOS's single-sided buffer of the same ring with
// mitre joins (how a user of GEOS offsets one side of a line). The areas
// between the ring and its offset agree before the times are taken.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "geom/curves/poly_offset.h"
#include "geom/kernel/vec.h"

namespace {

// Builds one wavy ring and feeds it to two holders, which keep their prepared input between runs
// so that a timed run covers only the offset, the area and the clean-up of its result. Each
// benchmark first calls geos(), whose first call also compares the two areas, so set-up and check
// stay outside the timing loops.
constexpr int kVertices = 20000;
constexpr double kDistance = 5;

// Points run counterclockwise, without repeating the first at the end. For i = 5000, a is a
// quarter turn and sin(9a) is 1, giving radius 1060 and the point (0, 1060).
std::vector<D_POINT> ring() {
  std::vector<D_POINT> r;
  for (int i = 0; i < kVertices; ++i) {
    const double a = GEO_TWO_PI * i / kVertices, radius = 1000 + 60 * std::sin(9 * a);
    r.push_back({radius * std::cos(a), radius * std::sin(a), 0});
  }
  return r;
}

// Shoelace sum: counterclockwise rings give a positive area, the modulo joins the last point to
// the first, and an empty list gives 0.
double area(const std::vector<D_POINT>& p) {
  double a = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const D_POINT& u = p[i];
    const D_POINT& v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return a / 2;
}

struct Ours {
  POLY_STORE source{};
  std::int32_t group = 0;
  Ours() {
    poly_store_init(&source, 0);
    group = poly_group_add(&source, 0);
    const std::int32_t pl = poly_add(&source, group, 0);
    for (const D_POINT& p : ring()) poly_add_vertex(&source, pl, &p, 0);
    poly_close(&source, pl);
  }
  ~Ours() { poly_store_free(&source); }
  // The offset's area.
  double run() {
    POLY_STORE out;
    poly_store_init(&out, 0);
    const std::int32_t g = poly_offset_group(&source, &out, group, kDistance, kDistance, 0);
    std::vector<D_POINT> pts;
    // Without a resulting group or polyline, pts stays empty and the area is 0, which the
    // comparison in geos() rejects.
    if (const std::int32_t pl = g ? poly_first(&out, g) : 0) {
      D_POINT p;
      std::int32_t v = poly_vertex_first(&out, pl, &p, nullptr);
      for (std::int32_t k = 0; k < poly_count(&out, pl); ++k) {
        pts.push_back(p);
        v = poly_vertex_next(&out, v, &p, nullptr);
      }
    }
    poly_store_free(&out);
    return area(pts);
  }
};

struct Geos {
  GEOSContextHandle_t ctx = GEOS_init_r();
  GEOSGeometry* line = nullptr;
  GEOSBufferParams* params = nullptr;
  Geos() {
    const std::vector<D_POINT> r = ring();
    // One point more than the ring: a line string closes only by repeating its first point, which
    // the modulo below supplies.
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(ctx, static_cast<unsigned>(r.size() + 1), 2);
    for (std::size_t i = 0; i <= r.size(); ++i)
      GEOSCoordSeq_setXY_r(ctx, s, static_cast<unsigned>(i), r[i % r.size()].x, r[i % r.size()].y);
    // The line takes ownership of the sequence, so the destructor frees only the line.
    line = GEOSGeom_createLineString_r(ctx, s);
    params = GEOSBufferParams_create_r(ctx);
    GEOSBufferParams_setJoinStyle_r(ctx, params, GEOSBUF_JOIN_MITRE);
    // A high limit keeps the mitred corners from being cut short.
    GEOSBufferParams_setMitreLimit_r(ctx, params, 1000);
    GEOSBufferParams_setSingleSided_r(ctx, params, 1);
  }
  ~Geos() {
    GEOSBufferParams_destroy_r(ctx, params);
    GEOSGeom_destroy_r(ctx, line);
    GEOS_finish_r(ctx);
  }
  // The band's area.
  double run() const {
    GEOSGeometry* band = GEOSBufferWithParams_r(ctx, line, params, kDistance);
    double a = 0;
    GEOSArea_r(ctx, band, &a);
    GEOSGeom_destroy_r(ctx, band);
    return a;
  }
};

Ours& ours() {
  static Ours o;
  return o;
}
const Geos& geos() {
  static const Geos g;
  static const bool checked = [&] {
    // The subtraction expects an inward offset; an outward one would make it negative and fail. A
    // band of 30,000 may differ by 0.03.
    const double between = area(ring()) - ours().run(), band = g.run();
    bench_require(std::fabs(between - band) <= 1e-6 * band,
                  "areas " + std::to_string(between) + " and " + std::to_string(band));
    return true;
  }();
  (void)checked;
  return g;
}

void BM_poly_offset_group(benchmark::State& state) {
  // Called for its one-time check; the result isn't needed here.
  geos();
  Ours& o = ours();
  for (auto _ : state) benchmark::DoNotOptimize(o.run());
}

void BM_geos_single_sided_buffer(benchmark::State& state) {
  const Geos& g = geos();
  for (auto _ : state) benchmark::DoNotOptimize(g.run());
}

BENCHMARK(BM_poly_offset_group)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_geos_single_sided_buffer)->Unit(benchmark::kMillisecond);

// Initialising the array registers the ratio before main runs; its strings must match the
// benchmark function names.
[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"poly_offset_group / GEOS single-sided buffer (20,000 vertices, closed)", "BM_poly_offset_group",
                 "BM_geos_single_sided_buffer", {}, 2}),
};

}  // namespace
