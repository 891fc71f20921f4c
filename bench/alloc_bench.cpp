// VMalloc/VFree against the C library's malloc/free, the anchor, in the same run.
// At debug level 0 the allocator should cost little more than the heap itself.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/best_times.h"
#include "core/alloc/alloc.h"

namespace {

constexpr int kLiveBlocks = 2000;

void BM_malloc(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    void* p = std::malloc(size);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
}

// The zero-filling the allocator promises, as the C library does it.
void BM_calloc(benchmark::State& state) {
  const auto size = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    void* p = std::calloc(1, size);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
}

// The run's normal state: level 0, tracking started.
void BM_VMalloc_level0(benchmark::State& state) {
  mem_reset_for_tests();
  mem_track_start();
  const auto size = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    void* p = VMalloc(size);
    benchmark::DoNotOptimize(p);
    VFree(p);
  }
  mem_reset_for_tests();
}

// Block tracking with some live blocks: each release searches past them.
void BM_VMalloc_tracked(benchmark::State& state) {
  mem_reset_for_tests();
  mem_debug_level = 2;
  mem_track_start();
  std::vector<void*> live(kLiveBlocks);
  for (void*& p : live) p = VMalloc(32);
  const auto size = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    void* p = VMalloc(size);
    benchmark::DoNotOptimize(p);
    VFree(p);
  }
  for (void* p : live) VFree(p);
  mem_reset_for_tests();
}

BENCHMARK(BM_malloc)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(BM_calloc)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(BM_VMalloc_level0)->Arg(16)->Arg(256)->Arg(4096);
BENCHMARK(BM_VMalloc_tracked)->Arg(16)->Arg(256)->Arg(4096);


// The geometric mean over the sizes of one benchmark against another; 0 when either is missing.
double ratio(const BestTimesReporter& r, const char* what, const char* anchor, bool print) {
  double log_sum = 0;
  int n = 0;
  for (const int size : {16, 256, 4096}) {
    const double q = r.ratio(std::string(what) + "/" + std::to_string(size), std::string(anchor) + "/" + std::to_string(size));
    if (q <= 0) continue;
    if (print) std::printf("  %-20s / %-10s size %5d: %.2f\n", what, anchor, size, q);
    log_sum += std::log(q);
    ++n;
  }
  return n ? std::exp(log_sum / n) : 0;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BestTimesReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  std::printf("\n");
  const double level0 = ratio(reporter, "BM_VMalloc_level0", "BM_malloc", true);
  const double zeroed = ratio(reporter, "BM_VMalloc_level0", "BM_calloc", true);
  const double tracked = ratio(reporter, "BM_VMalloc_tracked", "BM_malloc", true);
  if (level0 > 0) std::printf("ratio level0 = %.2f (goal <= 1.5)\n", level0);
  if (zeroed > 0) std::printf("ratio level0 against calloc = %.2f\n", zeroed);
  if (tracked > 0) std::printf("ratio tracked (%d live blocks) = %.2f\n", kLiveBlocks, tracked);
  return 0;
}
