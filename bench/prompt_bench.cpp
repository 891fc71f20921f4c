// Prompt look-ups: prompt_text_by_id over the preloaded prompt table against
// the anchor, std::lower_bound over a sorted vector of the same (id, text)
// pairs, in the same run. Each pass makes one million look-ups of ids of the
// core's and the module's ranges and ids around them (about one in eight
// finds nothing).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_main.h"
#include "core/msg/prompt_table.h"

namespace {

constexpr int kCalls = 1000000;

// A text for every id of the ranges but each ninth, of varying length.
int bench_text(int id, char* buf, int cap) {
  if (id % 9 == 0) return 0;
  return std::snprintf(buf, static_cast<std::size_t>(cap), "prompt %d%.*s", id, id % 40, "........................................");
}

struct Table {
  std::vector<std::pair<int, std::string>> pairs;  // sorted by id
  std::vector<int> ids;                            // the look-ups

  Table() {
    const TEXT_RANGE ranges[] = {{15500, 17000}, {28701, 29000}};
    prompt_table_load(ranges, 2, &bench_text);
    for (const TEXT_RANGE& r : ranges) {
      for (int id = r.first; id <= r.last; ++id) {
        char text[256];
        if (bench_text(id, text, sizeof text) > 0) pairs.emplace_back(id, text);
      }
    }
    std::sort(pairs.begin(), pairs.end());
    // A fixed scatter over 15450..17049 and 28651..29050.
    unsigned x = 12345;
    for (int i = 0; i < 4096; ++i) {
      x = x * 1103515245u + 12345u;
      const int n = static_cast<int>((x >> 8) % 2000);
      ids.push_back(n < 1600 ? 15450 + n : 28651 + (n - 1600));
    }
  }
};

const char* anchor_lookup(const Table& t, int id) {
  const auto it = std::lower_bound(t.pairs.begin(), t.pairs.end(), id,
                                   [](const std::pair<int, std::string>& p, int v) { return p.first < v; });
  return it != t.pairs.end() && it->first == id ? it->second.c_str() : "";
}

const Table& table() {
  static const Table t;
  static const bool checked = [] {
    for (int id : t.ids)
      bench_require(std::string(prompt_text_by_id(id)->text) == anchor_lookup(t, id),
                    "the text of id " + std::to_string(id));
    return true;
  }();
  (void)checked;
  return t;
}

void BM_prompt_text_by_id(benchmark::State& state) {
  const Table& t = table();
  for (auto _ : state) {
    std::size_t sum = 0;
    for (int i = 0; i < kCalls; ++i) sum += prompt_text_by_id(t.ids[static_cast<std::size_t>(i) & 4095])->text[0];
    benchmark::DoNotOptimize(sum);
  }
}

void BM_vector_lower_bound(benchmark::State& state) {
  const Table& t = table();
  for (auto _ : state) {
    std::size_t sum = 0;
    for (int i = 0; i < kCalls; ++i) sum += anchor_lookup(t, t.ids[static_cast<std::size_t>(i) & 4095])[0];
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_prompt_text_by_id)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_vector_lower_bound)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"1M prompt look-ups in the prompt table / std::lower_bound over a vector", "BM_prompt_text_by_id",
                 "BM_vector_lower_bound", {}, 1.5}),
};

}  // namespace
