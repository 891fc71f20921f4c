// The suite's benchmark programs share one main: it runs the benchmarks, keeps
// each one's fastest CPU time (wall-clock time where a ratio asks for it) and
// then prints the ratios the program declared, each against a named anchor
// measured in the same run.
#pragma once

#include <string>
#include <vector>

struct BenchRatio {
  std::string label;  // what the printed line calls the ratio
  std::string what;   // benchmark name
  std::string anchor;  // benchmark name of the anchor
  // When given, each name is completed with "/<arg>" and the ratio printed is
  // the geometric mean over the args (each also printed).
  std::vector<std::string> args = {};
  double goal = 0;  // printed as "(goal <= g)" when set
  // Compares wall-clock times: for a side that runs a child process, whose
  // work the benchmark's own CPU clock does not see.
  bool real_time = false;
};

// Declares a ratio to print after the run; for a namespace-scope initialiser.
bool bench_ratio(BenchRatio ratio);

// Both sides of a ratio must compute the same thing before their times mean
// anything: when `same` is false the program names what differed and stops.
void bench_require(bool same, const std::string& what);
[[noreturn]] void bench_differ(const std::string& what);

// For a program that runs its benchmarks from inside a host of its own
// (compiled with BENCH_OWN_MAIN, so the shared main is left out): the
// arguments read first (1 for an unknown one), then every benchmark run and
// the ratios printed.
int bench_init(int* argc, char** argv);
void bench_run_all();
