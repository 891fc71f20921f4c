// The exact 2D output's sort and merge of 200,000 segments (runs of
// collinear pieces that overlap or touch, horizontal, vertical and sloped,
// apart from one another) against GEOS's C API: the union of one
// multilinestring of the same segments, then its line merge. Both must give
// the same number of pieces and the same total length before anything is
// timed.
#include <benchmark/benchmark.h>
#include <geos_c.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "exchange/draft2d/draft_output.h"

namespace {

struct Seg {
  double x0, y0, x1, y1;
};

// Runs of 20 pieces each along 10,000 separate lines: every piece overlaps
// or touches the one before, in shuffled order and some drawn backwards.
std::vector<Seg> segments() {
  std::mt19937 rng(7);
  // Steps of whole quarters keep every end exact, so the outside library sees true collinear pieces.
  std::uniform_int_distribution<int> quarters(2, 3);
  std::vector<Seg> out;
  for (int line = 0; line < 10000; ++line) {
    const int family = line % 3;
    double along = 0;
    for (int piece = 0; piece < 20; ++piece) {
      const double a = along, b = along + 1.0;
      along += piece % 4 == 0 ? 1.0 : quarters(rng) * 0.25;  // touching, else overlapping
      Seg s{};
      const double k = line / 3;
      if (family == 0) s = {a, k * 3, b, k * 3};
      else if (family == 1) s = {-10 - k * 3, a, -10 - k * 3, b};
      else s = {1000 + a, -2000 + 0.5 * a + k * 3, 1000 + b, -2000 + 0.5 * b + k * 3};
      if (piece % 3 == 1) std::swap(s.x0, s.x1), std::swap(s.y0, s.y1);
      out.push_back(s);
    }
  }
  std::shuffle(out.begin(), out.end(), rng);
  return out;
}

const std::vector<Seg>& input() {
  static const std::vector<Seg> s = segments();
  return s;
}

struct Result {
  std::size_t pieces = 0;
  double length = 0;
};

Result ours() {
  draft_run = DRAFT_RUN{};
  draft_run.tolerance = 0.00001 * 3000;
  const double lo[2] = {-1e6, -1e6}, hi[2] = {1e6, 1e6};
  metafile_rect_init(&draft_run.map, lo, hi);
  for (const Seg& s : input()) draft_collect_line(&draft_run.map, s.x0, s.y0, s.x1, s.y1);
  draft_sort_and_merge();
  Result r;
  for (auto* list : {&draft_run.horizontal, &draft_run.vertical, &draft_run.sloped})
    for (const DRAFT_SEG_ENTRY& s : *list)
      if (s.state == 2) ++r.pieces, r.length += std::hypot(s.x1 - s.x0, s.y1 - s.y0);
  return r;
}

void geos_quiet(const char*, void*) {}

Result theirs(GEOSContextHandle_t h) {
  std::vector<GEOSGeometry*> lines;
  lines.reserve(input().size());
  for (const Seg& s : input()) {
    GEOSCoordSequence* c = GEOSCoordSeq_create_r(h, 2, 2);
    GEOSCoordSeq_setXY_r(h, c, 0, s.x0, s.y0);
    GEOSCoordSeq_setXY_r(h, c, 1, s.x1, s.y1);
    lines.push_back(GEOSGeom_createLineString_r(h, c));
  }
  GEOSGeometry* multi =
      GEOSGeom_createCollection_r(h, GEOS_MULTILINESTRING, lines.data(), static_cast<unsigned>(lines.size()));
  GEOSGeometry* u = GEOSUnaryUnion_r(h, multi);
  GEOSGeometry* merged = u ? GEOSLineMerge_r(h, u) : nullptr;
  Result r;
  if (merged) {
    r.pieces = static_cast<std::size_t>(GEOSGetNumGeometries_r(h, merged));
    GEOSLength_r(h, merged, &r.length);
  }
  GEOSGeom_destroy_r(h, multi);
  if (u) GEOSGeom_destroy_r(h, u);
  if (merged) GEOSGeom_destroy_r(h, merged);
  return r;
}

void BM_DraftMerge(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ours());
}
BENCHMARK(BM_DraftMerge)->Unit(benchmark::kMillisecond);

void BM_GeosUnionLineMerge(benchmark::State& state) {
  GEOSContextHandle_t h = GEOS_init_r();
  GEOSContext_setErrorMessageHandler_r(h, geos_quiet, nullptr);
  {
    const Result a = ours(), b = theirs(h);
    bench_require(a.pieces == b.pieces, "pieces: " + std::to_string(a.pieces) + " and " + std::to_string(b.pieces));
    bench_require(std::fabs(a.length - b.length) <= 1e-6 * b.length,
                  "lengths: " + std::to_string(a.length) + " and " + std::to_string(b.length));
  }
  for (auto _ : state) benchmark::DoNotOptimize(theirs(h));
  GEOS_finish_r(h);
}
BENCHMARK(BM_GeosUnionLineMerge)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatio =
    bench_ratio({"exact 2D merge, 200,000 segments", "BM_DraftMerge", "BM_GeosUnionLineMerge", {}, 1.0});

}  // namespace
