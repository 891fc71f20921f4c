// The block array against std::vector, the anchor, in the same run: one
// million 16-byte elements appended one by one, then walked in order and
// summed. The block array never moves an element while it grows; the vector
// moves them all at each growth but walks a single contiguous run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_main.h"
#include "core/containers/barr.h"

namespace {

constexpr int kCount = 1000000;

struct Element {
  std::int64_t a;
  std::int64_t b;
};
static_assert(sizeof(Element) == 16);

std::int64_t barr_append_walk() {
  BARR arr;
  barr_init(&arr, sizeof(Element));
  for (int i = 0; i < kCount; ++i) {
    const Element e{i, -i};
    barr_append(&arr, &e);
  }
  std::int64_t sum = 0;
  barr_seek(&arr, 0);
  for (void* p; (p = barr_next(&arr)) != nullptr;) sum += static_cast<const Element*>(p)->a;
  barr_free(&arr);
  return sum;
}

std::int64_t vector_append_walk() {
  std::vector<Element> v;
  for (int i = 0; i < kCount; ++i) v.push_back({i, -i});
  std::int64_t sum = 0;
  for (const Element& e : v) sum += e.a;
  return sum;
}

void check() {
  static const bool checked = (bench_require(barr_append_walk() == vector_append_walk(), "sums of the walks"), true);
  (void)checked;
}

void BM_barr_append_walk(benchmark::State& state) {
  check();
  for (auto _ : state) benchmark::DoNotOptimize(barr_append_walk());
}

void BM_vector_append_walk(benchmark::State& state) {
  check();
  for (auto _ : state) benchmark::DoNotOptimize(vector_append_walk());
}

BENCHMARK(BM_barr_append_walk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_vector_append_walk)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"block array append and walk of 1M 16-byte elements / std::vector", "BM_barr_append_walk",
                 "BM_vector_append_walk", {}, 2.0}),
};

}  // namespace
