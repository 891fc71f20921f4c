// Arcs built step by step through the arc engine, as the arc command builds
// them, against Open CASCADE's circle of three points (gce_MakeCirc) or about
// a centre, trimmed by the points' parameters (ElCLib), on the same points in
// the same run: 1,000,000 arcs through three points, and 1,000,000 arcs from a
// start, a centre and a sweep. Both sides' end points and sweeps, and our
// arcs' way through the middle point, are checked on the whole pool before
// anything is timed; a build failing in a timed loop stops the program.
#include <benchmark/benchmark.h>

#include <ElCLib.hxx>
#include <gce_MakeCirc.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Pnt.hxx>
#include <cmath>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "ui/prompts/arc_dialogue.h"

namespace {

constexpr int kArcs = 1000000;
constexpr int kPool = 4096;
constexpr double kTwoPi = 6.283185307179586;

// Three points on a circle in the xy plane, its centre and the sweep from
// the first to the third.
struct ArcInput {
  D_POINT start, middle, end, centre;
  double sweep;
};

std::vector<ArcInput> make_pool() {
  std::vector<ArcInput> pool(kPool);
  unsigned seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return ((seed >> 8) & 0xffff) / 65535.0;
  };
  for (ArcInput& a : pool) {
    const double cx = 1000 * next() - 500, cy = 1000 * next() - 500, r = 1 + 200 * next();
    const double t0 = kTwoPi * next();
    // Either way round, never close to nothing or a whole turn.
    const double sweep = (0.3 + 5.5 * next()) * (next() < 0.5 ? -1 : 1);
    auto at = [&](double t) { return D_POINT{cx + r * std::cos(t), cy + r * std::sin(t), 0}; };
    a = {at(t0), at(t0 + sweep / 2), at(t0 + sweep), {cx, cy, 0}, sweep};
  }
  return pool;
}

const std::vector<ArcInput>& pool() {
  static const std::vector<ArcInput> p = make_pool();
  return p;
}

const D_POINT kWork{0, 0, 1};

// The arc command's engine: the steps one after another into one record.
// Each build true when every step was taken and the last gave an arc.
struct Engine {
  ARC_CONS record;
  Engine() {
    arc_cons_reset(&record);
    arc_state.arc_cons = &record;
  }
  ~Engine() { arc_state.arc_cons = nullptr; }
  bool three_points(const ArcInput& in, ARC_DATA* arc) {
    int kind = 0;
    cstep_set_kind(0, ARC_IN_START);
    int ok = arc_build_final(&in.start, &kWork, &kind, arc);
    cstep_set_kind(1, ARC_IN_PASS);
    ok &= arc_build_final(&in.middle, &kWork, &kind, arc);
    cstep_set_kind(2, ARC_IN_END);
    ok &= arc_build_final(&in.end, &kWork, &kind, arc);
    return ok && kind == ARC_RESULT_ARC;
  }
  bool centre_angle(const ArcInput& in, ARC_DATA* arc) {
    int kind = 0;
    cstep_set_kind(0, ARC_IN_START);
    int ok = arc_build_final(&in.start, &kWork, &kind, arc);
    cstep_set_kind(1, ARC_IN_CENTRE);
    ok &= arc_build_final(&in.centre, &kWork, &kind, arc);
    record.value = in.sweep;
    cstep_set_kind(2, ARC_IN_ANGLE);
    ok &= arc_build_final(&in.centre, &kWork, &kind, arc);
    return ok && kind == ARC_RESULT_ARC;
  }
};

gp_Pnt pnt(const D_POINT& p) { return gp_Pnt(p.x, p.y, p.z); }

// Their arc: the circle and the parameters of its ends (first < last, the
// circle's own sense), values with no handle behind them.
struct OcctArc {
  gp_Circ circle;
  double first, last;
  gp_Pnt end;  // evaluated where the end is no input
  gp_Pnt StartPoint() const { return ElCLib::Value(first, circle); }
  gp_Pnt EndPoint() const { return ElCLib::Value(last, circle); }
};

// The circle through the three points runs from the first through the
// second to the third; the arc ends at the third point's parameter, taken
// past the first.
OcctArc occt_three_points(const ArcInput& in) {
  const gp_Circ circle = gce_MakeCirc(pnt(in.start), pnt(in.middle), pnt(in.end)).Value();
  const double first = ElCLib::Parameter(circle, pnt(in.start));
  double last = ElCLib::Parameter(circle, pnt(in.end));
  if (last <= first) last += kTwoPi;
  return {circle, first, last, {}};
}

// The same arc from its centre, start and sweep: a circle about the centre
// whose axis follows the sweep's sign (its parameter the angle turned that
// way), from the start on by the sweep's size. Like for like: the end point,
// which is no input here and which our arc record holds, is evaluated too.
OcctArc occt_centre_angle(const ArcInput& in) {
  const double turn = in.sweep > 0 ? 1 : -1;
  const double dx = in.start.x - in.centre.x, dy = in.start.y - in.centre.y;
  const gp_Circ circle(gp_Ax2(pnt(in.centre), gp_Dir(0, 0, turn), gp_Dir(1, 0, 0)), std::hypot(dx, dy));
  const double first = ElCLib::Parameter(circle, pnt(in.start));
  OcctArc arc{circle, first, first + std::fabs(in.sweep), {}};
  arc.end = arc.EndPoint();
  return arc;
}

