// The difference and union of two 2,000-vertex outlines with ten holes each:
// cnt_boolean against GEOS's overlay of the same rings (GEOSDifference_r and
// GEOSUnion_r on polygons made once). The areas agree before the times are
// taken.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "geom/curves/contour_bool.h"
#include "geom/curves/contour_builder.h"
#include "geom/kernel/vec.h"

namespace {

// Times the difference and the union of two overlapping wavy outlines with holes, each computed by
// ours() through cnt_boolean and by Geos::run through GEOS. Both return the area of the result,
// which serves as the check and keeps the work observable. geos() compares the areas for both
// operations on its first call, and that call also builds the static inputs in ours() and takes
// them through their first run, so it has to come before any timed loop.
constexpr int kOutline = 2000;
constexpr int kHoles = 10;
constexpr int kHoleCorners = 16;

using Ring = std::vector<D_POINT>;

// The outer ring counter-clockwise, the holes clockwise.
std::vector<Ring> rings(double dx, double dy, double phase) {
  std::vector<Ring> r(1);
  for (int i = 0; i < kOutline; ++i) {
    // Eleven waves take the radius from 950 to 1050. The holes span 480 to 620 from the centre,
    // inside the outline and apart from one another.
    const double a = GEO_TWO_PI * i / kOutline, radius = 1000 + 50 * std::sin(11 * a + phase);
    r[0].push_back({dx + radius * std::cos(a), dy + radius * std::sin(a), 0});
  }
  for (int h = 0; h < kHoles; ++h) {
    const double a = GEO_TWO_PI * (h + 0.5) / kHoles + phase;
    const D_POINT c = {dx + 550 * std::cos(a), dy + 550 * std::sin(a), 0};
    Ring hole;
    for (int i = 0; i < kHoleCorners; ++i) {
      const double b = -GEO_TWO_PI * i / kHoleCorners;
      hole.push_back({c.x + 70 * std::cos(b), c.y + 70 * std::sin(b), 0});
    }
    r.push_back(hole);
  }
  return r;
}

const std::vector<Ring>& rings_a() {
  static const std::vector<Ring> r = rings(0, 0, 0);
  return r;
}
const std::vector<Ring>& rings_b() {
  // The shift moves the second shape about 522, well under the sum of the radii, so the two
  // overlap and their outlines cross. The phase turns its waves and holes so that they do not
  // repeat the first shape's.
  static const std::vector<Ring> r = rings(420, 310, 0.3);
  return r;
}

void contour_of(const std::vector<Ring>& rs, CONTOUR* out) {
  CNT_BUILDER b;
  cntb_init(&b, 1, nullptr, 0);
  for (const Ring& r : rs) {
    for (std::size_t i = 0; i < r.size(); ++i) {
      CNT_PRIM l{};
      l.kind = CNTP_LINE;
      // The modulo makes the last line end at the ring's first corner.
      l.g.line = {r[i], r[(i + 1) % r.size()]};
      cntb_add_primitive(&b, &l, 1e-7, 0);
    }
    cntb_close(&b, 0, 1e-7, 0);
  }
  cntb_take(&b, out, 1);
}

// The inputs of one operation, made once; the first run normalises their
// orientation for it, after which cnt_boolean leaves them as they are.
struct Inputs {
  CONTOUR a{}, b{};
  Inputs() {
    contour_of(rings_a(), &a);
    contour_of(rings_b(), &b);
  }
  ~Inputs() {
    cnt_free_points(&a);
    cnt_free_points(&b);
  }
};

double ours(int op) {
  // One pair of inputs for each operation, index 0 for the difference and 1 for the union, since
  // the orientation that suits one need not suit the other.
  static Inputs inputs[2];
  CONTOUR& a = inputs[op == CNT_BOOL_UNION].a;
  CONTOUR& b = inputs[op == CNT_BOOL_UNION].b;
  BARR out{};
  double area = 0;
  // Any other result leaves the area at 0, which fails the comparison with GEOS.
  if (cnt_boolean(&a, &b, &out, op, 0, 0) == CNT_BOOL_DONE)
    for (std::int32_t i = 0; i < out.count; ++i) {
      const auto* c = static_cast<const CONTOUR*>(barr_at(&out, i));
      // Shoelace sum over consecutive points. A point flagged CNT_PT_LAST ends its ring, and the
      // step from it to the next ring is left out. No closing edge is added, so the sum relies on
      // rings that end where they start. Counter-clockwise rings add and clockwise holes subtract:
      // the unit square 0,0 1,0 1,1 0,1 0,0 gives (0 + 1 + 1 + 0) / 2 = 1.
      for (std::int32_t k = 0; k + 1 < c->point_count; ++k)
        if (!(c->points[k].flags & CNT_PT_LAST))
          area += (c->points[k].x * c->points[k + 1].y - c->points[k + 1].x * c->points[k].y) / 2;
    }
  // The points go first, while the list still holds the contours that refer to them.
  cnt_list_free_points(&out);
  barr_free(&out);
  return area;
}

struct Geos {
  GEOSContextHandle_t ctx = GEOS_init_r();
  GEOSGeometry* a = nullptr;
  GEOSGeometry* b = nullptr;
  Geos() {
    a = polygon(rings_a());
    b = polygon(rings_b());
  }
  ~Geos() {
    GEOSGeom_destroy_r(ctx, a);
    GEOSGeom_destroy_r(ctx, b);
    GEOS_finish_r(ctx);
  }
  GEOSGeometry* polygon(const std::vector<Ring>& r) const {
    auto ring = [&](const Ring& corners) {
      GEOSCoordSequence* s = GEOSCoordSeq_create_r(ctx, static_cast<unsigned>(corners.size() + 1), 2);
      for (std::size_t i = 0; i <= corners.size(); ++i) {
        const D_POINT& p = corners[i % corners.size()];
        GEOSCoordSeq_setXY_r(ctx, s, static_cast<unsigned>(i), p.x, p.y);
      }
      return GEOSGeom_createLinearRing_r(ctx, s);
    };
    std::vector<GEOSGeometry*> holes;
    for (std::size_t h = 1; h < r.size(); ++h) holes.push_back(ring(r[h]));
    // The polygon takes ownership of the rings, so the destructor frees just a and b.
    return GEOSGeom_createPolygon_r(ctx, ring(r[0]), holes.data(), static_cast<unsigned>(holes.size()));
  }
  double run(int op) const {
    GEOSGeometry* g = op == CNT_BOOL_DIFFERENCE ? GEOSDifference_r(ctx, a, b) : GEOSUnion_r(ctx, a, b);
    double area = 0;
    GEOSArea_r(ctx, g, &area);
    GEOSGeom_destroy_r(ctx, g);
    return area;
  }
};

const Geos& geos() {
  static const Geos g;
  static const bool checked = [&] {
    for (int op : {CNT_BOOL_DIFFERENCE, CNT_BOOL_UNION}) {
      const double x = ours(op), y = g.run(op);
      // A relative limit: for an area of 2,000,000 the difference may be 0.002.
      bench_require(std::fabs(x - y) <= 1e-9 * y, "areas " + std::to_string(x) + " and " + std::to_string(y));
    }
    return true;
  }();
  (void)checked;
  return g;
}

void BM_cnt_boolean(benchmark::State& state) {
  geos();
  const int op = static_cast<int>(state.range(0));
  // The timed work covers the operation, the area sum and the release of the result, as it does in
  // run.
  for (auto _ : state) benchmark::DoNotOptimize(ours(op));
}

void BM_geos_overlay(benchmark::State& state) {
  const Geos& g = geos();
  const int op = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(g.run(op));
}

BENCHMARK(BM_cnt_boolean)->Arg(CNT_BOOL_DIFFERENCE)->Arg(CNT_BOOL_UNION)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_geos_overlay)->Arg(CNT_BOOL_DIFFERENCE)->Arg(CNT_BOOL_UNION)->Unit(benchmark::kMillisecond);

// The strings "1" and "2" are the argument parts of the benchmark names, as in BM_cnt_boolean/1,
// so they must follow the numeric values of the two operation codes.
[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"cnt_boolean / GEOS overlay (2,000 vertices, 10 holes each; difference, union)", "BM_cnt_boolean",
                 "BM_geos_overlay", {"1", "2"}, 2}),
};

}  // namespace
