// Splines against Open CASCADE's B-spline curve on the same poles, weights and
// knots, in the same run: a rational cubic of 200 control points evaluated at
// 10,000 parameters, and 100 knots inserted one after another. Both sides'
// points, and their poles, weights and knots after the insertions, are checked
// equal before anything is timed.
#include <benchmark/benchmark.h>

#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_main.h"
#include "core/alloc/alloc.h"
#include "geom/curves/nurbs_knots.h"
#include "geom/curves/spline.h"

namespace {

// With 200 poles of degree 3 the knot vector has 200 + 3 + 1 = 204 entries, 196 of them interior.
constexpr int kPoles = 200;
constexpr int kDegree = 3;
constexpr int kParams = 10000;
constexpr int kInserts = 100;

D_POINT pole(int i) { return {i * 1.5, 40 * std::sin(i * 0.37), 25 * std::cos(i * 0.21)}; }
// The weights cycle through 0.5, 0.75 and so on up to 2.0. They stay positive, as a rational curve
// needs, and they differ, so the weights really take part in the evaluation.
double weight(int i) { return 0.5 + (i % 7) * 0.25; }
// Interior knots i / (kPoles - kDegree) for i = 1 .. kPoles - kDegree - 1.
double interior(int i) { return static_cast<double>(i) / (kPoles - kDegree); }

// Owns the arrays of its record from spline_init to spline_free, so it is made and dropped within
// one function and not copied.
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
    // Four zeros here and four ones after the interior knots clamp the cubic, so it starts at the
    // first pole and ends at the last.
    for (int i = 0; i <= kDegree; ++i) s.knots[k++] = 0;
    for (int i = 1; i < kPoles - kDegree; ++i) s.knots[k++] = interior(i);
    for (int i = 0; i <= kDegree; ++i) s.knots[k++] = 1;
    s.ctrl_count = kPoles;
    // k has counted 4 + 196 + 4 = 204 knots, which is the pole count plus degree plus one.
    s.knot_count = static_cast<std::int16_t>(k);
  }
  ~Ours() { spline_free(&s); }
};