bool near(const gp_Pnt& a, const D_POINT& b) {
  return std::fabs(a.X() - b.x) + std::fabs(a.Y() - b.y) + std::fabs(a.Z() - b.z) < 1e-6;
}

bool near(const D_POINT& a, const D_POINT& b) { return near(pnt(a), b); }

// The point halfway along our arc.
D_POINT halfway(const ARC_DATA& arc) {
  const double a = std::atan2(arc.start.y - arc.centre.y, arc.start.x - arc.centre.x) + arc.sweep / 2;
  return {arc.centre.x + arc.radius * std::cos(a), arc.centre.y + arc.radius * std::sin(a), arc.centre.z};
}

// Our arc runs from the start with the pool's sweep about +z, through the
// middle point to the end, and both sides agree on the ends and the sweep.
void check_same() {
  Engine engine;
  for (int i = 0; i < kPool; ++i) {
    const ArcInput& in = pool()[i];
    const std::string at = " of arc " + std::to_string(i);
    ARC_DATA ours{};
    bench_require(engine.three_points(in, &ours), "a three-point arc built" + at);
    bench_require(ours.normal.z > 0.5 && std::fabs(ours.sweep - in.sweep) < 1e-9, "the three-point sweep" + at);
    bench_require(near(halfway(ours), in.middle), "the three-point arc through the middle point" + at);
    const OcctArc theirs = occt_three_points(in);
    // Both run from the first point to the third.
    bench_require(near(theirs.EndPoint(), ours.end) && near(theirs.StartPoint(), ours.start),
                  "the three-point end points" + at);
    const gp_Pnt mid = ElCLib::Value(0.5 * (theirs.first + theirs.last), theirs.circle);
    bench_require(near(mid, in.middle), "their three-point arc through the middle point" + at);
    bench_require(std::fabs((theirs.last - theirs.first) - std::fabs(ours.sweep)) < 1e-9,
                  "the three-point sweeps" + at);

    ARC_DATA around{};
    bench_require(engine.centre_angle(in, &around), "a centre-angle arc built" + at);
    bench_require(around.normal.z > 0.5 && std::fabs(around.sweep - in.sweep) < 1e-9, "the centre-angle sweep" + at);
    bench_require(near(halfway(around), in.middle) && near(around.end, in.end), "the centre-angle arc's path" + at);
    const OcctArc theirs2 = occt_centre_angle(in);
    bench_require(near(theirs2.StartPoint(), around.start) && near(theirs2.EndPoint(), around.end),
                  "the centre-angle ends" + at);
    bench_require(
        std::fabs((theirs2.last - theirs2.first) - std::fabs(around.sweep)) < 1e-9,
        "the centre-angle sweeps" + at);
  }
}

// Whichever benchmark runs first checks both sides before it is timed.
void check_once() {
  static const bool checked = (check_same(), true);
  (void)checked;
}

// Stops the program when a timed build failed: its time would mean nothing.
void require_built(long failures, const char* what) {
  bench_require(failures == 0, std::to_string(failures) + " " + what + " not built in the timed loop");
}

// Times one of our builds over the pool; a failed build stops the program.
template <typename Build>
void time_ours(benchmark::State& state, Build build, const char* what) {
  check_once();
  Engine engine;
  const std::vector<ArcInput>& p = pool();
  long failures = 0;
  ARC_DATA arc{};
  for (auto _ : state)
    for (int i = 0; i < kArcs; ++i) {
      failures += !build(engine, p[i % kPool], &arc);
      benchmark::DoNotOptimize(arc);
    }
  require_built(failures, what);
  state.SetItemsProcessed(state.iterations() * kArcs);
}

// Times the reference library's arc maker over the same pool.
template <typename Make>
void time_occt(benchmark::State& state, Make make) {
  check_once();
  const std::vector<ArcInput>& p = pool();
  for (auto _ : state)
    for (int i = 0; i < kArcs; ++i) {
      const OcctArc arc = make(p[i % kPool]);
      benchmark::DoNotOptimize(arc.last);
      benchmark::DoNotOptimize(arc.end);
    }
  state.SetItemsProcessed(state.iterations() * kArcs);
}

void BM_ArcThreePoints(benchmark::State& state) {
  time_ours(state, [](Engine& e, const ArcInput& in, ARC_DATA* arc) { return e.three_points(in, arc); },
            "three-point arcs");
}
BENCHMARK(BM_ArcThreePoints)->Unit(benchmark::kMillisecond);

void BM_OcctThreePoints(benchmark::State& state) { time_occt(state, occt_three_points); }
BENCHMARK(BM_OcctThreePoints)->Unit(benchmark::kMillisecond);

void BM_ArcCentreAngle(benchmark::State& state) {
  time_ours(state, [](Engine& e, const ArcInput& in, ARC_DATA* arc) { return e.centre_angle(in, arc); },
            "centre-angle arcs");
}
BENCHMARK(BM_ArcCentreAngle)->Unit(benchmark::kMillisecond);

void BM_OcctCentreAngle(benchmark::State& state) { time_occt(state, occt_centre_angle); }
BENCHMARK(BM_OcctCentreAngle)->Unit(benchmark::kMillisecond);

const bool kRatios[] = {
    bench_ratio({"1,000,000 arcs through three points", "BM_ArcThreePoints", "BM_OcctThreePoints", {}, 2.0}),
    bench_ratio({"1,000,000 arcs from a start, a centre and a sweep", "BM_ArcCentreAngle", "BM_OcctCentreAngle", {},
                 2.0}),
};

}  // namespace
