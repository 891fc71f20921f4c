// Attribute values against std::vector<std::string>, the anchor, in the same
// run: one million values, every other one a number (8 bytes, kept in its
// record) and a 20-character text (21 bytes with its NUL, kept in the value
// heap), stored one by one into two ordinary definitions and read back in
// order. The anchor keeps each value's bytes in a string of its own.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_main.h"
#include "core/text/textutil.h"
#include "scene/attr/attr_defs.h"
#include "scene/attr/attr_values.h"

namespace {

constexpr int kValues = 1000000;
constexpr int kTextBytes = 21;

// The values' bytes, made once: text i at i / 2 * kTextBytes.
const std::vector<char>& texts() {
  static const std::vector<char> all = [] {
    std::vector<char> out(static_cast<std::size_t>(kValues / 2) * kTextBytes);
    for (int i = 0; i < kValues / 2; ++i) std::snprintf(out.data() + i * kTextBytes, kTextBytes, "%020lld", i * 7919LL);
    return out;
  }();
  return all;
}

double number_of(int i) { return i * 0.25; }

// FNV-1a over the bytes read back.
struct Digest {
  std::uint64_t h = 1469598103934665603ull;
  void add(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
};

// Stores every value; the value numbers follow the order of storing.
void store_values() {
  blk_create_stores();
  const std::int32_t numbers = blk_create("N", "", ATTR_NUMBER, 10, 3, 0, nullptr);
  const std::int32_t words = blk_create("T", "", ATTR_TEXT, 30, 80, 0, nullptr);
  const char* text = texts().data();
  for (int i = 0; i < kValues; ++i) {
    std::int32_t v = 0;
    const double x = number_of(i);
    const bool ok = i % 2 == 0 ? attr_find_value(numbers, &x, &v) : attr_find_value(words, text + i / 2 * kTextBytes, &v);
    if (!ok || v != i + 1) bench_differ("value " + std::to_string(i) + " not stored in order");
  }
}

std::uint64_t attr_store_read() {
  store_values();
  Digest d;
  char buffer[ATTR_TEXT_MAX];
  for (std::int32_t v = 1; v <= kValues; ++v) {
    const std::int32_t n = attr_value_length(attr_value_record(v));
    if (!attr_value_get(v, buffer, sizeof buffer)) bench_differ("value " + std::to_string(v) + " not read");
    d.add(buffer, static_cast<std::size_t>(n));
  }
  blk_free_stores();
  return d.h;
}

std::vector<std::string> vector_store() {
  std::vector<std::string> values;
  values.reserve(kValues);
  const char* text = texts().data();
  for (int i = 0; i < kValues; ++i) {
    const double x = number_of(i);
    if (i % 2 == 0)
      values.emplace_back(reinterpret_cast<const char*>(&x), sizeof x);
    else
      values.emplace_back(text + i / 2 * kTextBytes, kTextBytes);
  }
  return values;
}

std::uint64_t vector_store_read() {
  const std::vector<std::string> values = vector_store();
  Digest d;
  char buffer[ATTR_TEXT_MAX];
  for (const std::string& s : values) {
    std::memcpy(buffer, s.data(), s.size());
    d.add(buffer, s.size());
  }
  return d.h;
}

// Both sides hold the same bytes, value by value, before anything is timed.
void check() {
  static const bool checked = [] {
    text_init_tables();
    const std::vector<std::string> expected = vector_store();
    store_values();
    char buffer[ATTR_TEXT_MAX];
    for (std::int32_t v = 1; v <= kValues; ++v) {
      const std::string& e = expected[static_cast<std::size_t>(v - 1)];
      const std::int32_t n = attr_value_length(attr_value_record(v));
      if (n != static_cast<std::int32_t>(e.size()) || !attr_value_get(v, buffer, sizeof buffer) ||
          std::memcmp(buffer, e.data(), e.size()) != 0)
        bench_differ("value " + std::to_string(v));
    }
    blk_free_stores();
    bench_require(attr_store_read() == vector_store_read(), "digests of the values read back");
    return true;
  }();
  (void)checked;
}

void BM_attr_values_store_read(benchmark::State& state) {
  check();
  for (auto _ : state) benchmark::DoNotOptimize(attr_store_read());
}

void BM_vector_string_store_read(benchmark::State& state) {
  check();
  for (auto _ : state) benchmark::DoNotOptimize(vector_store_read());
}

BENCHMARK(BM_attr_values_store_read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_vector_string_store_read)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"attribute values: 1M numbers and 20-character texts stored and read back / std::vector<std::string>",
                 "BM_attr_values_store_read", "BM_vector_string_store_read", {}, 2.0}),
};

}  // namespace
