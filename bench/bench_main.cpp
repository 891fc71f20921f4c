/*
 * Runs the registered benchmarks, then prints how the paired ones compare. Static initialisers
 * queue ratios through bench_ratio, which returns a bool so that it can initialise a constant
 * before main. bench_init has to parse the flags before bench_run_all, where the reporter collects
 * the fastest times that the queued ratios are then worked out from.
 */
#include "bench/bench_main.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// A function-local static exists from its first use, so initialisers in other source files can add
// to it in whatever order they run.
std::vector<BenchRatio>& ratios() {
  static std::vector<BenchRatio> list;
  return list;
}

// The console report, keeping each benchmark's fastest CPU and wall-clock times.
class BestTimesReporter : public benchmark::ConsoleReporter {
 public:
  BestTimesReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Aggregates such as a mean over repetitions are skipped, so the minimum comes from measured
      // runs alone.
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      // Adjusted times are per iteration in the benchmark's own time unit, so both sides of a
      // ratio must be registered with the same unit.
      keep(best_cpu_, name, run.GetAdjustedCPUTime());
      keep(best_real_, name, run.GetAdjustedRealTime());
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // what's best time over anchor's; 0 when either is missing.
  double ratio(const std::string& what, const std::string& anchor, bool real_time) const {
    const std::map<std::string, double>& best = real_time ? best_real_ : best_cpu_;
    const auto a = best.find(what);
    const auto b = best.find(anchor);
    return a == best.end() || b == best.end() || b->second <= 0 ? 0 : a->second / b->second;
  }

 private:
  static void keep(std::map<std::string, double>& best, const std::string& name, double t) {
    auto it = best.find(name);
    if (it == best.end() || t < it->second) best[name] = t;
  }
  std::map<std::string, double> best_cpu_;
  std::map<std::string, double> best_real_;
};

void print(const BestTimesReporter& reporter, const BenchRatio& r) {
  double q = 0;
  if (r.args.empty()) {
    q = reporter.ratio(r.what, r.anchor, r.real_time);
  } else {
    double log_sum = 0;
    int n = 0;
    for (const std::string& arg : r.args) {
      const double one = reporter.ratio(r.what + "/" + arg, r.anchor + "/" + arg, r.real_time);
      if (one <= 0) continue;
      std::printf("  %s, %s: %.2f\n", r.label.c_str(), arg.c_str(), one);
      log_sum += std::log(one);
      ++n;
    }
    // The geometric mean treats ratios symmetrically: 0.5 and 2 give 1, not 1.25. Arguments
    // without a ratio are not counted in n.
    q = n ? std::exp(log_sum / n) : 0;
  }
  if (q <= 0) return;  // not run (filtered out)
  std::printf("ratio %s = %.2f", r.label.c_str(), q);
  // The goal is only printed; exceeding it leaves the exit code at 0.
  if (r.goal > 0) std::printf(" (goal <= %g)", r.goal);
  std::printf("\n");
}

}  // namespace

void bench_differ(const std::string& what) {
  std::fprintf(stderr, "the two sides differ: %s\n", what.c_str());
  std::exit(3);
}

void bench_require(bool same, const std::string& what) {
  if (!same) bench_differ(what);
}

bool bench_ratio(BenchRatio ratio) {
  ratios().push_back(std::move(ratio));
  return true;
}

int bench_init(int* argc, char** argv) {
  benchmark::Initialize(argc, argv);
  return benchmark::ReportUnrecognizedArguments(*argc, argv) ? 1 : 0;
}

void bench_run_all() {
  BestTimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::printf("\n");
  for (const BenchRatio& r : ratios()) print(reporter, r);
  std::fflush(stdout);
}

#ifndef BENCH_OWN_MAIN
int main(int argc, char** argv) {
  if (bench_init(&argc, argv)) return 1;
  bench_run_all();
  return 0;
}
#endif
