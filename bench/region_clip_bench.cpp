// Clipping 10,000 segments (straight lines and the chords of flattened arcs)
// by a 64-gon region through the line worker, against GEOS cutting the same
// segments by the prepared polygon (the prepared test first, the
// intersection only for the segments that meet it). The kept lengths agree
// before the times are taken.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/text/textutil.h"
#include "geom/curves/contour_builder.h"
#include "geom/model/geo_work.h"
#include "geom/model/o_attr.h"
#include "geom/model/o_ext.h"
#include "geom/model/o_list.h"
#include "geom/model/o_record.h"
#include "geom/model/region_clip.h"

namespace {

// Measures how long it takes to cut 10,000 segments by a 64-cornered region, with
// ClipCurveByRegion and with GEOS. Both fixtures generate the polygon and the segments from the
// same functions, and each run returns the total length left inside. The first call of geos()
// builds both fixtures and compares these totals, so either benchmark passes the check before its
// loop starts.
constexpr int kSegments = 10000;
constexpr int kCorners = 64;

// The radius swings between 85 and 115 in five waves, so the outline has dents and one segment can
// be cut into several pieces. Corner 0 lies at (100, 0).
std::vector<D_POINT> polygon() {
  std::vector<D_POINT> p;
  for (int i = 0; i < kCorners; ++i) {
    const double a = GEO_TWO_PI * i / kCorners, r = 100 + 15 * std::sin(5 * a);
    p.push_back({r * std::cos(a), r * std::sin(a), 0});
  }
  return p;
}

// Half straight segments, half the chords of arcs flattened into 16 each.
std::vector<LINE_DATA> segments() {
  // The fixed seed makes separate calls return identical segments, on which the comparison of the
  // two fixtures depends.
  std::mt19937 rng(131);
  std::uniform_real_distribution<double> coord(-150, 150), radius(5, 60), angle(0, GEO_TWO_PI);
  std::vector<LINE_DATA> s;
  while (s.size() < kSegments / 2) s.push_back({{coord(rng), coord(rng), 0}, {coord(rng), coord(rng), 0}});
  while (s.size() < kSegments) {
    const D_POINT c{coord(rng), coord(rng), 0};
    const double r = radius(rng), a0 = angle(rng), sweep = angle(rng);
    // The size test also ends an arc early: 5,000 chords are 312 full arcs and 8 chords of a
    // further one.
    for (int k = 0; k < 16 && s.size() < kSegments; ++k) {
      // A chord's end is computed by the same expression as the next one's start, so neighbours
      // meet exactly. A sweep of 1.6 gives chords of 0.1 radian.
      const double t0 = a0 + sweep * k / 16, t1 = a0 + sweep * (k + 1) / 16;
      s.push_back({{c.x + r * std::cos(t0), c.y + r * std::sin(t0), 0}, {c.x + r * std::cos(t1), c.y + r * std::sin(t1), 0}});
    }
  }
  return s;
}

struct Ours {
  CONTOUR region{};
  ENT_HEADER* source = nullptr;
  std::vector<LINE_DATA> segs = segments();
  Ours() {
    text_init_tables();
    ext_pools_init();
    geo_work_init();
    omod_build_tables();
    attr_sets_init();
    CNT_BUILDER b;
    cntb_init(&b, 1, nullptr, 0);
    const std::vector<D_POINT> p = polygon();
    for (std::size_t i = 0; i < p.size(); ++i) {
      CNT_PRIM l{};
      l.kind = CNTP_LINE;
      l.g.line.start = p[i];
      // The modulo joins corner 63 back to corner 0, so the outline is complete before cntb_close.
      l.g.line.end = p[(i + 1) % p.size()];
      cntb_add_primitive(&b, &l, 1e-7, 0);
    }
    cntb_close(&b, 0, 1e-7, 0);
    cntb_take(&b, &region, 1);
    source = obj_alloc(OT_LINE);
  }
  // The kept length.
  double run() {
    ENT_LIST out;
    lst_init(&out);
    CLIP_CONTEXT c{&region, nullptr, CLIP_KEEP_INSIDE, &out};
    double len = 0;
    for (const LINE_DATA& l : segs) {
      // One line entity serves as the source for every segment; the geometry to cut comes from l.
      // The pieces kept arrive in the list out, possibly none or several.
      ClipCurveByRegion(source, &l, &c);
      for (ENT_HEADER* e = out.first; e; e = e->links[0].next) {
        const LINE_DATA& k = *ent_data_as<LINE_DATA>(e);
        len += vec3_distance(&k.start, &k.end);
      }
      // The list is reused, so it has to be emptied here; otherwise the pieces of earlier segments
      // would be added to the length again.
      obj_destroy_list(&out);
    }
    return len;
  }
};

struct Geos {
  GEOSContextHandle_t ctx = GEOS_init_r();
  GEOSGeometry* poly = nullptr;
  const GEOSPreparedGeometry* prepared = nullptr;
  std::vector<GEOSGeometry*> lines;
  Geos() {
    const std::vector<D_POINT> p = polygon();
    // GEOS needs a closed ring, with the first point repeated at the end: 65 points for 64
    // corners, the last index 64 wrapping to 0.
    GEOSCoordSequence* s = GEOSCoordSeq_create_r(ctx, static_cast<unsigned>(p.size() + 1), 2);
    for (std::size_t i = 0; i <= p.size(); ++i)
      GEOSCoordSeq_setXY_r(ctx, s, static_cast<unsigned>(i), p[i % p.size()].x, p[i % p.size()].y);
    // The ring takes over the coordinate sequence and the polygon takes over the ring, so poly is
    // the only one of the three to destroy.
    poly = GEOSGeom_createPolygon_r(ctx, GEOSGeom_createLinearRing_r(ctx, s), nullptr, 0);
    prepared = GEOSPrepare_r(ctx, poly);
    for (const LINE_DATA& l : segments()) {
      GEOSCoordSequence* q = GEOSCoordSeq_create_r(ctx, 2, 2);
      GEOSCoordSeq_setXY_r(ctx, q, 0, l.start.x, l.start.y);
      GEOSCoordSeq_setXY_r(ctx, q, 1, l.end.x, l.end.y);
      lines.push_back(GEOSGeom_createLineString_r(ctx, q));
    }
  }
  ~Geos() {
    for (GEOSGeometry* g : lines) GEOSGeom_destroy_r(ctx, g);
    // The prepared geometry refers to poly and must go before it. The context is used by all these
    // calls and goes last.
    GEOSPreparedGeom_destroy_r(ctx, prepared);
    GEOSGeom_destroy_r(ctx, poly);
    GEOS_finish_r(ctx);
  }
  double run() const {
    double len = 0;
    for (const GEOSGeometry* l : lines) {
      // The prepared test is cheap and spares segments clear of the polygon the costly
      // intersection; they would add 0 to the length anyway.
      if (!GEOSPreparedIntersects_r(ctx, prepared, l)) continue;
      // The result is a new geometry owned by the caller, so it is destroyed in each pass. If the
      // cut leaves several pieces, GEOSLength_r gives their sum.
      GEOSGeometry* k = GEOSIntersection_r(ctx, l, poly);
      double d = 0;
      GEOSLength_r(ctx, k, &d);
      GEOSGeom_destroy_r(ctx, k);
      len += d;
    }
    return len;
  }
};

Ours& ours() {
  static Ours o;
  return o;
}
const Geos& geos() {
  static const Geos g;
  static const bool checked = [&] {
    const double a = ours().run(), b = g.run();
    // The tolerance is relative: for a total of 500,000 the two may differ by 0.05.
    bench_require(std::fabs(a - b) <= 1e-7 * b, "kept lengths " + std::to_string(a) + " and " + std::to_string(b));
    return true;
  }();
  (void)checked;
  return g;
}

void BM_region_clip_lines(benchmark::State& state) {
  // Called only for its effect: it runs the comparison outside the timed loop, even when this
  // benchmark is selected alone.
  geos();
  Ours& o = ours();
  for (auto _ : state) benchmark::DoNotOptimize(o.run());
}

void BM_geos_prepared_intersection(benchmark::State& state) {
  const Geos& g = geos();
  for (auto _ : state) benchmark::DoNotOptimize(g.run());
}

BENCHMARK(BM_region_clip_lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_geos_prepared_intersection)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"ClipCurveByRegion / GEOS prepared intersection (10,000 segments, 64-gon)", "BM_region_clip_lines",
                 "BM_geos_prepared_intersection", {}, 3}),
};

}  // namespace
