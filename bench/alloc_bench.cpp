// VMalloc/VFree against the C library's calloc/free, the anchor, in the same
// run: the allocator's blocks are zero-filled, as calloc's are. At debug level 0
// it should cost little more than the heap itself; malloc/free is shown beside.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_main.h"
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

// calloc's promise, which the ratio assumes the allocator keeps: a block, even
// one reused after it was written, comes zero-filled.
void require_zero_filled(std::int32_t size) {
  auto* dirty = static_cast<unsigned char*>(VMalloc(size));
  std::memset(dirty, 0xA5, static_cast<std::size_t>(size));
  VFree(dirty);
  const auto* p = static_cast<const unsigned char*>(VMalloc(size));
  bool zero = true;
  for (std::int32_t i = 0; i < size; ++i) zero = zero && p[i] == 0;
  VFree(const_cast<unsigned char*>(p));
  bench_require(zero, "a VMalloc block of " + std::to_string(size) + " bytes is not zero-filled");
}

// The run's normal state: level 0, tracking started.
void BM_VMalloc_level0(benchmark::State& state) {
  mem_reset_for_tests();
  mem_track_start();
  const auto size = static_cast<std::int32_t>(state.range(0));
  require_zero_filled(size);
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
  mem_state.mem_debug_level = 2;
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

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"VMalloc at level 0 / calloc", "BM_VMalloc_level0", "BM_calloc", {"16", "256", "4096"}, 1.2}),
    bench_ratio({"VMalloc at level 0 / malloc", "BM_VMalloc_level0", "BM_malloc", {"16", "256", "4096"}}),
    bench_ratio({"VMalloc tracked (" + std::to_string(kLiveBlocks) + " live blocks) / malloc", "BM_VMalloc_tracked",
                 "BM_malloc", {"16", "256", "4096"}}),
};

}  // namespace
