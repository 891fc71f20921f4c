// A console reporter that also keeps each benchmark's fastest CPU time, so a
// program can print its ratios against a named anchor after the run.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

class BestTimesReporter : public benchmark::ConsoleReporter {
 public:
  BestTimesReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

  std::map<std::string, double> best;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      const double t = run.GetAdjustedCPUTime();
      auto it = best.find(name);
      if (it == best.end() || t < it->second) best[name] = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // what's best time over anchor's; 0 when either is missing.
  double ratio(const std::string& what, const std::string& anchor) const {
    const auto a = best.find(what);
    const auto b = best.find(anchor);
    return a == best.end() || b == best.end() || b->second <= 0 ? 0 : a->second / b->second;
  }
};
