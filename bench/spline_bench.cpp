// Splines against Open CASCADE's B-spline curve on the same poles, weights and
// knots, in the same run: a rational cubic of 200 control points evaluated at
// 10,000 parameters, and 100 knots inserted one after another.
#include <benchmark/benchmark.h>

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <cmath>
#include <vector>

#include "bench/bench_main.h"
#include "core/alloc/alloc.h"
#include "geom/curves/nurbs_knots.h"
#include "geom/curves/spline.h"

namespace {

constexpr int kPoles = 200;
constexpr int kDegree = 3;
constexpr int kParams = 10000;
constexpr int kInserts = 100;

D_POINT pole(int i) { return {i * 1.5, 40 * std::sin(i * 0.37), 25 * std::cos(i * 0.21)}; }
double weight(int i) { return 0.5 + (i % 7) * 0.25; }
// Interior knots i / (kPoles - kDegree) for i = 1 .. kPoles - kDegree - 1.
double interior(int i) { return static_cast<double>(i) / (kPoles - kDegree); }

struct Ours {
  SPLINE s{};
  Ours() {
    spline_init(kDegree, SPL_RATIONAL, &s, kPoles);
    for (int i = 0; i < kPoles; ++i) {
      const D_POINT p = pole(i);
      hpoint_from_point(&s.ctrl[i], &p, weight(i));
      s.params[i] = static_cast<double>(i) / (kPoles - 1);
    }
    int k = 0;
    for (int i = 0; i <= kDegree; ++i) s.knots[k++] = 0;
    for (int i = 1; i < kPoles - kDegree; ++i) s.knots[k++] = interior(i);
    for (int i = 0; i <= kDegree; ++i) s.knots[k++] = 1;
    s.ctrl_count = kPoles;
    s.knot_count = static_cast<std::int16_t>(k);
  }
  ~Ours() { spline_free(&s); }
};

Handle(Geom_BSplineCurve) theirs() {
  TColgp_Array1OfPnt poles(1, kPoles);
  TColStd_Array1OfReal weights(1, kPoles);
  for (int i = 0; i < kPoles; ++i) {
    const D_POINT p = pole(i);
    poles.SetValue(i + 1, gp_Pnt(p.x, p.y, p.z));
    weights.SetValue(i + 1, weight(i));
  }
  const int distinct = kPoles - kDegree + 1;
  TColStd_Array1OfReal knots(1, distinct);
  TColStd_Array1OfInteger mults(1, distinct);
  for (int i = 0; i < distinct; ++i) {
    knots.SetValue(i + 1, i == 0 ? 0.0 : i == distinct - 1 ? 1.0 : interior(i));
    mults.SetValue(i + 1, i == 0 || i == distinct - 1 ? kDegree + 1 : 1);
  }
  return new Geom_BSplineCurve(poles, weights, knots, mults, kDegree);
}

// Parameters of the insertions: between the existing knots.
double inserted(int j) { return (j + 0.5) / kInserts * 0.999; }

void BM_SplineEval(benchmark::State& state) {
  Ours ours;
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kParams; ++i) {
      double xyz[3];
      curve_point_at(&ours.s, static_cast<double>(i) / (kParams - 1), xyz, 0);
      sum += xyz[0] + xyz[1] + xyz[2];
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_SplineEval);

void BM_OcctEval(benchmark::State& state) {
  Handle(Geom_BSplineCurve) curve = theirs();
  for (auto _ : state) {
    double sum = 0;
    for (int i = 0; i < kParams; ++i) {
      gp_Pnt p;
      curve->D0(static_cast<double>(i) / (kParams - 1), p);
      sum += p.X() + p.Y() + p.Z();
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_OcctEval);

void BM_SplineInsert(benchmark::State& state) {
  Ours ours;
  for (auto _ : state) {
    state.PauseTiming();
    int n = ours.s.ctrl_count;
    auto* knots = static_cast<double*>(mem_dup(ours.s.knots, (n + kDegree + 1) * 8));
    auto* ctrl = static_cast<HPOINT*>(mem_dup(ours.s.ctrl, n * static_cast<int>(sizeof(HPOINT))));
    auto* params = static_cast<double*>(mem_dup(ours.s.params, n * 8));
    state.ResumeTiming();
    for (int j = 0; j < kInserts; ++j) {
      const double u = inserted(j);
      int s = 0, k = 0;
      knot_find_span(knots, kDegree, u, n, &s, &k);
      double* nk = nullptr;
      HPOINT* nc = nullptr;
      double* nv = nullptr;
      int count = 0;
      nurbs_knot_insert(knots, ctrl, params, n, kDegree, u, k, s, 1, &nk, &nc, &nv, &count);
      VFree(knots);
      VFree(ctrl);
      VFree(params);
      knots = nk;
      ctrl = nc;
      params = nv;
      n = count;
    }
    benchmark::DoNotOptimize(ctrl[n / 2].x);
    state.PauseTiming();
    VFree(knots);
    VFree(ctrl);
    VFree(params);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SplineInsert);

void BM_OcctInsert(benchmark::State& state) {
  Handle(Geom_BSplineCurve) original = theirs();
  for (auto _ : state) {
    state.PauseTiming();
    Handle(Geom_BSplineCurve) curve = Handle(Geom_BSplineCurve)::DownCast(original->Copy());
    state.ResumeTiming();
    for (int j = 0; j < kInserts; ++j) curve->InsertKnot(inserted(j), 1, 0);
    benchmark::DoNotOptimize(curve->Pole(kPoles / 2).X());
    state.PauseTiming();
    curve.Nullify();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OcctInsert);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"rational cubic, 10,000 points", "BM_SplineEval", "BM_OcctEval", {}, 2.0}),
    bench_ratio({"100 knot insertions", "BM_SplineInsert", "BM_OcctInsert", {}, 1.5}),
};

}  // namespace
