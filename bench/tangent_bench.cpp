// Circles touching three circles and three lines by the tangent solvers
// against Open CASCADE's analytic solver (GccAna_Circ2d3Tan) on the same
// problems in the same run: 100,000 of each. Before anything is timed, every
// circle our solvers keep is checked to be one the reference lists, or (the
// reference leaves out some circles enclosing others) to touch all three
// circles; a solver failing in a timed loop stops the program.
#include <benchmark/benchmark.h>

#include <GccAna_Circ2d3Tan.hxx>
#include <GccEnt.hxx>
#include <GccEnt_QualifiedCirc.hxx>
#include <GccEnt_QualifiedLin.hxx>
#include <gp_Circ2d.hxx>
#include <gp_Lin2d.hxx>
#include <cmath>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "geom/curves/arc_tangent.h"

namespace {

constexpr int kProblems = 100000;
constexpr int kPool = 2048;
constexpr double kTol = 1e-7;

struct Problem {
  double objects[9];
  D_POINT picks[3];
};

unsigned g_seed = 4242;
double next() {
  g_seed = g_seed * 1103515245u + 12345u;
  return ((g_seed >> 8) & 0xffff) / 65535.0;
}

// Three circles apart from each other, picked on their far sides from the
// middle; three lines of a triangle, picked at their sides' middles.
std::vector<Problem> make_circles() {
  std::vector<Problem> pool;
  while (static_cast<int>(pool.size()) < kPool) {
    Problem p{};
    for (int k = 0; k < 3; ++k) {
      const double a = 6.283185307179586 * (k + next() * 0.5) / 3;
      const double d = 20 + 10 * next(), r = 1 + 4 * next();
      p.objects[3 * k] = d * std::cos(a);
      p.objects[3 * k + 1] = d * std::sin(a);
      p.objects[3 * k + 2] = r;
      p.picks[k] = {(d - r) * std::cos(a), (d - r) * std::sin(a), 0};
    }
    pool.push_back(p);
  }
  return pool;
}

std::vector<Problem> make_lines() {
  std::vector<Problem> pool;
  while (static_cast<int>(pool.size()) < kPool) {
    D_POINT v[3];
    for (int k = 0; k < 3; ++k) {
      const double a = 6.283185307179586 * (k + next() * 0.5) / 3;
      v[k] = {30 * std::cos(a), 30 * std::sin(a), 0};
    }
    Problem p{};
    for (int k = 0; k < 3; ++k) {
      const D_POINT& s = v[k];
      const D_POINT& e = v[(k + 1) % 3];
      const double dx = e.x - s.x, dy = e.y - s.y, len = std::hypot(dx, dy);
      const double a = -dy / len, b = dx / len;  // inwards for a counter-clockwise triangle
      p.objects[3 * k] = a;
      p.objects[3 * k + 1] = b;
      p.objects[3 * k + 2] = -(a * s.x + b * s.y);
      p.picks[k] = {(s.x + e.x) / 2, (s.y + e.y) / 2, 0};
    }
    pool.push_back(p);
  }
  return pool;
}

const std::vector<Problem>& circles() {
  static const std::vector<Problem> p = make_circles();
  return p;
}
const std::vector<Problem>& lines() {
  static const std::vector<Problem> p = make_lines();
  return p;
}

gp_Circ2d circ(const double* o) { return gp_Circ2d(gp_Ax2d(gp_Pnt2d(o[0], o[1]), gp_Dir2d(1, 0)), o[2]); }
gp_Lin2d lin(const double* o) { return gp_Lin2d(o[0], o[1], o[2]); }

GccAna_Circ2d3Tan occt_circles(const Problem& p) {
  return GccAna_Circ2d3Tan(GccEnt::Unqualified(circ(&p.objects[0])), GccEnt::Unqualified(circ(&p.objects[3])),
                           GccEnt::Unqualified(circ(&p.objects[6])), kTol);
}
GccAna_Circ2d3Tan occt_lines(const Problem& p) {
  return GccAna_Circ2d3Tan(GccEnt::Unqualified(lin(&p.objects[0])), GccEnt::Unqualified(lin(&p.objects[3])),
                           GccEnt::Unqualified(lin(&p.objects[6])), kTol);
}

bool listed(const GccAna_Circ2d3Tan& s, const D_POINT& c) {
  if (!s.IsDone()) return false;
  for (int i = 1; i <= s.NbSolutions(); ++i) {
    const gp_Circ2d t = s.ThisSolution(i);
    const double scale = std::fmax(1.0, c.z);
    if (std::fabs(t.Location().X() - c.x) < 1e-7 * scale && std::fabs(t.Location().Y() - c.y) < 1e-7 * scale &&
        std::fabs(t.Radius() - c.z) < 1e-7 * scale)
      return true;
  }
  return false;
}

// Our circle touches every object (a line at its distance, a circle on either
// branch) within 1e-9 of its size: the reference leaves out some enclosing
// solutions, which are then checked this way.
bool touches(const Problem& p, bool are_lines, const D_POINT& c) {
  const double bar = 1e-9 * std::fmax(1.0, c.z);
  for (int k = 0; k < 3; ++k) {
    const double* o = &p.objects[3 * k];
    double miss = 0;
    if (are_lines) {
      miss = std::fabs(std::fabs(o[0] * c.x + o[1] * c.y + o[2]) - c.z);
    } else {
      const double d = std::hypot(c.x - o[0], c.y - o[1]);
      miss = std::fmin(std::fabs(d - o[2] - c.z), std::fabs(d - std::fabs(o[2] - c.z)));
    }
    if (miss > bar) return false;
  }
  return true;
}

void check_same() {
  for (int i = 0; i < kPool; ++i) {
    const std::string at = " of problem " + std::to_string(i);
    D_POINT t[3], c;
    bench_require(circle_tangent_3_circles(circles()[i].objects, circles()[i].picks, t, &c) == 1,
                  "a circle touching three circles" + at);
    bench_require(listed(occt_circles(circles()[i]), c) || touches(circles()[i], false, c),
                  "our circle among theirs or touching all three circles" + at);
    bench_require(circle_tangent_3_lines(lines()[i].objects, lines()[i].picks, t, &c) == 1,
                  "a circle touching three lines" + at);
    bench_require(listed(occt_lines(lines()[i]), c), "our circle among theirs (three lines)" + at);
    bench_require(touches(lines()[i], true, c), "our circle touching all three lines" + at);
  }
}

void check_once() {
  static const bool checked = (check_same(), true);
  (void)checked;
}

template <typename Solve>
void time_ours(benchmark::State& state, const std::vector<Problem>& pool, Solve solve, const char* what) {
  check_once();
  long failures = 0;
  D_POINT t[3], c{};
  for (auto _ : state)
    for (int i = 0; i < kProblems; ++i) {
      const Problem& p = pool[i % kPool];
      failures += !solve(p.objects, p.picks, t, &c);
      benchmark::DoNotOptimize(c);
    }
  bench_require(failures == 0, std::to_string(failures) + " " + what + " not solved in the timed loop");
  state.SetItemsProcessed(state.iterations() * kProblems);
}

template <typename Solve>
void time_occt(benchmark::State& state, const std::vector<Problem>& pool, Solve solve) {
  check_once();
  for (auto _ : state)
    for (int i = 0; i < kProblems; ++i) benchmark::DoNotOptimize(solve(pool[i % kPool]).NbSolutions());
  state.SetItemsProcessed(state.iterations() * kProblems);
}

void BM_TangentThreeCircles(benchmark::State& state) {
  time_ours(state, circles(), circle_tangent_3_circles, "three-circle problems");
}
BENCHMARK(BM_TangentThreeCircles)->Unit(benchmark::kMillisecond);

void BM_OcctThreeCircles(benchmark::State& state) { time_occt(state, circles(), occt_circles); }
BENCHMARK(BM_OcctThreeCircles)->Unit(benchmark::kMillisecond);

void BM_TangentThreeLines(benchmark::State& state) {
  time_ours(state, lines(), circle_tangent_3_lines, "three-line problems");
}
BENCHMARK(BM_TangentThreeLines)->Unit(benchmark::kMillisecond);

void BM_OcctThreeLines(benchmark::State& state) { time_occt(state, lines(), occt_lines); }
BENCHMARK(BM_OcctThreeLines)->Unit(benchmark::kMillisecond);

const bool kRatios[] = {
    bench_ratio({"100,000 circles touching three circles", "BM_TangentThreeCircles", "BM_OcctThreeCircles", {}, 2.0}),
    bench_ratio({"100,000 circles touching three lines", "BM_TangentThreeLines", "BM_OcctThreeLines", {}, 2.0}),
};

}  // namespace