Handle(Geom_BSplineCurve) theirs() {
  // Open CASCADE's arrays run from 1 here, hence the i + 1 in the calls below.
  TColgp_Array1OfPnt poles(1, kPoles);
  TColStd_Array1OfReal weights(1, kPoles);
  for (int i = 0; i < kPoles; ++i) {
    const D_POINT p = pole(i);
    poles.SetValue(i + 1, gp_Pnt(p.x, p.y, p.z));
    weights.SetValue(i + 1, weight(i));
  }
  // Open CASCADE takes distinct knots with multiplicities instead of repeated ones: 198 values, 4
  // times at both ends and once inside, which again makes 204.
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

// Copies of a record's knots, control points and parameters, which the
// insertions replace one after another.
struct Arrays {
  double* knots;
  HPOINT* ctrl;
  double* params;
  int n;
};

Arrays copy_arrays(const SPLINE& s) {
  const int n = s.ctrl_count;
  // The knot vector is longer than the other two arrays: for 200 poles it is 204 doubles, or 1,632
  // bytes.
  return {static_cast<double*>(mem_dup(s.knots, (n + kDegree + 1) * 8)),
          static_cast<HPOINT*>(mem_dup(s.ctrl, n * static_cast<int>(sizeof(HPOINT)))),
          static_cast<double*>(mem_dup(s.params, n * 8)), n};
}

void free_arrays(Arrays* a) {
  VFree(a->knots);
  VFree(a->ctrl);
  VFree(a->params);
}

// Takes over the arrays in a and leaves new ones there, so the caller frees what a holds
// afterwards, not what it passed in.
void insert_all(Arrays* a) {
  for (int j = 0; j < kInserts; ++j) {
    const double u = inserted(j);
    int s = 0, k = 0;
    // The span is looked up again for each knot, because the previous insertion has replaced the
    // arrays and shifted the indices after it.
    knot_find_span(a->knots, kDegree, u, a->n, &s, &k);
    Arrays next{};
    nurbs_knot_insert(a->knots, a->ctrl, a->params, a->n, kDegree, u, k, s, 1, &next.knots, &next.ctrl, &next.params,
                      &next.n);
    // The old arrays are the input of the insertion, so they can be freed only after it, and
    // before next overwrites the pointers to them.
    free_arrays(a);
    *a = next;
  }
}

[[noreturn]] void differ(const char* what, int i) { bench_differ(std::string(what) + " at " + std::to_string(i)); }

// Relative for large values and absolute near zero: 1e-9 when b is 0, about 3e-7 when b is 300.
bool close(double a, double b) { return std::fabs(a - b) <= 1e-9 * (1 + std::fabs(b)); }

// Both sides must give the same answers before their times mean anything.
void check() {
  Ours ours;
  Handle(Geom_BSplineCurve) curve = theirs();
  for (int i = 0; i < kParams; ++i) {
    // Dividing by kParams - 1 makes the samples include both ends, 0 and exactly 1.
    const double t = static_cast<double>(i) / (kParams - 1);
    double xyz[3];
    gp_Pnt p;
    curve_point_at(&ours.s, t, xyz, 0);
    curve->D0(t, p);
    if (!close(xyz[0], p.X()) || !close(xyz[1], p.Y()) || !close(xyz[2], p.Z())) differ("a curve point", i);
  }
  // The insertions work on copies, so the record in ours keeps its 200 poles.
  Arrays a = copy_arrays(ours.s);
  insert_all(&a);
  const int n = a.n;
  // The same knots in the same order as insert_all, from 0.004995 to 0.994005, each with
  // multiplicity 1 and a parametric tolerance of 0.
  for (int j = 0; j < kInserts; ++j) curve->InsertKnot(inserted(j), 1, 0);
  if (n != curve->NbPoles()) differ("the pole count", n);
  for (int i = 0; i < n; ++i) {
    D_POINT q;
    double w = 0;
    // Open CASCADE reports a pole's position and its weight separately, so the homogeneous point
    // is split up before the two are compared.
    hpoint_to_point(&a.ctrl[i], &q, &w);
    const gp_Pnt p = curve->Pole(i + 1);
    if (!close(q.x, p.X()) || !close(q.y, p.Y()) || !close(q.z, p.Z())) differ("a pole", i);
    if (!close(w, curve->Weight(i + 1))) differ("a weight", i);
  }
  // KnotSequence writes repeated knots out in full, the form our array has: 304 values for 300
  // poles.
  const TColStd_Array1OfReal& flat = curve->KnotSequence();
  if (flat.Length() != n + kDegree + 1) differ("the knot count", flat.Length());
  for (int i = 0; i < flat.Length(); ++i)
    if (!close(a.knots[i], flat.Value(flat.Lower() + i))) differ("a knot", i);
  free_arrays(&a);
}

void checked() {
  // The static runs check on the first call, whichever benchmark comes first, and later calls cost
  // nothing. A difference ends in bench_differ, so no timing follows it.
  static const bool once = (check(), true);
  (void)once;
}

void BM_SplineEval(benchmark::State& state) {
  checked();
  Ours ours;
  for (auto _ : state) {
    // Summing the coordinates uses each point, so the compiler cannot drop the evaluations.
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
  checked();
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
  checked();
  Ours ours;
  for (auto _ : state) {
    state.PauseTiming();
    // insert_all consumes its arrays, so each iteration needs a fresh copy, made while the clock
    // is stopped.
    Arrays a = copy_arrays(ours.s);
    state.ResumeTiming();
    insert_all(&a);
    benchmark::DoNotOptimize(a.ctrl[a.n / 2].x);
    state.PauseTiming();
    free_arrays(&a);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SplineInsert);

void BM_OcctInsert(benchmark::State& state) {
  checked();
  Handle(Geom_BSplineCurve) original = theirs();
  for (auto _ : state) {
    state.PauseTiming();
    // InsertKnot changes the curve in place, so each iteration works on a copy of the original.
    Handle(Geom_BSplineCurve) curve = Handle(Geom_BSplineCurve)::DownCast(original->Copy());
    state.ResumeTiming();
    for (int j = 0; j < kInserts; ++j) curve->InsertKnot(inserted(j), 1, 0);
    benchmark::DoNotOptimize(curve->Pole(kPoles / 2).X());
    state.PauseTiming();
    // Drops the last reference while the clock is stopped; left to the end of the scope, the
    // curve's destruction would be timed.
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
