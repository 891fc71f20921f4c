// The nearest-point solver and the sampled spline crossings against Open
// CASCADE in the same run: the nearest point on a 200-pole rational cubic of
// 100,000 points lying near it, and the crossings of 1,000 planar spline
// pairs. Both sides' distances and crossing parameters are checked equal
// before anything is timed.
#include <benchmark/benchmark.h>

#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <cmath>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/containers/barr.h"
#include "geom/curves/curve_nearest.h"
#include "geom/curves/spline.h"
#include "geom/model/spline_intersect.h"

namespace {

constexpr int kPoles = 200;
constexpr int kDegree = 3;
constexpr int kPoints = 100000;
constexpr int kPairs = 1000;
constexpr int kPairPoles = 8;

// A record of degree p over the poles and weights, interior knots uniform.
void make_record(SPLINE* s, int p, const std::vector<D_POINT>& poles, const std::vector<double>& weights) {
  const int n = static_cast<int>(poles.size());
  spline_init(p, SPL_RATIONAL, s, n);
  for (int i = 0; i < n; ++i) {
    hpoint_from_point(&s->ctrl[i], &poles[static_cast<std::size_t>(i)], weights[static_cast<std::size_t>(i)]);
    s->params[i] = static_cast<double>(i) / (n - 1);
  }
  int k = 0;
  for (int i = 0; i <= p; ++i) s->knots[k++] = 0;
  for (int i = 1; i < n - p; ++i) s->knots[k++] = static_cast<double>(i) / (n - p);
  for (int i = 0; i <= p; ++i) s->knots[k++] = 1;
  s->ctrl_count = static_cast<std::int16_t>(n);
  s->knot_count = static_cast<std::int16_t>(k);
  // Comes last, once the poles, knots and both counts are in place.
  spline_solve(s, SPLK_OPEN);
}

// The same curve for the oracle, in 3D or in the plane.
template <typename Curve, typename Poles, typename Pnt, typename Make>
Handle(Curve) theirs_of(const SPLINE* s, Make make) {
  // The curve is read back from the finished record and not from the caller's input, so both sides
  // hold the same poles, weights and knots.
  const int n = s->ctrl_count, p = s->degree;
  Poles poles(1, n);
  TColStd_Array1OfReal weights(1, n);
  for (int i = 0; i < n; ++i) {
    D_POINT q;
    double w = 1;
    hpoint_to_point(&s->ctrl[i], &q, &w);
    poles.SetValue(i + 1, make(q));
    weights.SetValue(i + 1, w);
  }
  const int distinct = n - p + 1;
  TColStd_Array1OfReal knots(1, distinct);
  TColStd_Array1OfInteger mults(1, distinct);
  for (int i = 0; i < distinct; ++i) {
    // Starting at index p skips the repeated copies of the first knot. With 8 poles of degree 3, i
    // = 0 reads knots[3], which is 0, and i = 5 reads knots[8], which is 1.
    knots.SetValue(i + 1, s->knots[p + i]);
    mults.SetValue(i + 1, i == 0 || i == distinct - 1 ? p + 1 : 1);
  }
  return new Curve(poles, weights, knots, mults, p);
}

// The long curve in both forms, with the query points and the starting parameters matched by
// index. The record must be made first, as the other curve and the points are derived from it.
struct Long {
  SPLINE s{};
  Handle(Geom_BSplineCurve) theirs;
  std::vector<D_POINT> points;
  std::vector<double> starts;
  Long() {
    std::vector<D_POINT> poles;
    std::vector<double> w;
    for (int i = 0; i < kPoles; ++i) {
      poles.push_back({i * 1.5, 40 * std::sin(i * 0.37), 25 * std::cos(i * 0.21)});
      w.push_back(0.5 + (i % 7) * 0.25);
    }
    make_record(&s, kDegree, poles, w);
    theirs = theirs_of<Geom_BSplineCurve, TColgp_Array1OfPnt, gp_Pnt>(
        &s, [](const D_POINT& q) { return gp_Pnt(q.x, q.y, q.z); });
    // Points a little off the curve, each solved from a start beside its own parameter.
    for (int k = 0; k < kPoints; ++k) {
      // Parameters at the middle of 100,000 equal steps, so the points are spread over the whole
      // curve.
      const double t = (k + 0.5) / kPoints;
      double xyz[3];
      curve_point_at(&s, t, xyz, 0);
      const double a = k * 0.61;
      // The offset turns with k, so the points lie on changing sides of the curve, at most about
      // 0.022 from it.
      points.push_back({xyz[0] + 0.02 * std::cos(a), xyz[1] + 0.02 * std::sin(a), xyz[2] + 0.01});
      // The start misses the point's own parameter by about 4% of a knot span, which leaves the
      // solver some way to go but keeps it near the right solution.
      starts.push_back(t + 2e-4);
    }
  }
  ~Long() { spline_free(&s); }
};

const Long& long_curve() {
  static const Long l;
  return l;
}

// A thousand pairs of planar curves, with our records and Open CASCADE's at the same index. The
// records own their arrays, which the destructor frees.
struct Pairs {
  std::vector<SPLINE> a, b;
  std::vector<Handle(Geom2d_BSplineCurve)> ta, tb;
  Pairs() {
    a.resize(kPairs);
    b.resize(kPairs);
    for (int k = 0; k < kPairs; ++k) {
      std::vector<D_POINT> pa, pb;
      std::vector<double> w(kPairPoles, 1.0);
      for (int i = 0; i < kPairPoles; ++i) {
        // k shifts the phase a little, so neighbouring pairs are similar but not the same problem.
        pa.push_back({i * 1.0, 2 * std::sin(i * 1.3 + k * 0.01), 0});
        const double x = i * 1.0, y = 2.5 * std::sin(i * 1.1 + k * 0.03 + 1);
        // The second curve is a wave turned by 0.3 radians about the origin, so it runs across the
        // first one.
        pb.push_back({std::cos(0.3) * x - std::sin(0.3) * y, std::sin(0.3) * x + std::cos(0.3) * y, 0});
        w[static_cast<std::size_t>(i)] = 1 + 0.1 * (i % 3);
      }
      make_record(&a[static_cast<std::size_t>(k)], kDegree, pa, w);
      make_record(&b[static_cast<std::size_t>(k)], kDegree, pb, w);
      // The poles have z = 0, so dropping it loses nothing.
      const auto plane = [](const D_POINT& q) { return gp_Pnt2d(q.x, q.y); };
      ta.push_back(theirs_of<Geom2d_BSplineCurve, TColgp_Array1OfPnt2d, gp_Pnt2d>(&a[static_cast<std::size_t>(k)], plane));
      tb.push_back(theirs_of<Geom2d_BSplineCurve, TColgp_Array1OfPnt2d, gp_Pnt2d>(&b[static_cast<std::size_t>(k)], plane));
    }
  }
  ~Pairs() {
    for (SPLINE& s : a) spline_free(&s);
    for (SPLINE& s : b) spline_free(&s);
  }
};

const Pairs& pairs() {
  static const Pairs p;
  return p;
}

// The crossings of pair k on its first curve, ours.
std::vector<double> ours_crossings(int k) {
  const Pairs& p = pairs();
  BARR ts{}, us{};
  // Curve b is passed first and a second. check compares ts with Open CASCADE's parameters on a,
  // so swapping the curves here would break that comparison.
  spline_x_spline(&p.b[static_cast<std::size_t>(k)], &p.a[static_cast<std::size_t>(k)], SPLX_PARAMETERS, &ts, &us);
  std::vector<double> out;
  for (std::int32_t i = 0; i < ts.count; ++i) out.push_back(*static_cast<const double*>(barr_at(&ts, i)));
  // Both arrays start zeroed, so an element size of 0 means the array was never set up and there
  // is nothing to free. The values have already been copied out.
  if (ts.element_size) barr_free(&ts);
  if (us.element_size) barr_free(&us);
  return out;
}

void check() {
  const Long& l = long_curve();
  // A sample of 1,031 points, since a projection on the whole curve for each of the 100,000 would
  // make the check slow.
  for (int k = 0; k < kPoints; k += 97) {
    // t goes in as the start and comes back as the solution, so it is a copy and the stored start
    // stays as it was.
    double t = l.starts[static_cast<std::size_t>(k)], d = 0;
    curve_nearest_to_point(&l.s, &l.points[static_cast<std::size_t>(k)], &t, &d);
    const D_POINT& q = l.points[static_cast<std::size_t>(k)];
    // This search covers the whole curve and takes no start, so agreement shows that the solver
    // did not settle on a farther local minimum.
    GeomAPI_ProjectPointOnCurve proj(gp_Pnt(q.x, q.y, q.z), l.theirs);
    // The count is tested first because LowerDistance throws when there is no projection.
    if (proj.NbPoints() == 0 || std::fabs(proj.LowerDistance() - d) > 1e-7)
      bench_differ("the nearest distance of point " + std::to_string(k));
  }
  const Pairs& p = pairs();
  // Every seventh pair, 143 in all.
  for (int k = 0; k < kPairs; k += 7) {
    const std::vector<double> got = ours_crossings(k);
    Geom2dAPI_InterCurveCurve inter(p.ta[static_cast<std::size_t>(k)], p.tb[static_cast<std::size_t>(k)], 1e-9);
    bench_require(static_cast<int>(got.size()) == inter.NbPoints(), "the crossing count of pair " + std::to_string(k));
    for (int i = 1; i <= inter.NbPoints(); ++i) {
      const double t = inter.Intersector().Point(i).ParamOnFirst();
      double best = 1e300;
      // The two sides need not list the crossings in the same order, so each of Open CASCADE's is
      // matched with the closest of ours.
      for (double g : got) best = std::min(best, std::fabs(g - t));
      bench_require(best < 1e-6, "a crossing of pair " + std::to_string(k));
    }
  }
}

void checked() {
  static const bool once = (check(), true);
  (void)once;
}

void BM_NearestPoint(benchmark::State& state) {
  checked();
  const Long& l = long_curve();
  for (auto _ : state) {
    double sum = 0;
    for (int k = 0; k < kPoints; ++k) {
      // Taken from the stored starts again each time, so each iteration repeats the same work and
      // does not begin from an earlier solution.
      double t = l.starts[static_cast<std::size_t>(k)], d = 0;
      curve_nearest_to_point(&l.s, &l.points[static_cast<std::size_t>(k)], &t, &d);
      sum += d;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_NearestPoint)->Unit(benchmark::kMillisecond);

void BM_OcctProject(benchmark::State& state) {
  checked();
  const Long& l = long_curve();
  for (auto _ : state) {
    double sum = 0;
    for (const D_POINT& q : l.points) {
      // The constructor does the projection, so one object is built for each point.
      GeomAPI_ProjectPointOnCurve proj(gp_Pnt(q.x, q.y, q.z), l.theirs);
      sum += proj.LowerDistance();
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_OcctProject)->Unit(benchmark::kMillisecond);

void BM_SplineCrossings(benchmark::State& state) {
  checked();
  for (auto _ : state) {
    std::size_t n = 0;
    // The time includes copying the parameters into a vector and freeing the solver's arrays, as
    // ours_crossings does both.
    for (int k = 0; k < kPairs; ++k) n += ours_crossings(k).size();
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_SplineCrossings)->Unit(benchmark::kMillisecond);

void BM_OcctCrossings(benchmark::State& state) {
  checked();
  const Pairs& p = pairs();
  for (auto _ : state) {
    int n = 0;
    for (int k = 0; k < kPairs; ++k) {
      Geom2dAPI_InterCurveCurve inter(p.ta[static_cast<std::size_t>(k)], p.tb[static_cast<std::size_t>(k)], 1e-9);
      n += inter.NbPoints();
    }
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_OcctCrossings)->Unit(benchmark::kMillisecond);

// Evaluated during static initialisation; the two names in an entry must match the benchmarks
// registered above.
[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"nearest points of 100,000 points, 200-pole rational cubic", "BM_NearestPoint", "BM_OcctProject", {},
                 3.0}),
    bench_ratio({"crossings of 1,000 planar spline pairs", "BM_SplineCrossings", "BM_OcctCrossings", {}, 2.0}),
};

}  // namespace
