// Picking through a view's display list against a plain loop over the same
// segments in a std::vector, the anchor, in the same run: 100,000 objects of
// one segment each, only the last meeting the pick square. Both sides reject
// by outcodes inline and clip with the one clipper; the list walk also reads
// two records a segment from the chunked stream and checks each object's
// flags and type.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/bench_main.h"
#include "render/views/view_pick.h"

namespace {

constexpr int kCount = 100000;

struct Segment {
  float p[4];
};

struct Scene {
  VIEW_REC view{};
  std::vector<Segment> segments;
  OMOD_TYPESET types{};
  Scene() {
    for (auto& w : types.w) w = ~0u;
    for (int i = 0; i < kCount; ++i) {
      const bool last = i == kCount - 1;
      const float y = last ? 50.0f : static_cast<float>(i % 40);  // every other row lies below the square
      segments.push_back({{0, y, 100, y}});
    }
    for (int i = 0; i < kCount; ++i) {
      std::uint8_t p[16];
      // Fake object pointers: the walk only compares and copies them.
      dl_encode_object({reinterpret_cast<ENT_HEADER*>(static_cast<std::uintptr_t>(i + 1) * 16), OT_LINE, 7, 0, 0}, p);
      dl_put_record(&view.display_list, DL_OBJECT, p);
      dl_encode_segment(segments[i].p, p);
      dl_put_record(&view.display_list, DL_SEGMENT, p);
    }
    dl_put_record(&view.display_list, DL_END, nullptr);
  }
  ~Scene() { bstream_free(&view.display_list); }
};

Scene& scene() {
  static Scene s;
  return s;
}

const float kLow[2] = {49, 49}, kHigh[2] = {51, 51};

int pick_index() {
  PICK_HIT hit{};
  if (view_pick_displist(1, &scene().view, kLow, kHigh, &scene().types, &hit, 0) != 0) return -1;
  return static_cast<int>(reinterpret_cast<std::uintptr_t>(hit.top) / 16) - 1;
}

int vector_index() {
  const std::vector<Segment>& v = scene().segments;
  for (std::size_t i = 0; i < v.size(); ++i) {
    const float* p = v[i].p;
    if (rectf_outcode(kLow, kHigh, p) & rectf_outcode(kLow, kHigh, p + 2)) continue;
    if (rectf_clip_segment(kLow, kHigh, p, p + 2)) return static_cast<int>(i);
  }
  return -1;
}

void check() {
  static const bool checked = (bench_require(pick_index() == kCount - 1 && vector_index() == kCount - 1,
                                             "the segment each side found"),
                               true);
  (void)checked;
}

void BM_view_pick_displist(benchmark::State& state) {
  check();
  for (auto _ : state) benchmark::DoNotOptimize(pick_index());
}

void BM_vector_outcode_loop(benchmark::State& state) {
  check();
  for (auto _ : state) benchmark::DoNotOptimize(vector_index());
}

BENCHMARK(BM_view_pick_displist)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_vector_outcode_loop)->Unit(benchmark::kMicrosecond);

[[maybe_unused]] const bool kRatios[] = {
    bench_ratio({"display-list pick over 100,000 segments / std::vector loop", "BM_view_pick_displist",
                 "BM_vector_outcode_loop", {}, 3.0}),
};

}  // namespace
