// One hatch family of 2,000 lines over a 1,000-vertex polygon with 20 holes:
// hatch_fill against GEOS intersecting the same lines with the polygon
// prepared once (GEOSPrepare_r, a prepared test of each line before
// GEOSIntersection_r: how a user of GEOS cuts many lines by one region). The
// total lengths agree before the times are taken.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "geom/curves/hatch/hatch_fill.h"
#include "geom/kernel/vec.h"

namespace {

// Cuts one family of parallel lines by one holed polygon in two ways and adds up the length
// inside. Ours packs the edges and a byte pattern for hatch_fill; Geos holds a prepared polygon
// and ready-made line strings. ours() and geos() build their object on the first call, and geos()
// also compares the two totals. Both benchmarks call geos() before their loop, which keeps
// building and checking out of the time. The two sides describe the same lines only as long as
// both take kAngle and spacing().
constexpr int kOutline = 1000;
constexpr int kHoles = 20;
constexpr int kHoleCorners = 12;
constexpr int kLines = 2000;
constexpr double kAngle = 30;  // degrees
// The outline's radius peaks at 1,060, so 1,070 reaches past it in all directions.
constexpr double kReach = 1070;

using Ring = std::vector<D_POINT>;

std::vector<Ring> rings() {
  std::vector<Ring> r(1);
  for (int i = 0; i < kOutline; ++i) {
    // The radius swings between 940 and 1,060 in nine waves, which makes the outline concave in
    // places, so a line can cross it more than twice.
    const double a = GEO_TWO_PI * i / kOutline, radius = 1000 + 60 * std::sin(9 * a);
    r[0].push_back({radius * std::cos(a), radius * std::sin(a), 0});
  }
  for (int h = 0; h < kHoles; ++h) {
    const double a = GEO_TWO_PI * h / kHoles;
    // Hole centres lie about 188 apart and the holes are 80 across, so they do not touch. They end
    // at radius 640, well inside the outline's 940.
    const D_POINT c = {600 * std::cos(a), 600 * std::sin(a), 0};
    Ring hole;
    for (int i = 0; i < kHoleCorners; ++i) {
      // The minus sign runs the holes clockwise, against the outline's direction.
      const double b = -GEO_TWO_PI * i / kHoleCorners;
      hole.push_back({c.x + 40 * std::cos(b), c.y + 40 * std::sin(b), 0});
    }
    r.push_back(hole);
  }
  return r;
}

// Lines 2 × kReach / kLines apart across the whole polygon.
double spacing() { return 2 * kReach / kLines; }

struct Ours {
  BARR edges{};
  std::vector<std::uint8_t> pattern;
  Ours() {
    barr_init(&edges, sizeof(HATCH_EDGE));
    // Outline and holes go into one flat list, with no mark of the ring an edge came from.
    for (const Ring& ring : rings())
      for (std::size_t i = 0; i < ring.size(); ++i) {
        const D_POINT& a = ring[i];
        // The modulo closes the ring: the last corner's edge runs back to corner 0.
        const D_POINT& b = ring[(i + 1) % ring.size()];
        const HATCH_EDGE e{a.x, a.y, b.x, b.y};
        barr_append(&edges, &e);
      }
    // The finished pattern is 51 bytes: 11 single bytes and five doubles of 8.
    pattern.assign(9, 0);
    pattern.push_back(1);
    pattern.push_back(5);
    for (double v : {kAngle, 0.0, 0.0, 0.0, spacing()}) {
      std::uint64_t bits;
      std::memcpy(&bits, &v, sizeof v);
      // Least significant byte first, whatever the host's own byte order.
      for (int k = 0; k < 8; ++k) pattern.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
    }
  }
  ~Ours() { barr_free(&edges); }
  // Called back by hatch_fill with the two ends of a piece; user is the local total of run().
  static int add(double x1, double y1, double x2, double y2, void* user) {
    *static_cast<double*>(user) += std::hypot(x2 - x1, y2 - y1);
    return 1;
  }
  double run() const {
    double total = 0;
    hatch_fill(&edges, pattern.data(), static_cast<std::int32_t>(pattern.size()), 1, &Ours::add, &total);
    return total;
  }
};

struct Geos {
  GEOSContextHandle_t ctx = GEOS_init_r();
  GEOSGeometry* polygon = nullptr;
  const GEOSPreparedGeometry* prepared = nullptr;
  std::vector<GEOSGeometry*> lines;
  Geos() {
    const std::vector<Ring> r = rings();
    auto ring = [&](const Ring& corners) {
      // One more point than corners, since GEOS needs a ring's last point to equal its first; the
      // modulo below supplies it.
      GEOSCoordSequence* s = GEOSCoordSeq_create_r(ctx, static_cast<unsigned>(corners.size() + 1), 2);
      for (std::size_t i = 0; i <= corners.size(); ++i) {
        const D_POINT& p = corners[i % corners.size()];
        GEOSCoordSeq_setXY_r(ctx, s, static_cast<unsigned>(i), p.x, p.y);
      }
      return GEOSGeom_createLinearRing_r(ctx, s);
    };
    std::vector<GEOSGeometry*> holes;
    for (std::size_t h = 1; h < r.size(); ++h) holes.push_back(ring(r[h]));
    // The polygon takes over the shell and hole rings, so the destructor frees the polygon and not
    // the rings.
    polygon = GEOSGeom_createPolygon_r(ctx, ring(r[0]), holes.data(), static_cast<unsigned>(holes.size()));
    prepared = GEOSPrepare_r(ctx, polygon);
    // The family's lines: y = k t in the frame turned by the angle.
    const double c = std::cos(kAngle * GEO_PI / 180), s = std::sin(kAngle * GEO_PI / 180), t = spacing();
    const int first = static_cast<int>(std::ceil(-kReach / t));
    for (int k = first; k * t < kReach; ++k) {
      const double px = -s * k * t, py = c * k * t;
      GEOSCoordSequence* seq = GEOSCoordSeq_create_r(ctx, 2, 2);
      // (px, py) is the line's nearest point to the origin; going kReach both ways from it puts
      // the ends outside the outline.
      GEOSCoordSeq_setXY_r(ctx, seq, 0, px - kReach * c, py - kReach * s);
      GEOSCoordSeq_setXY_r(ctx, seq, 1, px + kReach * c, py + kReach * s);
      lines.push_back(GEOSGeom_createLineString_r(ctx, seq));
    }
  }
  ~Geos() {
    for (GEOSGeometry* l : lines) GEOSGeom_destroy_r(ctx, l);
    // The prepared geometry refers to the polygon and so goes first; the context goes last because
    // the other calls need it.
    GEOSPreparedGeom_destroy_r(ctx, prepared);
    GEOSGeom_destroy_r(ctx, polygon);
    GEOS_finish_r(ctx);
  }
  double run() const {
    double total = 0;
    for (GEOSGeometry* l : lines) {
      // From |k| = 991 on, a line is more than 1,060 from the origin, misses the polygon and costs
      // just this test.
      if (!GEOSPreparedIntersects_r(ctx, prepared, l)) continue;
      GEOSGeometry* cut = GEOSIntersection_r(ctx, polygon, l);
      double len = 0;
      GEOSLength_r(ctx, cut, &len);
      total += len;
      GEOSGeom_destroy_r(ctx, cut);
    }
    return total;
  }
};

const Ours& ours() {
  static const Ours o;
  return o;
}
const Geos& geos() {
  static const Geos g;
  // g is declared first, so it is complete when this initialiser runs it.
  static const bool checked = [&] {
    const double a = ours().run(), b = g.run();
    bench_require(std::fabs(a - b) <= 1e-9 * b, "total lengths " + std::to_string(a) + " and " + std::to_string(b));
    return true;
  }();
  (void)checked;
  return g;
}

void BM_hatch_fill(benchmark::State& state) {
  // Called for its check; the object is not used here.
  geos();
  const Ours& o = ours();
  for (auto _ : state) benchmark::DoNotOptimize(o.run());
}

void BM_geos_prepared_intersection(benchmark::State& state) {
  const Geos& g = geos();
  for (auto _ : state) benchmark::DoNotOptimize(g.run());
}

BENCHMARK(BM_hatch_fill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_geos_prepared_intersection)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"hatch_fill / GEOS prepared intersection (2,000 lines, 1,000 vertices, 20 holes)", "BM_hatch_fill",
                 "BM_geos_prepared_intersection", {}, 1}),
};

}  // namespace
